// MPEG-2 stills: the first frame decoded from memory with its size, frame
// rate and colours, refusals of streams without a frame, and ExportNode.
#include <gtest/gtest.h>

#include "base/testing/TestDir.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/Still.h"
#include "objects/model/tests/Mpeg2StillWriter.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

// Studio-range red and blue.
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kBlue{41, 240, 110};

const std::filesystem::path kFixture =
    std::filesystem::path(VESPERA_TEST_SOURCE_DIR) / "objects/model/tests/data/still_64x48.m2v";

StillParams FixtureParams() {
  StillParams params;
  params.Left = kRed;
  params.Right = kBlue;
  return params;
}

// The committed still is exactly what the writer makes of FixtureParams().
TEST(Still, TheCommittedStillIsTheWritersOutput) {
  const Bytes fixture = ReadBytes(kFixture);
  ASSERT_FALSE(fixture.empty()) << kFixture;
  EXPECT_EQ(fixture, MakeMpeg2Still(FixtureParams()));
  EXPECT_LT(fixture.size(), 400u);
}

TEST(Still, DecodesTheFirstFrameWithItsSizeFrameRateAndColours) {
  StillFrame frame;
  std::string error;
  ASSERT_TRUE(DecodeStillFrame(ReadBytes(kFixture), frame, &error)) << error;
  EXPECT_EQ(frame.Width, 64u);
  EXPECT_EQ(frame.Height, 48u);
  EXPECT_DOUBLE_EQ(frame.FrameRate, 25.0);
  ASSERT_EQ(frame.Picture.Width(), 64);
  ASSERT_EQ(frame.Picture.Height(), 48);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 47}}) {
    const Rgb p = frame.Picture.Pixel(x, y);
    EXPECT_GT(p.R, 230) << x;
    EXPECT_LT(p.G, 25) << x;
    EXPECT_LT(p.B, 25) << x;
  }
  for (const auto& [x, y] : {std::pair{32, 0}, std::pair{63, 47}}) {
    const Rgb p = frame.Picture.Pixel(x, y);
    EXPECT_LT(p.R, 25) << x;
    EXPECT_LT(p.G, 25) << x;
    EXPECT_GT(p.B, 230) << x;
  }
}

TEST(Still, SizesAndFrameRatesOfOtherStills) {
  const struct {
    unsigned width, height, rateCode;
    bool sequenceEnd;
    std::string rate;
  } cases[] = {
      {720, 576, 3, true, "25"},
      {480, 640, 4, true, "29.97"},
      {50, 30, 1, false, "23.976"},  // no end code: the frame is still given out
      {16, 16, 8, true, "60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    StillParams params;
    params.Width = c.width;
    params.Height = c.height;
    params.FrameRateCode = c.rateCode;
    params.SequenceEnd = c.sequenceEnd;
    params.Left = params.Right = Yuv{180, 128, 128};
    StillFrame frame;
    std::string error;
    ASSERT_TRUE(DecodeStillFrame(MakeMpeg2Still(params), frame, &error)) << error;
    EXPECT_EQ(frame.Width, c.width);
    EXPECT_EQ(frame.Height, c.height);
    EXPECT_EQ(frame.Picture.Width(), static_cast<int>(c.width));
    EXPECT_EQ(FormatFrameRate(frame.FrameRate), c.rate);
    const Rgb grey = frame.Picture.Pixel(static_cast<int>(c.width) - 1, static_cast<int>(c.height) - 1);
    EXPECT_NEAR(grey.R, 191, 2);
    EXPECT_EQ(grey.R, grey.B);
  }
}

// The still with its picture's coding type P instead of I: a picture
// predicted from frames the stream does not hold.
Bytes PredictedPicture(Bytes still) {
  for (std::size_t k = 0; k + 5 < still.size(); ++k)
    if (still[k] == 0 && still[k + 1] == 0 && still[k + 2] == 1 && still[k + 3] == 0) {
      still[k + 5] = static_cast<std::uint8_t>((still[k + 5] & 0xC7) | (2 << 3));
      break;
    }
  return still;
}

TEST(Still, StreamsWithoutADecodableFrameAreRefused) {
  const Bytes still = ReadBytes(kFixture);
  StillParams huge = FixtureParams();
  huge.Width = 5000;  // past the largest side decoded
  huge.Height = 16;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not MPEG", Bytes(300, 0x5A)},
      {"headers only", Bytes(still.begin(), still.begin() + 40)},
      {"too large", MakeMpeg2Still(huge)},
      {"predicted picture", PredictedPicture(still)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StillFrame frame;
    frame.Width = 7;
    std::string error;
    EXPECT_FALSE(DecodeStillFrame(c.bytes, frame, &error));
    EXPECT_EQ(error, "Error decoding video");
    EXPECT_EQ(frame.Width, 7u);
  }
}

// The still with its picture coding extension's picture structure set to
// `structure` (1 top field, 2 bottom field, 3 frame).
Bytes WithPictureStructure(Bytes still, unsigned structure) {
  for (std::size_t k = 0; k + 6 < still.size(); ++k)
    if (still[k] == 0 && still[k + 1] == 0 && still[k + 2] == 1 && still[k + 3] == 0xB5 && (still[k + 4] >> 4) == 8) {
      still[k + 6] = static_cast<std::uint8_t>((still[k + 6] & ~3u) | structure);
      break;
    }
  return still;
}

// A field picture in a frame of a single macroblock row is not bounded by
// the decoder, which writes rows far past the frame: refused.
TEST(Still, FieldPicturesOfAOneMacroblockRowFrameAreRefused) {
  StillParams oneRow = FixtureParams();
  oneRow.Width = 32;
  oneRow.Height = 16;
  const Bytes frame16 = MakeMpeg2Still(oneRow);
  for (const unsigned structure : {1u, 2u, 0u}) {
    SCOPED_TRACE(structure);
    StillFrame frame;
    std::string error;
    EXPECT_FALSE(DecodeStillFrame(WithPictureStructure(frame16, structure), frame, &error));
    EXPECT_EQ(error, "Error decoding video");
  }
  StillFrame frame;
  std::string error;
  EXPECT_TRUE(DecodeStillFrame(WithPictureStructure(frame16, 3), frame, &error)) << error;
}

TEST(Still, ExportNodeWritesTheStoredBytesWithoutCounting) {
  TestDir dir("still");
  TTreeModel tree;
  const Bytes still = ReadBytes(kFixture);
  TTreeNode* node = AddObjectNode(tree, "back.fnu", still, false);
  const int counted = ProgressCount;
  const std::filesystem::path target = dir.path() / "Ses1" / "work";
  EXPECT_EQ(ExportNode(node, target, true), WriteOutcome::Written);
  EXPECT_EQ(ReadBytes(target / "back.fnu"), still);
  EXPECT_EQ(ProgressCount, counted);
  TTreeNode* packed = AddObjectNode(tree, "texts.mpg", StringsBytes({"ABC"}, false));
  EXPECT_EQ(ExportNode(packed, target, true), WriteOutcome::Written);
  EXPECT_EQ(ReadBytes(target / "texts.mpg"), StringsBytes({"ABC"}, false));
  EXPECT_EQ(ExportNode(packed, target / "back.fnu", false), WriteOutcome::CannotWrite);  // a file is in the way
  packed->SetText("../escape.mpg");
  EXPECT_EQ(ExportNode(packed, target, false), WriteOutcome::UnsafeName);
  EXPECT_FALSE(std::filesystem::exists(target.parent_path() / "escape.mpg"));
}

}  // namespace
}  // namespace vespera::testobjects
