// Every directory-based kind loads an image made by the test-image builder;
// the size, anchor, acceptance and area rules of the families; the old-data
// ranges that "Delete old data when saving" clears on a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/FirmwareKinds.h"

namespace vespera::testimage {
namespace {


std::uint32_t Align4(std::uint32_t v) { return (v + 3) & ~3u; }

std::uint32_t ExpectedFileTablePos(int kind, const BuiltImage& img) {
  if (kind == 4) return 0x130050;
  if (kind == 13 || kind == 14 || kind == 16 || kind == 17) return img.dirPos - 0x40E98;
  return img.fileTablePos;
}

TEST(ImageLoaders, EveryDirectoryKindLoadsItsImage) {
  ScratchDir dir;
  for (int kind : DirectoryKinds()) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    BuiltImage img = BuildTestImage(kind, SampleModules());
    auto run = LoadBytes(dir, kind, img.bytes, "fw" + std::to_string(kind) + ".bin");
    const TFirmware& fw = *run->fw;
    ASSERT_TRUE(fw.Loaded) << "message " << run->prompter.LastMessageId();
    EXPECT_TRUE(run->prompter.asked.empty());
    ExpectTreeMatches(run->tree, img, "fw" + std::to_string(kind) + ".bin");
    EXPECT_EQ(fw.FwType, kind);
    EXPECT_EQ(fw.FileSize, img.bytes.size());
    EXPECT_EQ(fw.DirPos, img.dirPos);
    EXPECT_EQ(fw.ModuleCount, 3u);
    EXPECT_EQ(fw.DirEntryCount, 3u);
    EXPECT_EQ(fw.BaseAddr, img.baseAddr);
    EXPECT_EQ(fw.MhwStart, img.mhwStart);
    EXPECT_EQ(fw.FileTablePos, ExpectedFileTablePos(kind, img));
    EXPECT_EQ(fw.FileTableListPos, img.fileTableListPos);
    EXPECT_TRUE(run->tree.Root(0)->Expanded);
    // The flat image is in Data, followed by one zero byte.
    ASSERT_EQ(fw.Data.size(), fw.FileSize + 1u);
    EXPECT_EQ(fw.Data.back(), 0);
    EXPECT_TRUE(std::equal(img.flat.begin(), img.flat.end(), fw.Data.begin()));
  }
}

TEST(ImageLoaders, KindSettingsComeFromTheKindsTable) {
  ScratchDir dir;
  struct Case {
    int kind;
    bool hasFonts;
    std::int32_t crcPos;
    int crcCount;
    std::uint32_t baseAddr2;
  } cases[] = {
      {1, true, 0, 0, 0},          {3, false, 0, 0, 0},       {13, false, 0x8001E, 1, 0},
      {27, true, 0x13FC00, 20, 0}, {12, false, 0, 0, 0x10000000}, {4, false, 0, 0, 0xC0167FB0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    auto run = LoadBytes(dir, c.kind, BuildTestImage(c.kind, SampleModules()).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    EXPECT_EQ(run->fw->HasFonts, c.hasFonts);
    EXPECT_EQ(run->fw->CrcTablePos, c.crcPos);
    EXPECT_EQ(run->fw->CrcBlockCount, c.crcCount);
    EXPECT_EQ(run->fw->BaseAddr2, c.baseAddr2);
    EXPECT_FALSE(run->fw->IsPatch);
    EXPECT_EQ(run->fw->SaveFilter, Msg(FindFirmwareKind(c.kind)->SaveFilterMessage));
  }
}

// Sizes each family accepts or refuses with "The file length is incorrect!".
TEST(ImageLoaders, FileSizeRules) {
  ScratchDir dir;
  struct Case {
    int kind;
    std::uint32_t size;
    bool loads;
  } cases[] = {
      {27, 0x140001, false}, {27, 0x140002, true},  {3, 0x200000, false}, {4, 0x200000, false},
      {3, 0x180002, true},   {3, 0x180001, false},  {2, 0x100000, false}, {11, 0x100000, true},
      {8, 0x170000, true},   {22, 0x200000, false}, {25, 0x200000, true}, {13, 0x1FFFFF, false},
      {21, 0x100004, false}, {31, 0x100001, false}, {32, 0x1FFFFF, false}, {29, 0x11FC7F, false},
      {29, 0x11FC80, true},  {30, 0x180001, false}, {34, 0x200001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " size " + std::to_string(c.size));
    std::vector<std::uint8_t> bytes;
    if (c.loads) {
      ImageOptions o;
      o.fileSize = c.size;
      bytes = BuildTestImage(c.kind, SampleModules(), o).bytes;
    } else {
      bytes.assign(c.size, 0xFF);
    }
    auto run = LoadBytes(dir, c.kind, bytes);
    if (c.loads)
      EXPECT_TRUE(run->fw->Loaded);
    else
      ExpectRefused(*run, kMsgBadLength);
  }
}

TEST(ImageLoaders, Type28OfTwoMegabytesTakesTheLE32Layout) {
  ScratchDir dir;
  ImageOptions o;
  o.fileSize = 0x200000;
  BuiltImage img = BuildTestImage(28, SampleModules(), o);
  auto run = LoadBytes(dir, 28, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_EQ(run->fw->BaseAddr, 0x40500000u);
  EXPECT_EQ(run->fw->ModuleEntryBytes, 0u);
  ExpectTreeMatches(run->tree, img, "image.bin");
}

TEST(ImageLoaders, MissingDirectoryAndUnreadableFile) {
  ScratchDir dir;
  struct Case {
    int kind;
    std::uint32_t size;
    std::uint8_t fill = 0xFF;  // kinds that look for the image's first name need it empty
  } cases[] = {{1, 0x100000}, {1, 0x110000}, {2, 0x200000, 0x00}, {5, 0x4000}, {12, 0x200000}, {21, 0x100000},
               {31, 0x100000}, {32, 0x200000}, {34, 0x1C0000}, {42, 0x100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    auto run = LoadBytes(dir, c.kind, std::vector<std::uint8_t>(c.size, c.fill));
    ExpectRefused(*run, kMsgNoDirectory);
  }
  // A type-1 file of exactly 1 MB gets the message even with "boot" in place.
  std::vector<std::uint8_t> asscom(0x100000, 0xFF);
  std::memcpy(asscom.data() + 0xE1250, "boot", 5);
  auto run = LoadBytes(dir, 1, asscom);
  EXPECT_EQ(run->prompter.LastMessageId(), kMsgNoDirectory);

  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TFirmware fw(dir.Path("missing.bin").string(), 2, tree, false);
  EXPECT_FALSE(fw.Loaded);
  EXPECT_EQ(prompter.LastMessageId(), kMsgCannotOpenImage);
  EXPECT_EQ(tree.RootCount(), 0);
}

TEST(ImageLoaders, KindsWithoutLoaderLoadNothingSilently) {
  ScratchDir dir;
  for (int kind : {0, 48, 255}) {
    auto run = LoadBytes(dir, kind, BuildTestImage(2, SampleModules()).bytes);
    EXPECT_FALSE(run->fw->Loaded);
    EXPECT_TRUE(run->prompter.asked.empty());
    EXPECT_EQ(run->tree.RootCount(), 0);
  }
}

TEST(ImageLoaders, Ts6MarkerSeparatesTheBct16xxImages) {
  ScratchDir dir;
  struct Case {
    int kind;
    std::uint32_t size;
    bool marker;
    bool loads;
  } cases[] = {
      {2, 0, true, false},          {26, 0, true, false},         {29, 0, true, true},
      {29, 0x180000, false, false}, {29, 0x180000, true, true},   {30, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ImageOptions o;
    o.fileSize = c.size;
    o.ts6Marker = c.marker;
    auto run = LoadBytes(dir, c.kind, BuildTestImage(c.kind, SampleModules(), o).bytes);
    if (c.loads)
      EXPECT_TRUE(run->fw->Loaded);
    else
      ExpectRefused(*run, kMsgNotThisType);
  }
}

TEST(ImageLoaders, SonyTs1aDirectoryBehindNqNqMarker) {
  ScratchDir dir;
  ImageOptions o;
  o.nqnqMarker = true;
  BuiltImage img = BuildTestImage(32, SampleModules(), o);
  auto run = LoadBytes(dir, 32, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_EQ(run->fw->DirHeaderSize, 8);
  EXPECT_EQ(run->fw->DirPos, img.dirPos);
  ExpectTreeMatches(run->tree, img, "image.bin");

  auto plain = LoadBytes(dir, 32, BuildTestImage(32, SampleModules()).bytes);
  EXPECT_EQ(plain->fw->DirHeaderSize, 4);
}

TEST(ImageLoaders, AsscomDirectoryAtTheLowAnchor) {
  ScratchDir dir;
  ImageOptions o;
  o.asscomLowDirectory = true;
  BuiltImage img = BuildTestImage(1, SampleModules(), o);
  auto run = LoadBytes(dir, 1, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_EQ(run->fw->DirPos, 0xE124Cu);
  ExpectTreeMatches(run->tree, img, "image.bin");
}

TEST(ImageLoaders, SecondAreaOfAModuleAboveTheDirectory) {
  ScratchDir dir;
  auto modules = SampleModules();
  modules[2].secondArea = true;
  for (int kind : {2, 5, 21, 24, 32, 34}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    BuiltImage img = BuildTestImage(kind, modules);
    auto run = LoadBytes(dir, kind, img.bytes);
    ASSERT_TRUE(run->fw->Loaded);
    ExpectTreeMatches(run->tree, img, "image.bin");
    std::uint32_t highData = 0;
    for (const FilePlacement& p : img.files)
      if (p.module == 2 && p.file == 0) highData = p.offset;
    EXPECT_GT(highData, img.dirPos);
    EXPECT_EQ(run->fw->Mhw2Start, highData);
    // Behind the module's table only fill follows, up to the end of the image.
    EXPECT_EQ(run->fw->Mhw2End, run->fw->FileSize);
  }
}

TEST(ImageLoaders, SecondAreaFromTheFreeRunBehindTheDirectory) {
  ScratchDir dir;
  for (int kind : {2, 5, 21, 32}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    BuiltImage img = BuildTestImage(kind, SampleModules());
    auto run = LoadBytes(dir, kind, img.bytes);
    ASSERT_TRUE(run->fw->Loaded);
    EXPECT_EQ(run->fw->Mhw2Start, Align4(img.fileTableListPos + 12));
    EXPECT_EQ(run->fw->Mhw2End, img.flat.size());
  }
  // The Thomson and LE16 families have no second area.
  auto thomson = LoadBytes(dir, 42, BuildTestImage(42, SampleModules()).bytes);
  EXPECT_EQ(thomson->fw->Mhw2Start, 0u);
}

TEST(ImageLoaders, PioneerWithoutModuleAboveTheDirectory) {
  ScratchDir dir;
  BuiltImage img = BuildTestImage(22, SampleModules());
  auto run = LoadBytes(dir, 22, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_EQ(run->fw->Mhw2Start, 16u);
  // The file tables start at 16; the area ends at the first file's bytes.
  EXPECT_EQ(run->fw->Mhw2End, img.mhwStart);
}

TEST(ImageLoaders, FixedAreasOfTheNdsAndTellquistKinds) {
  ScratchDir dir;
  struct Case {
    int kind;
    std::uint32_t mhw2Start, mhw2End, mhwEnd;
  } cases[] = {{8, 0x4C1A0, 0x59FF0, 0},  {9, 0, 0, 0x10CEF4},          {14, 0x18E250, 0x1B07E0, 0},
               {17, 0x192C00, 0x1B07E0, 0}, {15, 0x18E480, 0x1DFC00, 0}, {18, 0x193018, 0x1DFE0E, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    auto run = LoadBytes(dir, c.kind, BuildTestImage(c.kind, SampleModules()).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    if (c.mhw2Start) {
      EXPECT_EQ(run->fw->Mhw2Start, c.mhw2Start);
      EXPECT_EQ(run->fw->Mhw2End, c.mhw2End);
    }
    EXPECT_EQ(run->fw->MhwEnd, c.mhwEnd);
  }
}

TEST(ImageLoaders, ModuleAddFlashAreas) {
  ScratchDir dir;
  auto modules = SampleModules();
  modules[2].secondArea = true;  // kind 12: below module 0's data
  BuiltImage img = BuildTestImage(12, modules);
  auto run = LoadBytes(dir, 12, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  ExpectTreeMatches(run->tree, img, "image.bin");
  const TFirmware& fw = *run->fw;
  EXPECT_EQ(fw.MhwStart, 0x10000u);
  // Module 1 lies above module 0: its end (rounded to 4) is the first area's end, fill skipped.
  std::uint32_t end1 = 0;
  for (const FilePlacement& p : img.files)
    if (p.module == 1) end1 = std::max<std::uint32_t>(end1, p.offset + img.modules[1].files[p.file].bytes.size());
  EXPECT_GE(fw.MhwEnd, Align4(end1));
  EXPECT_LT(fw.MhwEnd, img.dirPos);
  // The file tables (6 entries) end where the second area starts.
  EXPECT_EQ(fw.Mhw2Start, fw.FileTablePos + 6 * 20);
  EXPECT_GT(fw.Mhw2End, 0x1000u);
}

// A file whose bytes end exactly at the end of the image is kept; one byte
// more and it is left out without a message.
TEST(ImageLoaders, FileEndingAtTheEndOfTheImage) {
  ScratchDir dir;
  BuiltImage img = BuildTestImage(42, SampleModules());
  const std::uint32_t fileOffset = img.files[0].offset;
  const std::uint32_t entry = img.fileTablePos;  // module 0, file 0
  for (std::uint32_t extra : {0u, 1u}) {
    SCOPED_TRACE(extra);
    std::vector<std::uint8_t> bytes = img.bytes;
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size()) - fileOffset + extra;
    TFirmware::WriteBE(bytes.data() + entry + 16, size, 4);
    auto run = LoadBytes(dir, 42, bytes);
    ASSERT_TRUE(run->fw->Loaded);
    const TTreeNode* boot = run->tree.Root(0)->GetFirstChild();
    if (extra == 0) {
      EXPECT_TRUE(run->prompter.asked.empty());
      ASSERT_EQ(boot->Count(), 2);
      EXPECT_EQ(boot->GetFirstChild()->Data()->Size, static_cast<std::int32_t>(size));
      EXPECT_EQ(0, std::memcmp(boot->GetFirstChild()->Data()->data(), bytes.data() + fileOffset, size));
    } else {
      // Left out, and told.
      ASSERT_EQ(boot->Count(), 1);
      EXPECT_EQ(boot->GetFirstChild()->Text(), "main.paz");
      ASSERT_EQ(run->prompter.asked.size(), 1u);
      EXPECT_EQ(run->prompter.asked[0].kind, BoxKind::Warning);
      EXPECT_EQ(run->prompter.asked[0].messageId, kMsgUnreadEntries);
      EXPECT_NE(run->prompter.asked[0].text.find("1: boot/boot.cpz"), std::string::npos) << run->prompter.asked[0].text;
    }
  }
}

// A file entry of size 0 is a file of no bytes, not a directory node: a
// module's entries all stay files through load and save.
TEST(ImageLoaders, EmptyFileEntryStaysAFileOfNoBytes) {
  ScratchDir dir;
  BuiltImage img = BuildTestImage(42, SampleModules());
  std::vector<std::uint8_t> bytes = img.bytes;
  TFirmware::WriteBE(bytes.data() + img.fileTablePos + 16, 0, 4);
  auto run = LoadBytes(dir, 42, bytes);
  ASSERT_TRUE(run->fw->Loaded);
  const TTreeNode* first = run->tree.Root(0)->GetFirstChild()->GetFirstChild();
  EXPECT_EQ(first->Text(), "boot.cpz");
  EXPECT_FALSE(first->IsDirectory());
  EXPECT_EQ(first->Data()->Size, 0);
}

TEST(ImageLoaders, DirectoryWalksThatLeaveTheImageEmptyTheTree) {
  ScratchDir dir;
  struct Case {
    const char* what;
    int kind;
    std::uint32_t offsetFromDir;  // word to overwrite, counted from DirPos
    std::uint32_t value;
  } cases[] = {
      {"module count 0", 2, 0, 0},
      {"huge module count", 2, 0, 0xFFFFFFFF},
      {"huge module count BE", 42, 0, 0x7FFFFFFF},
      {"huge file count of module 0", 2, 4 + 32 * 3, 0xFFFFFFFF},
      {"huge file count BE", 5, 4 + 32 * 3, 0x10000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltImage img = BuildTestImage(c.kind, SampleModules());
    std::vector<std::uint8_t> bytes = img.bytes;
    std::uint8_t* at = bytes.data() + img.dirPos + c.offsetFromDir;
    if (FindFirmwareKind(c.kind)->Order == ByteOrder::BE)
      TFirmware::WriteBE(at, c.value, 4);
    else
      IntToBytesLE(at, c.value, 4);
    auto run = LoadBytes(dir, c.kind, bytes);
    ExpectRefused(*run, kMsgNotThisType);
  }
}

TEST(ImageLoaders, SonyTsWithoutItsFileTableListIsRejected) {
  ScratchDir dir;
  BuiltImage img = BuildTestImage(31, SampleModules());
  std::vector<std::uint8_t> bytes = img.bytes;
  std::memset(bytes.data() + img.fileTableListPos, 0xEE, 12);
  auto run = LoadBytes(dir, 31, bytes);
  ExpectRefused(*run, kMsgNotThisType);
}

// Every byte of [from, to) lies in an old-data range.
bool OldData(const TFirmware& fw, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t p = from; p < to; ++p)
    if (std::none_of(fw.OldDataRanges.begin(), fw.OldDataRanges.end(),
                     [p](const TFirmware::ByteRange& r) { return p >= r.Start && p < r.End; }))
      return false;
  return true;
}

// No old-data range reaches into [from, to).
bool NoOldData(const TFirmware& fw, std::uint32_t from, std::uint32_t to) {
  return std::none_of(fw.OldDataRanges.begin(), fw.OldDataRanges.end(),
                      [&](const TFirmware::ByteRange& r) { return r.Start < to && from < r.End; });
}

// The load notes the areas the savers rebuild, for a save with "Delete old
// data when saving" to clear; the directory is never among them.
TEST(ImageLoaders, OldDataRangesAreTheRebuiltAreas) {
  ScratchDir dir;
  // Thomson: the first area and the file tables.
  BuiltImage img = BuildTestImage(42, SampleModules());
  auto run = LoadBytes(dir, 42, img.bytes, "image.bin", true);
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_TRUE(OldData(*run->fw, img.mhwStart, img.dirPos));
  EXPECT_TRUE(OldData(*run->fw, img.fileTablePos, img.fileTableListPos));
  EXPECT_TRUE(NoOldData(*run->fw, img.dirPos, img.fileTablePos));
  ExpectTreeMatches(run->tree, img, "image.bin");

  // Sony TS: the first area only.
  BuiltImage ts = BuildTestImage(31, SampleModules());
  auto tsRun = LoadBytes(dir, 31, ts.bytes, "image.bin", true);
  ASSERT_TRUE(tsRun->fw->Loaded);
  EXPECT_TRUE(OldData(*tsRun->fw, ts.mhwStart, ts.dirPos));
  EXPECT_TRUE(NoOldData(*tsRun->fw, ts.dirPos, static_cast<std::uint32_t>(ts.bytes.size())));

  // LE16 has none.
  auto le16Run = LoadBytes(dir, 3, BuildTestImage(3, SampleModules()).bytes, "image.bin", true);
  ASSERT_TRUE(le16Run->fw->Loaded);
  EXPECT_TRUE(le16Run->fw->OldDataRanges.empty());
}

// The option clears old data when the image is saved: a load changes no
// byte of the image, with the option or without it.
TEST(ImageLoaders, TheLoadChangesNoByteOfTheImage) {
  ScratchDir dir;
  auto modules = SampleModules();
  modules[2].secondArea = true;
  for (bool deleteOldData : {false, true})
    for (int kind : DirectoryKinds()) {
      SCOPED_TRACE("kind " + std::to_string(kind) + (deleteOldData ? " deleting old data" : ""));
      BuiltImage img = BuildTestImage(kind, kind == 12 ? SampleModules() : modules);
      auto run = LoadBytes(dir, kind, img.bytes, "image.bin", deleteOldData);
      ASSERT_TRUE(run->fw->Loaded);
      EXPECT_TRUE(std::equal(img.flat.begin(), img.flat.end(), run->fw->Data.begin()));
    }
}

// With the option, "/TS6/" in old data does not make an image of the
// BCT-16xx kind: the save would clear it.
TEST(ImageLoaders, Ts6MarkerInOldDataCountsOnlyWithoutTheOption) {
  ScratchDir dir;
  BuiltImage img = BuildTestImage(2, SampleModules());
  const std::uint32_t at = img.dirPos - 8;
  ASSERT_TRUE(
      std::all_of(img.bytes.begin() + at, img.bytes.begin() + img.dirPos, [](std::uint8_t b) { return b == 0xFF; }));
  std::memcpy(img.bytes.data() + at, "/TS6/", 5);
  EXPECT_TRUE(LoadBytes(dir, 2, img.bytes, "image.bin", true)->fw->Loaded);
  ExpectRefused(*LoadBytes(dir, 2, img.bytes, "image.bin", false), kMsgNotThisType);
}

TEST(ImageLoaders, SonyTs3PlainFileReleasesRaw) {
  ScratchDir dir;
  ImageOptions o;
  o.container = false;
  BuiltImage plain = BuildTestImage(34, SampleModules(), o);
  auto run = LoadBytes(dir, 34, plain.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_TRUE(run->fw->Raw.empty());
  ExpectTreeMatches(run->tree, plain, "image.bin");

  BuiltImage wrapped = BuildTestImage(35, SampleModules());
  auto wrappedRun = LoadBytes(dir, 35, wrapped.bytes, "image.sff");
  ASSERT_TRUE(wrappedRun->fw->Loaded);
  EXPECT_EQ(wrappedRun->fw->Raw.size(), wrapped.bytes.size() + 1);
  EXPECT_EQ(wrappedRun->fw->FileSize, wrapped.bytes.size());
}

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

// "The file can not be opened!" and "The file length is incorrect!" keep
// their texts and name the file and the system's reason on a second line;
// a folder is a file that can not be opened (it gave the length message).
TEST(ImageLoaders, OpenAndLengthMessagesNameThePathAndTheReason) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("folder.bin"));
  { std::ofstream(dir.Path("short.bin"), std::ios::binary) << std::string(1000, 'x'); }
  { std::ofstream(dir.Path("one.bin"), std::ios::binary) << 'x'; }
  // A pipe named as the image is refused at once (the open waited for a writer).
  ASSERT_EQ(::mkfifo(dir.Path("pipe.bin").c_str(), 0600), 0);
  struct Case {
    std::string file;
    int kind;
    int message;
    std::string reason;
  } cases[] = {
      {"missing.bin", 2, 6, "No such file or directory"},
      {"folder.bin", 2, 6, "Is a directory"},
      {"folder.bin", 44, 3, "Is a directory"},
      {"short.bin", 2, 5, "1000 bytes"},
      {"short.bin", 43, 5, "1000 bytes"},
      {"short.bin", 36, 5, "1000 bytes"},
      {"one.bin", 2, 5, "1 byte"},  // a length of one counted in the singular
      {"one.bin", 43, 5, "1 byte"},
      {"pipe.bin", 2, 6, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " as " + std::to_string(c.kind));
    TTreeModel tree;
    ScriptedPrompter prompter;
    ScopedPrompter scope(&prompter);
    const TFirmware fw(dir.Path(c.file).string(), c.kind, tree, false);
    EXPECT_FALSE(fw.Loaded);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].messageId, c.message);
    EXPECT_EQ(prompter.asked[0].text, Msg(c.message) + "\r\n" + dir.Path(c.file).string() + ": " + c.reason);
  }
}

}  // namespace
}  // namespace vespera::testimage
