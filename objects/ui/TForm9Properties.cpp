// The panel editor's lists and property controls: filling them from the
// panel (always under the updating guard, so that nothing is written
// back), the handlers that write a control's value into the panel, the
// commits of typed values, and the language texts.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/HexText.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/PanelProperties.h"
#include "objects/ui/CappedTextEdit.h"
#include "objects/ui/PanelCanvasView.h"
#include "objects/ui/TForm9.h"
#include "uikit/EditorHost.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Uppercase hex of value, padded to the given number of digits.
QString Hex(std::uint32_t value, int digits) { return QString::fromStdString(UpperHexText(value, digits)); }

// The text of a combo box that lists the values it may hold but lets other values be typed.
void ShowText(QComboBox* box, const QString& text) {
  // Exact, case-sensitive match. A text not in the list gives index -1, so nothing is selected; an
  // editable box then still shows the text as typed, while a fixed one shows blank.
  const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  box->setCurrentIndex(at);
  if (box->isEditable()) box->setEditText(text);
}

// A 16 by 16 icon filled with the entry's colour, with a black outline from (0,0) to (15,15).
QIcon Swatch(const PaletteEntry& e) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(e.R, e.G, e.B));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

}  // namespace

// A negative Selected() means no selection and gives null. Otherwise Selected() indexes the
// panel's elements directly, so every caller checks for null first.
TElemento* TForm9::selectedElement() {
  const int index = Selected();
  return index < 0 ? nullptr : &state_->Panel().Elements[static_cast<std::size_t>(index)];
}

// --- lists ---

void TForm9::fillScreens() {
  // Rebuilds the screen list under the guard so that clearing and adding items reach no handler. A
  // current screen not in the list leaves no item selected.
  UpdatingScope updating(*this);
  comboBox1_->clear();
  for (const std::string& screen : state_->Screens()) comboBox1_->addItem(QString::fromStdString(screen));
  comboBox1_->setCurrentIndex(comboBox1_->findText(QString::fromStdString(state_->Screen())));
}

void TForm9::fillElementList() {
  UpdatingScope updating(*this);
  comboBox2_->clear();
  // The items are element numbers from the canvas, while the current index is the canvas's
  // selected entry, a position in that same list.
  for (int index : state_->Canvas().Items()) comboBox2_->addItem(QString::number(index));
  comboBox2_->setCurrentIndex(state_->Canvas().SelectedEntry());
  comboBox18_->clear();
  for (int target : state_->MoveTargets()) comboBox18_->addItem(QString::number(target));
  // Preselects the second target when there are at least two, otherwise the first.
  comboBox18_->setCurrentIndex(comboBox18_->count() > 1 ? 1 : 0);
  updateCommandButtons();
}

// The commands that need a selected element, and those that never act on element 0.
void TForm9::updateCommandButtons() {
  // button5_ goes by list position (entry > 0). Erase, clone, move and copy need an element number
  // above 0, so element 0 never gets them. Create and the two element tabs need any selection.
  const int entry = state_->Canvas().SelectedEntry();
  button5_->setEnabled(entry > 0);
  const bool any = Selected() >= 0;
  for (QPushButton* b : {button4_, button6_, button7_, button8_}) b->setEnabled(Selected() > 0);
  button3_->setEnabled(any);
  pageControl1_->widget(1)->setEnabled(any);
  pageControl1_->widget(2)->setEnabled(any);
}

// After a command changed the element list: lists, properties, picture.
void TForm9::afterListChange() {
  // The lists come first so the selection that the properties read is current; then the
  // properties, then a full redraw.
  fillScreens();
  fillElementList();
  MuestraDatosElemento();
  fullRedraw(true);
}

void TForm9::fillFonts() {
  UpdatingScope updating(*this);
  comboBox11_->clear();
  // Without a font table the list stays empty.
  if (FontTable)
    for (const std::string& name : FontTableNames(*FontTable)) comboBox11_->addItem(Latin1Text(name));
}

