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
#include "objects/ui/ColourPopup.h"
#include "objects/ui/VirtualKeyboardDialog.h"
#include "objects/ui/ScreenVisibilityDialog.h"
#include "objects/ui/PanelEditorWindow.h"
#include "uikit/BoxHold.h"
#include "uikit/EditorHost.h"
#include "uikit/UiText.h"

namespace vespera::ui {

// Connects the canvas callbacks and each control's signals to the window's handlers. Most handlers
// return at once while Updating() is true, so the window's own filling of the controls writes
// nothing back to the panel.
void PanelEditorWindow::connectHandlers() {
  canvasView_->onPress = [this](int x, int y) { Image1MouseDown(x, y); };
  canvasView_->onMove = [this](int x, int y, bool left) { Image1MouseMove(x, y, left); };
  canvasView_->onRelease = [this] { Image1MouseUp(); };
  canvasView_->onArrow = [this](int dx, int dy, bool resize) { Image1Key(dx, dy, resize); };
  // Shifted arrow keys on the canvas move by the grid size, never by less than 1.
  canvasView_->shiftStep = [this] { return std::max(gridSizeSlider_->value(), 1); };

  // Every handler follows the change of its control's value (toggled,
  // currentIndexChanged, textChanged ...), never a click, so that a change
  // made by the mouse, the keyboard, a screen reader's action or a program
  // is taken alike; the window's own fills run under the updating guard.

  // Command bar.
  connect(screenCombo_, &QComboBox::currentIndexChanged, this, [this] {
    if (Updating()) return;
    // Typed values still pending are stored on the element shown now, before the screen change
    // makes the fields show another one.
    CommitEdits();
    state_->ShowScreen(screenCombo_->currentText().toStdString());
    fillElementList();
    MuestraDatosElemento();
    fullRedraw(true);
  });
  connect(elementCombo_, &QComboBox::currentIndexChanged, this, [this](int entry) {
    // An index below 0 comes from a list with no current entry; nothing is selected then.
    if (Updating() || entry < 0) return;
    CommitEdits();
    state_->Canvas().Select(entry);
    fillElementList();
    MuestraDatosElemento();
    preview_.Restore();
    reframe();
    frameRefresh(false);
  });
  connect(okButton_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelClick(); });
  SetCancelButton(cancelButton_);
  connect(createButton_, &QPushButton::clicked, this, &PanelEditorWindow::Button3Click);
  connect(deleteButton_, &QPushButton::clicked, this, &PanelEditorWindow::Button4Click);
  connect(cloneButton_, &QPushButton::clicked, this, &PanelEditorWindow::Button6Click);
  connect(moveToButton_, &QPushButton::clicked, this, &PanelEditorWindow::Button7Click);
  connect(copyButton_, &QPushButton::clicked, this, &PanelEditorWindow::Button8Click);
  connect(pasteButton_, &QPushButton::clicked, this, &PanelEditorWindow::Button9Click);
  connect(visibilityButton_, &QPushButton::clicked, this, &PanelEditorWindow::Button5Click);
  connect(viewBackgroundButton_, &QPushButton::clicked, this, &PanelEditorWindow::BitBtn7Click);
  connect(gridSizeSlider_, &QSlider::valueChanged, this, &PanelEditorWindow::gridSizeChanged);
  connect(drawGridCheck_, &QCheckBox::toggled, this, [this] {
    if (Updating()) return;
    render();
    frameRefresh(false);
  });
  connect(relativePositionsCheck_, &QCheckBox::toggled, this, [this](bool on) {
    // How the stored corners are read; nothing is converted and nothing is modified.
    state_->Panel().RelativePositions = on;
    if (Updating()) return;
    render();
    reframe();
    frameRefresh(false);
  });
  // Locking touches only the canvas: the panel is not marked modified.
  connect(lockButton_, &QToolButton::toggled, this, [this](bool on) { state_->Canvas().SetLocked(on); });

