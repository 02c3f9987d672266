// The savers of every directory-based kind and every chunked dump kind:
// load, save and load again gives the same tree; an edited tree comes back
// as edited; saves are repeatable, as long as the file loaded, byte for byte
// the same where the family writes in place; every capacity refusal writes
// nothing; the checksum bytes cover the saved image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/crc/Crc32.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestPatchBuilder.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::testimage {
namespace {

bool IsDumpKind(int kind) { return kind >= 36 && kind <= 41; }

std::vector<int> SaverKinds() {
  std::vector<int> kinds = DirectoryKinds();
  for (int k = 36; k <= 41; ++k) kinds.push_back(k);
  return kinds;
}

std::vector<std::uint8_t> FileBytes(int kind, const std::vector<TestModule>& modules, bool fonts = false) {
  if (IsDumpKind(kind)) {
    DumpOptions o;
    o.fonts = fonts;
    return BuildTestDump(kind, modules, o).bytes;
  }
  ImageOptions o;
  o.fonts = fonts;
  return BuildTestImage(kind, modules, o).bytes;
}

// Modules and files of the image's root: names, sizes and stored bytes.
std::string TreeText(const TTreeModel& tree) {
  std::ostringstream out;
  if (tree.RootCount() == 0) return "(empty)";
  for (const TTreeNode* m = tree.Root(0)->GetFirstChild(); m; m = m->GetNextSibling()) {
    out << "D " << m->Text() << '\n';
    for (const TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling()) {
      const TNodeData* d = f->Data();
      const std::uint32_t size = d && d->Size > 0 ? static_cast<std::uint32_t>(d->Size) : 0;
      out << "F " << m->Text() << '/' << f->Text() << ' ' << size << ' ' << std::hex
          << Crc32(size, size ? d->data() : nullptr) << std::dec << '\n';
    }
  }
  return out.str();
}

// Saves the loaded image to `path`; the messages shown land in run.prompter.
bool SaveTo(LoadRun& run, const std::filesystem::path& path) {
  ScopedPrompter scope(&run.prompter);
  run.prompter.asked.clear();
  run.fw->SavePath = path.string();
  return run.fw->Save(false, nullptr);
}

TTreeNode* Module(LoadRun& run, int index) { return run.tree.Root(0)->Item(index); }

void AddFile(LoadRun& run, TTreeNode* module, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  AddFileNode(bytes.data(), static_cast<std::int32_t>(bytes.size()), name, module, run.tree);
}

// Where two images first differ, and how many bytes differ ("" when equal).
std::string FirstByteDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return std::to_string(a.size()) + " bytes saved as " + std::to_string(b.size());
  std::size_t count = 0, first = a.size();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && count++ == 0) first = i;
  if (count == 0) return {};
  std::ostringstream out;
  out << count << " bytes differ from 0x" << std::hex << first;
  return out.str();
}

// The test file of any kind, as fwmake writes it: a patch file's one section
// holds the first two modules; kind 5 carries its HDL table.
std::vector<std::uint8_t> AnyKindFile(int kind, bool fonts) {
  const std::vector<TestModule> modules = WithProgramFiles(kind);
  if (kind >= 43) {
    PatchSection section;
    section.number = kind == 43 ? 1 : 0;
    section.modules.assign(modules.begin(), modules.begin() + 2);
    return BuildTestPatch(kind, {section});
  }
  if (IsDumpKind(kind)) return FileBytes(kind, modules, fonts);
  ImageOptions o;
  o.fonts = fonts;
  o.hdl = kind == 5;
  return BuildTestImage(kind, modules, o).bytes;
}

// Every kind: an unchanged tree saves to the very bytes loaded, with or
// without a font table in the image (not read here: what the font writers
// lay out is the font table's own matter), the HDL table of kind 5 included.
class UnchangedSave : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(UnchangedSave, GivesTheBytesLoaded) {
  const auto [kind, fonts] = GetParam();
  ScratchDir dir;
  const std::vector<std::uint8_t> original = AnyKindFile(kind, fonts);
  auto run = LoadBytes(dir, kind, original, "in.bin");
  ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  EXPECT_EQ(FirstByteDifference(original, ReadImageFile(dir.Path("out.bin"))), "");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UnchangedSave, ::testing::Combine(::testing::Range(1, 48), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return "kind" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_fonts" : "");
                         });

