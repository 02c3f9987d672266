// The panel editor's handlers: the wiring of every control, the element
// commands, the screens of an element, the styles and their colours, and
// the palette the preview is drawn with.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

#include "base/colour/ColourWord.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/HexText.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/ElementClipboard.h"
#include "objects/model/PanelProperties.h"
#include "objects/ui/PanelCanvasView.h"
#include "objects/ui/CappedTextEdit.h"
#include "objects/ui/TForm11.h"
#include "objects/ui/TForm12.h"
#include "objects/ui/TForm13.h"
#include "objects/ui/TForm9.h"
#include "uikit/EditorHost.h"
#include "uikit/UiText.h"

namespace vespera::ui {

void TForm9::connectHandlers() {
  image1_->onPress = [this](int x, int y) { Image1MouseDown(x, y); };
  image1_->onMove = [this](int x, int y, bool left) { Image1MouseMove(x, y, left); };
  image1_->onRelease = [this] { Image1MouseUp(); };
  image1_->onArrow = [this](int dx, int dy, bool resize) { Image1Key(dx, dy, resize); };
  // Shift+arrow moves by the grid slider's value, but a slider at 0 still gives a step of 1, so
  // the selection never moves by nothing.
  image1_->shiftStep = [this] { return std::max(trackBar3_->value(), 1); };

  // Command bar.
  connect(comboBox1_, &QComboBox::activated, this, [this](int) {
    // Text still pending in a field is stored into the element that owns it before the screen
    // change alters what is listed and selected.
    CommitEdits();
    state_->ShowScreen(comboBox1_->currentText().toStdString());
    fillElementList();
    MuestraDatosElemento();
    // A new screen changes both the picture and where the frame belongs, so this is the one redraw
    // that also reframes.
    fullRedraw(true);
  });
  connect(comboBox2_, &QComboBox::activated, this, [this](int entry) {
    // Same order as for a screen change: pending text goes to the old element before Select moves
    // the selection.
    CommitEdits();
    state_->Canvas().Select(entry);
    fillElementList();
    MuestraDatosElemento();
    // Selection changes neither the panel nor its elements, so no full redraw is made; only the
    // frame is rebuilt around the new element.
    preview_.Restore();
    reframe();
    frameRefresh(false);
  });
  connect(button1_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(button2_, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(button3_, &QPushButton::clicked, this, &TForm9::Button3Click);
  connect(button4_, &QPushButton::clicked, this, &TForm9::Button4Click);
  connect(button6_, &QPushButton::clicked, this, &TForm9::Button6Click);
  connect(button7_, &QPushButton::clicked, this, &TForm9::Button7Click);
  connect(button8_, &QPushButton::clicked, this, &TForm9::Button8Click);
  connect(button9_, &QPushButton::clicked, this, &TForm9::Button9Click);
  connect(button5_, &QPushButton::clicked, this, &TForm9::Button5Click);
  connect(bitBtn7_, &QPushButton::clicked, this, &TForm9::BitBtn7Click);
  connect(trackBar3_, &QSlider::valueChanged, this, &TForm9::gridSizeChanged);
  connect(checkBox14_, &QCheckBox::toggled, this, [this] {
    // Toggles made while the window fills its controls from the model do not redraw.
    if (Updating()) return;
    render();
    frameRefresh(false);
  });
  connect(checkBox15_, &QCheckBox::toggled, this, [this](bool on) {
    // How the stored corners are read; nothing is converted and nothing is modified.
    state_->Panel().RelativePositions = on;
    // The flag is written before this guard, so the panel follows the box even while the window
    // fills it.
    if (Updating()) return;
    render();
    reframe();
    frameRefresh(false);
  });
  connect(speedButton1_, &QToolButton::toggled, this, [this](bool on) { state_->Canvas().SetLocked(on); });

  // Hexadecimal fields: typing marks the panel modified, leaving the field stores the value.
  for (QLineEdit* edit : {edit3_, edit4_, edit5_, edit8_, edit2_, edit10_}) {
    // Qt emits textEdited only for user typing, never for setText, so filling the field from the
    // model neither adds it to typed_ nor marks the panel modified.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
      typed_.insert(edit);
      MarkModified();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this] { commitHexFields(); });
  }
  QLineEdit* positions[4] = {edit12_, edit13_, edit14_, edit15_};
  for (int field = 0; field < 4; ++field) {
    // Each lambda captures its own field and index, so leaving one position field commits only
    // that field.
    connect(positions[field], &QLineEdit::textEdited, this, [this, edit = positions[field]] {
      typed_.insert(edit);
      MarkModified();
    });
    connect(positions[field], &QLineEdit::editingFinished, this, [this, field] { commitPositionField(field); });
  }

  // The panel tab.
  connect(edit6_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The class name is written on every keystroke; a selection or store needs no separate commit
    // for it.
    MarkModified();
    state_->Panel().PanelClassName = Latin1Bytes(text);
  });
  const auto iconLibrary = [this] {
    if (Updating()) return;
    MarkModified();
    state_->Panel().IconLibrary = Latin1Bytes(comboBox15_->currentText());
    // The icon library changes what icons are drawn but not where the selection lies, so the
    // picture is redrawn without reframing.
    fullRedraw(false);
  };
  connect(comboBox15_->lineEdit(), &QLineEdit::textEdited, this, iconLibrary);
  connect(comboBox15_, &QComboBox::activated, this, iconLibrary);
  for (int k = 0; k < 5; ++k)
    connect(languageBoxes_[static_cast<std::size_t>(k)], &QCheckBox::clicked, this,
            [this, k](bool on) { languageBitClicked(k, on); });
  connect(comboBox3_, &QComboBox::activated, this, [this](int index) {
    MarkModified();
    // The list index is stored as the default language, so the entries must stay in language
    // order.
    state_->Panel().DefaultLanguage = index;
  });
  connect(comboBox4_, &QComboBox::activated, this, [this] {
    // CargaPaleta loads the pick, or puts the list back on the palette still in use; the picture
    // and the shown style are then refreshed.
    CargaPaleta();
    fullRedraw(false);
    MuestraEstilo();
  });
  connect(edit7_, &QLineEdit::editingFinished, this, [this] { backgroundColourLeft(false); });
  connect(edit11_, &QLineEdit::editingFinished, this, [this] { backgroundColourLeft(true); });
  connect(button10_, &QPushButton::clicked, this, [this] { chooseColour(false); });
  connect(button11_, &QPushButton::clicked, this, [this] { chooseColour(true); });