  // Hexadecimal fields: typing marks the panel modified, leaving the field stores the value.
  for (QLineEdit* edit : {initMethodEdit_, refreshMethodEdit_, finalMethodEdit_, methodEdit_, groupEdit_, arrayIndexEdit_}) {
    // Typing only records the field in typed_ and marks the panel modified; the value is stored by
    // commitHexFields when the field is left.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
      if (Updating()) return;
      typed_.insert(edit);
      MarkModified();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this] { commitHexFields(); });
  }
  QLineEdit* positions[4] = {xEdit_, yEdit_, widthEdit_, heightEdit_};
  for (int field = 0; field < 4; ++field) {
    connect(positions[field], &QLineEdit::textChanged, this, [this, edit = positions[field]] {
      if (Updating()) return;
      typed_.insert(edit);
      MarkModified();
    });
    // The index passes the field to commitPositionField: 0 is X, 1 is Y, 2 is the width and 3 is
    // the height.
    connect(positions[field], &QLineEdit::editingFinished, this, [this, field] { commitPositionField(field); });
  }

  // The panel tab.
  connect(classNameEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (Updating()) return;
    MarkModified();
    // The class name is stored at each change, unlike the hexadecimal fields, which wait until
    // they are left.
    state_->Panel().PanelClassName = Latin1Bytes(text);
  });
  const auto iconLibrary = [this] {
    if (Updating()) return;
    MarkModified();
    state_->Panel().IconLibrary = Latin1Bytes(iconLibraryCombo_->currentText());
    fullRedraw(false);
  };
  connect(iconLibraryCombo_, &QComboBox::currentTextChanged, this, iconLibrary);
  // Each of the five language boxes passes its index, 0 to 4, to languageBitToggled.
  for (int k = 0; k < 5; ++k)
    connect(languageBoxes_[static_cast<std::size_t>(k)], &QCheckBox::toggled, this,
            [this, k](bool on) { languageBitToggled(k, on); });
  connect(defaultLanguageCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Updating() || index < 0) return;
    MarkModified();
    state_->Panel().DefaultLanguage = index;
  });
  connect(paletteCombo_, &QComboBox::currentIndexChanged, this, [this] {
    if (Updating()) return;
    // The palette is loaded before the redraw so the preview uses its colours; the style's fields
    // are then shown again with it.
    CargaPaleta();
    fullRedraw(false);
    MuestraEstilo();
  });
  for (QLineEdit* edit : {backgroundColourEdit_, gridColourEdit_}) {
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
      // A colour typed here does not mark the panel modified; backgroundColourLeft handles the
      // text when the field is left, with the flag telling the grid colour from the background.
      if (!Updating()) typed_.insert(edit);
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { backgroundColourLeft(edit == gridColourEdit_); });
  }
  connect(backgroundColourButton_, &QPushButton::clicked, this, [this] { chooseColour(false); });
  connect(gridColourButton_, &QPushButton::clicked, this, [this] { chooseColour(true); });

  // The look tab.
  connect(elementTypeCombo_, &QComboBox::currentIndexChanged, this, &PanelEditorWindow::typeChanged);
  connect(elementNameEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // With no element selected, a change of the name is ignored.
    if (TElemento* e = selectedElement(); e && !Updating()) {
      MarkModified();
      e->Name = Latin1Bytes(text);
    }
  });
  connect(shownLanguageCombo_, &QComboBox::currentIndexChanged, this, [this] { languageShown(); });
  // The font's name and size: an entry chosen is taken at once, a text
  // typed when the field is left (or the edits are committed).
  for (QComboBox* box : {fontNameCombo_, fontSizeCombo_}) {
    const auto taken = [this, box] {
      // The typed mark is dropped before the value is taken. The editingFinished handler acts only
      // on a marked field, so it does not take the same text a second time.
      typed_.erase(box->lineEdit());
      if (box == fontNameCombo_)
        fontNameChanged();
      else
        fontSizeChanged();
    };
    connect(box, &QComboBox::currentTextChanged, this, [this, box] {
      if (!Updating()) typed_.insert(box->lineEdit());
    });
    connect(box, &QComboBox::currentIndexChanged, this, [this, taken](int index) {
      if (!Updating() && index >= 0) taken();
    });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, taken] {
      // Leaving the field takes the text only if it was typed since the last take.
      if (typed_.count(box->lineEdit())) taken();
    });
  }
  connect(alignmentCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (TElemento* e = selectedElement(); e && !Updating() && index >= 0) {
      MarkModified();
      // The list's index, 0 to 2, is stored as the alignment itself.
      e->Alignment = static_cast<std::uint8_t>(index);
      fullRedraw(false);
    }
  });
  connect(styleCombo_, &QComboBox::currentIndexChanged, this, [this] { styleShown(); });
  connect(borderTypeCombo_, &QComboBox::currentIndexChanged, this, &PanelEditorWindow::borderTypeChanged);
  // The first argument says which border width the slider sets, 1 or 2.
  connect(borderWidth1Slider_, &QSlider::valueChanged, this, [this](int v) { borderWidthChanged(1, v); });
  connect(borderWidth2Slider_, &QSlider::valueChanged, this, [this](int v) { borderWidthChanged(2, v); });
  // Button 0 sets the fill colour, 1 the border colour and 2 the text colour, as ColourClick
  // chooses them.
  for (int which = 0; which < 3; ++which)
    connect(colourButtons_[static_cast<std::size_t>(which)], &QPushButton::clicked, this,
            [this, which] { ColourClick(which); });
  connect(newStyleButton_, &QPushButton::clicked, this, &PanelEditorWindow::BitBtn5Click);
  connect(eraseStyleButton_, &QPushButton::clicked, this, &PanelEditorWindow::BitBtn6Click);
  connect(textMemo_, &QPlainTextEdit::textChanged, this, &PanelEditorWindow::memoChanged);
  connect(keyboardButton_, &QPushButton::clicked, this, &PanelEditorWindow::BitBtn1Click);
  connect(textChoiceCombo_, &QComboBox::currentTextChanged, this, [this] { textChoiceChanged(); });

  // The behaviour tab.
  connect(keyCombo_, &QComboBox::currentIndexChanged, this, [this](int entry) {
    if (TElemento* e = selectedElement(); e && !Updating() && entry >= 0) {
      MarkModified();
      // The list's entry is converted by KeyOfEntry; it is not stored as it stands.
      e->Key = KeyOfEntry(entry);
    }
  });
  connect(priorityCombo_, &QComboBox::currentIndexChanged, this, [this](int priority) {
    if (TElemento* e = selectedElement(); e && !Updating() && priority >= 0) {
      MarkModified();
      // The 16 entries are the numbers 0 to 15, so the index is the priority.
      e->Priority = static_cast<std::uint8_t>(priority);
    }
  });
  // The position: an entry chosen is taken at once, a text typed when the
  // field is left (or the edits are committed).
  connect(positionCombo_, &QComboBox::currentIndexChanged, this, [this](int position) {
    if (TElemento* e = selectedElement(); e && !Updating() && position >= 0) {
      MarkModified();
      // A chosen entry clears the typed mark, so leaving the field afterwards does not store the
      // text again through commitPositionText.
      typed_.erase(positionCombo_->lineEdit());
      e->Position = static_cast<std::uint8_t>(position);
    }
  });
  connect(positionCombo_, &QComboBox::currentTextChanged, this, [this] {
    if (Updating()) return;
    typed_.insert(positionCombo_->lineEdit());
    // Typed text marks the panel modified at once, but the value is stored only when the field is
    // left.
    MarkModified();
  });
  connect(positionCombo_->lineEdit(), &QLineEdit::editingFinished, this, [this] { commitPositionText(); });
  connect(variableEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (TElemento* e = selectedElement(); e && !Updating()) {
      MarkModified();
      e->Variable = Latin1Bytes(text);
      render();
      frameRefresh(false);
    }
  });
  const auto nextPanel = [this] {
    if (TElemento* e = selectedElement(); e && !Updating()) {
      MarkModified();
      e->NextPanel = Latin1Bytes(nextPanelCombo_->currentText());
    }
  };
  connect(nextPanelCombo_, &QComboBox::currentTextChanged, this, nextPanel);
  for (int b = 0; b < 8; ++b)
    connect(statusBoxes_[static_cast<std::size_t>(b)], &QCheckBox::toggled, this,
            [this, b](bool on) { statusBitToggled(b, on); });
}

