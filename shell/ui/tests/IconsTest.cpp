/*
 * Checks that the icons are really drawn rather than blank and can be told apart. Each tree icon
 * index from 0 to 11 is rendered at three sizes and must be mostly opaque, and the twelve 32-pixel
 * bitmaps must all differ. Command icons exist only for known command names. The second test finds
 * the near-white badge lettering of three command icons and checks that it is readable at tool-bar
 * size and grows with the icon.
 */
#include "shell/ui/Icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <set>

namespace vespera::ui {
namespace {

// Pixels counted as drawn are those more than half opaque, alpha above 128; soft, faint edges do
// not count.
int OpaquePixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) ++n;
  return n;
}

TEST(Icons, TreeIconsAreDrawnAtEverySizeAndDifferByKind) {
  std::set<QByteArray> seen;
  for (int index = 0; index <= 11; ++index) {
    for (int size : {16, 32, 64}) {
      const QImage image = TreeIcon(index).pixmap(size, size).toImage();
      ASSERT_EQ(image.width(), size) << index;
      // More than a tenth of the pixels must be drawn: at 16 pixels that is over 25 of 256, at 64
      // over 409 of 4096.
      EXPECT_GT(OpaquePixels(image), size * size / 10) << "index " << index << " size " << size;
    }
    // The image is converted to one pixel format so that equal pictures give equal bytes.
    const QImage at32 = TreeIcon(index).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // The set keys on the raw bytes, so two indexes drawn alike collapse into one entry and the
    // count of 12 below fails.
    seen.insert(QByteArray(reinterpret_cast<const char*>(at32.constBits()), at32.sizeInBytes()));
  }
  // Every kind has its own picture.
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_TRUE(CommandIcon("NoSuchCommand").isNull());
  EXPECT_FALSE(CommandIcon("ToolButton2").isNull());
}

}  // namespace
}  // namespace vespera::ui

namespace vespera::ui {
namespace {

// Rows and columns of an icon that hold the badge's white text.
QRect TextBounds(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A text pixel is opaque and light in all three channels, except the one exact colour named
      // here, which does not count as text.
      if (c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200 && c != QColor(250, 250, 246))
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

TEST(Icons, BadgeTextsAreLegibleAtToolBarSizeAndScaleUp) {
  for (const char* tool : {"ToolButton42", "ToolButton47", "ToolButton17"}) {  // "DEC", "ALL", "HX"
    const QImage at1 = CommandIcon(tool).pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage at2 = CommandIcon(tool).pixmap(40, 40).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect text1 = TextBounds(at1);
    const QRect text2 = TextBounds(at2);
    // At least 5 pixel rows of letters at 20 pixels, and inside the icon.
    EXPECT_GE(text1.height(), 5) << tool;
    EXPECT_GE(text1.width(), 7) << tool;
    EXPECT_TRUE(QRect(0, 0, 20, 20).contains(text1)) << tool;
    // The text must roughly double at double size; the 2-pixel slack allows for rounding, e.g. 6
    // rows at 20 pixels need at least 10 at 40.
    EXPECT_GE(text2.height(), 2 * text1.height() - 2) << tool;
  }
}

}  // namespace
}  // namespace vespera::ui
