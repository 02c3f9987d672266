// Damaged objects of every family: every cut and many changed bytes of a
// valid object are read under the sanitizers. A reader either refuses the
// object with a message or gives a model whose parts lie inside the bytes;
// it never reads past them, and a refused node keeps its bytes.
#include <gtest/gtest.h>

#include <functional>

#include "firmware/pack/Pack.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/Palette.h"
#include "objects/model/Still.h"
#include "objects/model/Strings.h"
#include "objects/model/tests/Mpeg2StillWriter.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

// Calls read(bytes) on every cut of `valid` and on `valid` with each byte
// set to each of `values`.
void ForEachDamaged(const Bytes& valid, const std::vector<std::uint8_t>& values,
                    const std::function<void(const Bytes&)>& read) {
  for (std::size_t n = 0; n < valid.size(); ++n) read(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n)));
  for (std::size_t i = 0; i < valid.size(); ++i)
    for (std::uint8_t v : values) {
      Bytes b = valid;
      b[i] = v;
      read(b);
    }
}

std::vector<std::uint8_t> AllByteValues() {
  std::vector<std::uint8_t> v(256);
  for (int i = 0; i < 256; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return v;
}

TEST(ObjectMutation, IconLibraries) {
  const Bytes valid = IconLibraryBytes({{"AB", 4, 2, PatternRows(2, 2)}, {"C", 8, 2, PatternRows(4, 2)}});
  int refused = 0;
  ForEachDamaged(valid, AllByteValues(), [&](const Bytes& b) {
    std::string error;
    auto lib = TMHWIconLib::FromBytes(b, &error);
    if (!lib) {
      EXPECT_FALSE(error.empty());
      ++refused;
      return;
    }
    for (const TIcono& icon : lib->Icons) {
      EXPECT_EQ(icon.Pixels.size(), static_cast<std::size_t>(icon.Height) * (icon.Width / 2));
      EXPECT_LE(icon.Name.size(), b.size());
    }
    Bytes out;
    if (lib->Serialise(out)) {
      EXPECT_EQ(out.size(), lib->DataSize());
    }
  });
  EXPECT_GT(refused, 0);
}

TEST(ObjectMutation, TextStrings) {
  for (bool wide : {false, true}) {
    const Bytes valid = StringsBytes({"AB", "", "CDE"}, wide);
    int refused = 0;
    ForEachDamaged(valid, AllByteValues(), [&](const Bytes& b) {
      std::string error;
      auto list = TMHWStringsList::FromBytes(b, &error);
      if (!list) {
        EXPECT_FALSE(error.empty());
        ++refused;
        return;
      }
      for (const std::string& s : list->Strings) EXPECT_LE(s.size(), b.size());
    });
    EXPECT_GT(refused, 0);
  }
}

TEST(ObjectMutation, ImagesAndPalettes) {
  const Bytes image = ImageBytes(6, 4, PatternRows(3, 4));
  ForEachDamaged(image, {0x00, 0x01, 0x07, 0x80, 0xFF}, [&](const Bytes& b) {
    auto model = TMHWImage::FromBytes(b);
    if (!model) {
      EXPECT_LT(b.size(), 4u);
      return;
    }
    Raster24 out;
    if (model->Draw(out, PaletteEntries{}) && model->Height() > 0) {
      EXPECT_EQ(static_cast<std::uint32_t>(out.Width()), model->Width());
    }
    model->BitmapBytes(PaletteEntries{});
  });
  ForEachDamaged(PaletteBytes(), {0x00, 0xFF}, [&](const Bytes& b) {
    EXPECT_EQ(TMHWPalette::FromBytes(b) != nullptr, b.size() == kPaletteBytes);
  });
}

// Damaged packed streams reach every reader through its node; a refused
// node keeps its bytes.
TEST(ObjectMutation, PackedNodes) {
  const Bytes plain = IconLibraryBytes({{"ICON", 8, 4, PatternRows(4, 4)}});
  const Bytes packed = PackBytes(plain.data(), plain.size());
  ForEachDamaged(packed, {0x00, 0x5A, 0xFF}, [&](const Bytes& b) {
    TTreeModel tree;
    TTreeNode* node = AddObjectNode(tree, "x.ic4", b, false);
    const std::vector<std::uint8_t> stored = node->Data()->Buffer;
    TMHWIconLib::Create(node);
    TMHWStringsList::Create(node);
    TMHWImage::Create(node);
    TMHWPalette::Create(node);
    EXPECT_EQ(node->Data()->Buffer, stored);
  });
}

TEST(ObjectMutation, Stills) {
  StillParams params;
  params.Width = 32;
  params.Height = 32;
  const Bytes valid = MakeMpeg2Still(params);
  int decoded = 0;
  ForEachDamaged(valid, {0x00, 0x01, 0xFF}, [&](const Bytes& b) {
    StillFrame frame;
    std::string error;
    if (DecodeStillFrame(b, frame, &error)) {
      ++decoded;
      EXPECT_EQ(frame.Picture.Width(), static_cast<int>(frame.Width));
      EXPECT_EQ(frame.Picture.Height(), static_cast<int>(frame.Height));
    } else {
      EXPECT_EQ(error, "Error decoding video");
    }
  });
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace vespera::testobjects
