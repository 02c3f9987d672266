#include "objects/ui/StillViewerWindow.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Still.h"
#include "uikit/Controls.h"
#include "uikit/RasterImage.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {
constexpr int kControlPanelHeight = 35;
constexpr int kButtonHalf = 37;          // Button1 sits at half the width less this
constexpr int kButtonTop = 5;
constexpr int kButtonHeight = 25;
constexpr int kLabelTop = 9;
constexpr int kLabel1Left = 192;         // Label1 this far left of Button1
constexpr int kLabel2Right = 136;        // Label2 this far right of Button1
constexpr int kGap = 6;                  // least room between a label and the button or the edge

// The control panel below the frame: Label1, Button1 and Label2 on one line
// where its width has room for them, else the two labels one above the
// other with the button centred below them, so that the button and the
// labels stay in a window narrower than the line.
class ControlPanel : public QWidget {
 public:
  ControlPanel(QWidget* parent, QLabel*& resolution, QLabel*& frameRate, QPushButton*& ok) : QWidget(parent) {
    setObjectName("ControlPanel");
    resolution_ = resolution = Make<QLabel>(this, "Label1");
    frameRate_ = frameRate = Make<QLabel>(this, "Label2");
    ok_ = ok = MakeButton(this, "Button1");
  }
  // The labels' texts changed: the line's width follows them.
  void TextsChanged() {
    resolution_->adjustSize();
    frameRate_->adjustSize();
    // Label1 ends before the button and Label2 starts after it; a label
    // longer than its place moves out, and the line widens so that both fit.
    label1Offset_ = std::max(kLabel1Left, resolution_->width() + kGap);
    line_ = 2 * std::max(kButtonHalf + label1Offset_ + kGap, kLabel2Right - kButtonHalf + frameRate_->width() + kGap);
    setMinimumWidth(std::max({resolution_->width(), frameRate_->width(), 2 * kButtonHalf}) + 2 * kGap);
    updateGeometry();
    Place();
  }
  QSize sizeHint() const override { return {line_, kControlPanelHeight}; }
  // Told when the panel goes from one line to three or back (its height changes).
  std::function<void()> heightChanged;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Place();
  }

 private:
  void Place() {
    // Until the window shows it, the panel has the width it wants. (The
    // width a layout gave it while hidden comes as it is shown, before it
    // counts as visible itself.)
    const int w = parentWidget() && parentWidget()->isVisible() ? width() : line_;
    const int buttonLeft = w / 2 - kButtonHalf;
    int height = kControlPanelHeight;
    if (w >= line_) {
      ok_->setGeometry(buttonLeft, kButtonTop, 2 * kButtonHalf, kButtonHeight);
      resolution_->move(buttonLeft - label1Offset_, kLabelTop);
      frameRate_->move(buttonLeft + kLabel2Right, kLabelTop);
    } else {
      resolution_->move(kGap, kButtonTop);
      frameRate_->move(kGap, resolution_->geometry().bottom() + 1 + kGap / 2);
      const int buttonTop = frameRate_->geometry().bottom() + 1 + kGap;
      ok_->setGeometry(buttonLeft, buttonTop, 2 * kButtonHalf, kButtonHeight);
      height = buttonTop + kButtonHeight + kButtonTop;
    }
    if (height == this->height() && minimumHeight() == height) return;
    setFixedHeight(height);
    if (heightChanged) heightChanged();
  }

  QLabel* resolution_ = nullptr;
  QLabel* frameRate_ = nullptr;
  QPushButton* ok_ = nullptr;
  int label1Offset_ = kLabel1Left;
  int line_ = 0;
};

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
  auto* panel = new ControlPanel(this, resolutionLabel_, frameRateLabel_, okButton_);
  controlPanel_ = panel;
  // A frame too low for the panel's new height grows, once the layout that
  // placed the panel is done; its width stays.
  panel->heightChanged = [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) FitFrameToTexts(*frame);
        },
        Qt::QueuedConnection);
  };
  connect(okButton_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  // The frame above, the control panel below it in the button row, which
  // stays in view, as wide as the window, while a frame larger than the
  // room scrolls.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(pictureView_);
  MakeButtonRow()->addWidget(controlPanel_);
  outer->addWidget(ButtonRow());

  CambiaIdioma();
}

void StillViewerWindow::Layout() {
  static_cast<ControlPanel*>(controlPanel_)->TextsChanged();
  // The client area: the frame's width (a frame taller than wide shows 4:3
  // wide) over the control panel; the window is wider where the panel's
  // line needs it (its size hint).
  const int frameWidth = static_cast<int>(height_ > width_ ? height_ * 4 / 3 : width_);
  pictureView_->setFixedSize(frameWidth, static_cast<int>(height_));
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
