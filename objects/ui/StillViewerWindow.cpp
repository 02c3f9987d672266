#include "objects/ui/StillViewerWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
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

StillViewerWindow* StillViewerWindow::Create(EditorHost& host, TTreeNode* node) {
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
  return new StillViewerWindow(host, node, ToQImage(frame.Picture), frame.Width, frame.Height, frame.FrameRate);
}

StillViewerWindow::StillViewerWindow(EditorHost& host, TTreeNode* node, const QImage& frame, unsigned width, unsigned height,
                     double rate)
    : EditorWindow(host, node, kMsgStillCaption), reference_(NodeReference()), width_(width), height_(height),
      rate_(rate) {
  setObjectName("ViewForm");
  pictureView_ = Make<PictureView>(this, "Image1");
  pictureView_->SetPicture(frame);
  controlPanel_ = Make<QWidget>(this, "ControlPanel");
  resolutionLabel_ = Make<QLabel>(controlPanel_, "Label1");
  frameRateLabel_ = Make<QLabel>(controlPanel_, "Label2");
  okButton_ = MakeButton(controlPanel_, "Button1");
  connect(okButton_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  // The frame above, the control panel below it in the button row, which
  // stays in view while a frame larger than the room scrolls.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(pictureView_);
  MakeButtonRow()->addWidget(controlPanel_);
  outer->addWidget(ButtonRow());

  CambiaIdioma();
}

void StillViewerWindow::Layout() {
  resolutionLabel_->adjustSize();
  frameRateLabel_->adjustSize();
  // Label1 ends before the button and Label2 starts after it; a label
  // longer than its place moves out, and the window widens so that both
  // labels fit.
  const int label1Offset = std::max(kLabel1Left, resolutionLabel_->width() + kGap);
  const int labelsWidth =
      2 * std::max(kButtonHalf + label1Offset + kGap, kLabel2Right - kButtonHalf + frameRateLabel_->width() + kGap);
  // The client area: the frame's width (a frame taller than wide shows 4:3
  // wide) over the control panel.
  const int frameWidth = static_cast<int>(height_ > width_ ? height_ * 4 / 3 : width_);
  const int clientWidth = std::max(labelsWidth, frameWidth);
  pictureView_->setFixedSize(clientWidth, static_cast<int>(height_));
  controlPanel_->setFixedSize(clientWidth, kControlPanelHeight);
  const int buttonLeft = clientWidth / 2 - kButtonHalf;
  okButton_->setGeometry(buttonLeft, 5, 2 * kButtonHalf, 25);
  resolutionLabel_->move(buttonLeft - label1Offset, 9);
  frameRateLabel_->move(buttonLeft + kLabel2Right, 9);
  FitToContents();
}

QString StillViewerWindow::CaptionText() const { return MsgText(kMsgStillCaption) + " " + Latin1Text(reference_); }

void StillViewerWindow::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  okButton_->setText(MsgText(kMsgOk));
  frameRateLabel_->setText(MsgText(kMsgFrameRate) + " " + QString::fromStdString(FormatFrameRate(rate_)) + " " +
                   MsgText(kMsgFps));
  resolutionLabel_->setText(MsgText(kMsgResolution) + " " + QString::number(width_) + " x " + QString::number(height_) + " " +
                   MsgText(kMsgPixel));
  Layout();
}

}  // namespace vespera::ui
