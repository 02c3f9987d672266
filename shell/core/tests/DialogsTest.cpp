// The Settings, Maximum-dimensions and Information dialogs' headless rules.
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/image/TFirmware.h"
#include "shell/core/ImageUsage.h"
#include "shell/core/SettingsDialogs.h"

namespace vespera::shell {
namespace {

using ui::testing::Dir;
using ui::testing::FileOfSize;

// ProgHPanelOf keeps the last two path parts under either separator, as "PARENT::last:" with the
// parent upper-cased; a trailing separator leaves the last part empty, giving "WORK:::".
// PathWithoutLastPart drops from the last separator on, and gives "" when there is none.
TEST(SettingsDialogs, ProgHPanelAndFolderParts) {
  EXPECT_EQ(ProgHPanelOf("C:\\tools\\work\\proj1"), "WORK::proj1:");
  EXPECT_EQ(ProgHPanelOf("/home/me/work/proj1"), "WORK::proj1:");
  EXPECT_EQ(ProgHPanelOf("proj1"), "::proj1:");
  EXPECT_EQ(ProgHPanelOf("work\\"), "WORK:::");
  EXPECT_EQ(PathWithoutLastPart("C:\\tool\\exe\\run.exe"), "C:\\tool\\exe");
  EXPECT_EQ(PathWithoutLastPart(PathWithoutLastPart("/opt/tool/exe/run.exe")), "/opt/tool");
  EXPECT_EQ(PathWithoutLastPart("run.exe"), "");
}

// Leading digits and leading spaces are read ("500abc" gives 500). A height outside 486..576 or a
// width outside 576..720 is replaced by the default, not clamped: height 577 gives 486 and width
// 575 gives 576. Empty, non-numeric or overflowing text also falls back.
TEST(SettingsDialogs, PanelDimensionsTakeOnlyNumbersInRange) {
  struct Case {
    const char* height;
    const char* width;
    std::int32_t alt, larg;
  };
  const Case cases[] = {
      {"500abc", "720", 500, 720}, {"485", "721", 486, 576}, {"577", "575", 486, 576},
      {"  576", "x", 576, 576},    {"", "576", 486, 576},    {"99999999999999999999", "600", 486, 600},
  };
  for (const Case& c : cases) {
    TConfiguration config;
    ApplyPanelDimensions(config, c.height, c.width);
    EXPECT_EQ(config.PanelAlt, c.alt) << c.height;
    EXPECT_EQ(config.PanelLarg, c.larg) << c.width;
  }
}

// StoreFields writes each field back and derives ProgHPanel from hpanelWork by the ProgHPanelOf
// rule, so "d:\work\proj1" becomes "WORK::proj1:".
TEST(SettingsDialogs, FieldsStoreIntoTheSettingsAndDeriveProgHPanel) {
  TConfiguration config;
  ToolSettingsFields f = FieldsOf(config);
  EXPECT_EQ(f.decompile, config.ZetraDecompile);
  f.hpanelWork = "d:\\work\\proj1";
  f.mem = "abc";
  f.isDefaultDir = true;
  f.defaultDir = "/data";
  StoreFields(config, f);
  EXPECT_EQ(config.ProgHPanel, "WORK::proj1:");
  EXPECT_EQ(config.ZetraMem, "abc");
  EXPECT_TRUE(config.IsDefaultDir);
  EXPECT_EQ(config.DefaultDir, "/data");
}

TEST(ImageUsage, TextsAndGaugePositions) {
  EXPECT_EQ(UsageText({1, 8}), "1 / 8  (12.50%)");
  EXPECT_EQ(UsageText({1, 8}, ','), "1 / 8  (12,50%)");
  EXPECT_EQ(GaugePosition({1, 8}), 12);  // 12.5: halves go to even
  EXPECT_EQ(GaugePosition({7, 8}), 88);  // 87.5
  EXPECT_EQ(GaugePosition({1, 3}), 33);
  EXPECT_EQ(UsageText({5, 0, false}), "5 / ???");
  EXPECT_EQ(GaugePosition({5, 0, false}), 0);
  EXPECT_EQ(UsageText({5, 0}), "5 / 0");
  EXPECT_EQ(GaugePosition({5, 0}), 0);
}

class InformationMeasures : public ::testing::Test {
 protected:
  // The directory region is 1000 bytes (DirPos minus MhwStart), and the second region is 500 bytes
  // (Mhw2End minus Mhw2Start). CurrentFirmware points at this fixture's firmware during each test,
  // and TearDown clears it so it never outlives the fixture.
  void SetUp() override {
    root_ = Dir(tree_, nullptr, "fw.bin");
    fw_.Tree = &tree_;
    fw_.MhwStart = 0x1000;
    fw_.DirPos = 0x1000 + 1000;
    fw_.FileTablePos = 0x8000;
    // At 20 bytes per entry, 80 bytes give room for four file entries.
    fw_.FileTableListPos = 0x8000 + 20 * 4;  // room for four files
    fw_.Mhw2Start = 0x20000;
    fw_.Mhw2End = 0x20000 + 500;
    fw_.DirEntryCount = 10;
    CurrentFirmware = &fw_;
  }
  void TearDown() override { CurrentFirmware = nullptr; }
  ImageUsage Measure() {
    return MeasureImageUsage(fw_, tree_, [](std::uint8_t t) { return CountFilesBeyondCapacity(t); });
  }
  TTreeModel tree_;
  TTreeNode* root_ = nullptr;
  TFirmware fw_;
};

// With no modules nothing is used. Type 2 counts both regions, 1000 + 500, toward the space total.
TEST_F(InformationMeasures, AnEmptyImageUsesNothing) {
  fw_.FwType = 2;
  const ImageUsage u = Measure();
  EXPECT_EQ(u.directories.used, 0u);
  EXPECT_EQ(u.directories.total, 10u);
  EXPECT_FALSE(u.files.totalKnown);  // type 2 has no file-table room to show
  EXPECT_EQ(u.space.used, 0u);
  EXPECT_EQ(u.space.total, 1000u + 500u);
  EXPECT_EQ(CountFilesBeyondCapacity(2), 0u);
}

TEST_F(InformationMeasures, AFullImageCountsTheFilesBeyondTheTables) {
  TTreeNode* m1 = Dir(tree_, root_, "M1");
  TTreeNode* m2 = Dir(tree_, root_, "M2");
  for (int i = 0; i < 3; ++i) FileOfSize(tree_, m1, "f" + std::to_string(i), 101);  // 303, aligned 304
  for (int i = 0; i < 2; ++i) FileOfSize(tree_, m2, "g" + std::to_string(i), 10);   // the fifth file has no entry
  fw_.FwType = 2;
  EXPECT_EQ(CountFilesBeyondCapacity(2), 2u);
  ImageUsage u = Measure();
  EXPECT_EQ(u.directories.used, 2u);
  EXPECT_EQ(u.space.used, 304u + 20u + 20u * 2);
  // For type 3 the space total is only the directory region's 1000 bytes. Five files against room
  // for four shows 125%.
  fw_.FwType = 3;  // file-table room is known for this kind
  u = Measure();
  EXPECT_EQ(u.files.used, 5u);
  EXPECT_EQ(u.files.total, 4u);
  EXPECT_EQ(UsageText(u.files), "5 / 4  (125.00%)");
  EXPECT_EQ(u.space.total, 1000u);
}

// A patch allows 16 directories per section: 3 sections give 48, which is also written back into
// DirEntryCount. Each section adds 65536 bytes of space. Only the "D" directories inside the
// sections count as used.
TEST_F(InformationMeasures, APatchCountsSixteenDirectoriesPerSection) {
  fw_.FwType = 44;
  fw_.IsPatch = true;
  for (int s = 0; s < 3; ++s) {
    TTreeNode* section = Dir(tree_, root_, "Section-0" + std::to_string(s));
    Dir(tree_, section, "D");
  }
  const ImageUsage u = Measure();
  EXPECT_EQ(u.directories.used, 3u);
  EXPECT_EQ(u.directories.total, 48u);
  EXPECT_EQ(fw_.DirEntryCount, 48u);
  EXPECT_EQ(u.space.total, 3u * 65536u);
}

}  // namespace
}  // namespace vespera::shell