// --- element commands ---

void PanelEditorWindow::Button3Click() {
  CommitEdits();
  // The type list starts at type 1, so entry 0 creates type 1 and entry 2 creates type 3. When
  // Create fails, the panel and the lists stay as they were.
  if (!state_->Create(static_cast<std::uint8_t>(newElementTypeCombo_->currentIndex() + 1))) return;
  MarkModified();
  afterListChange();
}

void PanelEditorWindow::Button4Click() {
  CommitEdits();
  // Same pattern as creation: commit the pending edits, act, and refresh the lists only if the
  // state changed.
  if (!state_->Delete()) return;
  MarkModified();
  afterListChange();
}

void PanelEditorWindow::Button6Click() {
  CommitEdits();
  if (!state_->Clone()) return;
  MarkModified();
  afterListChange();
}

void PanelEditorWindow::Button7Click() {
  CommitEdits();
  bool number = false;
  // The target is the decimal number in the list's text; text that is not a number, including
  // empty text, does nothing.
  const int target = moveToCombo_->currentText().toInt(&number);
  if (!number || !state_->MoveTo(target)) return;
  MarkModified();
  afterListChange();
}

void PanelEditorWindow::Button8Click() {
  CommitEdits();
  std::string error;
  const std::string text = state_->Copy(&error);
  // An empty copy means failure. The error is reported only when Selected() is above 0; otherwise
  // the command does nothing.
  if (text.empty()) {
    if (Selected() > 0) ShowError(kMsgElementNotCopied, FormatMsg(kMsgElementNotCopied, {error}));
    return;
  }
  QApplication::clipboard()->setText(Latin1Text(text));
  // The clipboard now holds element text, so the paste button's state is checked again.
  refreshPasteButton();
}

