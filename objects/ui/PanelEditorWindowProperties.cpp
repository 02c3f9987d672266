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
#include "objects/ui/PanelEditorWindow.h"
#include "uikit/EditorHost.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Shows the selected element of the panel in the property controls, writes edited values back into
// the element, its styles or the panel, and redraws. Each fill runs under an UpdatingScope, and
// each handler returns early while Updating() is true, so a fill never triggers a write. Line
// edits that hold typed but uncommitted text are keys in typed_. CommitEdits writes each one in a
// fixed order and erases it from typed_, so a typed value is committed at most once. Reshowing an
// element erases its edits from typed_ first, so text typed for one element is never committed to
// another. selectedElement and selectedStyle are the single way in to the data, and the style
// index is clamped to the element's style count.
QString Hex(std::uint32_t value, int digits) { return QString::fromStdString(UpperHexText(value, digits)); }

// The text of a combo box that lists the values it may hold but lets other values be typed.
void ShowText(QComboBox* box, const QString& text) {
  // findText gives -1 when no entry matches exactly, and setCurrentIndex(-1) clears the selection.
  // For an editable box, setEditText then still shows the unlisted text. A non-editable box shows
  // nothing for an unlisted value.
  const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  box->setCurrentIndex(at);
  if (box->isEditable()) box->setEditText(text);
}

// A 16×16 square filled with the palette colour, with a black outline on its edge pixels.
QIcon Swatch(const PaletteEntry& e) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(e.R, e.G, e.B));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

}  // namespace

TElemento* PanelEditorWindow::selectedElement() {
  const int index = Selected();
  // A negative Selected() means nothing is selected. Any other value is used directly as an index
  // into Elements.
  return index < 0 ? nullptr : &state_->Panel().Elements[static_cast<std::size_t>(index)];
}

TMHWElementStyle* PanelEditorWindow::selectedStyle() {
  TElemento* e = selectedElement();
  if (!e || e->Styles.empty()) return nullptr;
  // The shown style is clamped to the last style. With shownStyle() 3 and two styles, index 1 is
  // used. An element with no styles gives nullptr.
  return &e->Styles[static_cast<std::size_t>(std::min<int>(shownStyle(), static_cast<int>(e->Styles.size()) - 1))];
}

// --- lists ---

void PanelEditorWindow::fillScreens() {
  UpdatingScope updating(*this);
  screenCombo_->clear();
  for (const std::string& screen : state_->Screens()) screenCombo_->addItem(QString::fromStdString(screen));
  // If the current screen is not in the list, findText gives -1 and no screen is selected.
  screenCombo_->setCurrentIndex(screenCombo_->findText(QString::fromStdString(state_->Screen())));
}

void PanelEditorWindow::fillElementList() {
  UpdatingScope updating(*this);
  elementCombo_->clear();
  // The entries are the canvas's item numbers, and the selection is the canvas's entry position,
  // not an element index.
  for (int index : state_->Canvas().Items()) elementCombo_->addItem(QString::number(index));
  elementCombo_->setCurrentIndex(state_->Canvas().SelectedEntry());
  moveToCombo_->clear();
  for (int target : state_->MoveTargets()) moveToCombo_->addItem(QString::number(target));
  // With more than one move target, the second one is preselected.
  moveToCombo_->setCurrentIndex(moveToCombo_->count() > 1 ? 1 : 0);
  updateCommandButtons();
}

// The commands that need a selected element, and those that never act on element 0.
void PanelEditorWindow::updateCommandButtons() {
  const int entry = state_->Canvas().SelectedEntry();
  // Visibility depends on the entry position in the canvas list. The four commands below depend on
  // the element index, so element 0 never enables them.
  visibilityButton_->setEnabled(entry > 0);
  const bool any = Selected() >= 0;
  for (QPushButton* b : {deleteButton_, cloneButton_, moveToButton_, copyButton_}) b->setEnabled(Selected() > 0);
  createButton_->setEnabled(any);
  propertyPages_[1]->setEnabled(any);
  propertyPages_[2]->setEnabled(any);
}

// After a command changed the element list: lists, properties, picture.
void PanelEditorWindow::afterListChange() {
  // The lists are refilled before the properties so the controls match the new selection. The full
  // redraw comes last.
  fillScreens();
  fillElementList();
  MuestraDatosElemento();
  fullRedraw(true);
}