  // The look tab.
  connect(comboBox10_, &QComboBox::activated, this, &TForm9::typeChanged);
  connect(edit9_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Typing with no element selected changes nothing and does not mark the panel modified.
    if (TElemento* e = selectedElement()) {
      MarkModified();
      e->Name = Latin1Bytes(text);
    }
  });
  connect(comboBox7_, &QComboBox::activated, this, [this] { languageShown(); });
  connect(comboBox11_, &QComboBox::activated, this, [this] { fontNameChanged(); });
  // Typing a font name only records the field; the name is applied when a list entry is picked or
  // the field is left.
  connect(comboBox11_->lineEdit(), &QLineEdit::textEdited, this, [this] { typed_.insert(comboBox11_->lineEdit()); });
  connect(comboBox11_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // The erase returns 1 only if the field was typed into, so leaving an untouched field does not
    // apply the font again.
    if (typed_.erase(comboBox11_->lineEdit())) fontNameChanged();
  });
  connect(comboBox12_, &QComboBox::activated, this, [this] { fontSizeChanged(); });
  connect(comboBox12_->lineEdit(), &QLineEdit::textEdited, this, [this] { typed_.insert(comboBox12_->lineEdit()); });
  connect(comboBox12_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (typed_.erase(comboBox12_->lineEdit())) fontSizeChanged();
  });
  connect(comboBox16_, &QComboBox::activated, this, [this](int index) {
    if (TElemento* e = selectedElement()) {
      MarkModified();
      // The list index becomes the alignment value directly.
      e->Alignment = static_cast<std::uint8_t>(index);
      fullRedraw(false);
    }
  });
  connect(comboBox9_, &QComboBox::activated, this, [this] { styleShown(); });
  connect(comboBox13_, &QComboBox::activated, this, &TForm9::borderTypeChanged);
  // Both sliders feed the same handler; the first argument tells which border width is changed.
  connect(trackBar1_, &QSlider::valueChanged, this, [this](int v) { borderWidthChanged(1, v); });
  connect(trackBar2_, &QSlider::valueChanged, this, [this](int v) { borderWidthChanged(2, v); });
  // Indices follow ColourClick: 0 fill, 1 border, 2 text.
  for (int which = 0; which < 3; ++which)
    connect(colourButtons_[static_cast<std::size_t>(which)], &QPushButton::clicked, this,
            [this, which] { ColourClick(which); });
  connect(bitBtn5_, &QPushButton::clicked, this, &TForm9::BitBtn5Click);
  connect(bitBtn6_, &QPushButton::clicked, this, &TForm9::BitBtn6Click);
  // Unlike textEdited, textChanged also fires when the memo is filled from the model, so
  // memoChanged runs during filling too.
  connect(memo1_, &QPlainTextEdit::textChanged, this, &TForm9::memoChanged);
  connect(bitBtn1_, &QPushButton::clicked, this, &TForm9::BitBtn1Click);
  connect(comboBox17_, &QComboBox::activated, this, [this] { textChoiceChanged(); });
  // The text choice reacts both to picks and to every keystroke in its edit field.
  connect(comboBox17_->lineEdit(), &QLineEdit::textEdited, this, [this] { textChoiceChanged(); });

  // The behaviour tab.
  connect(comboBox8_, &QComboBox::activated, this, [this](int entry) {
    if (TElemento* e = selectedElement()) {
      MarkModified();
      // KeyOfEntry turns the list entry into the key value stored in the element.
      e->Key = KeyOfEntry(entry);
    }
  });
  connect(comboBox5_, &QComboBox::activated, this, [this](int priority) {
    if (TElemento* e = selectedElement()) {
      MarkModified();
      e->Priority = static_cast<std::uint8_t>(priority);
    }
  });
  connect(comboBox20_, &QComboBox::activated, this, [this](int position) {
    if (TElemento* e = selectedElement()) {
      MarkModified();
      // A picked position replaces any text typed before it, so the typed mark is dropped along
      // with it.
      typed_.erase(comboBox20_->lineEdit());
      e->Position = static_cast<std::uint8_t>(position);
    }
  });
  connect(comboBox20_->lineEdit(), &QLineEdit::textEdited, this, [this] {
    typed_.insert(comboBox20_->lineEdit());
    MarkModified();
  });
  connect(comboBox20_->lineEdit(), &QLineEdit::editingFinished, this, [this] { commitPositionText(); });
  connect(edit1_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (TElemento* e = selectedElement()) {
      MarkModified();
      e->Variable = Latin1Bytes(text);
      // The variable is shown in the picture, so the element is rendered again and the frame
      // redrawn.
      render();
      frameRefresh(false);
    }
  });
  const auto nextPanel = [this] {
    if (TElemento* e = selectedElement(); e && !Updating()) {
      MarkModified();
      e->NextPanel = Latin1Bytes(comboBox6_->currentText());
    }
  };
  connect(comboBox6_, &QComboBox::activated, this, nextPanel);
  connect(comboBox6_->lineEdit(), &QLineEdit::textEdited, this, nextPanel);
  for (int b = 0; b < 8; ++b)
    connect(statusBoxes_[static_cast<std::size_t>(b)], &QCheckBox::clicked, this,
            [this, b](bool on) { statusBitClicked(b, on); });

  // The next-panel choices.
  for (const std::string& name : PanelReferences(Host().Tree().GetFirstNode())) comboBox6_->addItem(Latin1Text(name));
}

