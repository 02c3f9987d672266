// The eight new-object commands without a window: the name checks, where
// the node goes, the text-strings question, and that every template reads
// back through its model.
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/PackedNode.h"
#include "objects/model/Palette.h"
#include "objects/model/Panel.h"
#include "objects/model/Strings.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/ScriptObject.h"
#include "base/testing/TestDir.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/FileCommands.h"
#include "shell/core/NewObjects.h"
#include "shell/core/tests/FileCommandTestHost.h"

#include <fstream>

namespace vespera::shell {
namespace {

using ui::testing::Dir;
using ui::testing::File;

// The command must name a known kind, because the returned pointer is used without a null check.
const NewObjectKind& Kind(const char* command) { return *NewObjectKindOfCommand(command); }

// Whether the model of the node's kind reads it; "" when it does, else the reason.
std::string ReadsBack(TTreeNode* node) {
  std::string error;
  // The model is picked by the last four characters of the name: the dot and a three-letter
  // extension. A name shorter than four characters would make substr throw.
  const std::string ext = node->Text().substr(node->Text().size() - 4);
  bool ok = false;
  if (ext == ".app") ok = TMHWApplication::Create(node, &error) != nullptr;
  if (ext == ".cla") ok = TMHWClass::Create(node, &error) != nullptr;
  if (ext == ".cpi") ok = TMHWScript::Create(node, false, &error) != nullptr;
  if (ext == ".lut") ok = TMHWPalette::Create(node, &error) != nullptr;
  if (ext == ".ico") ok = TMHWIconLib::Create(node, &error) != nullptr;
  if (ext == ".ima") ok = TMHWImage::Create(node, &error) != nullptr;
  if (ext == ".pan") ok = TMHWPanel::Create(node, PanelSettings{}, &error) != nullptr;
  if (ext == ".mpg") ok = TMHWStringsList::Create(node, &error) != nullptr;
  // An empty result means the model read the node. A failing Create that gives no reason is
  // reported as "not read", so a failure is never an empty string.
  return ok ? "" : error.empty() ? "not read" : error;
}

class NewObjects : public ::testing::Test {
 protected:
  // Each test starts from default messages and a module "game" holding three files, with abc.paz
  // in the middle. Placement and name clashes can then be checked against known neighbours.
  void SetUp() override {
    ResetMessagesToDefaults();
    root = Dir(tree, nullptr, "fw.bin");
    module = Dir(tree, root, "game");
    first = File(tree, module, "x.dat", {1, 2, 3}, 9);
    middle = File(tree, module, "abc.paz", {1}, 5);
    last = File(tree, module, "z.dat", {4}, 9);
  }
  // Queues the one name the name dialog will take, then runs the command on the selected node.
  // Returns the new node, or nullptr when nothing was made.
  TTreeNode* Run(TTreeNode* selected, const char* command, const char* typed) {
    prompter.inputs = {std::string(typed)};
    return NewObjectCommand(tree, selected, Kind(command));
  }