void PanelEditorWindow::fillFonts() {
  UpdatingScope updating(*this);
  fontNameCombo_->clear();
  // With no FontTable the name list stays empty.
  if (FontTable)
    for (const std::string& name : FontTableNames(*FontTable)) fontNameCombo_->addItem(Latin1Text(name));
}

void PanelEditorWindow::AnadeTamanos() {
  UpdatingScope updating(*this);
  fontSizeCombo_->clear();
  // Sizes are those of the name currently in the font combo, so that name must be set before this
  // is called.
  if (FontTable)
    for (int size : FontTableSizes(*FontTable, Latin1Bytes(fontNameCombo_->currentText())))
      fontSizeCombo_->addItem(QString::number(size));
}

// --- the property controls from the selected element ---

void PanelEditorWindow::MuestraDatosElemento() {
  UpdatingScope updating(*this);
  const TElemento* e = selectedElement();
  if (!e) return;
  // Typed text still pending in these edits is dropped, so it is never committed to the element
  // shown now.
  for (const QLineEdit* shown :
       {methodEdit_, groupEdit_, arrayIndexEdit_, positionCombo_->lineEdit(), fontNameCombo_->lineEdit(), fontSizeCombo_->lineEdit()})
    typed_.erase(shown);
  elementNameEdit_->setText(Latin1Text(e->Name));
  MuestraPosicion();
  // Alignment values above 2 select no entry.
  alignmentCombo_->setCurrentIndex(e->Alignment <= 2 ? e->Alignment : -1);
  keyCombo_->setCurrentIndex(EntryOfKey(e->Key));
  // WidgetType is 1-based, and the combo is 0-based.
  elementTypeCombo_->setCurrentIndex(e->WidgetType >= 1 && e->WidgetType <= kWidgetTypeCount ? e->WidgetType - 1 : -1);
  variableEdit_->setText(Latin1Text(e->Variable));
  ShowText(nextPanelCombo_, Latin1Text(e->NextPanel));

  const int styles = static_cast<int>(e->Styles.size());
  // The current style index is read before clear() resets it. It is then clamped to the new count:
  // index 3 with two styles gives 1.
  const int shown = std::clamp(styleCombo_->currentIndex(), 0, std::max(styles - 1, 0));
  styleCombo_->clear();
  // Styles are listed as two hex digits, starting at 01.
  for (int s = 1; s <= styles; ++s) styleCombo_->addItem(Hex(static_cast<std::uint32_t>(s), 2));
  styleCombo_->setCurrentIndex(styles > 0 ? shown : -1);
  // Erasing needs at least two styles, so one always remains. Adding stops at the type's maximum.
  eraseStyleButton_->setEnabled(styles >= 2);
  newStyleButton_->setEnabled(styles < MaxStylesOfType(e->WidgetType));

  // The font: its name from the panel's list, its size among the table's sizes of that name.
  const std::vector<std::string>& names = Panel().FontNames;
  // An out-of-range FontIndex falls back to the first panel font name, or to an empty name when
  // the panel has none.
  const std::string fontName = e->FontIndex < names.size() ? names[e->FontIndex] : names.empty() ? "" : names[0];
  ShowText(fontNameCombo_, Latin1Text(fontName));
  AnadeTamanos();
  // A stored size the table lacks is appended so it can still be shown.
  if (e->FontSize != 0 && fontSizeCombo_->findText(QString::number(e->FontSize)) < 0)
    fontSizeCombo_->addItem(QString::number(e->FontSize));
  ShowText(fontSizeCombo_, QString::number(e->FontSize));
  // Sizes can be chosen only when the shown name is one of the listed fonts.
  fontSizeCombo_->setEnabled(fontNameCombo_->findText(fontNameCombo_->currentText()) >= 0);

  showTexts(*e);
  groupEdit_->setText(Hex(e->Group, 2));
  arrayIndexEdit_->setText(Hex(e->ArrayIndex, 2));
  // Priority 0 to 15 selects its entry. Any other value selects none.
  priorityCombo_->setCurrentIndex(e->Priority <= 15 ? e->Priority : -1);
  // Each of the eight checkboxes mirrors one bit of Status.
  for (int b = 0; b < 8; ++b) statusBoxes_[static_cast<std::size_t>(b)]->setChecked(e->Status & (1 << b));
  ShowText(positionCombo_, QString::fromStdString(PositionText(e->Position)));
  // Only the low 16 bits of Method are shown, as four hex digits.
  methodEdit_->setText(Hex(static_cast<std::uint32_t>(e->Method) & 0xFFFF, 4));
  // The style is shown last, after the style combo has been refilled above.
  MuestraEstilo();
}

