/*
 * Edits the image's fonts in a modal dialog through a FontEditSession built from the font table.
 * The five lists, the size and name fields, the zoomed canvas and the import and export buttons
 * each call the session. After every change, DibujaCaracter redraws the current glyph and sets the
 * width and height lists back to the session's values. The table itself changes only in Commit,
 * reached from OK when the session is modified or from Yes on closing. updating_ silences the list
 * handlers while code moves the lists, so only user choices reach the session.
 */
#include "objects/ui/FontEditorDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/HexText.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/image/TFirmware.h"
#include "firmware/raster/Raster24.h"
#include "objects/ui/CharacterPickerDialog.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

constexpr int kWidthItems = 111;  // "0" .. "110"
constexpr int kHeightItems = 51;  // "0" .. "50"
constexpr int kZooms[] = {10, 15, 20, 25};
constexpr int kFirstChar = 0x21;
// The zoomed character is shown whole up to this size; a larger one scrolls.
constexpr int kMaxPanelWidth = 900;
constexpr int kMaxPanelHeight = 560;

// A list that leaves the mouse wheel to the window unless it has the focus,
// so that scrolling over the editor never changes a font by accident.
class FocusWheelComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // An ignored wheel event goes on to the parent, so the scroll area or the window takes it.
  void wheelEvent(QWheelEvent* event) override {
    if (!hasFocus()) {
      event->ignore();
      return;
    }
    QComboBox::wheelEvent(event);
  }
};

}  // namespace

// The zoomed character: a picture that tells where it was clicked.
class GlyphCanvas : public QWidget {
 public:
  using QWidget::QWidget;
  // Receives the pressed point in picture pixels; the dialog points it at Image2MouseDown.
  std::function<void(int, int)> onPress;
  void SetPicture(QImage picture) {
    picture_ = std::move(picture);
    // Fixed to the picture's size so that the scroll area scrolls a large glyph instead of
    // squeezing it.
    setFixedSize(picture_.size());
    update();
  }
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onPress)
      onPress(event->position().toPoint().x(), event->position().toPoint().y());
  }

 private:
  QImage picture_;
};

