/*
 * Edits the fonts of a firmware font table in a modal dialog. A FontEditSession made from the
 * table and the firmware type holds the edits, and only Commit writes them into the table and
 * marks the image modified; it runs on OK or on a Yes to the close question. Five lists choose the
 * font, the character code (00 to FF), the zoom, the glyph width and the glyph height. Each change
 * handler asks the session to act, then DibujaCaracter redraws the zoomed glyph and re-selects
 * width and height from the session, so a refused change shows the old value again. updating_
 * mutes the handlers while the code itself fills or selects list items.
 */
#include "objects/ui/TForm14.h"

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
#include "objects/ui/TForm22.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// The width list holds 0 to 110 and the height list 0 to 50. A value beyond these, such as the
// width of an imported glyph, is shown through an extra item that SelectValue adds.
constexpr int kWidthItems = 111;  // "0" .. "110"
constexpr int kHeightItems = 51;  // "0" .. "50"
// ComboBox3 shows these as "x10" to "x25", and its item index selects the entry here.
constexpr int kZooms[] = {10, 15, 20, 25};
// The editor opens on this code, '!' in ASCII.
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
  // An ignored wheel event passes on to the parent widgets, so the window scrolls instead of the
  // list changing its value.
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
  std::function<void(int, int)> onPress;
  // The canvas takes exactly the picture's size, so the scroll area holding it scrolls when the
  // picture is larger than the area.
  void SetPicture(QImage picture) {
    picture_ = std::move(picture);
    setFixedSize(picture_.size());
    update();
  }
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
  }
  // Only left presses count. The point is given in canvas pixels, and Image2MouseDown turns it
  // into a glyph cell.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onPress)
      onPress(event->position().toPoint().x(), event->position().toPoint().y());
  }

 private:
  QImage picture_;
};