void TForm9::AnadeTamanos() {
  UpdatingScope updating(*this);
  comboBox12_->clear();
  // Sizes are looked up for whatever name is in the font box, typed or chosen.
  if (FontTable)
    for (int size : FontTableSizes(*FontTable, Latin1Bytes(comboBox11_->currentText())))
      comboBox12_->addItem(QString::number(size));
}

// --- the property controls from the selected element ---

void TForm9::MuestraDatosElemento() {
  // Fills every element control from the selected element under the guard. With no selection it
  // returns, and the controls keep their old values.
  UpdatingScope updating(*this);
  const TElemento* e = selectedElement();
  if (!e) return;
  // Removing these from typed_ discards pending typed values, because the commit functions act
  // only on fields still marked there; the fields are about to show the newly selected element's
  // values.
  for (const QLineEdit* shown :
       {edit8_, edit2_, edit10_, comboBox20_->lineEdit(), comboBox11_->lineEdit(), comboBox12_->lineEdit()})
    typed_.erase(shown);
  edit9_->setText(Latin1Text(e->Name));
  MuestraPosicion();
  // An out-of-range stored value selects nothing (-1).
  comboBox16_->setCurrentIndex(e->Alignment <= 2 ? e->Alignment : -1);
  comboBox8_->setCurrentIndex(EntryOfKey(e->Key));
  comboBox10_->setCurrentIndex(e->WidgetType >= 1 && e->WidgetType <= kWidgetTypeCount ? e->WidgetType - 1 : -1);
  edit1_->setText(Latin1Text(e->Variable));
  ShowText(comboBox6_, Latin1Text(e->NextPanel));

  const int styles = static_cast<int>(e->Styles.size());
  // Keeps the style index that was shown, clamped to the new list. For example, showing index 3
  // for an element with 2 styles gives 1; with no styles nothing is selected.
  const int shown = std::clamp(comboBox9_->currentIndex(), 0, std::max(styles - 1, 0));
  comboBox9_->clear();
  // Styles are numbered from 01, in two hex digits.
  for (int s = 1; s <= styles; ++s) comboBox9_->addItem(Hex(static_cast<std::uint32_t>(s), 2));
  comboBox9_->setCurrentIndex(styles > 0 ? shown : -1);
  // Erase is offered only with two or more styles, and New only below MaxStylesOfType for the
  // type.
  bitBtn6_->setEnabled(styles >= 2);
  bitBtn5_->setEnabled(styles < MaxStylesOfType(e->WidgetType));

  // The font: its name from the panel's list, its size among the table's sizes of that name.
  const std::vector<std::string>& names = Panel().FontNames;
  // An out-of-range FontIndex falls back to the first name, and an empty name list to an empty
  // string.
  const std::string fontName = e->FontIndex < names.size() ? names[e->FontIndex] : names.empty() ? "" : names[0];
  ShowText(comboBox11_, Latin1Text(fontName));
  AnadeTamanos();
  // A nonzero stored size that the table lacks is added so it can still be shown. The size box is
  // enabled only when the font name is one of the listed fonts.
  if (e->FontSize != 0 && comboBox12_->findText(QString::number(e->FontSize)) < 0)
    comboBox12_->addItem(QString::number(e->FontSize));
  ShowText(comboBox12_, QString::number(e->FontSize));
  comboBox12_->setEnabled(comboBox11_->findText(comboBox11_->currentText()) >= 0);

  showTexts(*e);
  edit2_->setText(Hex(e->Group, 2));
  edit10_->setText(Hex(e->ArrayIndex, 2));
  comboBox5_->setCurrentIndex(e->Priority <= 15 ? e->Priority : -1);
  for (int b = 0; b < 8; ++b) statusBoxes_[static_cast<std::size_t>(b)]->setChecked(e->Status & (1 << b));
  ShowText(comboBox20_, QString::fromStdString(PositionText(e->Position)));
  // Only the low 16 bits of Method fit the 4-digit field; for example, 0x12345 shows as 2345.
  edit8_->setText(Hex(static_cast<std::uint32_t>(e->Method) & 0xFFFF, 4));
  MuestraEstilo();
}