void PanelEditorWindow::Button9Click() {
  CommitEdits();
  const std::string text = Latin1Bytes(QApplication::clipboard()->text());
  // Clipboard text that is not element text is ignored without a message, and so is a failed paste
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

void PanelEditorWindow::Button5Click() {
  CommitEdits();
  TElemento* e = selectedElement();
  // Entry 0 and an empty selection are not given screens.
  if (!e || state_->Canvas().SelectedEntry() <= 0) return;
  const std::uint32_t mask = screensWindow_->Mostrar(e->Screens);
  // Mostrar returns the new screen mask; if SetScreens reports no change, the panel is not marked
  // modified.
  if (!state_->SetScreens(mask)) return;
  SetModificado(true);
  afterListChange();
}

void PanelEditorWindow::BitBtn1Click() {
  const int index = Selected();
  // A read-only memo takes no text, so the keyboard is not opened for it.
  if (index < 0 || textMemo_->isReadOnly()) return;
  // The map of the font the element is drawn with.
  VirtualKeyboardDialog keyboard(this);
  keyboard.Mostrar(FontTable, preview_.Renderer().FindFontIndex(Panel(), index));
  std::string text = keyboard.Text();
  // The keyboard's text is cut to the memo's room, with negative room counted as 0. For example,
  // with room 3, a text of 5 characters keeps its first 3.
  text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(textMemo_->Room(), 0))));
  if (text.empty()) return;
  textMemo_->setFocus();
  textMemo_->insertPlainText(Latin1Text(text));  // the memo stores it and draws the element again
}

// --- styles and colours ---

void PanelEditorWindow::BitBtn5Click() {
  TElemento* e = selectedElement();
  // The number of styles is capped by the element's widget type.
  if (!e || static_cast<int>(e->Styles.size()) >= MaxStylesOfType(e->WidgetType)) return;
  MarkModified();
  state_->Panel().AddStyle(Selected());
  MuestraDatosElemento();
  {
    // The guard keeps the list's own handler from running; MuestraEstilo then shows the new style,
    // which is the last one.
    UpdatingScope updating(*this);
    styleCombo_->setCurrentIndex(styleCombo_->count() - 1);
  }
  MuestraEstilo();
  fullRedraw(false);
}

