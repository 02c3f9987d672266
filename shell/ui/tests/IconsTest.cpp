#include "shell/ui/Icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <set>

namespace vespera::ui {
namespace {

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
      EXPECT_GT(OpaquePixels(image), size * size / 10) << "index " << index << " size " << size;
    }
    const QImage at32 = TreeIcon(index).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    seen.insert(QByteArray(reinterpret_cast<const char*>(at32.constBits()), at32.sizeInBytes()));
  }
  // Every kind has its own picture.
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_TRUE(CommandIcon("NoSuchCommand").isNull());
  EXPECT_FALSE(CommandIcon("ToolButton2").isNull());
}

}  // namespace
}  // namespace vespera::ui
