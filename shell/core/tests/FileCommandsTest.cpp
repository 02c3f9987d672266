// The file commands end to end, with scripted dialogs: open an image of
// every kind, extract it, insert, delete, save and reopen; the files-order
// lists, the fonts list and the segment and section imports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/files/IniFile.h"
#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestPatchBuilder.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/FileCommands.h"
#include "shell/core/TreeCommands.h"
#include "shell/core/tests/FileCommandTestHost.h"

namespace vespera::shell {
namespace {

namespace fs = std::filesystem;
using namespace vespera::testimage;

FileChoice Chosen(const fs::path& path, int filterIndex = 1) {
  FileChoice c;
  c.accepted = true;
  c.paths = {path.string()};
  c.filterIndex = filterIndex;
  return c;
}

std::string Dump(const TTreeModel& tree) {
  std::ostringstream out;
  DumpTree(*CurrentFirmware, tree, out);
  return out.str();
}

std::vector<std::uint8_t> ImageOfKind(int kind) {
  if (kind >= 43) {
    const std::uint32_t first = kind == 43 ? 1 : 0;
    std::vector<TestModule> mods = SampleModules();
    return BuildTestPatch(kind, {PatchSection{first, {mods[1], mods[2]}, {}}, PatchSection{first + 1, {}, RcuFile(40)}});
  }
  if (kind >= 36 && kind <= 41) return BuildTestDump(kind, SampleModules()).bytes;
  // Room for the edits, as a real image has it: unused file entries behind
  // the tables that the in-place savers fill, and the program file of each
  // module that the kinds 5 and 6 want.
  ImageOptions options;
  options.spareFileEntries = 8;
  return BuildTestImage(kind, WithProgramFiles(kind), options).bytes;
}

class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    StillFileList.clear();
  }

  fs::path WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path WriteText(const fs::path& path, const std::string& text) {
    return WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  bool OpenImage(const fs::path& path, int kind) {
    prompter_.files.push_back(Chosen(path, kind));
    return commands_.Open();
  }

  TestDir dir_{"filecmd"};
  TTreeModel tree_;
  TestHost host_;
  TConfiguration config_;
  ScriptedPrompter prompter_;
  ScopedPrompter scope_{&prompter_};
  FileCommands commands_{tree_, host_, config_};
};

// Every loader family and every patch kind: open, extract all (as stored
// and unpacked), insert a packed and an unpacked file, delete one, save,
// reopen and compare.
class EveryKind : public FileCommandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryKind, OpensExtractsEditsSavesAndReopens) {
  const int kind = GetParam();
  const fs::path image = WriteFile(dir_.path() / "image.bin", ImageOfKind(kind));
  ASSERT_TRUE(OpenImage(image, kind));
  EXPECT_EQ(prompter_.fileRequests.back().filter, Msg(20));
  EXPECT_EQ(config_.LastFirmwareTypeOpened, kind);
  EXPECT_EQ(host_.caption, "Vespera - image.bin");
  EXPECT_FALSE(host_.modified);
  TTreeNode* root = tree_.GetFirstNode();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->HasChildren());
  const bool patch = kind >= 43;
  TTreeNode* module = patch ? root->GetFirstChild()->GetFirstChild() : root->GetFirstChild();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(module->IsDirectory());

  // Extract the whole image as stored and unpacked.
  tree_.Selected = root;
  prompter_.files.push_back(Chosen(dir_.path() / "stored"));
  fs::create_directories(dir_.path() / "stored");
  commands_.Extract(false);
  const TTreeNode* firstFile = module->GetFirstChild();
  ASSERT_NE(firstFile, nullptr);
  fs::path relative = "~image.bin";
  if (patch) relative /= root->GetFirstChild()->Text();
  relative = relative / module->Text() / firstFile->Text();
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir_.path() / "stored" / relative, bytes)) << relative;
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(firstFile->Data()->data()),
                               static_cast<std::size_t>(firstFile->Data()->Size)));
  EXPECT_EQ(fs::exists(dir_.path() / "stored" / "image.bin.def"), !patch);
  EXPECT_EQ(host_.progress.back(), "");
  prompter_.files.push_back(Chosen(dir_.path() / "unpacked"));
  fs::create_directories(dir_.path() / "unpacked");
  commands_.Extract(true);
  ASSERT_TRUE(ReadWholeFile(dir_.path() / "unpacked" / relative, bytes));
  const auto unpacked = UnpackBytes(firstFile->Data()->data(), static_cast<std::size_t>(firstFile->Data()->Size));
  EXPECT_EQ(bytes, std::string(unpacked.begin(), unpacked.end()));

  // Insert one file packed and one as it is, delete another.
  const std::vector<std::uint8_t> content(300, 0x41);
  const fs::path packedSource = WriteFile(dir_.path() / "in" / "newpk.dat", content);
  const fs::path rawSource = WriteFile(dir_.path() / "in" / "newraw.dat", content);
  tree_.Selected = module;
  prompter_.files.push_back(Chosen(packedSource));
  commands_.Insert(true);
  prompter_.files.push_back(Chosen(rawSource));
  commands_.Insert(false);
  EXPECT_TRUE(host_.modified);
  ASSERT_EQ(module->GetLastChild()->Text(), "newraw.dat");
  EXPECT_EQ(module->GetLastChild()->Data()->Size, 300);
  const TTreeNode* packedNode = module->GetLastChild()->GetPrevSibling();
  ASSERT_EQ(packedNode->Text(), "newpk.dat");
  EXPECT_EQ(UnpackBytes(packedNode->Data()->data(), static_cast<std::size_t>(packedNode->Data()->Size)), content);
  tree_.Selected = module->GetFirstChild();
  const std::string deleted = tree_.Selected->Text();
  commands_.DeleteSelected();
  ASSERT_NE(module->GetFirstChild(), nullptr);
  EXPECT_NE(module->GetFirstChild()->Text(), deleted);
  const std::string edited = Dump(tree_);

  // Save to the image's own file, reopen, compare.
  prompter_.asked.clear();
  ASSERT_TRUE(commands_.SaveFirmware(false)) << (prompter_.asked.empty() ? "" : prompter_.asked.back().text);
  EXPECT_FALSE(host_.modified);
  ASSERT_TRUE(OpenImage(image, kind));
  EXPECT_EQ(Dump(tree_), edited);
}

