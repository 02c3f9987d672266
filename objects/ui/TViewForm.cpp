#include "objects/ui/TViewForm.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Still.h"
#include "uikit/Controls.h"
#include "uikit/RasterImage.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {
constexpr int kControlPanelHeight = 35;
constexpr int kButtonHalf = 37;          // Button1 sits at half the width less this
constexpr int kLabel1Left = 192;         // Label1 this far left of Button1
constexpr int kLabel2Right = 136;        // Label2 this far right of Button1
constexpr int kGap = 6;                  // least room between a label and the button or the edge
}  // namespace

TViewForm* TViewForm::Create(EditorHost& host, TTreeNode* node) {
  const TNodeData* data = node ? node->Data() : nullptr;
  if (!data || data->Size <= 0 || static_cast<std::size_t>(data->Size) > data->Buffer.size()) {
    ShowError(kMsgErrorDecodingVideo);
    return nullptr;
  }
  StillFrame frame;
  std::string error;
  if (!DecodeStillFrame(std::span<const std::uint8_t>(data->data(), static_cast<std::size_t>(data->Size)), frame,
                        &error)) {
    ShowError(kMsgErrorDecodingVideo);  // the decoder's one error
    return nullptr;
  }
  return new TViewForm(host, node, ToQImage(frame.Picture), frame.Width, frame.Height, frame.FrameRate);
}

TViewForm::TViewForm(EditorHost& host, TTreeNode* node, const QImage& frame, unsigned width, unsigned height,
                     double rate)
    : EditorWindow(host, node, kMsgStillCaption), reference_(NodeReference()), width_(width), height_(height),
      rate_(rate) {
  setObjectName("ViewForm");
  image1_ = Make<PictureView>(this, "Image1");
  image1_->SetPicture(frame);
  controlPanel_ = Make<QWidget>(this, "ControlPanel");
  label1_ = Make<QLabel>(controlPanel_, "Label1");
  label2_ = Make<QLabel>(controlPanel_, "Label2");
  button1_ = MakeButton(controlPanel_, "Button1");
  connect(button1_, &QPushButton::clicked, this, [this] { CloseWindow(); });

  CambiaIdioma();
}

void TViewForm::Layout() {
  label1_->adjustSize();
  label2_->adjustSize();
  // Label1 ends before the button and Label2 starts after it; a label
  // longer than its place moves out, and the window widens so that both
  // labels fit.
  const int label1Offset = std::max(kLabel1Left, label1_->width() + kGap);
  const int labelsWidth =
      2 * std::max(kButtonHalf + label1Offset + kGap, kLabel2Right - kButtonHalf + label2_->width() + kGap);
  // The client area: the frame's width (a frame taller than wide shows 4:3
  // wide) over the control panel.
  const int frameWidth = static_cast<int>(height_ > width_ ? height_ * 4 / 3 : width_);
  const int clientWidth = std::max(labelsWidth, frameWidth);
  const int clientHeight = static_cast<int>(height_) + kControlPanelHeight;
  image1_->setGeometry(0, 0, clientWidth, static_cast<int>(height_));
  controlPanel_->setGeometry(0, static_cast<int>(height_), clientWidth, kControlPanelHeight);
  const int buttonLeft = clientWidth / 2 - kButtonHalf;
  button1_->setGeometry(buttonLeft, 5, 2 * kButtonHalf, 25);
  label1_->move(buttonLeft - label1Offset, 9);
  label2_->move(buttonLeft + kLabel2Right, 9);
  setFixedSize(clientWidth, clientHeight);
  FitToContents();
}

QString TViewForm::CaptionText() const { return MsgText(kMsgStillCaption) + " " + Latin1Text(reference_); }

void TViewForm::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  button1_->setText(MsgText(kMsgOk));
  label2_->setText(MsgText(kMsgFrameRate) + " " + QString::fromStdString(FormatFrameRate(rate_)) + " " +
                   MsgText(kMsgFps));
  label1_->setText(MsgText(kMsgResolution) + " " + QString::number(width_) + " x " + QString::number(height_) + " " +
                   MsgText(kMsgPixel));
  Layout();
}

}  // namespace vespera::ui