// The decimal fields come from the canvas's FieldValue, not straight from the element. The hex
// labels show the raw corners masked to 12 bits, so X1 = 4100 (0x1004) shows as 004.
void TForm9::MuestraPosicion() {
  UpdatingScope updating(*this);
  const TElemento* e = selectedElement();
  if (!e) return;
  const PanelCanvas& canvas = state_->Canvas();
  for (const QLineEdit* shown : {edit12_, edit13_, edit14_, edit15_}) typed_.erase(shown);
  edit12_->setText(QString::number(canvas.FieldValue(PositionField::X)));
  edit13_->setText(QString::number(canvas.FieldValue(PositionField::Y)));
  edit14_->setText(QString::number(canvas.FieldValue(PositionField::Width)));
  edit15_->setText(QString::number(canvas.FieldValue(PositionField::Height)));
  const std::int32_t corners[4] = {e->X1, e->Y1, e->X2, e->Y2};
  for (int i = 0; i < 4; ++i)
    hexCorners_[static_cast<std::size_t>(i)]->setText(Hex(static_cast<std::uint32_t>(corners[i]) & 0xFFF, 3));
}

// Enables the style controls only when the element has styles. With none, it clears the border
// type and the colour icons and returns, leaving the sliders' values as they were.
void TForm9::MuestraEstilo() {
  UpdatingScope updating(*this);
  const TElemento* e = selectedElement();
  const bool any = e && !e->Styles.empty();
  for (QWidget* w : std::initializer_list<QWidget*>{comboBox9_, comboBox13_, trackBar1_, trackBar2_, label30_,
                                                    colourButtons_[0], colourButtons_[1], colourButtons_[2]})
    w->setEnabled(any);
  if (!any) {
    comboBox13_->setCurrentIndex(-1);
    for (QPushButton* b : colourButtons_) b->setIcon(QIcon());
    return;
  }
  // The shown style index is clamped to the last style, so an index past the end reads the final
  // style.
  const TMHWElementStyle& s =
      e->Styles[static_cast<std::size_t>(std::min<int>(shownStyle(), static_cast<int>(e->Styles.size()) - 1))];
  comboBox13_->setCurrentIndex(s.BorderType <= 5 ? s.BorderType : -1);
  trackBar1_->setValue(s.BorderWidth1);
  trackBar2_->setValue(s.BorderWidth2);
  trackBar1_->setToolTip(QString::number(s.BorderWidth1));
  trackBar2_->setToolTip(QString::number(s.BorderWidth2));
  // Border types 4 and 5 use the second width; this overrides the enabling done above.
  const bool compound = s.BorderType > 3;
  trackBar2_->setEnabled(compound);
  label30_->setEnabled(compound);
  const std::uint8_t colours[3] = {s.FillColour, s.BorderColour, s.TextColour};
  for (int i = 0; i < 3; ++i)
    colourButtons_[static_cast<std::size_t>(i)]->setIcon(colours[i] < 16 ? Swatch(palette_.entries[colours[i]]) : QIcon());
}

// The text control for the element's type: the panel, icon or image list
// for SubPanels, IconBoxes and Windows, the memo for the others. The memo
// is read-only, with a note, when the text it shows is not stored.
void TForm9::showTexts(const TElemento& e) {
  UpdatingScope updating(*this);
  // SubPanel, IconBox and Window take one name from a list, stored in Texts[0]. Every other type
  // edits its per-language text in the memo.
  const bool choice = e.WidgetType == kSubPanel || e.WidgetType == kIconBox || e.WidgetType == kWindow;
  memo1_->setVisible(!choice);
  bitBtn1_->setVisible(!choice);
  comboBox17_->setVisible(choice);
  if (choice) {
    comboBox17_->clear();
    // Panel and image names come from the tree's first node. Icon names appear only when the
    // panel's icon library node is found and the library is created; otherwise the list stays
    // empty.
    const TTreeNode* root = Host().Tree().GetFirstNode();
    if (e.WidgetType == kSubPanel) {
      label23_->setText(MsgText(kMsgPanelLabel));
      for (const std::string& name : PanelReferences(root)) comboBox17_->addItem(Latin1Text(name));
    } else if (e.WidgetType == kWindow) {
      label23_->setText(MsgText(kMsgImageLabel));
      for (const std::string& name : ImageReferences(root)) comboBox17_->addItem(Latin1Text(name));
    } else {
      label23_->setText(MsgText(kMsgIconLabel));
      if (const TTreeNode* library = PanelRenderer::FindIconLibraryNode(Panel()))
        if (auto icons = TMHWIconLib::Create(const_cast<TTreeNode*>(library)))
          for (const TIcono& icon : icons->Icons) comboBox17_->addItem(Latin1Text(icon.Name));
    }
    // Selects the item matching Texts[0], or keeps the raw text in the edit line when it matches
    // none.
    ShowText(comboBox17_, Latin1Text(e.Texts[0]));
    textNote_->setVisible(false);
    return;
  }
  label23_->setText(MsgText(kMsgWidgetTextLabel));
  showMemoText();
}