std::vector<int> AllKinds() {
  std::vector<int> kinds = DirectoryKinds();
  for (int k = 36; k <= 47; ++k)
    if (k != 42) kinds.push_back(k);
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(FileCommands, EveryKind, ::testing::ValuesIn(AllKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

// Every kind: a save the saver refuses (a file larger than the image) and
// one whose file cannot be written leave the image open and saveable: with
// the file gone again, Save writes the bytes the image was opened from.
class SaveAfterARefusal : public FileCommandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SaveAfterARefusal, SaveAndSaveAsStillWork) {
  const int kind = GetParam();
  // The image as fwmake makes it: saved unedited, it keeps its bytes.
  std::vector<std::uint8_t> original;
  if (kind >= 43)
    original = ImageOfKind(kind);
  else if (kind >= 36 && kind <= 41)
    original = BuildTestDump(kind, WithProgramFiles(kind)).bytes;
  else
    original = BuildTestImage(kind, WithProgramFiles(kind)).bytes;
  const fs::path image = WriteFile(dir_.path() / "image.bin", original);
  host_.options.deleteOldData = false;
  ASSERT_TRUE(OpenImage(image, kind));
  TTreeNode* root = tree_.GetFirstNode();
  TTreeNode* module = kind >= 43 ? root->GetFirstChild()->GetFirstChild() : root->GetFirstChild();
  ASSERT_TRUE(module && module->IsDirectory());
  const TFirmware* fw = commands_.Firmware();
  const std::vector<std::uint8_t> huge(std::max(fw->FileSize, fw->ImageSize) + 0x10000, 0x41);
  TTreeNode* big = AddFileNode(huge.data(), static_cast<std::int32_t>(huge.size()), "huge.daz", module, tree_);
  host_.modified = true;

  prompter_.asked.clear();
  EXPECT_FALSE(commands_.SaveFirmware(false));
  EXPECT_EQ(prompter_.asked.size(), 1u) << "the refusal says why";
  EXPECT_TRUE(host_.modified);
  DeleteNode(big);

  // Save As into a folder that is not there: the write fails.
  prompter_.asked.clear();
  prompter_.files.push_back(Chosen(dir_.path() / "missing" / "copy.bin"));
  EXPECT_FALSE(commands_.SaveAs());
  EXPECT_EQ(prompter_.asked.size(), 1u) << "the failed write says why";
  EXPECT_TRUE(host_.modified);
  EXPECT_EQ(commands_.ImagePath(), image.string());

  prompter_.asked.clear();
  ASSERT_TRUE(commands_.SaveFirmware(false)) << (prompter_.asked.empty() ? "" : prompter_.asked.back().text);
  EXPECT_FALSE(host_.modified);
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(image, saved));
  EXPECT_TRUE(saved == std::string(original.begin(), original.end())) << "the bytes opened";
  prompter_.files.push_back(Chosen(dir_.path() / "copy.bin"));
  ASSERT_TRUE(commands_.SaveAs());
  EXPECT_EQ(fs::file_size(dir_.path() / "copy.bin"), original.size());
}

INSTANTIATE_TEST_SUITE_P(FileCommands, SaveAfterARefusal, ::testing::Range(1, 48),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

// "Delete old data when saving" switched after the image was opened: the
// next save does what the menu shows (the extra slots of a Strong 8000 dump
// hold old data).
TEST_F(FileCommandsTest, TheOldDataOptionTakesEffectAtTheNextSave) {
  constexpr std::uint32_t kBlock = 0x10000;
  const std::vector<std::uint8_t> original = BuildTestDump(36, WithProgramFiles(36)).bytes;
  const fs::path image = WriteFile(dir_.path() / "dump.bin", original);
  auto extraSlotsCleared = [&] {
    TTreeModel tree;
    TFirmware saved(image.string(), 36, tree, false);
    EXPECT_TRUE(saved.Loaded);
    return std::all_of(saved.Data.begin() + 16 * kBlock, saved.Data.begin() + 32 * kBlock,
                       [](std::uint8_t b) { return b == 0xFF; });
  };
  host_.options.deleteOldData = true;
  ASSERT_TRUE(OpenImage(image, 36));
  host_.options.deleteOldData = false;
  ASSERT_TRUE(commands_.SaveFirmware(false));
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(image, saved));
  EXPECT_TRUE(saved == std::string(original.begin(), original.end()));
  host_.options.deleteOldData = true;
  ASSERT_TRUE(commands_.SaveFirmware(false));
  EXPECT_TRUE(extraSlotsCleared());
}

// Every kind with a checksum, saved through the window's command with clean
// settings ("Delete old data when saving" on, the image's own fonts):
// unedited and edited, each checksum of the saved file covers it.
class ChecksumKind : public FileCommandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChecksumKind, SavedImagesCarryTheirChecksums) {
  const int kind = GetParam();
  ImageOptions options;
  options.spareFileEntries = 8;
  options.fonts = FindFirmwareKind(kind)->HasFonts;
  const std::vector<std::uint8_t> original = BuildTestImage(kind, WithProgramFiles(kind), options).bytes;
  ASSERT_EQ(WrongChecksum(kind, original), "");
  const fs::path image = WriteFile(dir_.path() / "image.bin", original);
  ASSERT_TRUE(OpenImage(image, kind));
  ASSERT_TRUE(host_.options.deleteOldData);
  auto saved = [&] {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(image, text));
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  ASSERT_TRUE(commands_.SaveFirmware(false)) << (prompter_.asked.empty() ? "" : prompter_.asked.back().text);
  EXPECT_EQ(WrongChecksum(kind, saved()), "") << "unedited";

