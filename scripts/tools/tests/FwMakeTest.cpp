// The images of fwmake hold real objects: every file opens through its model
// (as the editors open it), the Nokia kinds save, and Zetra lists an exported
// image without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/testing/RunProgram.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/PackedNode.h"
#include "objects/model/Palette.h"
#include "objects/model/Panel.h"
#include "objects/model/Still.h"
#include "objects/model/Strings.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/Decompiler.h"

namespace vespera::testimage {
namespace {

namespace fs = std::filesystem;

ProgramRun RunTool(const std::string& program, const ScratchDir& dir, const std::vector<std::string>& args) {
  return vespera::RunProgram(program, args, dir.Path("out.txt"), dir.Path("err.txt"));
}

std::string Ext(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Opens `node` through the model of its family; the family's name, or "" when refused.
std::string OpenWithModel(TTreeNode* node) {
  const std::string ext = Ext(node->Text());
  std::string error;
  if (ext == "luz") return TMHWPalette::Create(node, &error) ? "palette" : "";
  if (ext == "imz") return TMHWImage::Create(node, &error) ? "image" : "";
  if (ext == "icz") {
    auto icons = TMHWIconLib::Create(node, &error);
    return icons && icons->Icons.size() == 3 ? "icons" : "";
  }
  if (ext == "mpg") return TMHWStringsList::Create(node, &error) ? "strings" : "";
  if (ext == "paz") return TMHWPanel::Create(node, PanelSettings{}, &error) ? "panel" : "";
  if (ext == "clz") return TMHWClass::Create(node, &error) ? "class" : "";
  if (ext == "app") return TMHWApplication::Create(node, &error) ? "application" : "";
  if (ext == "cpz") {
    std::string source;
    for (const std::string& line : DecompileToSource(*node)) source += line + "\n";
    return source.find("Write_Trace") != std::string::npos ? "script" : "";
  }
  if (ext == "fnu") {
    StillFrame frame;
    return DecodeStillFrame(std::span(node->Data()->data(), static_cast<std::size_t>(node->Data()->Size)), frame)
               ? "still"
               : "";
  }
  return "";
}

// The scripts are decompiled with the instruction table of the program.
class FwMakeObjects : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  }
};

TEST_P(FwMakeObjects, EveryFileOpensInItsModel) {
  const int kind = GetParam();
  ScratchDir dir;
  const std::string made = dir.Path("made.bin").string();
  const ProgramRun r = RunTool(FWMAKE_PATH, dir, {std::to_string(kind), made});
  ASSERT_EQ(r.status, 0) << r.err;
  // Opened as the program opens it (kind 5 with its HDL table).
  TTreeModel tree;
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TFirmware fw(made, kind, tree, kind == 5);
  ASSERT_TRUE(fw.Loaded);
  std::map<std::string, int> families;
  for (TTreeNode* n = tree.GetFirstNode(); n; n = n->GetNext()) {
    if (n->IsDirectory() || !n->Parent() || n->Parent()->Text() == "HDL") continue;
    const std::string family = OpenWithModel(n);
    EXPECT_NE(family, "") << n->Text() << " does not open";
    ++families[family];
  }
  // A patch file's section holds the first two modules.
  const bool patch = kind >= 43;
  EXPECT_EQ(families["application"], patch ? 2 : 3);
  EXPECT_EQ(families["script"], patch ? 1 : 2);
  EXPECT_EQ(families["panel"], patch ? 2 : 3);
  for (const char* family : {"class", "palette", "image", "icons", "strings", "still"})
    EXPECT_EQ(families[family], 1) << family;
  // Kind 5 carries its HDL table: the open shows no message.
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front().text;
  if (kind == 5) {
    EXPECT_NE(tree.GetFirstNode()->GetNextSibling(), nullptr);
    EXPECT_EQ(tree.GetFirstNode()->GetNextSibling()->Text(), "HDL");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FwMakeObjects, ::testing::Values(2, 5, 13, 37, 44),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

// Every module of the Nokia kinds holds its "<module>.app": their saver takes the image.
TEST(FwMake, TheNokiaKindsSave) {
  for (int kind : {5, 6}) {
    ScratchDir dir;
    const std::string made = dir.Path("made.bin").string(), saved = dir.Path("saved.bin").string();
    ASSERT_EQ(RunTool(FWMAKE_PATH, dir, {std::to_string(kind), made}).status, 0);
    const ProgramRun r = RunTool(FWDUMP_PATH, dir, {std::to_string(kind), made, "--save", saved});
    EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
    const ProgramRun again = RunTool(FWDUMP_PATH, dir, {std::to_string(kind), saved});
    // The modules and files come back (the lengths the HDL branch shows follow the layout).
    const auto modules = [](const std::string& out) { return out.substr(0, out.find("D HDL\n")); };
    EXPECT_EQ(modules(again.out), modules(r.out)) << kind;
  }
}

// The fonts of an image made with --fonts are found (their table, not a
// panel's font name) and, as the program saves them, go back unchanged.
TEST(FwMake, TheFontsOfEveryFontKindAreFoundAndSaveUnchanged) {
  for (int kind : {1, 5, 6, 14, 32, 37, 38}) {
    ScratchDir dir;
    const std::string made = dir.Path("made.bin").string();
    ASSERT_EQ(RunTool(FWMAKE_PATH, dir, {std::to_string(kind), made, "--fonts"}).status, 0) << kind;
    TTreeModel tree;
    ScriptedPrompter prompter;
    ScopedPrompter scope(&prompter);
    TFirmware fw(made, kind, tree, kind == 5);
    ASSERT_TRUE(fw.Loaded) << kind;
    TMHWFont table;
    ASSERT_TRUE(LoadFontTable(table, fw, false, "", false)) << kind;
    ASSERT_EQ(table.LoadedFonts(), kind == 38 ? 2 : 3) << kind;
    EXPECT_EQ(table.Fonts[0].Name, kind == 6 ? "eurost" : "fudemi") << kind;
    fw.SavePath = dir.Path("saved.bin").string();
    const bool saved = fw.Save(false, &table);
    ASSERT_TRUE(saved) << kind << ": " << (prompter.asked.empty() ? "" : prompter.asked.back().text);
    TTreeModel tree2;
    TFirmware again(fw.SavePath, kind, tree2, kind == 5);
    ASSERT_TRUE(again.Loaded) << kind;
    TMHWFont reread;
    ASSERT_TRUE(LoadFontTable(reread, again, false, "", false)) << kind;
    ASSERT_EQ(reread.LoadedFonts(), table.LoadedFonts()) << kind;
    for (int i = 0; i < table.LoadedFonts(); ++i)
      for (int c = 32; c < 256; ++c) EXPECT_EQ(reread.GlyphBits(i, c), table.GlyphBits(i, c)) << kind << " " << i << " " << c;
  }
}

// Zetra lists the objects of an exported image without an error, each family in its listing.
TEST(FwMake, ZetraListsAnExportedImage) {
  ScratchDir dir;
  const std::string made = dir.Path("made.bin").string();
  ASSERT_EQ(RunTool(FWMAKE_PATH, dir, {"13", made}).status, 0);
  std::ifstream in(made, std::ios::binary);
  auto run = LoadBytes(dir, 13, std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {}), "made.bin");
  ASSERT_TRUE(run->fw->Loaded);
  ExtractNodeToDir(run->tree.GetFirstNode(), dir.path(), false, "made.bin");
  fs::rename(dir.Path("~made.bin"), dir.Path("vol"));
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const ProgramRun zetra = vespera::RunProgram(VESPERA_TEST_BIN_DIR "/Zetra", {"vol", "sq"}, dir.Path("zetra.txt"),
                                               dir.Path("zetra-err.txt"));
  fs::current_path(previous);
  EXPECT_EQ(zetra.status, 0) << zetra.out;
  EXPECT_NE(zetra.out.find("  0 Errors"), std::string::npos) << zetra.out;
  auto listing = [&](const char* extension) {
    std::ifstream file(dir.Path(std::string("vol") + extension), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  struct Case {
    const char* extension;
    const char* holds;
  };
  const Case cases[] = {
      {".var", "Class   counter"}, {".pas", "menu1.paz"},  {".aps", "MENUS.app"},
      {".ccc", "counter.COUNT"},
      {".ccc", "Write_Trace"},   {".dat", "icons.icz"},  {".dat", "L1_STR"},
      {".dat", "colors.luz"},    {".cod", "start.cpz"},
  };
  for (const Case& c : cases)
    EXPECT_NE(listing(c.extension).find(c.holds), std::string::npos) << c.extension << " " << c.holds;
  // The scripts' class is found: their variables carry names.
  EXPECT_EQ(listing(".ccc").find("_ERROR_"), std::string::npos) << listing(".ccc");
}

}  // namespace
}  // namespace vespera::testimage