  TTreeModel tree;
  TTreeNode *root = nullptr, *module = nullptr, *first = nullptr, *middle = nullptr, *last = nullptr;
  ScriptedPrompter prompter;
  // Installs the scripted prompter for the fixture's lifetime. It is declared after prompter, so
  // it is built after it and removed before it.
  ScopedPrompter installed{&prompter};
};

// Each kind is built into a fresh tree, and the test checks the node's name, icon index, parent,
// unpacked size and that its model reads it back. The prompter is shared, so all eight name
// dialogs are recorded. The command names are used as they stand: NuovoLut1 makes the .ico and
// ToolButton36 the .lut.
TEST_F(NewObjects, EveryKindMakesItsFileAndItsModelReadsIt) {
  const struct {
    const char* command;
    const char* name;
    int image;
    std::size_t plainSize;
  } cases[] = {
      {"NuovaApp1", "new.app", 2, 60},   {"ToolButton34", "new.cla", 1, 32}, {"NuovoCpi1", "new.cpi", 4, 19},
      {"ToolButton36", "new.lut", 3, 64}, {"NuovoLut1", "new.ico", 8, 1170}, {"NuovaIma1", "new.ima", 7, 1156},
      {"NuovoPan1", "new.pan", 5, 83},    {"NuovoMpg1", "new.mpg", 6, 4},  // Yes: the short form
  };
  for (const auto& c : cases) {
    TTreeModel fresh;
    TTreeNode* m = Dir(fresh, Dir(fresh, nullptr, "fw.bin"), "basic");
    prompter.inputs = {std::string("new")};
    TTreeNode* node = NewObjectCommand(fresh, m, Kind(c.command));
    ASSERT_NE(node, nullptr) << c.command;
    EXPECT_EQ(node->Text(), c.name);
    EXPECT_EQ(node->ImageIndex, c.image) << c.name;
    EXPECT_EQ(node->SelectedIndex, c.image) << c.name;
    EXPECT_EQ(node->Parent(), m);
    EXPECT_EQ(UnpackedNodeBytes(node)->size(), c.plainSize) << c.name;
    EXPECT_EQ(ReadsBack(node), "") << c.name;
  }
  // The first name dialog is checked for its caption, prompt and suggested text.
  ASSERT_EQ(prompter.inputCaptions.size(), 8u);
  EXPECT_EQ(prompter.inputCaptions[0], "New");
  EXPECT_EQ(prompter.inputPrompts[0], "Type the name: ");
  EXPECT_EQ(prompter.inputInitials[0], "new");
}

// The template for Foo is compared byte for byte, and the node built from it reads back as a
// class.
TEST_F(NewObjects, TheClassTemplateNamesTheClassAndItsVariable) {
  TTreeNode* node = Run(module, "NuovaCla1", "Foo");
  ASSERT_NE(node, nullptr);
  const auto plain = UnpackedNodeBytes(node);
  EXPECT_EQ(plain->size(), 32u);
  std::string error;
  const auto cls = TMHWClass::Create(node, &error);
  ASSERT_NE(cls, nullptr) << error;
  EXPECT_EQ(NewObjectTemplate(Kind("NuovaCla1"), "Foo", false),
            (std::vector<std::uint8_t>{0, 1, 1, 1, 0, 0, 0, 8, 0, 2, 0, 4, 0, 10, 2, 10, 'F', 'o', 'o', 0, 'N', 'U', 'O',
                                       'V', 'A', ' ', 'V', 'A', 'R', 0, 0, 0}));
}

// A name that is empty, longer than eight letters, or holds a dot or a blank is refused, as is ABC
// beside abc.paz. Each refusal shows the incorrect-name message and adds no node.
TEST_F(NewObjects, IncorrectOrTakenNamesMakeNothing) {
  const int before = tree.NodeCount();
  const struct {
    const char* command;
    const char* typed;
  } cases[] = {
      {"NuovoPan1", ""},          {"NuovoPan1", "toolongna"}, {"NuovoPan1", "a.b"}, {"NuovoPan1", "a b"},
      {"NuovoPan1", "ABC"},  // abc.paz is there: the last letter and case are free
  };
  for (const auto& c : cases) {
    prompter.asked.clear();
    EXPECT_EQ(Run(middle, c.command, c.typed), nullptr) << c.typed;
    EXPECT_EQ(prompter.LastMessageId(), kMsgIncorrectName) << c.typed;
  }
  EXPECT_EQ(tree.NodeCount(), before);
  // The first child of the module is no object file: the duplicate is found all the same.
  EXPECT_EQ(Run(module, "NuovoPan1", "abc"), nullptr);
  prompter.inputs.clear();  // the name dialog cancelled
  EXPECT_EQ(NewObjectCommand(tree, module, Kind("NuovoPan1")), nullptr);
  EXPECT_EQ(tree.NodeCount(), before);
}

// With a file selected, the new node goes right after it, also when that file is the last child.
// With a directory selected, the node becomes its first child, or its only child when the
// directory is empty.
TEST_F(NewObjects, TheNodeGoesFirstIntoADirectoryOrRightAfterAFile) {
  TTreeNode* after = Run(middle, "NuovaIma1", "after");
  EXPECT_EQ(after->GetPrevSibling(), middle);
  TTreeNode* end = Run(last, "NuovaIma1", "end");
  EXPECT_EQ(end, module->GetLastChild());
  TTreeNode* front = Run(module, "NuovaIma1", "front");
  EXPECT_EQ(front, module->GetFirstChild());
  TTreeNode* empty = Dir(tree, root, "empty");
  EXPECT_EQ(Run(empty, "NuovaIma1", "only")->Parent(), empty);
  EXPECT_EQ(empty->Count(), 1);
}

// Message 558 asks which form the text strings take. Yes gives the 4-byte short form; No and
// Cancel both give the 5-byte long form, and Cancel still creates the node.
TEST_F(NewObjects, TextStringsAskTheirForm) {
  const struct {
    Answer answer;
    std::size_t size;
  } cases[] = {{Answer::Yes, 4}, {Answer::No, 5}, {Answer::Cancel, 5}};
  int n = 0;
  for (const auto& c : cases) {
    prompter.answers = {c.answer};
    // Each run uses a new name (s0, s1, s2), so no clash refuses it.
    TTreeNode* node = Run(module, "NuovoMpg1", ("s" + std::to_string(n++)).c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(prompter.LastMessageId(), 558);
    EXPECT_EQ(UnpackedNodeBytes(node)->size(), c.size);
  }
}

// Through the command layer: a new object of each kind in an image, saved,
// and the image opened again: each file is there and its model reads it.
TEST(NewObjectsEndToEnd, EveryKindIsSavedAndReadBackAfterReopening) {
  // The message table and StillFileList are process-wide, so both are cleared before this test.
  ResetMessagesToDefaults();
  StillFileList.clear();
  TestDir dir("newobjects");
  testimage::ImageOptions options;
  options.spareFileEntries = 8;
  const std::vector<std::uint8_t> bytes = testimage::BuildTestImage(2, testimage::WithProgramFiles(2), options).bytes;
  const std::filesystem::path image = dir.path() / "image.bin";
  std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  TTreeModel tree;
  TestHost host;
  TConfiguration config;
  FileCommands commands(tree, host, config);
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  ASSERT_TRUE(commands.OpenFile(image.string(), 2));

  // Builds "n" plus the extension without its dot. For example, ".mpg" gives "nmpg" and, later,
  // the file name "nmpg.mpg".
  const auto nameOf = [](const NewObjectKind& kind) { return std::string("n") + (kind.extension + 1); };
  TTreeNode* module = tree.GetFirstNode()->GetFirstChild();
  for (const NewObjectKind& kind : NewObjectKinds()) {
    prompter.inputs = {nameOf(kind)};
    prompter.answers = {Answer::No};  // text strings: the long form
    ASSERT_NE(NewObjectCommand(tree, module, kind), nullptr) << kind.extension;
  }
  // Saves and then reopens the same image, so the second lookup sees only what the save wrote.
  ASSERT_TRUE(commands.SaveFirmware(false));
  ASSERT_TRUE(commands.OpenFile(image.string(), 2));
  module = tree.GetFirstNode()->GetFirstChild();
  for (const NewObjectKind& kind : NewObjectKinds()) {
    const std::string name = nameOf(kind) + kind.extension;
    TTreeNode* node = FindSiblingNamed(module->GetFirstChild(), name);
    ASSERT_NE(node, nullptr) << name;
    EXPECT_EQ(ReadsBack(node), "") << name;
  }
  // The text strings were made with No, the long form, and keep their 5 bytes through the round
  // trip.
  EXPECT_EQ(UnpackedNodeBytes(FindSiblingNamed(module->GetFirstChild(), "nmpg.mpg"))->size(), 5u);
}

}  // namespace
}  // namespace vespera::shell