  TTreeNode* module = tree_.GetFirstNode()->GetFirstChild()->GetNextSibling();
  DeleteNode(module->GetFirstChild());
  const std::vector<std::uint8_t> added = PackedObject(77, 300);
  AddFileNode(added.data(), static_cast<std::int32_t>(added.size()), "added.paz", module, tree_);
  ASSERT_TRUE(commands_.SaveFirmware(false)) << (prompter_.asked.empty() ? "" : prompter_.asked.back().text);
  EXPECT_EQ(WrongChecksum(kind, saved()), "") << "edited";
}

INSTANTIATE_TEST_SUITE_P(FileCommands, ChecksumKind, ::testing::Values(13, 14, 16, 17, 27, 28, 29, 30),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

// Every kind with fonts, its font table in the image: the window's save
// command (the fonts the open read go back) and fwdump's save give the
// same bytes, unedited (the bytes opened) and with a file deleted.
class FontKind : public FileCommandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(FontKind, TheWindowsSaveAndFwdumpsGiveTheSameBytes) {
  const int kind = GetParam();
  std::vector<std::uint8_t> original;
  if (kind >= 36) {
    DumpOptions options;
    options.fonts = true;
    original = BuildTestDump(kind, WithProgramFiles(kind), options).bytes;
  } else {
    ImageOptions options;
    options.fonts = true;
    options.hdl = kind == 5;
    original = BuildTestImage(kind, WithProgramFiles(kind), options).bytes;
  }
  const fs::path image = WriteFile(dir_.path() / "image.bin", original);
  host_.options.deleteOldData = false;  // as fwdump saves
  ASSERT_TRUE(OpenImage(image, kind));
  ASSERT_NE(FontTable, nullptr);
  ASSERT_GT(FontTable->LoadedFonts(), 0);
  auto bytesOf = [](const fs::path& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << path;
    return text;
  };
  auto windowSave = [&](const std::string& name) {
    prompter_.files.push_back(Chosen(dir_.path() / name));
    EXPECT_TRUE(commands_.SaveAs()) << (prompter_.asked.empty() ? "" : prompter_.asked.back().text);
    return bytesOf(dir_.path() / name);
  };
  auto fwdumpSave = [&](const std::string& name, const std::vector<TreeEdit>& edits) {
    std::ostringstream out, err;
    EXPECT_EQ(DumpEditedFirmwareFile(kind, image.string(), edits, (dir_.path() / name).string(), out, err), 0)
        << err.str();
    return bytesOf(dir_.path() / name);
  };
  const std::string window = windowSave("window.bin");
  EXPECT_TRUE(window == fwdumpSave("fwdump.bin", {})) << "unedited";
  EXPECT_TRUE(window == std::string(original.begin(), original.end())) << "the bytes opened";

  const TTreeNode* module = tree_.GetFirstNode()->GetFirstChild()->GetNextSibling();
  const std::string path = module->Text() + "/" + module->GetFirstChild()->Text();
  DeleteNode(module->GetFirstChild());
  EXPECT_TRUE(windowSave("window2.bin") == fwdumpSave("fwdump2.bin", {{TreeEdit::Kind::Delete, path, {}}}))
      << "a file deleted";
}

std::vector<int> FontKinds() {
  std::vector<int> kinds;
  for (int k = 1; k <= 41; ++k)
    if (FindFirmwareKind(k)->HasFonts) kinds.push_back(k);
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(FileCommands, FontKind, ::testing::ValuesIn(FontKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

TEST_F(FileCommandsTest, OpenStopsWhenAnEditorRefusesToCloseOrTheSaveQuestionIsCancelled) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", ImageOfKind(44));
  ASSERT_TRUE(OpenImage(image, 44));
  const std::string before = Dump(tree_);
  host_.refuseClose = true;
  EXPECT_FALSE(OpenImage(image, 44));
  EXPECT_TRUE(prompter_.fileRequests.size() == 1);  // no file dialog
  EXPECT_EQ(Dump(tree_), before);
  host_.refuseClose = false;
  host_.modified = true;
  prompter_.files.clear();
  prompter_.answers = {Answer::Cancel};
  EXPECT_FALSE(commands_.Open());
  EXPECT_EQ(prompter_.LastMessageId(), 226);
  EXPECT_EQ(Dump(tree_), before);
  EXPECT_TRUE(host_.modified);
}

// An editor whose edit Yes could not store stops the open with a box
// naming its window and why; after a Cancel nothing more is said. Either
// way no file dialog shows and the image stays.
TEST_F(FileCommandsTest, OpenStoppedByAnUnstoredEditSaysWhichEditorAndWhy) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", ImageOfKind(44));
  ASSERT_TRUE(OpenImage(image, 44));
  const std::string before = Dump(tree_);
  const std::string box = FormatMsg(kMsgNothingOpenedUnstoredEdit, {"Script editor - MOD:main.cpi"});
  const struct {
    const char* what;
    SettledEdits refusal;
    std::string box;  // empty: no box
  } cases[] = {
      {"Yes, its window told why", {false, "Script editor - MOD:main.cpi", "compile it first"}, box + "\r\ncompile it first"},
      {"Yes, its store failed and said why itself", {false, "Script editor - MOD:main.cpi", ""}, box},
      {"Cancel", {false, "", ""}, ""},
  };
  host_.refuseClose = true;
  for (const auto& c : cases) {
    prompter_.asked.clear();
    prompter_.fileRequests.clear();
    host_.closeRefusal = c.refusal;
    EXPECT_FALSE(commands_.Open()) << c.what;
    EXPECT_TRUE(prompter_.fileRequests.empty()) << c.what;
    EXPECT_EQ(Dump(tree_), before) << c.what;
    if (c.box.empty()) {
      EXPECT_TRUE(prompter_.asked.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(prompter_.asked.size(), 1u) << c.what;
    EXPECT_EQ(prompter_.asked[0].messageId, kMsgNothingOpenedUnstoredEdit) << c.what;
    EXPECT_EQ(prompter_.asked[0].kind, BoxKind::Error) << c.what;
    EXPECT_EQ(prompter_.asked[0].text, c.box) << c.what;
  }
}

// The open without dialogs (a start option, a test) replaces the tree too:
// the editors close first, and one that stays open keeps the image.
TEST_F(FileCommandsTest, OpenFileClosesTheEditorsBeforeTheTreeGoes) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", ImageOfKind(44));
  const fs::path other = WriteFile(dir_.path() / "q.bin", ImageOfKind(2));
  ASSERT_TRUE(commands_.OpenFile(image.string(), 44));
  const TTreeNode* root = tree_.GetFirstNode();
  const TFirmware* firmware = commands_.Firmware();
  const std::string before = Dump(tree_);
  host_.modified = true;
  host_.refuseClose = true;
  const int calls = host_.closeAllCalls;
  EXPECT_FALSE(commands_.OpenFile(other.string(), 2));
  EXPECT_EQ(host_.closeAllCalls, calls + 1);
  EXPECT_EQ(tree_.GetFirstNode(), root);
  EXPECT_EQ(commands_.Firmware(), firmware);
  EXPECT_EQ(Dump(tree_), before);
  EXPECT_TRUE(host_.modified);
  EXPECT_EQ(config_.LastFirmwareTypeOpened, 44);

  host_.refuseClose = false;
  EXPECT_TRUE(commands_.OpenFile(other.string(), 2));
  EXPECT_EQ(host_.closeAllCalls, calls + 2);
  EXPECT_EQ(tree_.GetFirstNode()->Text(), "q.bin");
}

TEST_F(FileCommandsTest, AFailedOpenLeavesNoImage) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", std::vector<std::uint8_t>(1000, 0));
  EXPECT_FALSE(OpenImage(image, 43));
  EXPECT_EQ(prompter_.LastMessageId(), 5);
  EXPECT_EQ(tree_.RootCount(), 0);
  EXPECT_EQ(host_.caption, "Vespera");
  EXPECT_EQ(ChangeOf(host_.changes, "FileSaveAsItem"), false);
  EXPECT_EQ(ChangeOf(host_.changes, "ToolButton1"), std::nullopt);
}

TEST_F(FileCommandsTest, SaveWritesTheImagesOwnFileAndSaveAsTakesTheNewName) {
  const fs::path image = WriteFile(dir_.path() / "a" / "p.bin", ImageOfKind(44));
  ASSERT_TRUE(OpenImage(image, 44));
  const auto original = fs::file_size(image);
  DeleteNode(tree_.GetFirstNode()->GetFirstChild()->GetFirstChild());
  config_.LastOpenedDirectory = (dir_.path() / "elsewhere").string() + "/";  // another dialog moved it
  ASSERT_TRUE(commands_.SaveFirmware(false));
  EXPECT_FALSE(fs::exists(dir_.path() / "elsewhere" / "p.bin"));
  EXPECT_EQ(fs::file_size(image), original);

  prompter_.files.push_back(Chosen(dir_.path() / "b" / "q.rsc"));
  fs::create_directories(dir_.path() / "b");
  host_.modified = true;
  config_.LastSavedDirectory = (dir_.path() / "elsewhere").string() + "/";
  ASSERT_TRUE(commands_.SaveAs());
  // Save As starts in the image's folder.
  EXPECT_EQ(prompter_.fileRequests.back().initialDir, (dir_.path() / "a").string() + "/");
  EXPECT_EQ(prompter_.fileRequests.back().filter, Msg(24));
  EXPECT_EQ(prompter_.fileRequests.back().defaultExt, "dat");
  EXPECT_FALSE(host_.modified);
  EXPECT_EQ(tree_.GetFirstNode()->Text(), "q.rsc");
  EXPECT_EQ(host_.caption, "Vespera - q.rsc");
  EXPECT_EQ(config_.LastSavedDirectory, (dir_.path() / "b").string() + "/");
  EXPECT_EQ(config_.LastOpenedDirectory, config_.LastSavedDirectory);
  EXPECT_EQ(commands_.ImagePath(), (dir_.path() / "b" / "q.rsc").string());
  // A cancelled Save As changes nothing; the next one starts beside the new name.
  host_.modified = true;
  EXPECT_FALSE(commands_.SaveAs());
  EXPECT_EQ(prompter_.fileRequests.back().initialDir, (dir_.path() / "b").string() + "/");
  EXPECT_TRUE(host_.modified);
}

// A save the editors' edits stop writes nothing and asks for no file. An
// edit Yes could not store is named with its window and why, and the box
// says that nothing was saved; after a Cancel the user chose, nothing more
// is said. Save and Save As alike.
TEST_F(FileCommandsTest, ASaveAnEditorsEditStopsSaysWhichWhyAndThatNothingWasSaved) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", ImageOfKind(44));
  ASSERT_TRUE(OpenImage(image, 44));
  const auto contents = [](const fs::path& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text));
    return text;
  };
  const std::string bytes = contents(image);
  struct Case {
    const char* what;
    SettledEdits settled;
    std::string box;  // the error box's text; empty: no box
  };
  const std::string nothing = FormatMsg(kMsgNothingSavedUnstoredEdit, {"Script editor - MOD:main.cpi"});
  const Case cases[] = {
      {"Yes, its window told why",
       {false, "Script editor - MOD:main.cpi", "compile it first"},
       nothing + "\r\ncompile it first"},
      {"Yes, its store failed and said why itself", {false, "Script editor - MOD:main.cpi", ""}, nothing},
      {"Cancel", {false, "", ""}, ""},
  };
  for (const bool saveAs : {false, true}) {
    for (const Case& c : cases) {
      prompter_.asked.clear();
      prompter_.fileRequests.clear();
      prompter_.files = {Chosen(dir_.path() / "q.bin")};
      host_.modified = true;
      host_.settled = c.settled;
      EXPECT_FALSE(saveAs ? commands_.SaveAs() : commands_.SaveFirmware(false)) << c.what;
      EXPECT_TRUE(prompter_.fileRequests.empty()) << c.what;
      EXPECT_FALSE(fs::exists(dir_.path() / "q.bin")) << c.what;
      EXPECT_EQ(contents(image), bytes) << c.what;
      EXPECT_TRUE(host_.modified) << c.what;
      if (c.box.empty()) {
        EXPECT_TRUE(prompter_.asked.empty()) << c.what;
        continue;
      }
      ASSERT_EQ(prompter_.asked.size(), 1u) << c.what;
      EXPECT_EQ(prompter_.asked[0].messageId, kMsgNothingSavedUnstoredEdit) << c.what;
      EXPECT_EQ(prompter_.asked[0].kind, BoxKind::Error) << c.what;
      EXPECT_EQ(prompter_.asked[0].text, c.box) << c.what;
    }
  }
  // Settled: the save goes on.
  host_.settled = {};
  EXPECT_TRUE(commands_.SaveFirmware(false));
  EXPECT_FALSE(host_.modified);
}