TForm14::TForm14(EditorHost& host, TMHWFont& table, int fwType, QWidget* parent)
    : QDialog(parent), host_(host), table_(table), session_(std::make_unique<FontEditSession>(table, fwType)) {
  setObjectName("Form14");
  setModal(true);
  auto* outer = new QVBoxLayout(this);

  panel2_ = Make<QScrollArea>(this, "Panel2");
  panel2_->setAlignment(Qt::AlignCenter);
  image2_ = new GlyphCanvas(panel2_);
  image2_->setObjectName("Image2");
  image2_->setCursor(Qt::CrossCursor);
  image2_->onPress = [this](int x, int y) { Image2MouseDown(x, y); };
  panel2_->setWidget(image2_);
  outer->addWidget(panel2_, 1);

  auto* panel3 = Make<QWidget>(this, "Panel3");
  auto* grid = new QGridLayout(panel3);
  comboBox1_ = Make<FocusWheelComboBox>(panel3, "ComboBox1");
  comboBox2_ = Make<FocusWheelComboBox>(panel3, "ComboBox2");
  comboBox3_ = Make<FocusWheelComboBox>(panel3, "ComboBox3");
  comboBox4_ = Make<FocusWheelComboBox>(panel3, "ComboBox4");
  comboBox5_ = Make<FocusWheelComboBox>(panel3, "ComboBox5");
  // StrongFocus lets a list take the focus by click or Tab; only a focused list then reacts to the
  // wheel.
  for (QComboBox* box : {comboBox1_, comboBox2_, comboBox3_, comboBox4_, comboBox5_})
    box->setFocusPolicy(Qt::StrongFocus);
  edit1_ = Make<QLineEdit>(panel3, "Edit1");
  edit2_ = Make<QLineEdit>(panel3, "Edit2");
  LimitTyping(edit1_, 2, TypingLimit::Chars::Decimal);
  LimitTyping(edit2_, 8, TypingLimit::Chars::Latin1);
  // Wide enough for four digits, which leaves room beyond the two that LimitTyping allows.
  edit1_->setMaximumWidth(fontMetrics().horizontalAdvance("0000"));
  bitBtn1_ = MakeButton(panel3, "BitBtn1");
  bitBtn1_->setText("...");
  const std::pair<const char*, QWidget*> labels[] = {
      {"Label1", comboBox1_}, {"Label5", edit1_},     {"Label6", edit2_},     {"Label2", comboBox2_},
      {"Label3", comboBox3_}, {"Label4", comboBox4_}, {"Label7", comboBox5_},
  };
  for (int i = 0; i < static_cast<int>(std::size(labels)); ++i) {
    QLabel* label = MakeLabel(panel3, labels[i].first, labels[i].second);
    // The first three label and control pairs fill row 0 and the rest fill row 1, each label in an
    // even column with its control beside it. For i = 4 (Label3 with ComboBox3) the label goes in
    // row 1, column 2 and the list in column 3. The picker button follows ComboBox5 in column 8.
    const int row = i < 3 ? 0 : 1, column = (i < 3 ? i : i - 3) * 2;
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(labels[i].second, row, column + 1);
  }
  grid->addWidget(bitBtn1_, 1, 2 * 4);
  outer->addWidget(panel3);

  auto* buttons = new QHBoxLayout;
  button3_ = MakeButton(this, "Button3");
  button4_ = MakeButton(this, "Button4");
  button1_ = MakeButton(this, "Button1");
  button2_ = MakeButton(this, "Button2");
  buttons->addWidget(button3_);
  buttons->addWidget(button4_);
  buttons->addStretch(1);
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  outer->addLayout(buttons);

  for (int w = 0; w < kWidthItems; ++w) comboBox4_->addItem(QString::number(w));
  for (int h = 0; h < kHeightItems; ++h) comboBox5_->addItem(QString::number(h));
  // Two hex digits per code, so an item's index is the character code itself, e.g. item 0x41 reads
  // "41".
  for (int c = 0; c < 256; ++c)
    comboBox2_->addItem(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(c), 2)));
  for (int z : kZooms) comboBox3_->addItem("x" + QString::number(z));
  FillFontList();

  connect(comboBox1_, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(comboBox2_, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(comboBox3_, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
  connect(comboBox4_, &QComboBox::currentIndexChanged, this, [this] { ComboBox4Change(); });
  connect(comboBox5_, &QComboBox::currentIndexChanged, this, [this] { ComboBox5Change(); });
  connect(edit1_, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
  connect(edit2_, &QLineEdit::editingFinished, this, [this] { Edit2Exit(); });
  connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button2_, &QPushButton::clicked, this, [this] { reject(); });
  connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(button4_, &QPushButton::clicked, this, [this] { Button4Click(); });

  {
    // The initial selections are made with the handlers muted, because the session is not yet set
    // up. The same choices are then given to the session directly below.
    updating_ = true;
    comboBox1_->setCurrentIndex(0);
    comboBox2_->setCurrentIndex(kFirstChar);
    comboBox3_->setCurrentIndex(0);
    updating_ = false;
  }
  session_->SelectFont(0);
  session_->SelectChar(kFirstChar);
  ShowFont();
  ApplyControls();

  setWindowTitle(MsgText(kMsgFontEditor));
  button1_->setText(MsgText(kMsgOk));
  button2_->setText(MsgText(kMsgCancel));
  button3_->setText(MsgText(kMsgImport));
  button4_->setText(MsgText(kMsgExport));
  const std::pair<const char*, int> texts[] = {
      {"Label1", kMsgFontLabel}, {"Label4", kMsgWidth},     {"Label7", kMsgHeight},   {"Label3", kMsgZoom},
      {"Label2", kMsgCharct},    {"Label5", kMsgSizeLabel}, {"Label6", kMsgNameLabel}};
  for (const auto& [name, message] : texts) findChild<QLabel*>(name)->setText(MsgText(message));
  bitBtn1_->setToolTip(MsgText(kMsgSelectCharacter));
  bitBtn1_->setAccessibleName(MsgText(kMsgSelectCharacter));
  DibujaCaracter();
  // Setting up the controls must not count as an edit, so the close question only follows real
  // changes.
  session_->ClearModified();
}

TForm14::~TForm14() = default;

void TForm14::FillFontList() {
  updating_ = true;
  comboBox1_->clear();
  for (int i = 0; i < session_->FontCount(); ++i) comboBox1_->addItem(Latin1Text(session_->FontItem(i)));
  updating_ = false;
}

void TForm14::ShowFont() {
  edit1_->setText(QString::number(session_->Font().Size));
  edit2_->setText(Latin1Text(session_->Font().Name));
}

void TForm14::ApplyControls() {
  const FontControls controls = session_->Controls();
  comboBox4_->setEnabled(controls.WidthList);
  button3_->setEnabled(controls.ImportExport);
  button4_->setEnabled(controls.ImportExport);
}

// The list is cut back to its standard items, and a value past them gets one extra item. With 111
// standard widths, a width of 120 adds "120" at index 111 and selects it. updating_ is restored
// rather than cleared, so a call made inside another muted block stays muted.
void TForm14::SelectValue(QComboBox* box, int value, int standardItems) {
  const bool wasUpdating = updating_;
  updating_ = true;
  while (box->count() > standardItems) box->removeItem(box->count() - 1);
  // A value past the list (a width from an imported glyph) is an extra item.
  if (value >= standardItems) box->addItem(QString::number(value));
  box->setCurrentIndex(value >= standardItems ? box->count() - 1 : value);
  updating_ = wasUpdating;
}

void TForm14::DibujaCaracter() {
  // Each glyph pixel becomes a zoom-by-zoom square: an 8 by 16 glyph at x10 gives an 80 by 160
  // picture.
  const int width = session_->Width() * zoom_, height = session_->Height() * zoom_;
  Raster24 raster(width, height);
  raster.Fill(Rgb{255, 255, 255});
  session_->Fonts().DrawGlyphZoomed(raster, session_->CurrentFont(), session_->CurrentChar(), zoom_);
  QImage picture(width, height, QImage::Format_BGR888);
  // The raster's rows are copied unchanged, 3 bytes per pixel, into an image that reads each pixel
  // as blue, green, red.
  for (int y = 0; y < height; ++y) std::copy(raster.Row(y), raster.Row(y) + 3 * width, picture.scanLine(y));
  // A glyph of width or height 0 gives an empty picture and no grid.
  if (width > 0 && height > 0) {
    // The red grid: a line every `zoom` pixels and one on the last pixel row and column.
    QPainter p(&picture);
    p.setPen(QColor(255, 0, 0));
    // Lines fall at multiples of the zoom and close on the last pixel. For a width of 80 at x10,
    // the vertical lines stand at 0, 10, ..., 70 and at 79.
    for (int y = 0; y < height; y += zoom_) p.drawLine(0, y, width - 1, y);
    p.drawLine(0, height - 1, width - 1, height - 1);
    for (int x = 0; x < width; x += zoom_) p.drawLine(x, 0, x, height - 1);
    p.drawLine(width - 1, 0, width - 1, height - 1);
  }
  image2_->SetPicture(picture);
  SelectValue(comboBox4_, session_->Width(), kWidthItems);
  SelectValue(comboBox5_, session_->Height(), kHeightItems);
  // The panel is as wide as the font's widest glyph at this zoom, so it does not shrink while
  // stepping through narrower characters. 8 pixels are added on each axis, and the panel is capped
  // at 900 by 560 so that a larger glyph scrolls.
  panel2_->setFixedSize(std::min(std::max(session_->MaxWidth() * zoom_, width) + 8, kMaxPanelWidth),
                        std::min(height + 8, kMaxPanelHeight));
  adjustSize();
  // The dialog is resized and centred again after every redraw, because a change of zoom or size
  // changes its extent.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TForm14::ComboBox1Change() {
  if (updating_ || comboBox1_->currentIndex() < 0) return;
  session_->SelectFont(comboBox1_->currentIndex());
  ShowFont();
  ApplyControls();
  DibujaCaracter();
}

void TForm14::ComboBox2Change() {
  if (updating_ || comboBox2_->currentIndex() < 0) return;
  session_->SelectChar(comboBox2_->currentIndex());
  ApplyControls();
  DibujaCaracter();
}

void TForm14::ComboBox3Change() {
  if (updating_ || comboBox3_->currentIndex() < 0) return;
  zoom_ = kZooms[comboBox3_->currentIndex()];
  DibujaCaracter();
}

void TForm14::ComboBox4Change() {
  if (updating_ || comboBox4_->currentIndex() < 0) return;
  // A width that does not fit the image's font area is refused: the list
  // shows the old width again.
  session_->SetWidth(comboBox4_->currentText().toInt());
  DibujaCaracter();
}

void TForm14::ComboBox5Change() {
  if (updating_ || comboBox5_->currentIndex() < 0) return;
  const int height = comboBox5_->currentText().toInt();
  // The question is asked only when the height really changes and the session reports that this
  // would wipe the font's widths. Any answer but Yes redraws, which puts the old height back in
  // the list.
  if (height != session_->Height() && session_->HeightChangeWipesWidths() &&
      Confirm(kMsgHeightWipesWidths, FormatMsg(kMsgHeightWipesWidths, {session_->Font().Name}), Buttons::YesNo) !=
          Answer::Yes) {
    DibujaCaracter();
    return;
  }
  session_->SetHeight(height);
  DibujaCaracter();
}

void TForm14::Edit1Exit() {
  const std::string text = edit1_->text().toStdString();
  // An empty field or an unchanged size is left alone. A refused size restores the current size in
  // the field. An accepted one rebuilds the font's entry in ComboBox1 from FontItem.
  if (text.empty() || text == std::to_string(session_->Font().Size)) return;
  if (!session_->SetSize(text)) {
    edit1_->setText(QString::number(session_->Font().Size));
    ShowError(kMsgFontSizeZero);
    return;
  }
  comboBox1_->setItemText(session_->CurrentFont(), Latin1Text(session_->FontItem(session_->CurrentFont())));
}

// Returns false only when the name is refused, and Button1Click relies on this to keep the dialog
// open. An empty or unchanged name, or one that SetName does not take, counts as success.
bool TForm14::Edit2Exit() {
  const std::string name = Latin1Bytes(edit2_->text());
  if (name.empty() || name == session_->Font().Name) return true;
  // A name the image's font table could no longer be found by is refused.
  if (const std::optional<std::string> problem = session_->NameProblem(name)) {
    edit2_->setText(Latin1Text(session_->Font().Name));
    ShowError(kMsgFontTableKeyName, *problem);
    return false;
  }
  if (!session_->SetName(name)) return true;
  comboBox1_->setItemText(session_->CurrentFont(), Latin1Text(session_->FontItem(session_->CurrentFont())));
  ApplyControls();
  return true;
}

void TForm14::Image2MouseDown(int x, int y) {
  // The press point is divided by the zoom: x = 47 at x10 is column 4. The glyph is redrawn only
  // when the session actually toggled a pixel.
  if (zoom_ <= 0 || !session_->TogglePixel(x / zoom_, y / zoom_)) return;
  DibujaCaracter();
}

void TForm14::BitBtn1Click() {
  // The picker shows the image's fonts as they are, without the edits made here.
  TForm22 picker(this);
  // A negative code means nothing was picked. Setting ComboBox2 outside updating_ runs
  // ComboBox2Change, which selects the character in the session.
  const int code = picker.Mostrar(&table_, session_->CurrentFont());
  if (code < 0) return;
  comboBox2_->setCurrentIndex(code);
}

void TForm14::Button3Click() {
  DialogSpec spec;
  spec.filter = Msg(kMsgBmpFilter);
  spec.defaultExt = "bmp";
  const std::string path = ChooseOpenFile(host_.FileFolders(), spec);
  if (path.empty()) return;
  // Any result not listed here gets the not-a-bitmap message.
  switch (session_->ImportGlyph(path)) {
    case GlyphImportResult::Imported: DibujaCaracter(); return;
    case GlyphImportResult::NotMonochromeOrWrongHeight: ShowError(kMsgGlyphBitmapRefused); return;
    case GlyphImportResult::TooWide:
      ShowError(kMsgGlyphTooWide, FormatMsg(kMsgGlyphTooWide, {path}));
      return;
    default: ShowError(kMsgNotABitmap, FormatMsg(kMsgNotABitmap, {path})); return;
  }
}

void TForm14::Button4Click() {
  DialogSpec spec;
  spec.filter = Msg(kMsgBmpFilter);
  spec.defaultExt = "bmp";
  const std::string path = ChooseSaveFile(host_.FileFolders(), spec);
  if (path.empty()) return;
  if (!session_->ExportGlyph(path)) ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {path}));
}