void PanelEditorWindow::MuestraPosicion() {
  UpdatingScope updating(*this);
  const TElemento* e = selectedElement();
  if (!e) return;
  const PanelCanvas& canvas = state_->Canvas();
  for (const QLineEdit* shown : {xEdit_, yEdit_, widthEdit_, heightEdit_}) typed_.erase(shown);
  // The four number fields come from the canvas's FieldValue, not from the element's corners.
  xEdit_->setText(QString::number(canvas.FieldValue(PositionField::X)));
  yEdit_->setText(QString::number(canvas.FieldValue(PositionField::Y)));
  widthEdit_->setText(QString::number(canvas.FieldValue(PositionField::Width)));
  heightEdit_->setText(QString::number(canvas.FieldValue(PositionField::Height)));
  const std::int32_t corners[4] = {e->X1, e->Y1, e->X2, e->Y2};
  for (int i = 0; i < 4; ++i)
    hexCorners_[static_cast<std::size_t>(i)]->setText(Hex(static_cast<std::uint32_t>(corners[i]) & 0xFFF, 3));
}

void PanelEditorWindow::MuestraEstilo() {
  UpdatingScope updating(*this);
  const TMHWElementStyle* style = selectedStyle();
  const bool any = style != nullptr;
  // Without a style, every style control is disabled, the border type is cleared and the colour
  // buttons lose their icons.
  for (QWidget* w : std::initializer_list<QWidget*>{styleCombo_, borderTypeCombo_, borderWidth1Slider_, borderWidth2Slider_, borderWidth2Label_,
                                                    colourButtons_[0], colourButtons_[1], colourButtons_[2]})
    w->setEnabled(any);
  if (!any) {
    borderTypeCombo_->setCurrentIndex(-1);
    for (QPushButton* b : colourButtons_) b->setIcon(QIcon());
    return;
  }
  const TMHWElementStyle& s = *style;
  // Border types 0 to 5 select their entry. Others select none.
  borderTypeCombo_->setCurrentIndex(s.BorderType <= 5 ? s.BorderType : -1);
  borderWidth1Slider_->setValue(s.BorderWidth1);
  borderWidth2Slider_->setValue(s.BorderWidth2);
  borderWidth1Slider_->setToolTip(QString::number(s.BorderWidth1));
  borderWidth2Slider_->setToolTip(QString::number(s.BorderWidth2));
  // Only border types 4 and 5 use the second width.
  const bool compound = s.BorderType > 3;
  borderWidth2Slider_->setEnabled(compound);
  borderWidth2Label_->setEnabled(compound);
  const std::uint8_t colours[3] = {s.FillColour, s.BorderColour, s.TextColour};
  for (int i = 0; i < 3; ++i)
    colourButtons_[static_cast<std::size_t>(i)]->setIcon(colours[i] < 16 ? Swatch(palette_.entries[colours[i]]) : QIcon());
}

