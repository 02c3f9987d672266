// The family rules of the savers: checksums over the saved image, the spill
// into the second area, the refusals of each family, the font step and its
// messages, the write through a temporary file, and the dump records.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/crc/Crc32.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/image/SaveSupport.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::testimage {
namespace {

std::string TreeText(const TTreeModel& tree) {
  std::ostringstream out;
  for (const TTreeNode* m = tree.Root(0)->GetFirstChild(); m; m = m->GetNextSibling()) {
    out << "D " << m->Text() << '\n';
    for (const TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling())
      out << "F " << f->Text() << ' ' << f->Data()->Size << ' ' << Crc32(f->Data()->Size, f->Data()->data()) << '\n';
  }
  return out.str();
}

// Saves with the font table `fonts` (none by default).
bool SaveTo(LoadRun& run, const std::filesystem::path& path, TMHWFont* fonts = nullptr) {
  ScopedPrompter scope(&run.prompter);
  run.prompter.asked.clear();
  run.fw->SavePath = path.string();
  return run.fw->Save(false, fonts);
}

void AddFile(LoadRun& run, TTreeNode* module, const std::string& name, std::size_t size, std::uint8_t seed = 1) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  AddFileNode(bytes.data(), static_cast<std::int32_t>(size), name, module, run.tree);
}

// Saves, checks the refusal: false, message `message`, no file written.
void ExpectRefusal(LoadRun& run, const ScratchDir& dir, int message, TMHWFont* fonts = nullptr) {
  EXPECT_FALSE(SaveTo(run, dir.Path("refused.bin"), fonts));
  EXPECT_EQ(run.prompter.LastMessageId(), message);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("refused.bin")));
}

// Every kind with a checksum, with and without "Delete old data when
// saving" (whose clean-up may reach the checksum's place): the checksums of
// an unedited and of an edited save cover the saved image.
TEST(SaverChecksums, TheTableAndTheNdsHeaderCoverTheSavedImage) {
  ScratchDir dir;
  for (int kind : {13, 14, 16, 17, 27, 28, 29, 30})
    for (bool deleteOldData : {false, true}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + (deleteOldData ? ", deleting old data" : ""));
      const std::vector<std::uint8_t> original = BuildTestImage(kind, SampleModules()).bytes;
      ASSERT_EQ(WrongChecksum(kind, original), "");
      auto run = LoadBytes(dir, kind, original, "in.bin", deleteOldData);
      ASSERT_TRUE(run->fw->Loaded);
      ASSERT_TRUE(SaveTo(*run, dir.Path("same.bin"))) << run->prompter.LastMessageId();
      EXPECT_EQ(WrongChecksum(kind, ReadImageFile(dir.Path("same.bin"))), "");
      AddFile(*run, run->tree.Root(0)->Item(2), "more.daz", 64);
      DeleteNode(run->tree.Root(0)->Item(1)->Item(0));
      ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
      EXPECT_EQ(WrongChecksum(kind, ReadImageFile(dir.Path("out.bin"))), "");
    }
}

// A checksum whose blocks read as loaded keeps the bytes the file holds,
// even when they do not match; one whose block changed is recomputed.
TEST(SaverChecksums, OnlyTheChecksumsOfChangedBlocksAreWritten) {
  ScratchDir dir;
  for (int kind : {13, 27, 28}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const FirmwareKind* k = FindFirmwareKind(kind);
    std::vector<std::uint8_t> image = BuildTestImage(kind, SampleModules()).bytes;
    const std::size_t at = static_cast<std::size_t>(k->CrcTablePos);
    const std::size_t length = kind == 13 ? 6 : 4u * k->CrcBlockCount;
    for (std::size_t i = 0; i < length; ++i) image[at + i] ^= 0x5A;  // stale checksums
    auto run = LoadBytes(dir, kind, image);
    ASSERT_TRUE(run->fw->Loaded);
    ASSERT_TRUE(SaveTo(*run, dir.Path("same.bin")));
    EXPECT_TRUE(ReadImageFile(dir.Path("same.bin")) == image) << "nothing changed, nothing recomputed";

    // A module renamed: the block of the directory alone changes.
    run->tree.Root(0)->Item(1)->SetText("MENUZ");
    const std::uint32_t offset = run->fw->DirPos;
    ASSERT_TRUE(SaveTo(*run, dir.Path("edited.bin")));
    const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("edited.bin"));
    if (kind == 13) {
      const std::uint32_t crc = Crc32(kNdsCrcEnd - kNdsCrcStart, saved.data() + kNdsCrcStart);
      EXPECT_EQ(BytesToIntBE(saved.data() + at, 4), crc);
      continue;
    }
    const std::size_t changed = offset / 0x10000;
    for (std::size_t b = 0; b < k->CrcBlockCount; ++b) {
      const std::uint32_t stored = BytesToIntBE(saved.data() + at + 4 * b, 4);
      if (b == changed)
        EXPECT_EQ(stored, Crc32(0x10000, saved.data() + 0x10000 * b)) << "block " << b;
      else
        EXPECT_EQ(stored, BytesToIntBE(image.data() + at + 4 * b, 4)) << "block " << b;
    }
  }
}