TEST(FileOrderText, NamesEveryModuleAndFileByteForByte) {
  using ui::testing::Dir;
  using ui::testing::File;
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "sat.bin");
  TTreeNode* basic = Dir(tree, root, "basic");
  File(tree, basic, "menu.pan", {1});
  File(tree, basic, "COM1", {2});
  File(tree, basic, "averylongname", {3});
  Dir(tree, root, "empty");
  TTreeNode* hdl = Dir(tree, nullptr, "HDL");
  File(tree, hdl, "proc_012C", {4});
  EXPECT_EQ(FileOrderText(root),
            "SECTION basic\r\n"
            "FILE    menu.pan     ~sat.bin\\basic\\menu.pan\r\n"
            "FILE    COM1         ~sat.bin\\basic\\~COM1\r\n"
            "FILE    averylongname~sat.bin\\basic\\averylongname\r\n"
            "SECTION empty\r\n");
  EXPECT_EQ(CountFilesForProgress(root, 0), 4);  // the roots after the image root count too
  EXPECT_EQ(CountFilesForProgress(basic->GetFirstChild()->GetNextSibling(), 5), 7);
}

TEST_F(FileCommandsTest, AnExtractedDefListRebuildsTheImage) {
  const fs::path image = WriteFile(dir_.path() / "x.bin", ImageOfKind(2));
  ASSERT_TRUE(OpenImage(image, 2));
  const std::string original = Dump(tree_);
  tree_.Selected = tree_.GetFirstNode();
  prompter_.files.push_back(Chosen(dir_.path()));
  commands_.Extract(false);
  const fs::path list = dir_.path() / "x.bin.def";
  ASSERT_TRUE(fs::exists(list));

  TTreeNode* root = tree_.GetFirstNode();
  tree_.Selected = root->GetFirstChild();
  commands_.DeleteSelected();
  ASSERT_NE(Dump(tree_), original);
  host_.modified = false;
  prompter_.files.push_back(Chosen(list));
  commands_.ImportFileOrder();
  EXPECT_EQ(Dump(tree_), original);
  EXPECT_TRUE(host_.modified);
  EXPECT_FALSE(fs::exists(dir_.path() / "NotFound.txt"));
}