// The text control for the element's type: the panel, icon or image list
// for SubPanels, IconBoxes and Windows, the memo for the others. The memo
// is read-only, with a note, when the text it shows is not stored.
void PanelEditorWindow::showTexts(const TElemento& e) {
  UpdatingScope updating(*this);
  // These three types choose their text from a list instead of the memo.
  const bool choice = e.WidgetType == kSubPanel || e.WidgetType == kIconBox || e.WidgetType == kWindow;
  textMemo_->setVisible(!choice);
  keyboardButton_->setVisible(!choice);
  textChoiceCombo_->setVisible(choice);
  if (choice) {
    textChoiceCombo_->clear();
    const TTreeNode* root = Host().Tree().GetFirstNode();
    if (e.WidgetType == kSubPanel) {
      textKindLabel_->setText(MsgText(kMsgPanelLabel));
      for (const std::string& name : PanelReferences(root)) textChoiceCombo_->addItem(Latin1Text(name));
    } else if (e.WidgetType == kWindow) {
      textKindLabel_->setText(MsgText(kMsgImageLabel));
      for (const std::string& name : ImageReferences(root)) textChoiceCombo_->addItem(Latin1Text(name));
    } else {
      textKindLabel_->setText(MsgText(kMsgIconLabel));
      // No icon library node, or a failed Create, leaves the icon list empty.
      if (const TTreeNode* library = PanelRenderer::FindIconLibraryNode(Panel()))
        if (auto icons = TMHWIconLib::Create(const_cast<TTreeNode*>(library)))
          for (const TIcono& icon : icons->Icons) textChoiceCombo_->addItem(Latin1Text(icon.Name));
    }
    // List choices always use Texts[0], whatever language is shown.
    ShowText(textChoiceCombo_, Latin1Text(e.Texts[0]));
    textNote_->setVisible(false);
    return;
  }
  textKindLabel_->setText(MsgText(kMsgWidgetTextLabel));
  showMemoText();
}

void PanelEditorWindow::showMemoText() {
  UpdatingScope updating(*this);
  const TElemento* e = selectedElement();
  if (!e) return;
  const int language = shownLanguage();
  // Texts is indexed by the shown language.
  textMemo_->SetBytes(e->Texts[static_cast<std::size_t>(language)]);
  const bool stored = TextIsStored(Panel(), *e, language);
  // A text that is not stored for this language can be seen but not edited, and the keyboard is
  // disabled with it.
  textMemo_->setReadOnly(!stored);
  keyboardButton_->setEnabled(stored);
  showTextNote();
}

void PanelEditorWindow::showTextNote() {
  const TElemento* e = selectedElement();
  if (!e) return;
  const int language = shownLanguage();
  const bool stored = TextIsStored(Panel(), *e, language);
  QString note;
  // An InputBox always gets its own note, whether its text is stored or not.
  if (e->WidgetType == kInputBox)
    note = MsgText(kMsgInputBoxNoText);
  else if (!stored && !(e->Status & kStatusMultiLanguage))
    note = QString::fromStdString(FormatMsg(kMsgOnlyLanguage0Stored, {Msg(kMsgStatusEnabled + 2)}));
  else if (!stored)
    note = QString::fromStdString(FormatMsg(kMsgLanguageNotInPanel, {std::to_string(language)}));
  textNote_->setText(note);
  // The note is hidden whenever there is nothing to say.
  textNote_->setVisible(!note.isEmpty());
}

// --- commits of typed values ---

void PanelEditorWindow::CommitEdits() {
  commitHexFields();
  commitPositionFields();
  // Hex fields, then positions, then the position text.
  commitPositionText();
  // The font name is committed before the size so the size list is refilled for the new name
  // first.
  if (typed_.erase(fontNameCombo_->lineEdit())) fontNameChanged();
  if (typed_.erase(fontSizeCombo_->lineEdit())) fontSizeChanged();
  // count instead of erase, because backgroundColourLeft erases its own entry.
  if (typed_.count(backgroundColourEdit_)) backgroundColourLeft(false);
  if (typed_.count(gridColourEdit_)) backgroundColourLeft(true);
}

void PanelEditorWindow::commitHexFields() {
  struct HexField {
    QLineEdit* edit;
    const char* empty;
    int digits;
  };
  TMHWPanel& panel = state_->Panel();
  TElemento* e = selectedElement();
  // Each field carries the text passed to FilterHex and the digit count: "FFFF" and 4 for methods,
  // "00" and 2 for group and array index.
  const HexField fields[] = {{initMethodEdit_, "FFFF", 4}, {refreshMethodEdit_, "FFFF", 4}, {finalMethodEdit_, "FFFF", 4},
                             {methodEdit_, "FFFF", 4}, {groupEdit_, "00", 2},   {arrayIndexEdit_, "00", 2}};
  for (const HexField& f : fields) {
    // Fields with no pending typed text are skipped, and erasing makes the commit one-shot.
    if (!typed_.erase(f.edit)) continue;
    const QString text = QString::fromStdString(FilterHex(f.edit->text().toStdString(), f.empty));
    const std::uint32_t value = HexFieldValue(text.toStdString(), f.digits);
    {
      UpdatingScope updating(*this);
      // The filtered text is written back under the guard, so handlers that check Updating()
      // ignore it.
      f.edit->setText(text);
    }
    // Any committed field marks the panel modified, even when its value is unchanged.
    MarkModified();
    // The three panel methods are committed even with no element selected. The element fields
    // below need one.
    if (f.edit == initMethodEdit_) panel.InitializationMethod = static_cast<std::int32_t>(value);
    if (f.edit == refreshMethodEdit_) panel.RefreshMethod = static_cast<std::int32_t>(value);
    if (f.edit == finalMethodEdit_) panel.FinalizationMethod = static_cast<std::int32_t>(value);
    if (!e) continue;
    if (f.edit == methodEdit_) e->Method = static_cast<std::int32_t>(value);
    // Group and ArrayIndex keep only the low byte of the value.
    if (f.edit == groupEdit_) e->Group = static_cast<std::uint8_t>(value);
    if (f.edit == arrayIndexEdit_) e->ArrayIndex = static_cast<std::uint8_t>(value);
  }
}