// --- element commands ---

void TForm9::Button3Click() {
  CommitEdits();
  // New-element types start at 1, so list entry 0 creates type 1. When Create refuses, the panel
  // is left unmarked.
  if (!state_->Create(static_cast<std::uint8_t>(comboBox14_->currentIndex() + 1))) return;
  MarkModified();
  afterListChange();
}

void TForm9::Button4Click() {
  CommitEdits();
  if (!state_->Delete()) return;
  MarkModified();
  afterListChange();
}

void TForm9::Button6Click() {
  CommitEdits();
  if (!state_->Clone()) return;
  MarkModified();
  afterListChange();
}

void TForm9::Button7Click() {
  CommitEdits();
  bool number = false;
  const int target = comboBox18_->currentText().toInt(&number);
  // The move target must parse as a whole number: "3" moves to position 3, while "x" or a move
  // MoveTo refuses does nothing.
  if (!number || !state_->MoveTo(target)) return;
  MarkModified();
  afterListChange();
}

void TForm9::Button8Click() {
  CommitEdits();
  std::string error;
  const std::string text = state_->Copy(&error);
  // An empty text means the copy failed. The error is only shown for a selection above 0; with
  // nothing or element 0 selected the failure is silent.
  if (text.empty()) {
    if (Selected() > 0) ShowError(kMsgElementNotCopied, FormatMsg(kMsgElementNotCopied, {error}));
    return;
  }
  QApplication::clipboard()->setText(Latin1Text(text));
  // The clipboard now holds element text, so the paste button's state is recomputed.
  refreshPasteButton();
}

