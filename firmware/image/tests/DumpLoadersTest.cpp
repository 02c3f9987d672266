// The Strong chunked flash dumps of kinds 36 to 41.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestDumpBuilder.h"

namespace vespera::testimage {
namespace {

constexpr std::uint32_t kBlock = 0x10000;

// File offset of a flat-image offset in a dump whose records are in slot order.
std::size_t FileOffsetOf(std::uint32_t flat) { return (flat / kBlock) * (kBlock + 8) + 8 + flat % kBlock; }

void PutBE(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { TFirmware::WriteBE(b.data() + at, v, 4); }

BuiltImage AsImage(const BuiltDump& d) {
  BuiltImage img;
  img.modules = d.modules;
  return img;
}

TEST(DumpLoaders, EveryDumpKindLoads) {
  ScratchDir dir;
  struct Case {
    int kind;
    std::uint32_t imageSize, mainBlocks;
  } cases[] = {{36, 0x300000, 16}, {37, 0x400000, 32}, {38, 0x400000, 32},
               {39, 0x400000, 64}, {40, 0x400000, 64}, {41, 0x400000, 64}};
  for (const Case& c : cases) {
    for (bool reversed : {true, false}) {
      SCOPED_TRACE("kind " + std::to_string(c.kind) + (reversed ? " reversed" : " in order"));
      DumpOptions o;
      o.reverseRecords = reversed;
      BuiltDump dump = BuildTestDump(c.kind, SampleModules(), o);
      auto run = LoadBytes(dir, c.kind, dump.bytes, "dump.bin");
      const TFirmware& fw = *run->fw;
      ASSERT_TRUE(fw.Loaded) << "message " << run->prompter.LastMessageId();
      EXPECT_TRUE(run->prompter.asked.empty());
      ExpectTreeMatches(run->tree, AsImage(dump), "dump.bin");
      EXPECT_EQ(fw.ImageSize, c.imageSize);
      EXPECT_EQ(fw.MainBlocks, c.mainBlocks);
      EXPECT_EQ(fw.FileSize, dump.bytes.size());
      EXPECT_EQ(fw.Raw.size(), dump.bytes.size() + 1);
      EXPECT_EQ(fw.DirPos, dump.dirPos);
      EXPECT_EQ(fw.ModuleCount, 3u);
      EXPECT_EQ(fw.DirEntryCount, 3u);
      EXPECT_EQ(fw.MhwStart, dump.mhwStart);
      EXPECT_EQ(fw.FileTablePos, dump.fileTablePos);
      EXPECT_FALSE(fw.ForceExternalFonts);
      ASSERT_EQ(fw.Data.size(), c.imageSize + 1u);
      EXPECT_TRUE(std::equal(dump.flat.begin(), dump.flat.end(), fw.Data.begin()));
    }
  }
}

// A dump cut short (a 3,211,656-byte image cut to 3,000,000 bytes) loaded
// with the cut record's slot partly zero and every file there changed: a
// file that is not a series of whole records is refused with the length
// message. Cut at the end of a record, the records lost held the first
// module's files (the test dumps store their records in reverse order),
// which loaded as zeros: refused as blocks missing.
TEST(DumpLoaders, ADumpCutShortIsRefused) {
  ScratchDir dir;
  for (int kind = 36; kind <= 41; ++kind) {
    const BuiltDump dump = BuildTestDump(kind, SampleModules());
    const struct {
      std::size_t cut;
      int message;
    } cases[] = {{1, 5}, {kBlock, 5}, {dump.bytes.size() % 3000000, 5}, {3 * (kBlock + 8), 229}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " less " << c.cut << " bytes");
      std::vector<std::uint8_t> bytes(dump.bytes.begin(), dump.bytes.end() - static_cast<std::ptrdiff_t>(c.cut));
      ExpectRefused(*LoadBytes(dir, kind, bytes), c.message);
    }
  }
}

TEST(DumpLoaders, MissingRecords) {
  ScratchDir dir;
  struct Case {
    const char* what;
    int kind;
    std::uint32_t slot;
    bool loads;
    bool externalFonts;
  } cases[] = {
      {"block of the first table, Strong 8000", 36, 0x80000 / kBlock + 1, false, false},
      {"block of the first table, Strong 8100", 39, 0x170000 / kBlock + 1, false, false},
      {"a block elsewhere", 39, 40, true, false},
      {"a second-flash block", 36, 16 + 16 + 3, true, true},
      {"a second-flash block, NDS", 38, 32 + 16 + 15, true, true},
      {"an extra block", 36, 16 + 2, true, false},
      // The first module's files lie in slot 2: they loaded as zeros.
      {"the block of a module's files, Strong 8000", 36, 2, false, false},
      {"the block of a module's files, Strong 8100", 39, 2, false, false},
      {"the block of a module's files, NDS", 38, 2, false, false},
      {"the block of a module's files, NDS 8100", 41, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DumpOptions o;
    o.missingSlots = {c.slot};
    BuiltDump dump = BuildTestDump(c.kind, SampleModules(), o);
    auto run = LoadBytes(dir, c.kind, dump.bytes);
    if (!c.loads) {
      ExpectRefused(*run, 229);
      continue;
    }
    EXPECT_TRUE(run->fw->Loaded);
    EXPECT_EQ(run->fw->ForceExternalFonts, c.externalFonts);
    const auto* slot = run->fw->Data.data() + static_cast<std::size_t>(c.slot) * kBlock;
    EXPECT_TRUE(std::all_of(slot, slot + kBlock, [](std::uint8_t b) { return b == 0; }));
  }
}

TEST(DumpLoaders, SecondAreaOfTheStrong8100Kinds) {
  ScratchDir dir;
  auto modules = SampleModules();
  modules[2].secondArea = true;
  for (int kind : {39, 41}) {
    SCOPED_TRACE(kind);
    BuiltDump dump = BuildTestDump(kind, modules);
    auto run = LoadBytes(dir, kind, dump.bytes);
    ASSERT_TRUE(run->fw->Loaded);
    ExpectTreeMatches(run->tree, AsImage(dump), "image.bin");
    EXPECT_EQ(run->fw->Mhw2Start, dump.secondAreaData);
    EXPECT_GT(run->fw->Mhw2End, run->fw->Mhw2Start);
  }
  // Without one, the first area runs over the fill behind the file tables,
  // here to the end of the image, and no free run is left for a second.
  BuiltDump plain = BuildTestDump(39, SampleModules());
  auto run = LoadBytes(dir, 39, plain.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_EQ(run->fw->MhwEnd, run->fw->ImageSize);
  EXPECT_EQ(run->fw->Mhw2Start, 0u);
}

TEST(DumpLoaders, WrongTypeChecks) {
  ScratchDir dir;
  struct Case {
    const char* what;
    int kind;
    int message;
  } cases[] = {
      {"first file table before the directory", 39, 4},
      {"NDS tables one behind the other", 41, 4},
      {"NDS first table behind the directory", 38, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DumpOptions o;
    o.reverseRecords = false;
    BuiltDump dump = BuildTestDump(c.kind, SampleModules(), o);
    std::vector<std::uint8_t> b = dump.bytes;
    const std::uint32_t base = c.kind == 38 ? 0x81200000 : 0x94020000;
    const std::uint32_t list = dump.dirPos + 4 + 36 * 3;
    if (c.kind == 39) PutBE(b, FileOffsetOf(list), base + dump.dirPos - 0x100);
    if (c.kind == 41) PutBE(b, FileOffsetOf(list + 4), base + dump.fileTablePos + 20 * 2);
    if (c.kind == 38) PutBE(b, FileOffsetOf(list), base + dump.dirPos + 0x200);
    auto run = LoadBytes(dir, c.kind, b);
    ExpectRefused(*run, c.message);
  }
  // Records that carry no directory.
  std::vector<std::uint8_t> stray(3 * (kBlock + 8), 0x11);
  auto run = LoadBytes(dir, 39, stray);
  EXPECT_EQ(run->prompter.LastMessageId(), 220);
}

// The old-data ranges of a Strong 8000 dump: the first area around the
// directory (its module entries, file-count words and table-address words
// are not old data) and the extra slots found; the load changes no byte.
TEST(DumpLoaders, OldDataIsTheFirstAreaAndTheExtraSlots) {
  ScratchDir dir;
  BuiltDump dump = BuildTestDump(36, SampleModules());
  auto run = LoadBytes(dir, 36, dump.bytes, "image.bin", true);
  ASSERT_TRUE(run->fw->Loaded);
  const TFirmware& fw = *run->fw;
  EXPECT_TRUE(std::equal(dump.flat.begin(), dump.flat.end(), fw.Data.begin())) << "the load changes nothing";
  auto covered = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t p = from; p < to; ++p)
      if (std::none_of(fw.OldDataRanges.begin(), fw.OldDataRanges.end(),
                       [p](const TFirmware::ByteRange& r) { return p >= r.Start && p < r.End; }))
        return false;
    return true;
  };
  auto untouched = [&](std::uint32_t from, std::uint32_t to) {
    return std::none_of(fw.OldDataRanges.begin(), fw.OldDataRanges.end(),
                        [&](const TFirmware::ByteRange& r) { return r.Start < to && from < r.End; });
  };
  const std::uint32_t dirEnd = fw.DirPos + 4 + 36 * fw.DirEntryCount;
  ASSERT_LT(fw.MhwStart, fw.DirPos);
  ASSERT_EQ(fw.FileTableListPos, dirEnd);
  ASSERT_LT(dirEnd + 4 * fw.DirEntryCount, fw.MhwEnd);
  EXPECT_TRUE(covered(fw.MhwStart, fw.DirPos));
  EXPECT_TRUE(untouched(fw.DirPos, dirEnd + 4 * fw.DirEntryCount));
  EXPECT_TRUE(covered(dirEnd + 4 * fw.DirEntryCount, fw.MhwEnd));
  EXPECT_TRUE(covered(16 * kBlock, 32 * kBlock));
  EXPECT_TRUE(untouched(32 * kBlock, fw.ImageSize)) << "the second flash";
  ExpectTreeMatches(run->tree, AsImage(dump), "image.bin");
}

}  // namespace
}  // namespace vespera::testimage
