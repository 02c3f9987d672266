/*
 * Builds the shared base of the picture windows: a sunken frame holding the drawn picture, above a
 * panel with a palette chooser, a note, size labels and a wrapping button row. Subclasses call
 * BuildSizeRow and BuildButtonRow to fill the panel's grid, then ChooseAndDraw once the model
 * exists. Every palette change ends in Redraw, whether it comes from the first choice, from the
 * list or from a palette notice through Redibuja. Redraw draws into shown_ through the subclass's
 * DrawPicture with palette_, and ActualizaTamanos then resizes the frames to the result and fits
 * the window.
 */
#include "objects/ui/PictureWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "firmware/image/TFirmware.h"
#include "base/messages/MessageIds.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/RasterImage.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {
constexpr int kPanelMargin = 8;   // Panel1 is 16 pixels larger than the picture
constexpr int kPanelGap = 7;      // Panel2 goes this far below Panel1
constexpr int kSideMargin = 9;    // the window is 18 pixels wider than the wider panel
constexpr int kTopMargin = 9;
constexpr int kBottomMargin = 9;
}  // namespace

PictureWindow::PictureWindow(EditorHost& host, TTreeNode* node, int captionMessage)
    : EditorWindow(host, node, captionMessage) {
  panel1_ = Make<QFrame>(this, "Panel1");
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  image1_ = Make<PictureView>(panel1_, "Image1");
  panel2_ = Make<QFrame>(this, "Panel2");
  // The picture above, centred; Panel2 (the palette, the sizes and the
  // buttons) centred below it in the button row, which stays in view while
  // a large picture scrolls.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
  outer->setSpacing(kPanelGap);
  outer->addWidget(panel1_, 0, Qt::AlignHCenter);
  QHBoxLayout* row = MakeButtonRow();
  // The equal stretches on both sides keep Panel2 centred in the button row however wide the
  // window grows.
  row->addStretch(1);
  row->addWidget(panel2_);
  row->addStretch(1);
  outer->addWidget(ButtonRow());
  // Panel2 as large as its controls, less where the window is narrower.
  panel2_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  // Every later control of Panel2 goes into this grid, so BuildSizeRow, BuildButtonRow and the
  // subclasses through Panel2Grid all depend on it being created here.
  grid_ = new QGridLayout(panel2_);
  grid_->setContentsMargins(6, 6, 6, 6);

  comboBox1_ = Make<QComboBox>(panel2_, "ComboBox1");
  comboBox1_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  label1_ = MakeLabel(panel2_, "Label1", comboBox1_);
  note_ = Make<QLabel>(panel2_, "PaletteNote");
  grid_->addWidget(label1_, kPaletteRow, 0);
  // Columns 1 to 3 span the same cells as the width value, height label and height value in the
  // size row.
  grid_->addWidget(comboBox1_, kPaletteRow, 1, 1, 3);
  grid_->addWidget(note_, kPaletteRow + 1, 1, 1, 3);
  // activated is emitted only on a user's choice, not on setCurrentIndex, so refilling or
  // resetting the list in code does not re-enter ComboBox1Change.
  connect(comboBox1_, &QComboBox::activated, this, [this] { ComboBox1Change(); });
}

void PictureWindow::BuildSizeRow(const char* widthLabel, const char* heightLabel) {
  label5_ = Make<QLabel>(panel2_, "Label5");
  label4_ = Make<QLabel>(panel2_, "Label4");
  widthLabel_ = MakeLabel(panel2_, widthLabel, label5_);
  heightLabel_ = MakeLabel(panel2_, heightLabel, label4_);
  // With kPaletteRow 1, this is row 3: below the note in row 2 and above the buttons in kButtonRow
  // 4.
  const int row = kPaletteRow + 2;
  grid_->addWidget(widthLabel_, row, 0);
  grid_->addWidget(label5_, row, 1);
  grid_->addWidget(heightLabel_, row, 2);
  grid_->addWidget(label4_, row, 3);
}