// A module holding two files of one name (as a damaged or hand-made file
// table has it): the extraction writes both, says so, and its list brings
// both back under their own names.
TEST_F(FileCommandsTest, TwoFilesOfOneNameAreBothExtractedAndBothComeBackFromTheList) {
  std::vector<TestModule> modules = SampleModules();
  modules[0].files = {{"start.paz", PackedObject(11, 168)}, {"start.paz", PackedObject(12, 134)},
                      {"main.paz", PackedObject(2, 120)}};
  const fs::path image = WriteFile(dir_.path() / "dup.bin", BuildTestImage(13, modules).bytes);
  ASSERT_TRUE(OpenImage(image, 13));
  TTreeNode* boot = tree_.GetFirstNode()->GetFirstChild();
  ASSERT_EQ(boot->Count(), 3);
  const std::string original = Dump(tree_);
  tree_.Selected = tree_.GetFirstNode();
  prompter_.files.push_back(Chosen(dir_.path()));
  commands_.Extract(false);
  EXPECT_EQ(prompter_.LastMessageId(), kMsgWrittenUnderOtherNames);
  const fs::path folder = dir_.path() / "~dup.bin" / boot->Text();
  std::string first, second;
  ASSERT_TRUE(ReadWholeFile(folder / "start.paz", first));
  ASSERT_TRUE(ReadWholeFile(folder / "start~2.paz", second));
  EXPECT_EQ(first.size(), static_cast<std::size_t>(boot->GetFirstChild()->Data()->Size));
  EXPECT_EQ(second.size(), static_cast<std::size_t>(boot->GetFirstChild()->GetNextSibling()->Data()->Size));
  EXPECT_NE(first, second);

  host_.modified = false;
  commands_.ImportFileOrderFrom((dir_.path() / "dup.bin.def").string());
  EXPECT_EQ(Dump(tree_), original);
  EXPECT_FALSE(fs::exists(dir_.path() / "NotFound.txt"));
}

