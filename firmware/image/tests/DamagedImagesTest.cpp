// Damaged images found by trying the loaders and savers on mutated files
// (tests/data): a load that cannot read file entries says which, a name that
// is no plain path component is shown as read without moving the file-table
// list, and a save whose file does not read back as the tree is refused with
// the original left as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::testimage {
namespace {

namespace fs = std::filesystem;

fs::path Finding(const std::string& name) {
  return fs::path(VESPERA_TEST_SOURCE_DIR) / "firmware" / "image" / "tests" / "data" / name;
}

std::string TreeText(const LoadRun& run) {
  std::ostringstream out;
  DumpTree(*run.fw, run.tree, out);
  return out.str();
}

int FileCount(const TTreeModel& tree) {
  int files = 0;
  for (const TTreeNode* n = tree.GetFirstNode(); n; n = n->GetNext()) files += n->IsDirectory() ? 0 : 1;
  return files;
}

// Each finding loads (telling the entries it cannot read); saved over a copy
// of itself it either reads back as the tree it came from, or the save is
// refused and the copy keeps every byte.
TEST(DamagedImages, LoadsTellWhatTheyLeaveOutAndSavesNeverWriteWhatDoesNotReadBack) {
  ResetMessagesToDefaults();
  struct Case {
    const char* file;
    int kind;
    bool unreadEntries;  // the load leaves out entries it can not read, and says so
    bool saves;          // the tree as loaded saves and reads back
  } cases[] = {
      {"type13-absolute-file-name.bin", 13, false, true}, {"type13-damaged-file-table.bin", 13, true, false},
      {"type24-damaged-file-table.bin", 24, true, false}, {"type42-huge-size-field.bin", 42, true, false},
      {"type34-one-byte-changed.bin", 34, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    const std::vector<std::uint8_t> original = ReadImageFile(Finding(c.file));
    ASSERT_FALSE(original.empty());
    auto run = LoadBytes(dir, c.kind, original, "image.bin");
    ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();
    EXPECT_EQ(run->prompter.WasAsked(kMsgUnreadEntries), c.unreadEntries);
    EXPECT_EQ(run->fw->Unread.count > 0, c.unreadEntries);
    const std::string loaded = TreeText(*run);

    ScopedPrompter scope(&run->prompter);
    run->prompter.asked.clear();
    run->fw->SavePath = dir.Path("image.bin").string();
    const bool saved = run->fw->Save(false, nullptr);
    EXPECT_EQ(saved, c.saves) << (run->prompter.asked.empty() ? "" : run->prompter.asked.back().text);
    if (saved) {
      EXPECT_EQ(TreeText(*LoadBytes(dir, c.kind, ReadImageFile(dir.Path("image.bin")), "image.bin")), loaded);
    } else {
      EXPECT_EQ(run->prompter.LastMessageId(), kMsgSavedImageDiffers);
      EXPECT_EQ(ReadImageFile(dir.Path("image.bin")), original);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

// A file name that is an absolute path is read as it stands: it neither
// ends the run of file entries (which put the file-table list inside the
// entries and every file out of reach) nor becomes a path when extracted.
TEST(DamagedImages, AnAbsoluteFileNameStaysANameAndTakesNoOtherFileWithIt) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  auto run = LoadBytes(dir, 13, ReadImageFile(Finding("type13-absolute-file-name.bin")));
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_TRUE(run->prompter.asked.empty());
  EXPECT_EQ(FileCount(run->tree), 6);
  TTreeNode* menus = run->tree.Root(0)->Item(1);
  ASSERT_EQ(menus->Text(), "MENUS");
  EXPECT_EQ(menus->Item(0)->Text(), "/tmp/x.pz");
  ScopedPrompter scope(&run->prompter);
  const ExtractReport report = ExtractNodeToDir(menus, dir.Path("out"), false, "image.bin");
  EXPECT_EQ(report.written, 2);
  EXPECT_EQ(report.unsafeNames, std::vector<std::string>{"/tmp/x.pz"});
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("out") / "MENUS"), fs::directory_iterator()), 2);
}

// A kind-5 image whose first module's address lost one byte: the modules
// would be packed from 128 KB lower, into an area that holds the HDL table
// and the font table. The save is refused, naming the first part it would
// have written over, and nothing is written.
TEST(DamagedImages, ASaveThatWouldWriteOverTheHdlAndFontTablesIsRefused) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  const fs::path image = dir.Path("image.bin"), out = dir.Path("out.bin");
  fs::copy_file(Finding("type05-boot-address-one-byte-lower.bin"), image);
  TTreeModel tree;
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TFirmware fw(image.string(), 5, tree, true);
  ASSERT_TRUE(fw.Loaded) << prompter.LastMessageId();
  TMHWFont table;
  ASSERT_TRUE(LoadFontTable(table, fw, false, "", false));
  prompter.asked.clear();
  fw.SavePath = out.string();
  const bool saved = fw.Save(false, &table);
  EXPECT_FALSE(saved);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgOverHeldArea);
  EXPECT_NE(prompter.asked[0].text.find(Msg(kMsgHdlTableArea)), std::string::npos) << prompter.asked[0].text;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace vespera::testimage