void PanelEditorWindow::commitPositionFields() {
  for (int field = 0; field < 4; ++field) commitPositionField(field);
}

void PanelEditorWindow::commitPositionField(int field) {
  // The order X, Y, Width, Height matches the PositionField values 0 to 3 used in the cast below.
  QLineEdit* edits[4] = {xEdit_, yEdit_, widthEdit_, heightEdit_};
  QLineEdit* edit = edits[field];
  if (!typed_.erase(edit)) return;
  const bool size = field >= 2;
  // An empty field counts as 100 for a size and 0 for a position. Text that is not a number
  // becomes 0 through toInt.
  const QString text = edit->text().isEmpty() ? QString(size ? "100" : "0") : edit->text();
  // The canvas decides the accepted value (Shown) and whether anything changed.
  const PanelCanvas::Typed typed = state_->Canvas().Type(static_cast<PositionField>(field), text.toInt());
  {
    UpdatingScope updating(*this);
    // The accepted value is shown even when nothing changed, so a rejected entry is replaced.
    edit->setText(QString::number(typed.Shown));
  }
  if (!typed.Changed) return;
  MarkModified();
  // All four fields and the hex corners are reshown, not just the edited field.
  MuestraPosicion();
  fullRedraw(true);
}

void PanelEditorWindow::commitPositionText() {
  if (!typed_.erase(positionCombo_->lineEdit())) return;
  TElemento* e = selectedElement();
  const std::uint8_t value = PositionOfText(Latin1Bytes(positionCombo_->currentText()));
  {
    UpdatingScope updating(*this);
    // An empty entry is shown as 00.
    if (positionCombo_->currentText().isEmpty()) positionCombo_->setEditText("00");
    // Values below 16 select their list entry.
    if (value < 16) positionCombo_->setCurrentIndex(value);
  }
  // With no element, or when the position is unchanged, nothing is marked modified.
  if (!e || e->Position == value) return;
  e->Position = value;
  MarkModified();
}

// --- handlers ---

void PanelEditorWindow::typeChanged(int index) {
  TElemento* e = selectedElement();
  // A negative index comes from a cleared combo and is ignored.
  if (Updating() || !e || index < 0) return;
  e->WidgetType = static_cast<std::uint8_t>(index + 1);
  MarkModified();
  // The type decides which text control, styles and notes apply, so everything is reshown.
  MuestraDatosElemento();
  fullRedraw(false);
}

void PanelEditorWindow::fontNameChanged() {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  // The panel is marked modified before the name is checked, even for a name that is then
  // rejected.
  MarkModified();
  AnadeTamanos();
  const QString name = fontNameCombo_->currentText();
  if (fontNameCombo_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
    // A name the image's fonts do not have: the element keeps its font.
    fontSizeCombo_->setEnabled(false);
    return;
  }
  fontSizeCombo_->setEnabled(true);
  // If the current size is not offered by the new font, the first size is selected and stored.
  // This happens under the guard so fontSizeChanged does not run for it.
  if (fontSizeCombo_->findText(fontSizeCombo_->currentText()) < 0 && fontSizeCombo_->count() > 0) {
    UpdatingScope updating(*this);
    fontSizeCombo_->setCurrentIndex(0);
    e->FontSize = static_cast<std::uint8_t>(fontSizeCombo_->currentText().toInt());
  }
  TMHWPanel& panel = state_->Panel();
  const std::string bytes = Latin1Bytes(name);
  // An existing panel font name is reused. An unknown name is appended, and its new index is
  // taken.
  auto at = std::find(panel.FontNames.begin(), panel.FontNames.end(), bytes);
  if (at == panel.FontNames.end()) {
    panel.AddFontName(bytes);
    at = panel.FontNames.end() - 1;
  }
  e->FontIndex = static_cast<std::uint8_t>(at - panel.FontNames.begin());
  fullRedraw(false);
}