void TForm9::Button9Click() {
  CommitEdits();
  const std::string text = Latin1Bytes(QApplication::clipboard()->text());
  // Clipboard text that is not element text is ignored without a message, as is a failed paste
  // that reports no error.
  if (!IsElementText(text)) return;
  std::string error;
  if (!state_->Paste(text, &error)) {
    if (!error.empty()) ShowError(kMsgElementNotPasted, FormatMsg(kMsgElementNotPasted, {error}));
    return;
  }
  MarkModified();
  afterListChange();
}

void TForm9::Button5Click() {
  CommitEdits();
  TElemento* e = selectedElement();
  // Entry 0 of the list has no screens to set, so it and an empty selection are refused.
  if (!e || state_->Canvas().SelectedEntry() <= 0) return;
  const std::uint32_t mask = screensWindow_->Mostrar(e->Screens);
  // Mostrar returns the new mask; when SetScreens refuses it, nothing is marked.
  if (!state_->SetScreens(mask)) return;
  SetModificado(true);
  afterListChange();
}

void TForm9::BitBtn1Click() {
  const int index = Selected();
  if (index < 0 || memo1_->isReadOnly()) return;
  // The map of the font the element is drawn with.
  TForm12 keyboard(this);
  keyboard.Mostrar(FontTable, preview_.Renderer().FindFontIndex(Panel(), index));
  std::string text = keyboard.Text();
  // The keyboard text is cut to the memo's room, and a negative room counts as 0. With room 3 and
  // 5 characters, only the first 3 are inserted.
  text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(memo1_->Room(), 0))));
  if (text.empty()) return;
  memo1_->setFocus();
  memo1_->insertPlainText(Latin1Text(text));  // the memo stores it and draws the element again
}

// --- styles and colours ---

void TForm9::BitBtn5Click() {
  TElemento* e = selectedElement();
  // The number of styles is capped by the element's type.
  if (!e || static_cast<int>(e->Styles.size()) >= MaxStylesOfType(e->WidgetType)) return;
  MarkModified();
  state_->Panel().AddStyle(Selected());
  MuestraDatosElemento();
  {
    UpdatingScope updating(*this);
    // The added style is the last one, so the style list moves to its last entry; the guard keeps
    // handlers from writing while it moves.
    comboBox9_->setCurrentIndex(comboBox9_->count() - 1);
  }
  MuestraEstilo();
  fullRedraw(false);
}

void TForm9::BitBtn6Click() {
  TElemento* e = selectedElement();
  // An element always keeps at least one style; erasing the last one is refused.
  if (!e || e->Styles.size() < 2) return;
  MarkModified();
  const int shown = shownStyle();
  state_->Panel().DeleteStyle(Selected(), shown);
  MuestraDatosElemento();
  {
    UpdatingScope updating(*this);
    // The list falls back to the style before the erased one: erasing style 2 shows 1, and erasing
    // style 0 shows the new style 0.
    comboBox9_->setCurrentIndex(std::max(shown - 1, 0));
  }
  MuestraEstilo();
  fullRedraw(false);
}