void PictureWindow::BuildButtonRow(const char* importName, const char* exportName, const char* okName,
                                   const char* cancelName) {
  buttons_ = {MakeButton(panel2_, importName), MakeButton(panel2_, exportName), MakeButton(panel2_, okName),
              MakeButton(panel2_, cancelName)};
  // One row under the others, in more lines where the window is narrow.
  auto* row = new WrappingRow;
  for (QPushButton* b : {buttons_.importButton, buttons_.exportButton, buttons_.okButton, buttons_.cancelButton})
    row->addWidget(b);
  grid_->addLayout(row, kButtonRow, 0, 1, 4);
  connect(buttons_.okButton, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(buttons_.cancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
  SetCancelButton(buttons_.cancelButton);
}

void PictureWindow::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  label1_->setText(MsgText(kMsgPaletteLabel));
  // These pointers stay null unless BuildSizeRow or BuildButtonRow has run, so CambiaIdioma also
  // works for a window built without those rows.
  if (widthLabel_) widthLabel_->setText(MsgText(kMsgWidth));
  if (heightLabel_) heightLabel_->setText(MsgText(kMsgHeight));
  if (buttons_.okButton) buttons_.SetTexts();
}

void PictureWindow::ChooseAndDraw() {
  // With no firmware loaded the choice is made as if not sectioned.
  const bool sectioned = CurrentFirmware && CurrentFirmware->IsPatch;
  PaletteChoice choice = ChoosePalette(Host().Tree(), nodoAbierto(), sectioned);
  {
    UpdatingScope updating(*this);
    comboBox1_->clear();
    for (const std::string& item : choice.items) comboBox1_->addItem(Latin1Text(item));
    comboBox1_->setCurrentIndex(choice.selected);
  }
  // palette_ is replaced only after the list is filled, and the picture is redrawn with it at
  // once.
  palette_ = std::move(choice.palette);
  Redraw();
}

void PictureWindow::ComboBox1Change() {
  const QString text = comboBox1_->currentText();
  // An empty text, as when the index is -1 after a fallback, loads nothing and draws nothing.
  if (text.isEmpty()) return;
  if (!CargaPaleta(Host().Tree(), Latin1Bytes(text), palette_)) {
    // The palette in use stays, and the list says which it is.
    UpdatingScope updating(*this);
    // When palette_ is the fallback, index -1 leaves no entry selected; findText also gives -1
    // when the item is not in the list.
    comboBox1_->setCurrentIndex(palette_.fallback ? -1 : comboBox1_->findText(Latin1Text(palette_.item)));
  }
  Redraw();
}

void PictureWindow::Redibuja(const std::string& name) {
  // Notices about other palettes are ignored.
  if (!palette_.Concerns(name)) return;
  // The redraw happens even if this reload fails.
  CargaPaleta(Host().Tree(), palette_.item, palette_);
  Redraw();
}

void PictureWindow::Redraw() {
  // On failure shown_ becomes a default-constructed raster, so the picture from the previous draw
  // is not kept.
  if (!DrawPicture(shown_, palette_.entries)) shown_ = Raster24();
  image1_->SetPicture(ToQImage(shown_));
  note_->setText(palette_.fallback ? QStringLiteral("(default colours: no palette of the image loads)") : QString());
  note_->setVisible(palette_.fallback);
  ActualizaTamanos();
}

void PictureWindow::ActualizaTamanos() {
  const QSize picture(shown_.Width(), shown_.Height());
  image1_->setFixedSize(picture);
  // A 100 by 60 picture gives a 116 by 76 panel.
  panel1_->setFixedSize(picture.width() + 2 * kPanelMargin, picture.height() + 2 * kPanelMargin);
  // For that case both offsets come to 8: 116 / 2 - 100 / 2 = 8 and 76 / 2 - 60 / 2 = 8.
  image1_->move(panel1_->width() / 2 - picture.width() / 2, panel1_->height() / 2 - picture.height() / 2);
  if (label5_) label5_->setText(QString::number(shown_.Width()));
  if (label4_) label4_->setText(QString::number(shown_.Height()));
  // The layout is recomputed here so that FitToContents works from the new label and panel sizes.
  grid_->activate();
  setWindowTitle(CaptionText());
  FitToContents();
}

}  // namespace vespera::ui