// The check of the written file reads its checksums: one that is wrong but
// was right in the image loaded is told, naming where it lies; one that was
// already wrong when loaded (and kept, nothing having changed) is not.
TEST(SaverReadBack, RefusesAChecksumWrongThatWasRightWhenLoaded) {
  ScratchDir dir;
  for (int kind : {13, 27}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const FirmwareKind* k = FindFirmwareKind(kind);
    const std::size_t at = static_cast<std::size_t>(k->CrcTablePos) + (kind == 13 ? 4 : 8);
    std::vector<std::uint8_t> image = BuildTestImage(kind, SampleModules()).bytes;
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
      std::ofstream(dir.Path(name), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      return dir.Path(name);
    };
    auto right = LoadBytes(dir, kind, image, "right.bin");
    ASSERT_TRUE(right->fw->Loaded);
    std::vector<std::uint8_t> damaged = image;
    damaged[at] ^= 0x01;
    EXPECT_EQ(image_detail::DifferenceOnReadBack(*right->fw, write("damaged.bin", damaged), nullptr),
              "checksum at 0x" + UpperHexNumber(static_cast<std::uint32_t>(kind == 13 ? k->CrcTablePos : at), 6) +
                  ": wrong after reading back");

    auto wrong = LoadBytes(dir, kind, damaged, "wrong.bin");
    ASSERT_TRUE(wrong->fw->Loaded);
    EXPECT_EQ(image_detail::DifferenceOnReadBack(*wrong->fw, write("same.bin", damaged), nullptr), "");
    ASSERT_TRUE(SaveTo(*wrong, dir.Path("kept.bin"))) << wrong->prompter.LastMessageId();
    EXPECT_TRUE(ReadImageFile(dir.Path("kept.bin")) == damaged) << "nothing changed, nothing recomputed";
  }
}

// The checksums of the image as opened are worked out when a save first
// needs them, from the bytes the load left, however the whole image changed
// in between (the hex window and the proc_ tool write Data): an edit of a
// byte a checksum covers, or of the checksum's own bytes, gets the computed
// value in the saved file, and the note stays that of the file opened,
// whether a save worked it out before the edit or not.
TEST(SaverChecksums, TheNoteIsOfTheImageAsOpenedAfterEdits) {
  ScratchDir dir;
  struct Edit {
    const char* what;
    bool covered;  // a byte the checksum covers, else one of its own bytes
  };
  const Edit edits[] = {{"a byte the checksum covers", true}, {"a byte of the checksum", false}};
  for (int kind : {13, 27})
    for (const Edit& edit : edits)
      for (bool savedFirst : {false, true}) {
        SCOPED_TRACE("kind " + std::to_string(kind) + ", " + edit.what + (savedFirst ? ", saved before" : ""));
        const FirmwareKind* k = FindFirmwareKind(kind);
        const bool nds = kind == 13;
        const std::size_t table = static_cast<std::size_t>(k->CrcTablePos);
        const std::size_t length = nds ? 6 : 4u * k->CrcBlockCount;
        // The last byte each checksum covers, the NDS header's or the last block's.
        const std::size_t at = edit.covered ? (nds ? kNdsCrcEnd - 1 : table - 1) : table + 1;
        const std::vector<std::uint8_t> original = BuildTestImage(kind, SampleModules()).bytes;
        ASSERT_EQ(WrongChecksum(kind, original), "");
        std::uint8_t out[kCrcOutSize];
        ASSERT_TRUE(nds ? BuildNdsHeaderCrc(original.data(), original.size(), 1, out)
                        : BuildBlockCrcTable(original.data(), original.size(), k->CrcBlockCount, out));
        const std::vector<std::uint8_t> computed(out, out + length);
        const std::vector<std::uint8_t> held(original.begin() + static_cast<std::ptrdiff_t>(table),
                                             original.begin() + static_cast<std::ptrdiff_t>(table + length));

        auto run = LoadBytes(dir, kind, original);
        ASSERT_TRUE(run->fw->Loaded);
        if (savedFirst) {
          ASSERT_TRUE(SaveTo(*run, dir.Path("first.bin"))) << run->prompter.LastMessageId();
        }
        TFirmware& fw = *run->fw;
        fw.OwnImageBytes();
        fw.Data[at] ^= 0x5A;
        ASSERT_TRUE(SaveTo(*run, dir.Path("edited.bin"))) << run->prompter.LastMessageId();
        const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("edited.bin"));
        ASSERT_EQ(saved.size(), original.size());
        EXPECT_EQ(WrongChecksum(kind, saved), "");
        EXPECT_EQ(saved[at], edit.covered ? original[at] ^ 0x5A : original[at])
            << (edit.covered ? "the edit is saved" : "the computed value replaces the edit");
        EXPECT_EQ(fw.ChecksumsAsOpened().computed, computed);
        EXPECT_EQ(fw.ChecksumsAsOpened().held, held);
      }
}