void PanelEditorWindow::fontSizeChanged() {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  MarkModified();
  const QString text = fontSizeCombo_->currentText();
  // Only a listed size is stored. Otherwise the panel is just marked modified and redrawn.
  if (!text.isEmpty() && fontSizeCombo_->findText(text) >= 0) e->FontSize = static_cast<std::uint8_t>(text.toInt());
  fullRedraw(false);
}

void PanelEditorWindow::memoChanged() {
  TElemento* e = selectedElement();
  // A read-only memo shows an unstored language, so its changes are not written.
  if (Updating() || !e || textMemo_->isReadOnly()) return;
  MarkModified();
  e->Texts[static_cast<std::size_t>(shownLanguage())] = textMemo_->Bytes();
  render();
  frameRefresh(false);
}

void PanelEditorWindow::textChoiceChanged() {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  MarkModified();
  // The choice is always stored in Texts[0].
  e->Texts[0] = Latin1Bytes(textChoiceCombo_->currentText());
  render();
  // Unlike memo and border type changes, a text choice also calls reframe().
  reframe();
  frameRefresh(false);
}

void PanelEditorWindow::styleShown() {
  // Choosing which style to show changes no data, so nothing is marked modified.
  if (Updating()) return;
  fullRedraw(false);
  MuestraEstilo();
}

void PanelEditorWindow::languageShown() {
  if (Updating()) return;
  fullRedraw(false);
  // With the memo visible, showTexts reshows it through showMemoText. Otherwise showMemoText is
  // called directly.
  if (const TElemento* e = selectedElement(); e && textMemo_->isVisible())
    showTexts(*e);
  else
    showMemoText();
}

void PanelEditorWindow::borderTypeChanged(int index) {
  TMHWElementStyle* s = selectedStyle();
  if (Updating() || !s || index < 0) return;
  s->BorderType = static_cast<std::uint8_t>(index);
  // The same rule as MuestraEstilo: the second width applies only above type 3.
  borderWidth2Slider_->setEnabled(index > 3);
  borderWidth2Label_->setEnabled(index > 3);
  MarkModified();
  render();
  frameRefresh(false);
}

void PanelEditorWindow::borderWidthChanged(int which, int value) {
  TMHWElementStyle* s = selectedStyle();
  if (Updating() || !s) return;
  (which == 1 ? s->BorderWidth1 : s->BorderWidth2) = static_cast<std::uint8_t>(value);
  (which == 1 ? borderWidth1Slider_ : borderWidth2Slider_)->setToolTip(QString::number(value));
  MarkModified();
  render();
  reframe();
  frameRefresh(false);
}

void PanelEditorWindow::statusBitToggled(int bit, bool on) {
  TElemento* e = selectedElement();
  if (Updating() || !e) return;
  MarkModified();
  e->Status = static_cast<std::uint8_t>(on ? e->Status | (1 << bit) : e->Status & ~(1 << bit));
  // Bit 2 decides whether languages other than 0 are stored, so the memo's editability is reshown.
  if (bit == 2) showMemoText();  // multi-language: whether the shown text is stored
}

void PanelEditorWindow::languageBitToggled(int bit, bool on) {
  if (Updating()) return;
  MarkModified();
  TMHWPanel& panel = state_->Panel();
  // The language mask changes which languages are stored, so the memo and its note are reshown.
  panel.LanguageMask = on ? panel.LanguageMask | (1 << bit) : panel.LanguageMask & ~(1 << bit);
  showMemoText();
}