// Loads the shown language's text into the memo. The memo and the keyboard button are editable
// only when TextIsStored reports that text as stored for this panel and element.
void TForm9::showMemoText() {
  UpdatingScope updating(*this);
  const TElemento* e = selectedElement();
  if (!e) return;
  const int language = shownLanguage();
  memo1_->SetBytes(e->Texts[static_cast<std::size_t>(language)]);
  const bool stored = TextIsStored(Panel(), *e, language);
  memo1_->setReadOnly(!stored);
  bitBtn1_->setEnabled(stored);
  QString note;
  // The note is picked in order. The InputBox note comes first, whether or not the text is stored.
  // Next comes a missing multi-language status bit (bit 2, whose label is quoted). Last comes a
  // language outside the panel's languages.
  if (e->WidgetType == kInputBox)
    note = QStringLiteral("An InputBox stores no text.");
  else if (!stored && !(e->Status & kStatusMultiLanguage))
    note = QStringLiteral("Only the text of language 0 is stored: tick \"%1\" among the status bits to store this one.")
               .arg(MsgText(kMsgStatusEnabled + 2));
  else if (!stored)
    note =
        QStringLiteral("Language %1 is not one of the panel's languages: tick it on the panel tab to store this text.")
            .arg(language);
  textNote_->setText(note);
  // An empty note hides the label.
  textNote_->setVisible(!note.isEmpty());
}

// --- commits of typed values ---

void TForm9::CommitEdits() {
  // Hex fields first, then the position fields, then the position text; each commits only what is
  // still marked in typed_.
  commitHexFields();
  commitPositionFields();
  commitPositionText();
}

// Commits each hex field still marked as typed. The text is filtered with its fallback (FFFF for
// method numbers, 00 for group and array index), written back under the guard so handlers ignore
// the rewrite, and then stored.
void TForm9::commitHexFields() {
  struct HexField {
    QLineEdit* edit;
    const char* empty;
    int digits;
  };
  TMHWPanel& panel = state_->Panel();
  TElemento* e = selectedElement();
  const HexField fields[] = {{edit3_, "FFFF", 4}, {edit4_, "FFFF", 4}, {edit5_, "FFFF", 4},
                             {edit8_, "FFFF", 4}, {edit2_, "00", 2},   {edit10_, "00", 2}};
  for (const HexField& f : fields) {
    if (!typed_.erase(f.edit)) continue;
    const QString text = QString::fromStdString(FilterHex(f.edit->text().toStdString(), f.empty));
    const std::uint32_t value = HexFieldValue(text.toStdString(), f.digits);
    {
      UpdatingScope updating(*this);
      f.edit->setText(text);
    }
    // Marks the panel modified for every committed field, even when the value equals the stored
    // one.
    MarkModified();
    // The three panel methods are stored with or without a selected element; the element fields
    // after the null check need one.
    if (f.edit == edit3_) panel.InitializationMethod = static_cast<std::int32_t>(value);
    if (f.edit == edit4_) panel.RefreshMethod = static_cast<std::int32_t>(value);
    if (f.edit == edit5_) panel.FinalizationMethod = static_cast<std::int32_t>(value);
    if (!e) continue;
    if (f.edit == edit8_) e->Method = static_cast<std::int32_t>(value);
    if (f.edit == edit2_) e->Group = static_cast<std::uint8_t>(value);
    if (f.edit == edit10_) e->ArrayIndex = static_cast<std::uint8_t>(value);
  }
}