TEST_F(FileCommandsTest, AnUpdateListReplacesFoundFilesAndKeepsWhatItCannotRead) {
  const fs::path image = WriteFile(dir_.path() / "x.bin", ImageOfKind(2));
  ASSERT_TRUE(OpenImage(image, 2));
  TTreeNode* root = tree_.GetFirstNode();
  TTreeNode* module = root->GetFirstChild();
  const std::string first = module->GetFirstChild()->Text();
  const std::string second = module->GetFirstChild()->GetNextSibling()->Text();
  const std::int32_t secondSize = module->GetFirstChild()->GetNextSibling()->Data()->Size;
  const int count = module->Count();
  WriteFile(dir_.path() / "files" / "one.bin", std::vector<std::uint8_t>(7, 9));
  const fs::path list = WriteText(dir_.path() / "u.upg", "SECTION " + module->Text() + "\r\n" +
                                                             "FILE    " + first + " files\\one.bin\r\n" +
                                                             "FILE    " + second + " files\\gone.bin\r\n" +
                                                             "FILE    evil.dat ..\\..\\etc\\passwd\r\n" +
                                                             "a line of nothing\r\n");
  TTreeNode* oldFirst = module->GetFirstChild();
  host_.inUse = nullptr;
  commands_.ImportFileOrderFrom(list.string());
  ASSERT_EQ(module->Count(), count);
  EXPECT_EQ(module->GetLastChild()->Text(), first);  // appended, the old node removed
  EXPECT_EQ(module->GetLastChild()->Data()->Size, 7);
  EXPECT_EQ(host_.closed.front(), oldFirst);
  EXPECT_EQ(module->GetFirstChild()->Text(), second);  // not readable: the old node stays
  EXPECT_EQ(module->GetFirstChild()->Data()->Size, secondSize);
  std::string missing;
  ASSERT_TRUE(ReadWholeFile(dir_.path() / "NotFound.txt", missing));
  EXPECT_EQ(missing, "files\\gone.bin\r\n..\\..\\etc\\passwd\r\n");
  EXPECT_EQ(prompter_.LastMessageId(), 282);
  EXPECT_EQ(prompter_.asked.back().text, Msg(282) + "\r\n\r\n" + Msg(283) + "\r\n" +
                                             (dir_.path() / "NotFound.txt").string());
}

// A list moved away from its files (export-files-order writes only the list) names nothing that
// can be read: it is refused and every module stays.
TEST_F(FileCommandsTest, AListWhoseFilesAreAllOutOfReachIsRefused) {
  const fs::path image = WriteFile(dir_.path() / "x.bin", ImageOfKind(2));
  ASSERT_TRUE(OpenImage(image, 2));
  const std::string before = Dump(tree_);
  const std::string lines = FileOrderText(tree_.GetFirstNode());
  const fs::path away = dir_.path() / "away";
  for (const char* name : {"x.bin.def", "x.bin.upg"}) {
    SCOPED_TRACE(name);
    prompter_.asked.clear();
    host_.modified = false;
    commands_.ImportFileOrderFrom(WriteText(away / name, lines).string());
    EXPECT_EQ(Dump(tree_), before);
    EXPECT_FALSE(host_.modified);
    ASSERT_EQ(prompter_.asked.size(), 1u);
    EXPECT_EQ(prompter_.asked[0].messageId, kMsgNoListedFileReadable);
    EXPECT_NE(prompter_.asked[0].text.find(away.string()), std::string::npos) << prompter_.asked[0].text;
    EXPECT_FALSE(fs::exists(away / "NotFound.txt"));
  }
  // One file within reach is enough: the list is imported and the others are listed as missing.
  const TTreeNode* module = tree_.GetFirstNode()->GetFirstChild();
  WriteFile(away / ("~x.bin") / module->Text() / module->GetFirstChild()->Text(), {1, 2, 3});
  commands_.ImportFileOrderFrom((away / "x.bin.def").string());
  EXPECT_TRUE(host_.modified);
  EXPECT_EQ(tree_.GetFirstNode()->GetFirstChild()->GetFirstChild()->Data()->Size, 3);
  EXPECT_EQ(prompter_.LastMessageId(), 282);
}