void PanelEditorWindow::gridSizeChanged(int size) {
  // The tooltip and the canvas grid follow the slider even while updating. Only the redraw waits
  // for the guard to end.
  gridSizeSlider_->setToolTip(QString::number(size));
  state_->Canvas().SetGrid(size);
  // Grids of size 2 or less cannot be drawn, so drawing is unchecked and disabled.
  if (size > 2) {
    drawGridCheck_->setEnabled(true);
  } else {
    drawGridCheck_->setChecked(false);
    drawGridCheck_->setEnabled(false);
  }
  if (Updating()) return;
  render();
  frameRefresh(false);
}

void PanelEditorWindow::backgroundColourLeft(bool grid) {
  QLineEdit* edit = grid ? gridColourEdit_ : backgroundColourEdit_;
  // This is called when the edit is left and from CommitEdits. Either way its pending entry is
  // removed.
  typed_.erase(edit);
  const std::string text = Latin1Bytes(edit->text());
  const Rgb colour = PanelBackgroundFromSetting(text);
  if (grid) {
    // The grid colour goes only to preview_, not into the panel.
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

QWidget* PanelEditorWindow::MainControl() const { return canvasView_; }

void PanelEditorWindow::CambiaIdioma() {
  // The base texts are set first. The own texts follow under the guard, so index changes from
  // refill do not reach the element.
  EditorWindow::CambiaIdioma();
  UpdatingScope updating(*this);
  for (const auto& [widget, message] : texts_) {
    const QString text = MsgText(message);
    // Each registered widget gets the text that fits its kind. Group titles are padded with a
    // space on each side. Widgets of any other kind are skipped.
    if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
      box->setTitle(" " + text + " ");
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
      check->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
      button->setText(text);
  }
  setTabTexts();
  // The ampersand mnemonic markers are removed from these button texts.
  copyButton_->setText(MsgText(kMsgCopy).remove('&'));
  pasteButton_->setText(MsgText(kMsgPaste).remove('&'));
  newStyleButton_->setText(MsgText(kMsgNewStyle));
  eraseStyleButton_->setText(MsgText(kMsgEraseStyle));
  newStyleButton_->setToolTip(MsgText(kMsgNewStyle));
  eraseStyleButton_->setToolTip(MsgText(kMsgEraseStyle));
  lockButton_->setToolTip(MsgText(kMsgLockWidget));
  lockButton_->setText(MsgText(kMsgLockWidget));
  // Texts of other widths: the bar and the tabs are arranged again.
  barWidths_[0] = barWidths_[1] = 0;
  arrangeForWidth(width());
  const std::string gridCaption = Host().CommandCaption("Coloregriglia1");
  // The main window's captions are UTF-8 (a Russian caption is no Latin-1 text).
  QString gridTitle =
      QString::fromStdString(gridCaption.size() > 3 ? gridCaption.substr(0, gridCaption.size() - 3) : gridCaption);
  gridColourGroup_->setTitle(" " + gridTitle.remove('&') + " ");

  // Only existing items are renamed, up to the lower of the two counts, and the selected index is
  // restored.
  const auto refill = [](QComboBox* box, const std::vector<int>& messages) {
    const int selected = box->currentIndex();
    for (std::size_t i = 0; i < messages.size() && static_cast<int>(i) < box->count(); ++i)
      box->setItemText(static_cast<int>(i), MsgText(messages[i]));
    box->setCurrentIndex(selected);
  };
  std::vector<int> borders;
  // The six border type names are consecutive messages.
  for (int m = kMsgBorderLine; m <= kMsgBorderLine + 5; ++m) borders.push_back(m);
  refill(borderTypeCombo_, borders);
  std::vector<int> keys = {kMsgKeyZero, kMsgKeyZero + 1, kMsgKeyZero + 2};
  // The key names are 3 messages from kMsgKeyZero and 28 from kMsgKeyThree, 31 in all.
  for (int m = kMsgKeyThree; m <= kMsgKeyThree + 27; ++m) keys.push_back(m);
  refill(keyCombo_, keys);
  refill(alignmentCombo_, {kMsgAlignLeft, kMsgAlignLeft + 1, kMsgAlignLeft + 2});
  const int stills = backgroundCombo_->count();
  // Only the first background entry has a translated name.
  if (stills > 0) backgroundCombo_->setItemText(0, MsgText(kMsgNothing));
  paletteNote_->setText(MsgText(kMsgPanelDefaultPalette));
  // The note is reshown in the new language.
  showTextNote();
}

}  // namespace vespera::ui