void TForm9::commitPositionFields() {
  for (int field = 0; field < 4; ++field) commitPositionField(field);
}

// Commits one of X, Y, Width and Height (0 to 3); the cast needs PositionField to follow that
// order.
void TForm9::commitPositionField(int field) {
  QLineEdit* edits[4] = {edit12_, edit13_, edit14_, edit15_};
  QLineEdit* edit = edits[field];
  if (!typed_.erase(edit)) return;
  const bool size = field >= 2;
  // An emptied field becomes 0 for X and Y and 100 for width and height; text that is not a number
  // converts to 0 through toInt.
  const QString text = edit->text().isEmpty() ? QString(size ? "100" : "0") : edit->text();
  // The canvas decides the result. Shown is written back to the field, and only when Changed is
  // set is the panel marked and the picture redrawn.
  const PanelCanvas::Typed typed = state_->Canvas().Type(static_cast<PositionField>(field), text.toInt());
  {
    UpdatingScope updating(*this);
    edit->setText(QString::number(typed.Shown));
  }
  if (!typed.Changed) return;
  MarkModified();
  MuestraPosicion();
  fullRedraw(true);
}

void TForm9::commitPositionText() {
  if (!typed_.erase(comboBox20_->lineEdit())) return;
  TElemento* e = selectedElement();
  const std::uint8_t value = PositionOfText(Latin1Bytes(comboBox20_->currentText()));
  {
    UpdatingScope updating(*this);
    // An empty position shows as 00, and a parsed value below 16 selects its item by index.
    if (comboBox20_->currentText().isEmpty()) comboBox20_->setEditText("00");
    if (value < 16) comboBox20_->setCurrentIndex(value);
  }
  // The element changes, and the panel is marked, only when the parsed position differs from the
  // stored one.
  if (!e || e->Position == value) return;
  e->Position = value;
  MarkModified();
}

// --- handlers ---

void TForm9::typeChanged(int index) {
  TElemento* e = selectedElement();
  if (Updating() || !e || index < 0) return;
  e->WidgetType = static_cast<std::uint8_t>(index + 1);
  MarkModified();
  MuestraDatosElemento();
  fullRedraw(false);
}

// Marks the panel and reloads the sizes for the new name. A name not among the listed fonts
// disables the sizes and leaves the element's font untouched.
void TForm9::fontNameChanged() {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  MarkModified();
  AnadeTamanos();
  const QString name = comboBox11_->currentText();
  if (comboBox11_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
    // A name the image's fonts do not have: the element keeps its font.
    comboBox12_->setEnabled(false);
    return;
  }
  comboBox12_->setEnabled(true);
  // When the current size is not offered for the new font, the first size is selected under the
  // guard, so fontSizeChanged stays out, and the size is stored here directly.
  if (comboBox12_->findText(comboBox12_->currentText()) < 0 && comboBox12_->count() > 0) {
    UpdatingScope updating(*this);
    comboBox12_->setCurrentIndex(0);
    e->FontSize = static_cast<std::uint8_t>(comboBox12_->currentText().toInt());
  }
  TMHWPanel& panel = state_->Panel();
  const std::string bytes = Latin1Bytes(name);
  // The element stores an index into the panel's font names. A name the panel lacks is appended
  // and the new last index is used; for example, three names plus a new one give index 3.
  auto at = std::find(panel.FontNames.begin(), panel.FontNames.end(), bytes);
  if (at == panel.FontNames.end()) {
    panel.AddFontName(bytes);
    at = panel.FontNames.end() - 1;
  }
  e->FontIndex = static_cast<std::uint8_t>(at - panel.FontNames.begin());
  fullRedraw(false);
}

// The size is stored only when its text is one of the listed sizes. Other text still marks the
// panel and redraws but leaves FontSize unchanged.
void TForm9::fontSizeChanged() {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  MarkModified();
  const QString text = comboBox12_->currentText();
  if (!text.isEmpty() && comboBox12_->findText(text) >= 0) e->FontSize = static_cast<std::uint8_t>(text.toInt());
  fullRedraw(false);
}

