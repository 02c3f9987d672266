// The still viewer: the first frame decoded from the node's bytes, its
// size and frame rate in the labels, the window's size within the editors'
// area, the labels beside the button or above it as the width allows, the
// language switch after the decoder is gone, a still it cannot decode.
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include "base/messages/MessageIds.h"
#include "objects/model/tests/Mpeg2StillWriter.h"
#include "objects/ui/StillViewerWindow.h"
#include "objects/ui/tests/ObjectWindowsFixture.h"
#include "uikit/RasterImage.h"
#include "uikit/WindowFit.h"

namespace vespera::ui::testing {
namespace {

class StillViewer : public ObjectWindows {
 protected:
  StillViewerWindow* Open(unsigned width, unsigned height) {
    testobjects::StillParams params;
    params.Width = width;
    params.Height = height;
    params.Left = {200, 128, 128};
    node = Object(game, "intro.fnu", testobjects::MakeMpeg2Still(params), false);
    return qobject_cast<StillViewerWindow*>(host.Open(registry, node));
  }
  TTreeNode* node = nullptr;
};

TEST_F(StillViewer, ShowsTheFrameWithItsSizeAndRate) {
  StillViewerWindow* w = Open(720, 576);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Editor of file MPEG-2 - game:intro.fnu");
  EXPECT_EQ(In<QLabel>(w, "Label1")->text(), "Risolution: 720 x 576 pixel");
  EXPECT_EQ(In<QLabel>(w, "Label2")->text(), "Frame Rate: 25 fps");
  EXPECT_EQ(w->size(), QSize(720, 576 + 35));
  const QImage& frame = In<PictureView>(w, "Image1")->Picture();
  EXPECT_EQ(frame.size(), QSize(720, 576));
  EXPECT_GT(qGray(frame.pixel(10, 10)), 150);  // the bright left half
  EXPECT_FALSE(w->ServesHexCommands());

  // The language switch reaches it after the decoder is gone.
  LangMessages[454] = "Risoluzione:";
  w->CambiaIdioma();
  EXPECT_EQ(In<QLabel>(w, "Label1")->text(), "Risoluzione: 720 x 576 pixel");
  In<QPushButton>(w, "Button1")->click();
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_FALSE(host.imageModified);
}

TEST_F(StillViewer, ATallFrameIsShownFourThirdsWide) {
  StillViewerWindow* w = Open(480, 640);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(In<PictureView>(w, "Image1")->width(), 853);
  // Wider than the editors' area: the window stays inside it and the frame scrolls.
  EXPECT_TRUE(RoomOf(host.Area()).contains(w->parentWidget()->geometry()));
}

// The labels stand beside the button where the window has room for the
// line, else one above the other over the button: never over each other,
// never cut, whatever the language and the window's width.
TEST_F(StillViewer, TheLabelsFitBesideTheButtonWhateverTheLanguage) {
  StillViewerWindow* w = Open(64, 48);
  ASSERT_NE(w, nullptr);
  QWidget* panel = In<QWidget>(w, "ControlPanel");
  const auto placed = [&] {
    QApplication::processEvents();
    const QRect label1 = In<QLabel>(w, "Label1")->geometry();
    const QRect label2 = In<QLabel>(w, "Label2")->geometry();
    const QRect button = In<QPushButton>(w, "Button1")->geometry();
    const bool whole = panel->rect().contains(label1) && panel->rect().contains(label2) &&
                       panel->rect().contains(button) && panel->width() <= w->width();
    const bool apart = !label1.intersects(label2) && !label1.intersects(button) && !label2.intersects(button);
    const bool beside = label1.right() < button.left() && label2.left() > button.right();
    return std::string(whole && apart ? "whole" : "cut") + (beside ? ", beside" : ", stacked");
  };
  EXPECT_EQ(placed(), "whole, beside");
  LangMessages[454] = "A resolution text far longer than the place the design gives it:";
  LangMessages[455] = "A frame rate text far longer than the place the design gives it:";
  w->CambiaIdioma();
  EXPECT_GT(w->width(), 64);
  EXPECT_EQ(placed(), "whole, stacked") << "the line is wider than the editors' area";
  // A narrow window: the labels go one above the other; widened, beside again.
  LangMessages[454] = "Resolution:";
  LangMessages[455] = "Frame rate:";
  w->CambiaIdioma();
  EXPECT_EQ(placed(), "whole, beside");
  auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  ASSERT_NE(frame, nullptr);
  FitFrame(*frame, QSize(200, w->height()));
  EXPECT_EQ(placed(), "whole, stacked");
  FitFrame(*frame, QSize(600, w->height()));
  EXPECT_EQ(placed(), "whole, beside");
}

TEST_F(StillViewer, AStillThatDoesNotDecodeOpensNoWindow) {
  node = Object(game, "bad.fnu", {0, 0, 1, 0xB3, 1, 2}, false);
  EXPECT_EQ(host.Open(registry, node), nullptr);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgErrorDecodingVideo);
  EXPECT_TRUE(host.Windows().empty());
}

}  // namespace
}  // namespace vespera::ui::testing