// With "Delete old data when saving" the save clears the areas it rebuilds,
// but never the directory: the bytes of a module entry behind its name and
// address stay as the image has them.
TEST(UnchangedSaveCleaning, KeepsTheModuleEntriesSpareBytes) {
  ScratchDir dir;
  const int kind = 1;
  BuiltImage img = BuildTestImage(kind, WithProgramFiles(kind));
  const std::size_t modules = img.modules.size();
  for (std::size_t m = 0; m < modules; ++m)
    for (std::uint32_t i = 16; i < 32; ++i) img.bytes[img.dirPos + 4 + 32 * m + i] = static_cast<std::uint8_t>(0x40 + i);
  auto run = LoadBytes(dir, kind, img.bytes, "in.bin", true);
  ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  ASSERT_EQ(saved.size(), img.bytes.size());
  const auto from = img.bytes.begin() + img.dirPos, to = from + 4 + 32 * static_cast<std::ptrdiff_t>(modules);
  EXPECT_TRUE(std::equal(from, to, saved.begin() + img.dirPos)) << "the directory as loaded";
}

// "Delete old data when saving" acts when the image is saved, as the option
// stands then, whatever it was at the load: old data (planted in front of
// the directory, or the extra slots of a Strong 8000 dump) stays without
// it and is cleared with it.
class OldDataOnSave : public ::testing::TestWithParam<int> {};

TEST_P(OldDataOnSave, TheOptionAsItStandsAtTheSaveDecides) {
  const int kind = GetParam();
  ScratchDir dir;
  std::vector<std::uint8_t> original;
  std::uint32_t from = 0, to = 0;  // the old data, flat-image offsets
  if (kind == 36) {
    original = BuildTestDump(kind, WithProgramFiles(kind)).bytes;
    from = 16 * 0x10000, to = 32 * 0x10000;
  } else {
    BuiltImage img = BuildTestImage(kind, WithProgramFiles(kind));
    from = img.dirPos - 8, to = img.dirPos;
    ASSERT_TRUE(
        std::all_of(img.bytes.begin() + from, img.bytes.begin() + to, [](std::uint8_t b) { return b == 0xFF; }));
    std::fill(img.bytes.begin() + from, img.bytes.begin() + to, 0x5A);
    original = img.bytes;
  }
  auto oldData = [&](const std::vector<std::uint8_t>& file) {
    auto run = LoadBytes(dir, kind, file, "check.bin");
    EXPECT_TRUE(run->fw->Loaded);
    const auto& d = run->fw->Data;
    if (d.size() < to) return std::string("short");
    if (std::all_of(d.begin() + from, d.begin() + to, [](std::uint8_t b) { return b == 0x5A; }))
      return std::string("kept");
    if (std::all_of(d.begin() + from, d.begin() + to, [](std::uint8_t b) { return b == 0xFF; }))
      return std::string("cleared");
    return std::string("mixed");
  };
  ASSERT_EQ(oldData(original), "kept");

  for (bool atLoad : {true, false}) {
    SCOPED_TRACE(atLoad ? "set at the load" : "not set at the load");
    auto run = LoadBytes(dir, kind, original, "in.bin", atLoad);
    ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();
    run->fw->DeleteOldData = false;
    ASSERT_TRUE(SaveTo(*run, dir.Path("kept.bin"))) << run->prompter.LastMessageId();
    EXPECT_EQ(FirstByteDifference(original, ReadImageFile(dir.Path("kept.bin"))), "");
    run->fw->DeleteOldData = true;
    ASSERT_TRUE(SaveTo(*run, dir.Path("cleared.bin"))) << run->prompter.LastMessageId();
    const std::vector<std::uint8_t> cleared = ReadImageFile(dir.Path("cleared.bin"));
    EXPECT_EQ(oldData(cleared), "cleared");
    auto reloaded = LoadBytes(dir, kind, cleared, "cleared.bin");
    EXPECT_EQ(TreeText(reloaded->tree), TreeText(run->tree));
  }
}