// A name is checked as the tree will hold it: the "~" a files-order list may put before a name is
// dropped when the node is made, so "~." and "~.." would make nodes named "." and "..".
TEST_F(FileCommandsTest, ListedNamesAreCheckedAsTheTreeHoldsThem) {
  const fs::path image = WriteFile(dir_.path() / "x.bin", ImageOfKind(2));
  ASSERT_TRUE(OpenImage(image, 2));
  WriteFile(dir_.path() / "boot.cpz", {1, 2, 3});
  commands_.ImportFileOrderFrom(WriteText(dir_.path() / "names.def",
                                          "SECTION~.\r\nFILE    ~.. boot.cpz\r\n"
                                          "SECTION ~..\r\nFILE    ok.cpz boot.cpz\r\n"
                                          "SECTION ~good\r\nFILE    ~.. boot.cpz\r\nFILE    ~. boot.cpz\r\n"
                                          "FILE    ~ok.cpz boot.cpz\r\n")
                                    .string());
  const TTreeNode* root = tree_.GetFirstNode();
  ASSERT_EQ(root->Count(), 1);
  const TTreeNode* module = root->GetFirstChild();
  EXPECT_EQ(module->Text(), "good");
  ASSERT_EQ(module->Count(), 1);
  EXPECT_EQ(module->GetFirstChild()->Text(), "ok.cpz");
  EXPECT_EQ(module->GetFirstChild()->Data()->Size, 3);
}

TEST_F(FileCommandsTest, AListWithTooManyModulesIsRefusedAndAnEditorKeepsTheModules) {
  const fs::path image = WriteFile(dir_.path() / "x.bin", ImageOfKind(2));
  ASSERT_TRUE(OpenImage(image, 2));
  const std::string before = Dump(tree_);
  std::string text;
  for (std::uint32_t i = 0; i <= CurrentFirmware->DirEntryCount; ++i) text += "SECTION m" + std::to_string(i) + "\r\n";
  commands_.ImportFileOrderFrom(WriteText(dir_.path() / "many.def", text).string());
  EXPECT_EQ(prompter_.LastMessageId(), 281);
  EXPECT_EQ(Dump(tree_), before);
  EXPECT_TRUE(host_.modified);

  host_.refuseClose = true;
  commands_.ImportFileOrderFrom(WriteText(dir_.path() / "one.def", "SECTION only\r\n").string());
  EXPECT_EQ(Dump(tree_), before);
  EXPECT_EQ(prompter_.LastMessageId(), 11);
}

TEST_F(FileCommandsTest, TheFontsListRoundTripsAndGlyphsGoToTheSlotTheyMatch) {
  ImageOptions options;
  options.fonts = true;
  const fs::path image = WriteFile(dir_.path() / "f.bin", BuildTestImage(2, SampleModules(), options).bytes);
  ASSERT_TRUE(OpenImage(image, 2));
  ASSERT_NE(FontTable, nullptr);
  ASSERT_GE(FontTable->LoadedFonts(), 2);
  const fs::path ini = dir_.path() / "fonts" / "list.ini";
  fs::create_directories(ini.parent_path());
  prompter_.files.push_back(Chosen(ini));
  commands_.ExportFontsList();
  TIniFile list{ini};
  EXPECT_EQ(list.ReadInteger("General", "FontsNumber", 0), FontTable->FontCount);
  const TFuente& f0 = FontTable->Fonts[0];
  const std::string dir0 = f0.Name + "-" + std::to_string(f0.Size);
  EXPECT_EQ(list.ReadString("General", "Dir-0", ""), dir0);
  EXPECT_EQ(list.ReadString(dir0, "Char-41", ""), (ini.parent_path() / dir0 / "41.bmp").string());
  EXPECT_TRUE(fs::exists(ini.parent_path() / dir0 / "41.bmp"));

  // Entries 0 and 1 swapped: each font's glyphs still reach its own slot.
  const TFuente& f1 = FontTable->Fonts[1];
  const std::string dir1 = f1.Name + "-" + std::to_string(f1.Size);
  list.WriteString("General", "Dir-0", dir1);
  list.WriteString("General", "Dir-1", dir0);
  ASSERT_TRUE(list.UpdateFile());
  const auto want0 = FontTable->Fonts[0].Chars['A'].Glyph, want1 = FontTable->Fonts[1].Chars['A'].Glyph;
  FontTable->Fonts[0].Chars['A'].Glyph = std::string(want0->size(), '.');
  FontTable->Fonts[1].Chars['A'].Glyph = std::string(want1->size(), '.');
  host_.modified = false;
  prompter_.files.push_back(Chosen(ini));
  commands_.ImportFontsList();
  EXPECT_TRUE(host_.modified);
  EXPECT_EQ(FontTable->Fonts[0].Chars['A'].Glyph, want0);
  EXPECT_EQ(FontTable->Fonts[1].Chars['A'].Glyph, want1);
}

TEST_F(FileCommandsTest, SegmentAndSectionImportsAddFoldersAsDirectories) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", ImageOfKind(44));
  ASSERT_TRUE(OpenImage(image, 44));
  TTreeNode* section = tree_.GetFirstNode()->GetFirstChild();
  const int before = section->Count();
  const fs::path segment = dir_.path() / "segment";
  WriteFile(segment / "ALPHA" / "a.dat", {1, 2, 3});
  WriteFile(segment / "ALPHA" / ".hidden", {1});
  WriteFile(segment / "BETA" / "b.dat", {4, 5});
  WriteFile(segment / "loose.dat", {6});
  fs::create_directories(segment / ".skip");
  tree_.Selected = section;
  prompter_.files.push_back(Chosen(segment));
  commands_.ImportSegment();
  ASSERT_EQ(section->Count(), before + 2);
  TTreeNode* alpha = section->Item(before);
  EXPECT_EQ(alpha->Text(), "ALPHA");
  ASSERT_EQ(alpha->Count(), 1);
  EXPECT_EQ(alpha->GetFirstChild()->Text(), "a.dat");
  EXPECT_EQ(section->Item(before + 1)->GetFirstChild()->Data()->Size, 2);
  EXPECT_EQ(config_.LastInsertDirectory, segment.string());

  // The eighth directory is the last one.
  for (int i = 0; i < 8; ++i) fs::create_directories(dir_.path() / "more" / std::to_string(i));
  prompter_.files.push_back(Chosen(dir_.path() / "more"));
  commands_.ImportSegment();
  EXPECT_EQ(section->Count(), 8);
  EXPECT_EQ(prompter_.LastMessageId(), 556);

  tree_.Selected = alpha;
  prompter_.files.push_back(Chosen(segment / "BETA"));
  commands_.ImportSection();
  EXPECT_EQ(section->GetLastChild()->Text(), "BETA");
  EXPECT_TRUE(host_.modified);
}