FontEditorDialog::FontEditorDialog(EditorHost& host, TMHWFont& table, int fwType, QWidget* parent)
    : QDialog(parent), host_(host), table_(table), session_(std::make_unique<FontEditSession>(table, fwType)) {
  setObjectName("Form14");
  setModal(true);
  auto* outer = new QVBoxLayout(this);

  glyphScroll_ = Make<QScrollArea>(this, "Panel2");
  glyphScroll_->setAlignment(Qt::AlignCenter);
  glyphCanvas_ = new GlyphCanvas(glyphScroll_);
  glyphCanvas_->setObjectName("Image2");
  glyphCanvas_->setCursor(Qt::CrossCursor);
  glyphCanvas_->onPress = [this](int x, int y) { Image2MouseDown(x, y); };
  glyphScroll_->setWidget(glyphCanvas_);
  outer->addWidget(glyphScroll_, 1);

  auto* panel3 = Make<QWidget>(this, "Panel3");
  auto* grid = new QGridLayout(panel3);
  fontCombo_ = Make<FocusWheelComboBox>(panel3, "ComboBox1");
  characterCombo_ = Make<FocusWheelComboBox>(panel3, "ComboBox2");
  zoomCombo_ = Make<FocusWheelComboBox>(panel3, "ComboBox3");
  widthCombo_ = Make<FocusWheelComboBox>(panel3, "ComboBox4");
  heightCombo_ = Make<FocusWheelComboBox>(panel3, "ComboBox5");
  // StrongFocus lets a list take the focus by click or Tab, which FocusWheelComboBox requires
  // before it accepts the wheel.
  for (QComboBox* box : {fontCombo_, characterCombo_, zoomCombo_, widthCombo_, heightCombo_})
    box->setFocusPolicy(Qt::StrongFocus);
  fontSizeEdit_ = Make<QLineEdit>(panel3, "Edit1");
  fontNameEdit_ = Make<QLineEdit>(panel3, "Edit2");
  // The size field takes at most 2 decimal digits and the name field at most 8 Latin-1 characters.
  LimitTyping(fontSizeEdit_, 2, TypingLimit::Chars::Decimal);
  LimitTyping(fontNameEdit_, 8, TypingLimit::Chars::Latin1);
  fontSizeEdit_->setMaximumWidth(fontMetrics().horizontalAdvance("0000"));
  pickCharacterButton_ = MakeButton(panel3, "BitBtn1");
  pickCharacterButton_->setText("...");
  const std::pair<const char*, QWidget*> labels[] = {
      {"Label1", fontCombo_}, {"Label5", fontSizeEdit_},     {"Label6", fontNameEdit_},     {"Label2", characterCombo_},
      {"Label3", zoomCombo_}, {"Label4", widthCombo_}, {"Label7", heightCombo_},
  };
  for (int i = 0; i < static_cast<int>(std::size(labels)); ++i) {
    QLabel* label = MakeLabel(panel3, labels[i].first, labels[i].second);
    // Labels 0..2 go on row 0 and labels 3..6 on row 1, each at column 2 × position with its field
    // just right of it: Label4 (i = 5) lands at row 1, column 4, and the width list at column 5.
    const int row = i < 3 ? 0 : 1, column = (i < 3 ? i : i - 3) * 2;
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(labels[i].second, row, column + 1);
  }
  grid->addWidget(pickCharacterButton_, 1, 2 * 4);
  outer->addWidget(panel3);

  buttons_ = AddImportExportRow(this, outer);

  // In the width, height and character lists the item index equals the value, which SelectValue
  // and ComboBox2Change rely on.
  for (int w = 0; w < kWidthItems; ++w) widthCombo_->addItem(QString::number(w));
  for (int h = 0; h < kHeightItems; ++h) heightCombo_->addItem(QString::number(h));
  for (int c = 0; c < 256; ++c)
    characterCombo_->addItem(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(c), 2)));
  for (int z : kZooms) zoomCombo_->addItem("x" + QString::number(z));
  FillFontList();

  connect(fontCombo_, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(characterCombo_, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(zoomCombo_, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
  connect(widthCombo_, &QComboBox::currentIndexChanged, this, [this] { ComboBox4Change(); });
  connect(heightCombo_, &QComboBox::currentIndexChanged, this, [this] { ComboBox5Change(); });
  connect(fontSizeEdit_, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
  connect(fontNameEdit_, &QLineEdit::editingFinished, this, [this] { Edit2Exit(); });
  connect(pickCharacterButton_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(buttons_.okButton, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(buttons_.cancelButton, &QPushButton::clicked, this, [this] { reject(); });
  connect(buttons_.importButton, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(buttons_.exportButton, &QPushButton::clicked, this, [this] { Button4Click(); });

  {
    // The lists are set while the handlers are silenced; the session is then given the same font
    // and character directly.
    updating_ = true;
    fontCombo_->setCurrentIndex(0);
    characterCombo_->setCurrentIndex(kFirstChar);
    zoomCombo_->setCurrentIndex(0);
    updating_ = false;
  }
  session_->SelectFont(0);
  session_->SelectChar(kFirstChar);
  ShowFont();
  ApplyControls();

  setWindowTitle(MsgText(kMsgFontEditor));
  buttons_.SetTexts();
  const std::pair<const char*, int> texts[] = {
      {"Label1", kMsgFontLabel}, {"Label4", kMsgWidth},     {"Label7", kMsgHeight},   {"Label3", kMsgZoom},
      {"Label2", kMsgCharct},    {"Label5", kMsgSizeLabel}, {"Label6", kMsgNameLabel}};
  // Labels are found by object name, so each name here must match one given in the row loop above.
  for (const auto& [name, message] : texts) findChild<QLabel*>(name)->setText(MsgText(message));
  pickCharacterButton_->setToolTip(MsgText(kMsgSelectCharacter));
  pickCharacterButton_->setAccessibleName(MsgText(kMsgSelectCharacter));
  DibujaCaracter();
  // The setup above must not count as an edit, so that OK or closing with no change leaves the
  // image unmodified.
  session_->ClearModified();
  // The keyboard starts in the first field, not in the zoomed character's scroll area.
  fontCombo_->setFocus(Qt::OtherFocusReason);
}

FontEditorDialog::~FontEditorDialog() = default;

void FontEditorDialog::FillFontList() {
  updating_ = true;
  fontCombo_->clear();
  for (int i = 0; i < session_->FontCount(); ++i) fontCombo_->addItem(Latin1Text(session_->FontItem(i)));
  updating_ = false;
}

void FontEditorDialog::ShowFont() {
  fontSizeEdit_->setText(QString::number(session_->Font().Size));
  fontNameEdit_->setText(Latin1Text(session_->Font().Name));
}

void FontEditorDialog::ApplyControls() {
  const FontControls controls = session_->Controls();
  widthCombo_->setEnabled(controls.WidthList);
  buttons_.importButton->setEnabled(controls.ImportExport);
  buttons_.exportButton->setEnabled(controls.ImportExport);
}

// Puts a list on value, first dropping any extra items past the standard ones; a value of at least
// standardItems becomes one extra item. Width 130 adds item "130" at index 111, and a later width
// of 20 removes it and selects index 20. The old updating_ is restored, so calls made inside a
// silenced block stay silenced.
void FontEditorDialog::SelectValue(QComboBox* box, int value, int standardItems) {
  const bool wasUpdating = updating_;
  updating_ = true;
  while (box->count() > standardItems) box->removeItem(box->count() - 1);
  // A value past the list (a width from an imported glyph) is an extra item.
  if (value >= standardItems) box->addItem(QString::number(value));
  box->setCurrentIndex(value >= standardItems ? box->count() - 1 : value);
  updating_ = wasUpdating;
}

void FontEditorDialog::DibujaCaracter() {
  // Picture size is glyph size times zoom: an 8 × 12 glyph at ×15 gives 120 × 180.
  const int width = session_->Width() * zoom_, height = session_->Height() * zoom_;
  Raster24 raster(width, height);
  raster.Fill(Rgb{255, 255, 255});
  session_->Fonts().DrawGlyphZoomed(raster, session_->CurrentFont(), session_->CurrentChar(), zoom_);
  QImage picture(width, height, QImage::Format_BGR888);
  // Each raster row's 3 × width bytes are copied straight into the image's scan line.
  for (int y = 0; y < height; ++y) std::copy(raster.Row(y), raster.Row(y) + 3 * width, picture.scanLine(y));
  if (width > 0 && height > 0) {
    // The red grid: a line every `zoom` pixels and one on the last pixel row and column.
    QPainter p(&picture);
    p.setPen(QColor(255, 0, 0));
    // For height 120 at zoom 10, rows 0, 10, ... 110 are drawn, then row 119 closes the last cell.
    for (int y = 0; y < height; y += zoom_) p.drawLine(0, y, width - 1, y);
    p.drawLine(0, height - 1, width - 1, height - 1);
    for (int x = 0; x < width; x += zoom_) p.drawLine(x, 0, x, height - 1);
    p.drawLine(width - 1, 0, width - 1, height - 1);
  }
  glyphCanvas_->SetPicture(picture);
  SelectValue(widthCombo_, session_->Width(), kWidthItems);
  SelectValue(heightCombo_, session_->Height(), kHeightItems);
  // The width is sized for the font's widest glyph, so moving between characters does not resize
  // the window. With a maximum width of 12 at ×20 it is 12 × 20 + 8 = 248, capped at 900, and the
  // height is capped at 560.
  glyphScroll_->setFixedSize(std::min(std::max(session_->MaxWidth() * zoom_, width) + 8, kMaxPanelWidth),
                        std::min(height + 8, kMaxPanelHeight));
  adjustSize();
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void FontEditorDialog::ComboBox1Change() {
  // An index of -1 arrives while a list is cleared or empty; it is ignored, like a change made by
  // code.
  if (updating_ || fontCombo_->currentIndex() < 0) return;
  session_->SelectFont(fontCombo_->currentIndex());
  ShowFont();
  ApplyControls();
  DibujaCaracter();
}

void FontEditorDialog::ComboBox2Change() {
  if (updating_ || characterCombo_->currentIndex() < 0) return;
  session_->SelectChar(characterCombo_->currentIndex());
  ApplyControls();
  DibujaCaracter();
}

void FontEditorDialog::ComboBox3Change() {
  if (updating_ || zoomCombo_->currentIndex() < 0) return;
  zoom_ = kZooms[zoomCombo_->currentIndex()];
  DibujaCaracter();
}

void FontEditorDialog::ComboBox4Change() {
  // The value is read from the item text rather than the index, so an extra item such as "130"
  // gives 130.
  if (updating_ || widthCombo_->currentIndex() < 0) return;
  // A width that does not fit the image's font area is refused: the list
  // shows the old width again.
  session_->SetWidth(widthCombo_->currentText().toInt());
  DibujaCaracter();
}

void FontEditorDialog::ComboBox5Change() {
  if (updating_ || heightCombo_->currentIndex() < 0) return;
  const int height = heightCombo_->currentText().toInt();
  // Asks only when the height really changes and the session reports that the change would wipe
  // the widths; on No, the redraw puts the old height back in the list.
  if (height != session_->Height() && session_->HeightChangeWipesWidths() &&
      Confirm(kMsgHeightWipesWidths, FormatMsg(kMsgHeightWipesWidths, {session_->Font().Name}), Buttons::YesNo) !=
          Answer::Yes) {
    DibujaCaracter();
    return;
  }
  session_->SetHeight(height);
  DibujaCaracter();
}

void FontEditorDialog::Edit1Exit() {
  const std::string text = fontSizeEdit_->text().toStdString();
  // An empty or unchanged field is left alone; a size the session refuses puts the old size back
  // before the message is shown.
  if (text.empty() || text == std::to_string(session_->Font().Size)) return;
  if (!session_->SetSize(text)) {
    fontSizeEdit_->setText(QString::number(session_->Font().Size));
    ShowError(kMsgFontSizeZero);
    return;
  }
  fontCombo_->setItemText(session_->CurrentFont(), Latin1Text(session_->FontItem(session_->CurrentFont())));
}

bool FontEditorDialog::Edit2Exit() {
  const std::string name = Latin1Bytes(fontNameEdit_->text());
  // true lets the caller go on; only a name that NameProblem refuses returns false.
  if (name.empty() || name == session_->Font().Name) return true;
  // A name the image's font table could no longer be found by is refused.
  if (const std::optional<std::string> problem = session_->NameProblem(name)) {
    fontNameEdit_->setText(Latin1Text(session_->Font().Name));
    ShowError(kMsgFontTableKeyName, *problem);
    return false;
  }
  // When SetName reports no change, the list and the controls are left as they are.
  if (!session_->SetName(name)) return true;
  fontCombo_->setItemText(session_->CurrentFont(), Latin1Text(session_->FontItem(session_->CurrentFont())));
  ApplyControls();
  return true;
}

void FontEditorDialog::Image2MouseDown(int x, int y) {
  // Canvas pixels are divided by the zoom: a click at (57, 23) at ×10 toggles glyph pixel (5, 2).
  // A toggle the session refuses draws nothing.
  if (zoom_ <= 0 || !session_->TogglePixel(x / zoom_, y / zoom_)) return;
  DibujaCaracter();
}

void FontEditorDialog::BitBtn1Click() {
  // The picker shows the image's fonts as they are, without the edits made here.
  CharacterPickerDialog picker(this);
  const int code = picker.Mostrar(&table_, session_->CurrentFont());
  if (code < 0) return;
  // Setting the index fires ComboBox2Change, which selects the character and redraws it.
  characterCombo_->setCurrentIndex(code);
}

void FontEditorDialog::Button3Click() {
  const std::string path = ChooseBmpToOpen(host_.FileFolders());
  if (path.empty()) return;
  // Each refusal has its own message; any other result is reported as not a bitmap.
  switch (session_->ImportGlyph(path)) {
    case GlyphImportResult::Imported: DibujaCaracter(); return;
    case GlyphImportResult::NotMonochromeOrWrongHeight: ShowError(kMsgGlyphBitmapRefused); return;
    case GlyphImportResult::TooWide:
      ShowError(kMsgGlyphTooWide, FormatMsg(kMsgGlyphTooWide, {path}));
      return;
    default: ShowError(kMsgNotABitmap, FormatMsg(kMsgNotABitmap, {path})); return;
  }
}

void FontEditorDialog::Button4Click() {
  const std::string path = ChooseBmpToSave(host_.FileFolders());
  if (path.empty()) return;
  // Only a failed write is reported; a cancelled file dialog has already returned with no message.
  if (!session_->ExportGlyph(path)) ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {path}));
}

void FontEditorDialog::Commit() {
  // The session's glyphs reach the table only here; ClearModified then keeps a later close from
  // asking again.
  session_->CommitInto(table_);
  session_->ClearModified();
  host_.MarkImageModified();
}

void FontEditorDialog::Button1Click() {
  // Both fields are applied first, so text typed without leaving the field is part of the commit.
  Edit1Exit();
  // A refused name keeps the editor open: the user sees the old name again.
  if (!Edit2Exit()) return;
  // OK without an edit leaves the image as it was: not modified.
  if (session_->Modified()) Commit();
  QDialog::accept();
}

// true lets the dialog close: after Yes the edits are committed, and after No they are dropped.
// Cancel returns false and keeps the dialog open.
bool FontEditorDialog::FormCloseQuery() {
  Edit1Exit();
  Edit2Exit();
  if (!session_->Modified()) return true;
  switch (Confirm(kMsgSaveChanges, Buttons::YesNoCancel)) {
    case Answer::Yes: Commit(); return true;
    case Answer::No: return true;
    default: return false;
  }
}

// Cancel, Escape and closing the window all reach reject, so each goes through FormCloseQuery.
void FontEditorDialog::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

void ShowFontEditor(EditorHost& host, QWidget* parent) {
  // With no font table, or none loaded, only the message is shown.
  if (!FontTable || FontTable->LoadedFonts() == 0) {
    ShowError(kMsgNoFontsToEdit);
    return;
  }
  FontEditorDialog editor(host, *FontTable, CurrentFirmware ? CurrentFirmware->FwType : 0, parent);
  editor.exec();
}

}  // namespace vespera::ui