void TForm9::memoChanged() {
  TElemento* e = selectedElement();
  // A read-only memo holds a text that is not stored, so its changes are not written.
  if (Updating() || !e || memo1_->isReadOnly()) return;
  MarkModified();
  // The memo's bytes go to the shown language's slot.
  e->Texts[static_cast<std::size_t>(shownLanguage())] = memo1_->Bytes();
  render();
  frameRefresh(false);
}

void TForm9::textChoiceChanged() {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  MarkModified();
  // Choice types keep their name in Texts[0] only. Here reframe runs as well, as in
  // borderWidthChanged and unlike memoChanged.
  e->Texts[0] = Latin1Bytes(comboBox17_->currentText());
  render();
  reframe();
  frameRefresh(false);
}

// Redraws for the newly chosen style, then reloads the style controls for it.
void TForm9::styleShown() {
  if (Updating()) return;
  fullRedraw(false);
  MuestraEstilo();
}

void TForm9::languageShown() {
  if (Updating()) return;
  fullRedraw(false);
  // With the memo visible, showTexts redoes the type-dependent setup for the new language.
  // Otherwise showMemoText runs, which does nothing without a selection.
  if (const TElemento* e = selectedElement(); e && memo1_->isVisible())
    showTexts(*e);
  else
    showMemoText();
}

void TForm9::borderTypeChanged(int index) {
  TElemento* e = selectedElement();
  // Changes only the shown style, clamped to the last; index -1 and elements without styles are
  // ignored. Types 4 and 5 enable the second width.
  if (Updating() || !e || e->Styles.empty() || index < 0) return;
  TMHWElementStyle& s =
      e->Styles[static_cast<std::size_t>(std::min<int>(shownStyle(), static_cast<int>(e->Styles.size()) - 1))];
  s.BorderType = static_cast<std::uint8_t>(index);
  trackBar2_->setEnabled(index > 3);
  label30_->setEnabled(index > 3);
  MarkModified();
  render();
  frameRefresh(false);
}

// A which of 1 means the first border width and any other value the second; that slider's tooltip
// shows the new value.
void TForm9::borderWidthChanged(int which, int value) {
  TElemento* e = selectedElement();
  if (Updating() || !e || e->Styles.empty()) return;
  TMHWElementStyle& s =
      e->Styles[static_cast<std::size_t>(std::min<int>(shownStyle(), static_cast<int>(e->Styles.size()) - 1))];
  (which == 1 ? s.BorderWidth1 : s.BorderWidth2) = static_cast<std::uint8_t>(value);
  (which == 1 ? trackBar1_ : trackBar2_)->setToolTip(QString::number(value));
  MarkModified();
  render();
  reframe();
  frameRefresh(false);
}

void TForm9::statusBitClicked(int bit, bool on) {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  MarkModified();
  // Sets or clears only that bit; for example, Status 0x05 with bit 1 turned on becomes 0x07.
  e->Status = static_cast<std::uint8_t>(on ? e->Status | (1 << bit) : e->Status & ~(1 << bit));
  if (bit == 2) showMemoText();  // multi-language: whether the shown text is stored
}

void TForm9::languageBitClicked(int bit, bool on) {
  if (Updating()) return;
  MarkModified();
  TMHWPanel& panel = state_->Panel();
  // A panel-level setting, so no element is needed. The memo state is checked again because the
  // shown language may have joined or left the panel's languages.
  panel.LanguageMask = on ? panel.LanguageMask | (1 << bit) : panel.LanguageMask & ~(1 << bit);
  showMemoText();
}

// The tooltip, the canvas grid and the draw-grid box are updated even under the guard, so a
// programmatic size still reaches the canvas; only the redraw waits. Sizes 1 and 2 uncheck and
// disable the draw-grid box.
void TForm9::gridSizeChanged(int size) {
  trackBar3_->setToolTip(QString::number(size));
  state_->Canvas().SetGrid(size);
  if (size > 2) {
    checkBox14_->setEnabled(true);
  } else {
    checkBox14_->setChecked(false);
    checkBox14_->setEnabled(false);
  }
  if (Updating()) return;
  render();
  frameRefresh(false);
}