// New directory on the image root, then Save As, on the kinds whose loader
// finds the directory by its first module "boot" (3 and 28 were seen): the
// new module went in front of "boot" and the saved image could not be read
// again. It now goes behind the first module, and a tree whose first module
// is not "boot" (dragged there) is refused at Save with the file kept.
TEST_F(FileCommandsTest, ANewDirectoryOnTheRootSavesAnImageThatOpensAgain) {
  for (int kind : {3, 28}) {
    SCOPED_TRACE(kind);
    std::vector<TestModule> modules = SampleModules();
    modules.push_back({"SPARE", {{"spare.dat", {1, 2, 3}}}, false});  // a directory entry to spare
    ImageOptions options;
    options.spareFileEntries = 8;
    const fs::path image = WriteFile(dir_.path() / "n.bin", BuildTestImage(kind, modules, options).bytes);
    host_.modified = false;
    ASSERT_TRUE(OpenImage(image, kind));
    TTreeNode* root = tree_.GetFirstNode();
    DeleteSubtree(root->GetLastChild());
    tree_.Selected = root;
    prompter_.inputs.push_back(std::string("NEWDIR"));
    commands_.NewDirectoryCommand();
    ASSERT_EQ(root->Item(1)->Text(), "NEWDIR");
    const std::string edited = Dump(tree_);
    prompter_.files.push_back(Chosen(dir_.path() / "saved.bin"));
    ASSERT_TRUE(commands_.SaveAs()) << prompter_.asked.back().text;
    host_.modified = false;
    ASSERT_TRUE(OpenImage(dir_.path() / "saved.bin", kind));
    EXPECT_EQ(Dump(tree_), edited);

    root = tree_.GetFirstNode();
    ASSERT_TRUE(DropNode(TreeImage{&tree_, false, Msg(32)}, root->Item(2), root->Item(0)));
    ASSERT_NE(root->Item(0)->Text(), "boot");
    const auto saved = fs::file_size(dir_.path() / "saved.bin");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir_.path() / "saved.bin", bytes));
    EXPECT_FALSE(commands_.SaveFirmware(false));
    EXPECT_EQ(prompter_.LastMessageId(), kMsgBootFirst);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(dir_.path() / "saved.bin", after));
    EXPECT_EQ(after, bytes);
    EXPECT_EQ(fs::file_size(dir_.path() / "saved.bin"), saved);
  }
}

// The section rules at the time of the import, with the save's messages: a
// folder imported beside the sections is one section more than the file
// has, and a section holding its remote-control table takes no module.
TEST_F(FileCommandsTest, ASectionImportTheSaveWouldRefuseIsRefusedWhenMade) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", ImageOfKind(44));
  ASSERT_TRUE(OpenImage(image, 44));
  const std::string before = Dump(tree_);
  WriteFile(dir_.path() / "EXTRA" / "x.dat", {1, 2});
  TTreeNode* root = tree_.GetFirstNode();
  struct Case {
    TTreeNode* selected;
    std::string text;
  } cases[] = {{root->Item(0), Msg(kMsgTooMuchSections) + "\r\nEXTRA"},
               {root->Item(1)->GetFirstChild(), Msg(kMsgNoRoomInSection) + "\r\n" + root->Item(1)->Text()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected->Text());
    tree_.Selected = c.selected;
    prompter_.files.push_back(Chosen(dir_.path() / "EXTRA"));
    commands_.ImportSection();
    ASSERT_FALSE(prompter_.asked.empty());
    EXPECT_EQ(prompter_.asked.back().text, c.text);
    EXPECT_EQ(Dump(tree_), before);
  }
}

TEST_F(FileCommandsTest, DeleteKeepsNodesInUseAndTheImagesOwnNodes) {
  const fs::path image = WriteFile(dir_.path() / "p.bin", ImageOfKind(44));
  ASSERT_TRUE(OpenImage(image, 44));
  TTreeNode* section = tree_.GetFirstNode()->GetFirstChild();
  TTreeNode* module = section->GetFirstChild();
  host_.inUse = module;
  tree_.Selected = module;
  commands_.DeleteSelected();
  EXPECT_EQ(prompter_.LastMessageId(), 11);
  EXPECT_EQ(section->GetFirstChild(), module);
  tree_.Selected = section;
  commands_.DeleteSelected();
  EXPECT_EQ(tree_.GetFirstNode()->GetFirstChild(), section);
  host_.inUse = nullptr;
  tree_.Selected = module;
  const int count = section->Count();
  commands_.DeleteSelected();
  EXPECT_EQ(section->Count(), count - 1);
  EXPECT_TRUE(host_.modified);
}

}  // namespace
}  // namespace vespera::shell