void TForm14::Commit() {
  session_->CommitInto(table_);
  session_->ClearModified();
  host_.MarkImageModified();
}

// Text typed in the size and name fields is applied first, whether or not editingFinished has
// already fired for them.
void TForm14::Button1Click() {
  Edit1Exit();
  // A refused name keeps the editor open: the user sees the old name again.
  if (!Edit2Exit()) return;
  Commit();
  QDialog::accept();
}

// The fields are applied first, so text typed into them counts as an edit. Yes commits before
// closing, No closes and drops the edits, and any other answer keeps the editor open.
bool TForm14::FormCloseQuery() {
  Edit1Exit();
  Edit2Exit();
  if (!session_->Modified()) return true;
  switch (Confirm(kMsgSaveChanges, Buttons::YesNoCancel)) {
    case Answer::Yes: Commit(); return true;
    case Answer::No: return true;
    default: return false;
  }
}

// Cancel and Esc both come here, so both ask before any edits are lost.
void TForm14::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

void ShowFontEditor(EditorHost& host, QWidget* parent) {
  // With no table or no loaded font, only a message is shown. Without a current firmware the
  // session gets firmware type 0.
  if (!FontTable || FontTable->LoadedFonts() == 0) {
    ShowError(kMsgNoFontsToEdit);
    return;
  }
  TForm14 editor(host, *FontTable, CurrentFirmware ? CurrentFirmware->FwType : 0, parent);
  editor.exec();
}

}  // namespace vespera::ui