void TForm9::ColourClick(int which) {
  TElemento* e = selectedElement();
  if (!e || e->Styles.empty()) return;
  TMHWElementStyle& s =
      e->Styles[static_cast<std::size_t>(std::min<int>(shownStyle(), static_cast<int>(e->Styles.size()) - 1))];
  // A reference into the style, so the assignment below writes the element directly.
  std::uint8_t& value = which == 0 ? s.FillColour : which == 1 ? s.BorderColour : s.TextColour;
  QPushButton* button = colourButtons_[static_cast<std::size_t>(which)];
  TForm11 popup(palette_.entries, value, this);
  const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
  // The popup's top-right corner is placed at the button's bottom-right corner.
  popup.move(corner.x() - popup.width(), corner.y());
  const int result = popup.exec();
  // Closed without a choice, or the colour it had: nothing changes.
  if (result < 1 || result > 16 || result - 1 == value) return;
  // Results 1 to 16 stand for colours 0 to 15, so a result of 5 stores colour 4.
  value = static_cast<std::uint8_t>(result - 1);
  SetModificado(true);
  render();
  frameRefresh(false);
  MuestraEstilo();
}

void TForm9::chooseColour(bool grid) {
  QLineEdit* edit = grid ? edit11_ : edit7_;
  // The field's current setting seeds the colour dialog, passed as a BGR word.
  const Rgb now = PanelBackgroundFromSetting(Latin1Bytes(edit->text()));
  const std::optional<std::uint32_t> chosen = CurrentPrompter().ChooseColor(BgrWord(now));
  if (!chosen) return;
  const ColourBytes c = BytesOfBgrWord(*chosen);
  // Blue, green, red.
  edit->setText(QString::fromStdString(UpperHexText(c.B, 2) + UpperHexText(c.G, 2) + UpperHexText(c.R, 2)));
  // A chosen colour takes the same path as leaving the field by hand.
  backgroundColourLeft(grid);
}

// --- the palette ---

void TForm9::fillPalettes() {
  // The guard stays up while the list is refilled and its entry chosen.
  UpdatingScope updating(*this);
  paletteItems_ = BuscaPaletas(Host().Tree());
  comboBox4_->clear();
  for (const std::string& item : paletteItems_) comboBox4_->addItem(Latin1Text(item));
  // A panel picks the palette named after it without its extension, in its module.
  const TTreeNode* node = nodoAbierto();
  const std::string module = node && node->Parent() ? node->Parent()->Text() : std::string();
  // The node text is cut at its first dot: "menu.pnl" gives "menu"; with no node, both module and
  // name are empty.
  const std::string name = node ? node->Text().substr(0, node->Text().find('.')) : std::string();
  comboBox4_->setCurrentIndex(SeleccionaPaleta(paletteItems_, module, name));
}

void TForm9::CargaPaleta() {
  // An index out of range, such as -1 on an empty list, loads nothing.
  const int at = comboBox4_->currentIndex();
  // A pick that does not load keeps the palette in use (at first the template palette).
  if (at >= 0 && at < static_cast<int>(paletteItems_.size()) &&
      !vespera::CargaPaleta(Host().Tree(), paletteItems_[static_cast<std::size_t>(at)], palette_) &&
      !palette_.fallback) {
    // The list shows the palette in use again.
    UpdatingScope updating(*this);
    const auto in = std::find(paletteItems_.begin(), paletteItems_.end(), palette_.item);
    // When the palette in use is not among the items, the list shows no entry (index -1).
    comboBox4_->setCurrentIndex(in == paletteItems_.end() ? -1 : static_cast<int>(in - paletteItems_.begin()));
  }
  // The note is visible exactly while the frame's fallback palette is in use.
  paletteNote_->setVisible(palette_.fallback);
}

}  // namespace vespera::ui