INSTANTIATE_TEST_SUITE_P(KindsWithOldData, OldDataOnSave, ::testing::Values(1, 2, 21, 22, 27, 31, 32, 36, 42),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

// A byte of old data changed since the load (through the whole-image hex
// window, the proc_ tool) is no longer old data: the save keeps it.
TEST(OldDataOnSaveOfAChangedImage, KeepsWhatChangedSinceTheLoad) {
  ScratchDir dir;
  BuiltImage img = BuildTestImage(2, WithProgramFiles(2));
  const std::uint32_t from = img.dirPos - 8;
  std::fill(img.bytes.begin() + from, img.bytes.begin() + img.dirPos, 0x5A);
  auto run = LoadBytes(dir, 2, img.bytes, "in.bin", true);
  ASSERT_TRUE(run->fw->Loaded);
  run->fw->OwnImageBytes();
  run->fw->Data[from + 2] = 0x33;
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  ASSERT_EQ(saved.size(), img.bytes.size());
  const std::vector<std::uint8_t> want = {0xFF, 0xFF, 0x33, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(want.begin(), want.end(), saved.begin() + from));
}

class SaverRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(SaverRoundTrip, LoadSaveLoadGivesTheSameTreeAndAnEditedTreeComesBackAsEdited) {
  const int kind = GetParam();
  ScratchDir dir;
  const std::vector<std::uint8_t> original = FileBytes(kind, WithProgramFiles(kind));
  auto run = LoadBytes(dir, kind, original, "in.bin");
  ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();

  // Unchanged: the same length, the same bytes where the family writes in
  // place, the same bytes again on a second save, the same tree on reload.
  ASSERT_TRUE(SaveTo(*run, dir.Path("out.bin"))) << run->prompter.LastMessageId();
  EXPECT_TRUE(run->prompter.asked.empty());
  const std::vector<std::uint8_t> saved = ReadImageFile(dir.Path("out.bin"));
  EXPECT_EQ(saved.size(), original.size());
  EXPECT_EQ(FirstByteDifference(original, saved), "") << "the same bytes again";
  ASSERT_TRUE(SaveTo(*run, dir.Path("again.bin")));
  EXPECT_TRUE(ReadImageFile(dir.Path("again.bin")) == saved) << "two saves give the same bytes";
  EXPECT_EQ(run->fw->Generation, 2u) << "each save counts as a change of the image";
  auto reloaded = LoadBytes(dir, kind, saved, "in.bin");
  ASSERT_TRUE(reloaded->fw->Loaded) << reloaded->prompter.LastMessageId();
  EXPECT_EQ(TreeText(reloaded->tree), TreeText(run->tree));

  // Edited: delete one file, replace the bytes of another, insert a new one
  // (the number of file entries stays, so the in-place tables keep fitting).
  TTreeNode* menus = Module(*run, 1);
  DeleteNode(menus->Item(1));
  const std::vector<std::uint8_t> replacement = PackedObject(900, 333);
  menus->Item(0)->Data()->Assign(replacement.data(), static_cast<std::int32_t>(replacement.size()));
  AddFile(*run, Module(*run, 2), "new.paz", PackedObject(901, 517));
  const std::string edited = TreeText(run->tree);
  ASSERT_TRUE(SaveTo(*run, dir.Path("edited.bin"))) << run->prompter.LastMessageId();
  const std::vector<std::uint8_t> savedEdit = ReadImageFile(dir.Path("edited.bin"));
  EXPECT_EQ(savedEdit.size(), original.size());
  auto reloadedEdit = LoadBytes(dir, kind, savedEdit, "in.bin");
  ASSERT_TRUE(reloadedEdit->fw->Loaded) << reloadedEdit->prompter.LastMessageId();
  EXPECT_EQ(TreeText(reloadedEdit->tree), edited);
}

TEST_P(SaverRoundTrip, TreesThatDoNotFitAreRefusedAndNothingIsWritten) {
  const int kind = GetParam();
  ScratchDir dir;
  auto run = LoadBytes(dir, kind, FileBytes(kind, WithProgramFiles(kind)), "in.bin");
  ASSERT_TRUE(run->fw->Loaded);
  auto expectRefused = [&] {
    EXPECT_FALSE(SaveTo(*run, dir.Path("out.bin")));
    EXPECT_EQ(run->fw->Generation, 0u) << "a refused save changes nothing";
    ASSERT_EQ(run->prompter.asked.size(), 1u);
    const int message = run->prompter.asked[0].messageId;
    EXPECT_TRUE(message == kMsgTooManyFiles || message == kMsgNoFreeSpace || message == 356) << message;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.bin")));
  };
  {
    SCOPED_TRACE("a file larger than the image");
    const std::uint32_t huge = std::max(run->fw->FileSize, run->fw->ImageSize) + 0x10000;
    AddFile(*run, Module(*run, 0), "huge.daz", std::vector<std::uint8_t>(huge, 0x41));
    expectRefused();
    DeleteNode(Module(*run, 0)->GetLastChild());
  }
  if (kind != 5 && kind != 6) {  // the Nokia saver builds a new directory of any length
    SCOPED_TRACE("more modules than the directory holds");
    const int entries = static_cast<int>(run->fw->DirEntryCount);
    ASSERT_LT(entries, 100);
    for (int m = run->tree.Root(0)->Count(); m <= entries; ++m) {
      TTreeNode* module = AddFileNode(nullptr, 0, "EXTRA" + std::to_string(m), run->tree.Root(0), run->tree);
      AddFile(*run, module, "x.daz", {1, 2, 3});
    }
    expectRefused();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SaverRoundTrip, ::testing::ValuesIn(SaverKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

// Little-endian directories: module 0's file-count word right behind the
// entries is never taken for one more entry, whatever the count.
// Each instance loads 50 counts of one kind.
class ModuleZeroFileCount : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ModuleZeroFileCount, EveryCountFromOneTo200Loads) {
  const auto [kind, first] = GetParam();
  ScratchDir dir;
  // One image with 200 entries in module 0's table; each count shows the
  // first files of it.
  std::vector<TestModule> modules = SampleModules();
  modules[0].files.clear();
  for (int f = 0; f < 200; ++f) modules[0].files.push_back({"file" + std::to_string(f) + ".daz", {std::uint8_t(f), 7}});
  BuiltImage img = BuildTestImage(kind, modules);
  const std::uint32_t entrySize = kind == 3 || kind == 13 ? 16 : 32;
  const std::uint32_t countWord = kind == 12 ? img.fileTableListPos - 3 * 4 : img.dirPos + 4 + entrySize * 3;
  ASSERT_EQ(BytesToIntLE(img.bytes.data() + countWord, 4), 200);
  for (int count = first; count < first + 50; ++count) {
    IntToBytesLE(img.bytes.data() + countWord, static_cast<std::uint32_t>(count), 4);
    auto run = LoadBytes(dir, kind, img.bytes);
    ASSERT_TRUE(run->fw->Loaded) << count << " files: message " << run->prompter.LastMessageId();
    ASSERT_EQ(run->fw->DirEntryCount, 3u) << count << " files";
    ASSERT_EQ(run->tree.Root(0)->Item(0)->Count(), count);
  }
}

// One kind of each little-endian family: LE32, LE16, ModuleAddFlash, PhilipsNds, Pioneer.
INSTANTIATE_TEST_SUITE_P(LittleEndianFamilies, ModuleZeroFileCount,
                         ::testing::Combine(::testing::Values(2, 3, 12, 13, 22), ::testing::Values(1, 51, 101, 151)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return "kind" + std::to_string(std::get<0>(info.param)) + "_from" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace vespera::testimage