void PanelEditorWindow::BitBtn6Click() {
  TElemento* e = selectedElement();
  // An element always keeps at least one style.
  if (!e || e->Styles.size() < 2) return;
  MarkModified();
  const int shown = shownStyle();
  state_->Panel().DeleteStyle(Selected(), shown);
  MuestraDatosElemento();
  {
    UpdatingScope updating(*this);
    // After style n is deleted, style n − 1 is shown: deleting style 2 shows 1, and deleting style
    // 0 shows 0.
    styleCombo_->setCurrentIndex(std::max(shown - 1, 0));
  }
  MuestraEstilo();
  fullRedraw(false);
}

void PanelEditorWindow::ColourClick(int which) {
  TMHWElementStyle* s = selectedStyle();
  if (!s) return;
  // A reference into the style, so the assignment below changes the chosen colour in place.
  std::uint8_t& value = which == 0 ? s->FillColour : which == 1 ? s->BorderColour : s->TextColour;
  QPushButton* button = colourButtons_[static_cast<std::size_t>(which)];
  ColourPopup popup(palette_.entries, value, this);
  const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
  // The popup's right edge lines up with the button's right edge, just below the button.
  popup.move(corner.x() - popup.width(), corner.y());
  const int result = ExecHeld(popup);
  // Closed without a choice, or the colour it had: nothing changes.
  if (result < 1 || result > 16 || result - 1 == value) return;
  value = static_cast<std::uint8_t>(result - 1);
  SetModificado(true);
  render();
  frameRefresh(false);
  MuestraEstilo();
}

void PanelEditorWindow::chooseColour(bool grid) {
  QLineEdit* edit = grid ? gridColourEdit_ : backgroundColourEdit_;
  const Rgb now = PanelBackgroundFromSetting(Latin1Bytes(edit->text()));
  const std::optional<std::uint32_t> chosen = CurrentPrompter().ChooseColor(BgrWord(now));
  if (!chosen) return;
  const ColourBytes c = BytesOfBgrWord(*chosen);
  // Blue, green, red.
  edit->setText(QString::fromStdString(UpperHexText(c.B, 2) + UpperHexText(c.G, 2) + UpperHexText(c.R, 2)));
  // The chosen colour is then stored as if the user had typed it and left the field.
  backgroundColourLeft(grid);
}

// --- the palette ---

void PanelEditorWindow::fillPalettes() {
  UpdatingScope updating(*this);
  // paletteItems_ and the list's entries keep the same order, so a list index also indexes
  // paletteItems_.
  paletteItems_ = BuscaPaletas(Host().Tree());
  paletteCombo_->clear();
  for (const std::string& item : paletteItems_) paletteCombo_->addItem(Latin1Text(item));
  // A panel picks the palette named after it without its extension, in its module.
  const TTreeNode* node = nodoAbierto();
  const std::string module = node && node->Parent() ? node->Parent()->Text() : std::string();
  // The node's text up to its first dot: "MENU.PNL" gives "MENU", and a text with no dot is taken
  // whole.
  const std::string name = node ? node->Text().substr(0, node->Text().find('.')) : std::string();
  paletteCombo_->setCurrentIndex(SeleccionaPaleta(paletteItems_, module, name));
}

void PanelEditorWindow::CargaPaleta() {
  // An index outside the list loads nothing and leaves the palette in use.
  const int at = paletteCombo_->currentIndex();
  // A pick that does not load keeps the palette in use (at first the template palette).
  if (at >= 0 && at < static_cast<int>(paletteItems_.size()) &&
      !vespera::CargaPaleta(Host().Tree(), paletteItems_[static_cast<std::size_t>(at)], palette_) &&
      !palette_.fallback) {
    // The list shows the palette in use again.
    UpdatingScope updating(*this);
    const auto in = std::find(paletteItems_.begin(), paletteItems_.end(), palette_.item);
    // If the palette in use is not in the list, no entry is shown (index −1).
    paletteCombo_->setCurrentIndex(in == paletteItems_.end() ? -1 : static_cast<int>(in - paletteItems_.begin()));
  }
  // The note is shown only while the fallback palette is in use.
  paletteNote_->setVisible(palette_.fallback);
}

}  // namespace vespera::ui