// Parses the edit's text with PanelBackgroundFromSetting. The grid colour changes only the
// preview, while the background colour is written into the panel's red, green and blue.
void TForm9::backgroundColourLeft(bool grid) {
  const std::string text = Latin1Bytes((grid ? edit11_ : edit7_)->text());
  const Rgb colour = PanelBackgroundFromSetting(text);
  if (grid) {
    preview_.GridColour = colour;
  } else {
    TMHWPanel& panel = state_->Panel();
    panel.BackgroundRed = colour.R;
    panel.BackgroundGreen = colour.G;
    panel.BackgroundBlue = colour.B;
  }
  fullRedraw(false);
}

// --- language texts ---

void TForm9::CambiaIdioma() {
  // The base texts come first, then every registered control under the guard, so item renames and
  // restored indexes reach no handler.
  EditorWindow::CambiaIdioma();
  UpdatingScope updating(*this);
  // Each entry is set by its widget class: label text, group title padded with spaces, or check
  // box or push button text. Other classes are skipped, so the tool button is set separately
  // below.
  for (const auto& [widget, message] : texts_) {
    const QString text = MsgText(message);
    if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
      box->setTitle(" " + text + " ");
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
      check->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
      button->setText(text);
  }
  pageControl1_->setTabText(0, MsgText(kMsgPanelTab));
  pageControl1_->setTabText(1, MsgText(kMsgVisualWidgetTab));
  pageControl1_->setTabText(2, MsgText(kMsgOtherWidgetTab));
  // Copy and paste drop their '&' mnemonic marker.
  button8_->setText(MsgText(kMsgCopy).remove('&'));
  button9_->setText(MsgText(kMsgPaste).remove('&'));
  bitBtn5_->setText(MsgText(kMsgNewStyle));
  bitBtn6_->setText(MsgText(kMsgEraseStyle));
  bitBtn5_->setToolTip(MsgText(kMsgNewStyle));
  bitBtn6_->setToolTip(MsgText(kMsgEraseStyle));
  speedButton1_->setToolTip(MsgText(kMsgLockWidget));
  speedButton1_->setText(MsgText(kMsgLockWidget));
  const std::string gridCaption = Host().CommandCaption("Coloregriglia1");
  // The grid group title is the host's command caption without its last three characters when it
  // is longer than three; for example, a 10-character caption keeps 7. Then '&' is removed.
  QString gridTitle = Latin1Text(gridCaption.size() > 3 ? gridCaption.substr(0, gridCaption.size() - 3) : gridCaption);
  groupBox12_->setTitle(" " + gridTitle.remove('&') + " ");

  // Rewrites the texts of the first min(messages, count) items and restores the index read
  // beforehand.
  const auto refill = [](QComboBox* box, const std::vector<int>& messages) {
    const int selected = box->currentIndex();
    for (std::size_t i = 0; i < messages.size() && static_cast<int>(i) < box->count(); ++i)
      box->setItemText(static_cast<int>(i), MsgText(messages[i]));
    box->setCurrentIndex(selected);
  };
  std::vector<int> borders;
  for (int m = kMsgBorderLine; m <= kMsgBorderLine + 5; ++m) borders.push_back(m);
  refill(comboBox13_, borders);
  // Keys take three texts from kMsgKeyZero and 28 from kMsgKeyThree, 31 in all; refill ignores
  // messages beyond the box's item count.
  std::vector<int> keys = {kMsgKeyZero, kMsgKeyZero + 1, kMsgKeyZero + 2};
  for (int m = kMsgKeyThree; m <= kMsgKeyThree + 27; ++m) keys.push_back(m);
  refill(comboBox8_, keys);
  refill(comboBox16_, {kMsgAlignLeft, kMsgAlignLeft + 1, kMsgAlignLeft + 2});
  // Only item 0 of the background list is renamed, and only when the list has items.
  const int stills = comboBox19_->count();
  if (stills > 0) comboBox19_->setItemText(0, MsgText(kMsgNothing));
  paletteNote_->setText(QStringLiteral("The image holds no palette: the panel is drawn with the default palette."));
}

}  // namespace vespera::ui