// The read-back of a save compares everything the image holds beside its
// files: a file that differs from the image as loaded only in an HDL
// procedure's code or in one glyph is told apart, naming it.
TEST(SaverReadBack, ComparesTheHdlProceduresAndTheFontTable) {
  ScratchDir dir;
  ImageOptions o;
  o.fonts = true;
  o.hdl = true;
  const BuiltImage img = BuildTestImage(5, WithProgramFiles(5), o);
  const std::filesystem::path path = dir.Path("image.bin");
  img.WriteTo(path);
  TTreeModel tree;
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TFirmware fw(path.string(), 5, tree, true);
  ASSERT_TRUE(fw.Loaded) << prompter.LastMessageId();
  ASSERT_NE(fw.HdlTablePos, 0u);
  TMHWFont table;
  ASSERT_TRUE(LoadFontTable(table, fw, false, "", false));
  EXPECT_EQ(image_detail::DifferenceOnReadBack(fw, path, &table), "") << "the image as loaded";

  auto changedCopy = [&](std::uint32_t at) {
    std::vector<std::uint8_t> bytes = img.bytes;
    bytes.at(at) ^= 0x81;
    const std::filesystem::path copy = dir.Path("changed.bin");
    std::ofstream(copy, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return copy;
  };
  {
    SCOPED_TRACE("a byte of a procedure's code");
    const auto hdl = ReadHdlTable(std::span<const std::uint8_t>(img.bytes), fw.BaseAddr, fw.HdlTablePos - kHdlTableOffset);
    ASSERT_TRUE(hdl.has_value());
    // The procedure added behind the table, away from every file.
    const std::uint32_t hdlTable = img.extras.hdlSignaturePos;
    const auto coded = std::find_if(hdl->Entries.begin(), hdl->Entries.end(), [&](const THdlEntry& e) {
      return !e.NoCode && e.CodeLength > 0 && e.Address > hdlTable;
    });
    ASSERT_NE(coded, hdl->Entries.end());
    const std::string difference = image_detail::DifferenceOnReadBack(fw, changedCopy(coded->Address), &table);
    EXPECT_NE(difference.find("HDL/proc_0" + coded->Name), std::string::npos) << difference;
  }
  {
    SCOPED_TRACE("a byte of a glyph");
    const TFontChar& a = table.Fonts[0].Chars['A'];
    ASSERT_GT(a.GlyphPos, 0);
    const std::string difference =
        image_detail::DifferenceOnReadBack(fw, changedCopy(static_cast<std::uint32_t>(a.GlyphPos)), &table);
    EXPECT_NE(difference.find(Msg(kMsgFontTableArea)), std::string::npos) << difference;
  }
}

// Saving over a write-protected image is refused with the system's reason;
// the image keeps its bytes and no temporary file stays beside it.
TEST(SaverTarget, AWriteProtectedImageIsNotReplaced) {
  ScratchDir dir;
  const std::vector<std::uint8_t> original = BuildTestImage(2, SampleModules()).bytes;
  auto run = LoadBytes(dir, 2, original, "image.bin");
  ASSERT_TRUE(run->fw->Loaded);
  const std::filesystem::path target = dir.Path("image.bin");
  namespace fs = std::filesystem;
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(SaveTo(*run, target));
  ASSERT_EQ(run->prompter.asked.size(), 1u);
  EXPECT_EQ(run->prompter.asked[0].messageId, kMsgUnableToWrite);
  EXPECT_NE(run->prompter.asked[0].text.find(std::strerror(EACCES)), std::string::npos) << run->prompter.asked[0].text;
  EXPECT_TRUE(ReadImageFile(target) == original);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SaverLE32, ModulesWhoseEntriesNoLongerFitTheTablesMoveToTheSecondArea) {
  ScratchDir dir;
  auto run = LoadBytes(dir, 2, BuildTestImage(2, SampleModules()).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  ASSERT_NE(run->fw->Mhw2Start, 0u);
  EXPECT_EQ(run->fw->CountFilesBeyondCapacity(), 0u);
  // One more file in the second module: the third module's entries no
  // longer fit before the list.
  AddFile(*run, run->tree.Root(0)->Item(1), "extra.daz", 100);
  EXPECT_EQ(run->fw->CountFilesBeyondCapacity(), 1u) << "the third module's file";
  const std::uint32_t mhw2 = run->fw->Mhw2Start;
  const std::string edited = TreeText(run->tree);
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  // Module 2's data address and table address now point into the second area.
  const std::uint32_t entry2 = run->fw->DirPos + 4 + 32 * 2;
  EXPECT_EQ(static_cast<std::uint32_t>(BytesToIntLE(saved.data() + entry2 + 12, 4)), run->fw->BaseAddr + mhw2);
  EXPECT_GT(static_cast<std::uint32_t>(BytesToIntLE(saved.data() + run->fw->FileTableListPos + 8, 4)),
            run->fw->BaseAddr + mhw2);
  auto reloaded = LoadBytes(dir, 2, saved);
  ASSERT_TRUE(reloaded->fw->Loaded);
  EXPECT_EQ(TreeText(reloaded->tree), edited);
}

TEST(SaverLE32, Kind15RefusesMoreThan1200FilesEvenWhenTheDataFits) {
  ScratchDir dir;
  auto run = LoadBytes(dir, 15, BuildTestImage(15, SampleModules()).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  TTreeNode* games = run->tree.Root(0)->Item(2);
  while (CountFilesInSubtree(run->tree.Root(0)) < 1201) AddFile(*run, games, "f.daz", 1);
  ExpectRefusal(*run, dir, kMsgNoFreeSpace);
}

TEST(SaverPhilipsNds, FortyModulesAreRefusedAndThirtyNineSaveKeepingThePaddingBytes) {
  ScratchDir dir;
  std::vector<TestModule> modules = ManyFileModules(40, 1, 5);
  auto run = LoadBytes(dir, 13, BuildTestImage(13, modules).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  ExpectRefusal(*run, dir, kMsgTooManyFiles);
  DeleteNode(run->tree.Root(0)->Item(39));
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  // Module 0: 5 bytes of data, the 3 bytes the image held there, then its file entry.
  const std::uint32_t data0 = run->fw->MhwStart;
  EXPECT_EQ(saved[data0 + 5], run->fw->Data[data0 + 5]);
  EXPECT_EQ(saved[data0 + 7], run->fw->Data[data0 + 7]);
  EXPECT_EQ(BytesToStr(saved.data() + data0 + 8, 12), "file0.daz");
  auto reloaded = LoadBytes(dir, 13, saved);
  ASSERT_TRUE(reloaded->fw->Loaded);
  EXPECT_EQ(reloaded->tree.Root(0)->Count(), 39);
}

TEST(SaverRefusals, FamilyRulesAreCheckedBeforeAnythingIsWritten) {
  ScratchDir dir;
  {
    SCOPED_TRACE("Philips30: the first module must be boot");
    auto run = LoadBytes(dir, 21, BuildTestImage(21, SampleModules()).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    run->tree.Root(0)->Item(0)->SetText("kernel");
    ExpectRefusal(*run, dir, 358);
  }
  std::vector<TestModule> nokia = SampleModules();
  for (TestModule& m : nokia) m.files.push_back({m.name + ".app", PackedObject(5, 30)});
  {
    SCOPED_TRACE("Nokia: every module holds its .APP file, not empty");
    auto run = LoadBytes(dir, 5, BuildTestImage(5, nokia).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    run->tree.Root(0)->Item(1)->GetLastChild()->Data()->Size = 0;
    ExpectRefusal(*run, dir, 353);
    EXPECT_NE(run->prompter.asked.back().text.find("MENUS"), std::string::npos);
  }
  {
    SCOPED_TRACE("Nokia: no block of directory pointers in the code");
    BuiltImage img = BuildTestImage(5, nokia);
    std::fill_n(img.bytes.begin() + kNokiaRootPointers, 32, 0xFF);
    auto run = LoadBytes(dir, 5, img.bytes);
    ASSERT_TRUE(run->fw->Loaded);
    ExpectRefusal(*run, dir, 220);
  }
  {
    SCOPED_TRACE("Nokia: the directory pointers follow the moved directory");
    auto run = LoadBytes(dir, 5, BuildTestImage(5, nokia).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    DeleteNode(run->tree.Root(0)->Item(2));
    ASSERT_TRUE(SaveTo(*run, dir.Path("nokia.bin")));
    const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("nokia.bin"));
    const std::uint32_t d = BytesToIntBE(saved.data() + kNokiaRootPointers + 8, 4) - run->fw->BaseAddr;
    EXPECT_EQ(BytesToIntBE(saved.data() + d, 4), 2u) << "the count word";
    EXPECT_EQ(BytesToIntBE(saved.data() + kNokiaRootPointers, 4), run->fw->BaseAddr + d + 4);
    auto reloaded = LoadBytes(dir, 5, saved);
    ASSERT_TRUE(reloaded->fw->Loaded);
    EXPECT_EQ(TreeText(reloaded->tree), TreeText(run->tree));
  }
  {
    SCOPED_TRACE("a folder that cannot be written: reported, nothing left behind");
    auto run = LoadBytes(dir, 3, BuildTestImage(3, SampleModules()).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    EXPECT_FALSE(SaveTo(*run, dir.Path("missing") / "out.bin"));
    ASSERT_EQ(run->prompter.asked.size(), 1u);
    EXPECT_NE(run->prompter.asked[0].text.find("Unable to write to"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
  }
}

TEST(SaverFonts, FontsAreWrittenBackAndTheGlyphAreaEndIsExclusive) {
  ScratchDir dir;
  ImageOptions o;
  o.fonts = true;
  const BuiltImage img = BuildTestImage(1, SampleModules(), o);
  auto run = LoadBytes(dir, 1, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  TMHWFont table;
  ASSERT_TRUE(LoadFontTable(table, *run->fw, false, "", false));
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"), &table)) << run->prompter.LastMessageId();
  {
    auto reloaded = LoadBytes(dir, 1, ReadImageFile(dir.Path("out.bin")));
    ASSERT_TRUE(reloaded->fw->Loaded);
    TMHWFont again;
    ASSERT_TRUE(LoadFontTable(again, *reloaded->fw, false, "", false));
    ASSERT_EQ(again.LoadedFonts(), table.LoadedFonts());
    // Characters 0..31 of "fudemi" share one glyph once written; the others come back as they were.
    for (int i = 0; i < table.LoadedFonts(); ++i)
      for (int c = 32; c < 256; ++c) EXPECT_EQ(again.GlyphBits(i, c), table.GlyphBits(i, c)) << i << " " << c;
  }

  // Glyphs that would end exactly at the glyph area's end are refused (329).
  std::int64_t end = table.Fonts[0].Chars[0].GlyphPos;
  for (int i = 0; i < table.LoadedFonts(); ++i) end += table.GlyphBytes(i, i == 0 ? 32 : 0, true);
  table.GlyphAreaEnd = static_cast<std::uint32_t>(end);
  ExpectRefusal(*run, dir, 329, &table);
  table.GlyphAreaEnd = static_cast<std::uint32_t>(end + 1);
  EXPECT_TRUE(SaveTo(*run, dir.Path("out2.bin"), &table)) << run->prompter.LastMessageId();
}

TEST(SaverFonts, ACleanOnSaveInsertKeepsTheFontsAndSharesOneGlyphForTheLowCharacters) {
  ScratchDir dir;
  // Types 14 and 17: the clean-up fills their fixed second area, which the fonts must stay out of.
  for (int kind : {1, 2, 14, 17}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ImageOptions o;
    o.fonts = true;
    auto run = LoadBytes(dir, kind, BuildTestImage(kind, SampleModules(), o).bytes, "in.bin", true);
    ASSERT_TRUE(run->fw->Loaded);
    TMHWFont table;
    ASSERT_TRUE(LoadFontTable(table, *run->fw, false, "", false));
    // An edited font is laid out again (an unedited one keeps its bytes).
    std::string& glyph = *table.Fonts[0].Chars['A'].Glyph;
    glyph[0] = glyph[0] == kInkPixel ? kPaperPixel : kInkPixel;
    AddFile(*run, run->tree.Root(0)->Item(0), "FUZZ.DAT", 100);
    ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"), &table)) << run->prompter.LastMessageId();
    auto reloaded = LoadBytes(dir, kind, ReadImageFile(dir.Path("out.bin")));
    ASSERT_TRUE(reloaded->fw->Loaded);
    TMHWFont again;
    ASSERT_TRUE(LoadFontTable(again, *reloaded->fw, false, "", false));
    ASSERT_EQ(again.LoadedFonts(), table.LoadedFonts());
    for (int i = 0; i < table.LoadedFonts(); ++i) {
      const TFuente& before = table.Fonts[static_cast<std::size_t>(i)];
      const TFuente& after = again.Fonts[static_cast<std::size_t>(i)];
      for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(after.Chars[static_cast<std::size_t>(c)].Width, before.Chars[static_cast<std::size_t>(c)].Width)
            << i << " " << c;
        if (c < 32 && before.SharesLowGlyphs())
          EXPECT_EQ(after.Chars[static_cast<std::size_t>(c)].GlyphPos, after.Chars[32].GlyphPos) << i << " " << c;
        else
          EXPECT_EQ(again.GlyphBits(i, c), table.GlyphBits(i, c)) << i << " " << c;
      }
    }
  }
}

TEST(SaverFonts, ExternalFontsSwitchedOnAfterOpeningKeepTheImagesFonts) {
  ScratchDir dir;
  for (int kind : {1, 36}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    std::vector<std::uint8_t> bytes;
    if (kind == 36) {
      DumpOptions o;
      o.fonts = true;
      bytes = BuildTestDump(36, SampleModules(), o).bytes;
    } else {
      ImageOptions o;
      o.fonts = true;
      bytes = BuildTestImage(kind, SampleModules(), o).bytes;
    }
    auto run = LoadBytes(dir, kind, bytes);
    ASSERT_TRUE(run->fw->Loaded);
    TMHWFont table;
    ASSERT_TRUE(LoadFontTable(table, *run->fw, false, "", false));
    ASSERT_FALSE(run->fw->GlyphAreaAsRead.empty()) << "opening cleared the glyph area";
    run->fw->UseExternalFonts = true;
    ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"), &table));
    auto reloaded = LoadBytes(dir, kind, ReadImageFile(dir.Path("out.bin")));
    ASSERT_TRUE(reloaded->fw->Loaded);
    TMHWFont again;
    ASSERT_TRUE(LoadFontTable(again, *reloaded->fw, false, "", false));
    ASSERT_EQ(again.LoadedFonts(), table.LoadedFonts());
    for (int i = 0; i < table.LoadedFonts(); ++i) EXPECT_EQ(FontDumpLine(again, i), FontDumpLine(table, i));
  }
}

TEST(SaverDumps, KeepTheRecordsAndWriteNoSlotWithoutARecord) {
  ScratchDir dir;
  DumpOptions o;
  o.missingSlots = {40};
  const BuiltDump dump = BuildTestDump(39, SampleModules(), o);
  auto run = LoadBytes(dir, 39, dump.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  AddFile(*run, run->tree.Root(0)->Item(0), "new.daz", 300);
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin")));
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  ASSERT_EQ(saved.size(), dump.bytes.size());
  for (std::size_t rec = 0; rec + 8 <= saved.size(); rec += 0x10008)
    EXPECT_TRUE(std::equal(saved.begin() + rec, saved.begin() + rec + 8, dump.bytes.begin() + rec)) << rec;
}

// Dumps laid out as their loaders read them save unchanged: the room is the
// main area to its end and, for kind 38, the first run of extra slots; for
// kind 41 with its main area above the directory the room used to be
// measured from the directory, so only a second area larger than the tree
// let it save.
TEST(SaverDumps, NdsDumpsThatLoadSaveUnchanged) {
  ScratchDir dir;
  std::vector<TestModule> modules = {{"boot", {{"big.dat", std::vector<std::uint8_t>(0xD0000, 0x11)}}, false},
                                     {"MORE", {{"more.dat", std::vector<std::uint8_t>(0x9000, 0x22)}}, true}};
  {  // 38: the second module in the extra slots, the directory in main slot 15
    DumpOptions o;
    o.secondInExtraSlots = true;
    o.dirPos = 0xF8100;
    auto run = LoadBytes(dir, 38, BuildTestDump(38, modules, o).bytes);
    ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();
    const std::string loaded = TreeText(run->tree);
    ASSERT_TRUE(SaveTo(*run, dir.Path("out38.bin"))) << run->prompter.LastMessageId();
    EXPECT_EQ(TreeText(LoadBytes(dir, 38, ReadImageFile(dir.Path("out38.bin")))->tree), loaded);
  }
  {  // 41: one module of 128 KB above the directory; a second area of 64 KB
     // (two words that are no fill bound the areas)
    modules.resize(1);
    modules[0].files[0].bytes.resize(0x20000);
    DumpOptions o;
    o.dirPos = 0x10000;
    o.reverseRecords = false;  // record j holds slot j
    std::vector<std::uint8_t> bytes = BuildTestDump(41, modules, o).bytes;
    for (std::uint32_t flat : {0x60000u, 0x70100u})
      TFirmware::WriteBE(bytes.data() + flat / 0x10000 * 0x10008 + 8 + flat % 0x10000, 0x12345678, 4);
    auto run = LoadBytes(dir, 41, bytes);
    ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();
    ASSERT_GT(run->fw->MhwStart, run->fw->DirPos);
    const std::string loaded = TreeText(run->tree);
    ASSERT_TRUE(SaveTo(*run, dir.Path("out41.bin"))) << run->prompter.LastMessageId();
    EXPECT_EQ(TreeText(LoadBytes(dir, 41, ReadImageFile(dir.Path("out41.bin")))->tree), loaded);
  }
}

TEST(SaverDumps, Kind38EditsInTheMirroredSlotsSurviveTheCleanOnSaveFill) {
  // The directory lies in main slot 16, whose extra copy the clean-on-save
  // option filled at load: the edited directory must win.
  ScratchDir dir;
  auto run = LoadBytes(dir, 38, BuildTestDump(38, SampleModules()).bytes, "in.bin", true);
  ASSERT_TRUE(run->fw->Loaded);
  DeleteNode(run->tree.Root(0)->Item(1)->Item(2));
  AddFile(*run, run->tree.Root(0)->Item(2), "added.daz", 77);
  const std::string edited = TreeText(run->tree);
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  auto reloaded = LoadBytes(dir, 38, ReadImageFile(dir.Path("out.bin")));
  ASSERT_TRUE(reloaded->fw->Loaded) << reloaded->prompter.LastMessageId();
  EXPECT_EQ(TreeText(reloaded->tree), edited);
}

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

TEST(SaverDumps, Kind36TakesTheFirstRunOfExtraSlotsAndRefusesWhatDoesNotFitIt) {
  ScratchDir dir;
  for (bool slotMissing : {false, true}) {
    SCOPED_TRACE(slotMissing ? "extra slot 1 missing" : "all extra slots");
    DumpOptions o;
    if (slotMissing) o.missingSlots = {16 + 1};
    auto run = LoadBytes(dir, 36, BuildTestDump(36, SampleModules(), o).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    // 400 KB in the last module: more than the main area below the directory holds.
    AddFile(*run, run->tree.Root(0)->Item(2), "large.daz", 400 * 1024);
    if (slotMissing) {
      ExpectRefusal(*run, dir, kMsgTooManyFiles);
      continue;
    }
    const std::string edited = TreeText(run->tree);
    ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
    const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
    auto reloaded = LoadBytes(dir, 36, saved);
    ASSERT_TRUE(reloaded->fw->Loaded) << reloaded->prompter.LastMessageId();
    EXPECT_EQ(TreeText(reloaded->tree), edited);
  }
}

TEST(SaverDumps, DataThatWouldLandInASlotWithoutARecordIsRefused) {
  // Kind 39: slot 3 (0x30000..0x3FFFF), inside the main data area, has no record.
  ScratchDir dir;
  DumpOptions o;
  o.missingSlots = {3};
  auto run = LoadBytes(dir, 39, BuildTestDump(39, SampleModules(), o).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  ASSERT_TRUE(SaveTo(*run, dir.Path("fine.bin"))) << "nothing lies in slot 3 yet";
  AddFile(*run, run->tree.Root(0)->Item(0), "large.daz", 0x18000);
  ExpectRefusal(*run, dir, 229);
}

TEST(SaverWrite, AFailedWriteIsReportedAndTheTargetStays) {
  ScratchDir dir;
  auto run = LoadBytes(dir, 3, BuildTestImage(3, SampleModules()).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  // A folder where the image should go: the rename over it fails.
  std::filesystem::create_directories(dir.Path("target") / "inside");
  EXPECT_FALSE(SaveTo(*run, dir.Path("target")));
  ASSERT_EQ(run->prompter.asked.size(), 1u);
  EXPECT_NE(run->prompter.asked[0].text.find("Unable to write to"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("target") / "inside"));
}

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

TEST(SaverLE16, CleanOnSaveFillsWhatTheTreeNoLongerUses) {
  ScratchDir dir;
  auto run = LoadBytes(dir, 3, BuildTestImage(3, SampleModules()).bytes, "in.bin", true);
  ASSERT_TRUE(run->fw->Loaded);
  const TFirmware& fw = *run->fw;
  ASSERT_EQ(fw.DirEntryCount, 3u);
  DeleteNode(run->tree.Root(0)->Item(2));  // GAMES: one module entry, one file entry, one list word free
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  auto all = [&](std::uint64_t from, std::uint64_t to, std::uint8_t b) {
    return std::all_of(saved.begin() + static_cast<std::ptrdiff_t>(from), saved.begin() + static_cast<std::ptrdiff_t>(to),
                       [b](std::uint8_t x) { return x == b; });
  };
  std::uint64_t data = 0;
  for (int m = 0; m < 2; ++m) data += SumChildSizesAligned(run->tree.Root(0)->Item(m), 3);
  EXPECT_TRUE(all(fw.MhwStart + data, fw.DirPos, 0xFF)) << "behind the data";
  EXPECT_TRUE(all(fw.DirPos + 4 + 16 * 2, fw.DirPos + 4 + 16 * 3, 0xFF)) << "the unused module entry";
  EXPECT_TRUE(all(fw.FileTablePos + 20 * 5, fw.FileTableListPos, 0xFF)) << "the unused file entry";
  EXPECT_TRUE(all(fw.FileTableListPos + 8, fw.FileTableListPos + 12, 0xFF)) << "the unused list word";
  auto reloaded = LoadBytes(dir, 3, saved);
  ASSERT_TRUE(reloaded->fw->Loaded);
  EXPECT_EQ(TreeText(reloaded->tree), TreeText(run->tree));
}

TEST(SaverSonyTs1a, TheNqNqMarkerStaysInFrontOfTheEntries) {
  ScratchDir dir;
  ImageOptions o;
  o.nqnqMarker = true;
  const BuiltImage img = BuildTestImage(32, SampleModules(), o);
  auto run = LoadBytes(dir, 32, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  ASSERT_EQ(run->fw->DirHeaderSize, 8);
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin")));
  EXPECT_TRUE(ReadImageFile(dir.Path("out.bin")) == img.bytes);
}

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

TEST(SaverPioneer, AModuleThatReachesTheDirectoryTakesTheFileTableIntoTheSecondArea) {
  ScratchDir dir;
  std::vector<TestModule> modules = SampleModules();
  modules[2].secondArea = true;  // the image has a second area above the directory
  auto run = LoadBytes(dir, 24, BuildTestImage(24, modules).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  const TFirmware& fw = *run->fw;
  ASSERT_GT(fw.Mhw2Start, fw.DirPos);
  // Module 1 starts beyond the first 64 KB and runs past the directory.
  AddFile(*run, run->tree.Root(0)->Item(0), "pad.daz", 0x10000);
  AddFile(*run, run->tree.Root(0)->Item(1), "big.daz", fw.DirPos - 0x10000);
  const std::string edited = TreeText(run->tree);
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  // Module 1's data and every table address now lie in the second area.
  EXPECT_EQ(static_cast<std::uint32_t>(BytesToIntLE(saved.data() + fw.DirPos + 4 + 32 + 12, 4)),
            fw.BaseAddr + fw.Mhw2Start);
  for (int m = 0; m < 3; ++m)
    EXPECT_GT(static_cast<std::uint32_t>(BytesToIntLE(saved.data() + fw.FileTableListPos + 4 * m, 4)),
              fw.BaseAddr + fw.Mhw2Start)
        << m;
  auto reloaded = LoadBytes(dir, 24, saved);
  ASSERT_TRUE(reloaded->fw->Loaded) << reloaded->prompter.LastMessageId();
  EXPECT_EQ(TreeText(reloaded->tree), edited);
}

// The end of the second area is named on a line of its own (it was stuck to
// "residues from older files", as "files001000").
TEST(SaverPioneer, FilesBeyondBothAreasAreRefusedNamingTheEndOfTheSecondArea) {
  ScratchDir dir;
  std::vector<TestModule> modules = SampleModules();
  modules[2].secondArea = true;
  auto run = LoadBytes(dir, 24, BuildTestImage(24, modules).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  AddFile(*run, run->tree.Root(0)->Item(1), "huge.daz", run->fw->FileSize);
  ExpectRefusal(*run, dir, kMsgNoFreeSpace);
  char end[16];
  std::snprintf(end, sizeof end, "%06X", run->fw->Mhw2End);
  EXPECT_EQ(run->prompter.asked.back().text,
            Msg(347) + "\r\n\r\n" + Msg(348) + "\r\n" + Msg(349) + "\r\n" + Msg(350) + "\r\n" + Msg(704) + " " + end);
}

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

// A name longer than its field in the image was cut at save ("averyverylongname.paz"
// came back as "averyverylon"): the save is refused naming it, and a name
// that fills its field saves.
TEST(SaverNames, ANameLongerThanItsFieldIsRefusedNamingIt) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  struct Case {
    int kind;
    std::size_t moduleField;
  } cases[] = {{2, 12}, {42, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ImageOptions room;
    room.spareFileEntries = 8;
    auto run = LoadBytes(dir, c.kind, BuildTestImage(c.kind, SampleModules(), room).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    TTreeNode* menus = run->tree.Root(0)->Item(1);
    AddFile(*run, menus, "averyverylongname.paz", 10);
    ExpectRefusal(*run, dir, kMsgNameTooLong);
    EXPECT_EQ(run->prompter.asked.back().text, Msg(kMsgNameTooLong) + "\r\nMENUS/averyverylongname.paz (12)");
    DeleteNode(menus->GetLastChild());
    menus->SetText(std::string(c.moduleField + 1, 'M'));
    ExpectRefusal(*run, dir, kMsgNameTooLong);
    menus->SetText(std::string(c.moduleField, 'M'));
    AddFile(*run, menus, "twelve.chars", 10);
    ASSERT_TRUE(SaveTo(*run, dir.Path("fits.bin"))) << run->prompter.asked.back().text;
    EXPECT_EQ(TreeText(LoadBytes(dir, c.kind, ReadImageFile(dir.Path("fits.bin")))->tree), TreeText(run->tree));
  }
}

// Saving onto a symbolic link writes the file it leads to and keeps the
// link; a target that is no regular file (a pipe here, a device node the
// same) is refused and stays.
TEST(SaverWrite, ALinkIsFollowedAndATargetThatIsNoFileIsRefused) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  auto run = LoadBytes(dir, 3, BuildTestImage(3, SampleModules()).bytes);
  ASSERT_TRUE(run->fw->Loaded);
  std::filesystem::create_directories(dir.Path("real"));
  { std::ofstream(dir.Path("real") / "image.bin") << "old"; }
  std::filesystem::create_symlink("real/image.bin", dir.Path("link.bin"));
  ASSERT_TRUE(SaveTo(*run, dir.Path("link.bin")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.bin")));
  EXPECT_EQ(TreeText(LoadBytes(dir, 3, ReadImageFile(dir.Path("real") / "image.bin"))->tree), TreeText(run->tree));

  ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(SaveTo(*run, dir.Path("pipe")));
  ASSERT_EQ(run->prompter.asked.size(), 1u);
  EXPECT_NE(run->prompter.asked[0].text.find("not a regular file"), std::string::npos) << run->prompter.asked[0].text;
  EXPECT_TRUE(std::filesystem::is_fifo(dir.Path("pipe")));
}

// A tree whose first module is not "boot" saved an image whose directory
// its loader could not find again: refused in every kind found by "boot".
TEST(SaverDirectory, TheFirstModuleMustBeBootWhereTheLoaderFindsTheDirectoryByIt) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  for (int kind : {1, 3, 13, 24, 31, 42}) {
    SCOPED_TRACE(kind);
    auto run = LoadBytes(dir, kind, BuildTestImage(kind, SampleModules()).bytes);
    ASSERT_TRUE(run->fw->Loaded);
    run->tree.Move(run->tree.Root(0)->Item(2), run->tree.Root(0), 0);
    ExpectRefusal(*run, dir, kMsgBootFirst);
  }
}

TEST(SaverReadBack, TheFirstDifferenceIsNamedByItsPath) {
  // Each change makes the tree differ from the image file it was loaded
  // from, which the read-back then finds as a written file would be.
  struct Case {
    const char* what;
    std::function<void(LoadRun&)> change;
    std::string difference;
  };
  auto menus = [](LoadRun& run) { return run.tree.Root(0)->Item(1); };
  const BuiltImage image = BuildTestImage(2, SampleModules());
  const std::size_t logo = image.modules[1].files[2].bytes.size();
  const std::vector<Case> cases = {
      {"unchanged", [](LoadRun&) {}, ""},
      {"a byte", [&](LoadRun& run) { menus(run)->Item(1)->Data()->data()[10] ^= 1; },
       "MENUS/menu.mpz: other bytes read back"},
      {"a size",
       [&](LoadRun& run) {
         TNodeData* d = menus(run)->Item(2)->Data();
         d->Assign(d->data(), d->Size - 1);
       },
       "MENUS/logo.imz: " + std::to_string(logo - 1) + " bytes read back as " + std::to_string(logo)},
      {"a name", [&](LoadRun& run) { menus(run)->Item(0)->SetText("menu2.paz"); },
       "MENUS/menu2.paz: read back as menu1.paz"},
      {"a file more", [&](LoadRun& run) { AddFile(run, run.tree.Root(0)->Item(2), "new.daz", 8); },
       "GAMES/new.daz: missing after reading back"},
      {"a file less", [&](LoadRun& run) { DeleteNode(run.tree.Root(0)->Item(2)->Item(0)); },
       "GAMES/game.cpz: more after reading back"},
      {"a module less", [&](LoadRun& run) { DeleteNode(run.tree.Root(0)->Item(2)); },
       "GAMES: more after reading back"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = LoadBytes(dir, 2, image.bytes);
    ASSERT_TRUE(run->fw->Loaded);
    c.change(*run);
    ScopedPrompter scope(&run->prompter);
    EXPECT_EQ(image_detail::DifferenceOnReadBack(*run->fw, dir.Path("image.bin"), nullptr), c.difference);
  }
}

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

// A kind-38 module that fits neither the main area nor the extra slots is refused before anything
// is written, with the room left, as kinds 5 and 6 refuse theirs; it used to be written past the
// end of its area, and the saved image did not load.
TEST(SaverDumps, Kind38RefusesAModuleNoAreaHoldsWithTheRoomLeft) {
  ScratchDir dir;
  const std::vector<TestModule> modules = {{"boot", {{"big.dat", std::vector<std::uint8_t>(0xD0000, 0x11)}}, false},
                                           {"MORE", {{"more.dat", std::vector<std::uint8_t>(0x9000, 0x22)}}, true}};
  DumpOptions o;
  o.secondInExtraSlots = true;
  o.dirPos = 0xF8100;
  const std::vector<std::uint8_t> image = BuildTestDump(38, modules, o).bytes;
  {  // A few kilobytes more fit the main area: saved, and it loads as the tree shows it.
    auto run = LoadBytes(dir, 38, image);
    ASSERT_TRUE(run->fw->Loaded);
    AddFile(*run, run->tree.Root(0)->Item(0), "added.daz", 3000);
    const std::string edited = TreeText(run->tree);
    ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
    EXPECT_EQ(TreeText(LoadBytes(dir, 38, ReadImageFile(dir.Path("out.bin")))->tree), edited);
  }
  auto run = LoadBytes(dir, 38, image);
  ASSERT_TRUE(run->fw->Loaded);
  AddFile(*run, run->tree.Root(0)->Item(0), "added.daz", 70000);
  ExpectRefusal(*run, dir, kMsgMhwTooBig);
  ASSERT_EQ(run->prompter.asked.size(), 1u);
  const std::string& text = run->prompter.asked[0].text;
  EXPECT_NE(text.find(Msg(kMsgMhwTooBig)), std::string::npos) << text;
  EXPECT_NE(text.find("The module boot needs "), std::string::npos) << text;
  EXPECT_NE(text.find(" bytes; the room left for it is "), std::string::npos) << text;
}

}  // namespace
}  // namespace vespera::testimage
