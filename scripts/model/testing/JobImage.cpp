#include "scripts/model/testing/JobImage.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
#include <tuple>

#include "base/files/SafeFile.h"
#include "base/testing/SpawnChildRunner.h"
#include "base/testing/TestDir.h"

#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "scripts/model/testing/ScriptTree.h"
#include "zetra/script/testing/EndedScripts.h"

namespace vespera::job_testing {

namespace {

TTreeNode* Packed(TTreeModel& tree, TTreeNode* parent, const std::string& name, const std::vector<std::uint8_t>& bytes,
                  int imageIndex) {
  // ImageIndex and SelectedIndex both take the type index, so the node shows as that type whether
  // it is selected or not.
  TTreeNode* n = script_testing::PackedFile(tree, parent, name, bytes);
  n->ImageIndex = imageIndex;
  n->SelectedIndex = imageIndex;
  return n;
}

std::string Numbered(const char* format, int n) {
  // snprintf cuts a result longer than 31 characters short; the names made here ("s%03d.cpi",
  // "mod%d") stay well inside that.
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// The two classes every generated script names.
std::vector<std::uint8_t> BasicClassBytes() {
  using script_testing::Variable;
  return script_testing::ClassBytes("Basic", {Variable("COUNT"), Variable("NAME", 0), Variable("TOTAL")});
}
std::vector<std::uint8_t> MenuClassBytes() {
  using script_testing::Variable;
  return script_testing::ClassBytes("menu", {Variable("VALUE", 3), Variable("TEXT", 0)});
}

// The generated scripts as Zetra's source compiler writes them, by name;
// made once per program for each shape.
const std::map<std::string, std::vector<std::uint8_t>>& CompilerFormScripts(const JobImageShape& shape) {
  using Key = std::tuple<int, std::size_t, std::uint32_t, bool>;
  // Keyed by every field of the shape that changes the scripts. std::map keeps its elements in
  // place, so a returned reference stays valid when later shapes are added.
  static std::map<Key, std::map<std::string, std::vector<std::uint8_t>>> made;
  const Key key{shape.scripts, shape.scriptBytes, shape.seed, shape.textsStored};
  if (auto it = made.find(key); it != made.end()) return it->second;
  namespace fs = std::filesystem;
  // The scratch folder serves only the Zetra runs; the cached bytes outlive it.
  TestDir dir("jobimage");
  const fs::path volume = dir.path() / "gen";
  // The classes the scripts name: Zetra writes no script whose classes it cannot find.
  const auto writePacked = [&](const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    const std::vector<std::uint8_t> packed = PackBytes(bytes.data(), bytes.size());
    fs::create_directories(path.parent_path());
    WriteFileReplacing(path, std::string(reinterpret_cast<const char*>(packed.data()), packed.size()), nullptr,
                       Durability::NoSync);
  };
  writePacked(volume / "basic" / "basic.cla", BasicClassBytes());
  writePacked(volume / "mod0" / "menu.cla", MenuClassBytes());
  for (int s = 0; s < shape.scripts; ++s) {
    // Sizes step through a cycle of four. With scriptBytes 100, scripts 0 to 3 are 100, 150, 200
    // and 250 bytes, and script 4 starts again at 100. Each script gets its own seed, shape.seed
    // plus its number.
    const std::size_t size = shape.scriptBytes + static_cast<std::size_t>(s % 4) * shape.scriptBytes / 2;
    const std::vector<std::uint8_t> script =
        zetra_test::GenerateEndedScript(shape.seed + static_cast<std::uint32_t>(s), size);
    const std::vector<std::uint8_t> packed = PackBytes(script.data(), script.size());
    fs::create_directories(volume / "mod");
    WriteFileReplacing(volume / "mod" / Numbered("s%03d.cpi", s),
                       std::string(reinterpret_cast<const char*>(packed.data()), packed.size()), nullptr,
                       Durability::NoSync);
  }
  // Decompiled, compiled from the source and every script written ("C").
  SpawnChildRunner runner;
  for (const char* options : {"qc", "qB", "qCs"}) {
    RunCaptured(runner, {ZetraProgram(), {"gen", options}, dir.path()});
    if (shape.textsStored && options == std::string_view("qc")) {
      // Slot 0 is Basic, its variable 1 NAME.
      std::string source;
      ReadWholeFile(dir.path() / "gen.ccc", source);
      // This prefix goes before each text that starts with "note ". It turns the text into a value
      // assigned to variable 1 of slot 0, so the compiled scripts store their texts.
      const std::string target = "_ERROR_0000._ERROR_0001 = ";
      // After the insert at `at`, the found text has moved to at + target.size(). Searching from
      // one past that skips both the text and the inserted prefix, so the loop moves on and ends.
      for (std::size_t at = source.find("\"note "); at != std::string::npos;
           at = source.find("\"note ", at + target.size() + 1))
        source.insert(at, target);
      WriteFileReplacing(dir.path() / "gen.ccc", source, nullptr, Durability::NoSync);
    }
  }
  auto& scripts = made[key];
  for (int s = 0; s < shape.scripts; ++s) {
    std::string packed;
    // The written scripts are read from the "Nuevo" folder under the scratch folder. They are
    // unpacked, so the map holds plain script bytes, and Packed packs them again for the tree.
    ReadWholeFile(dir.path() / "Nuevo" / "mod" / Numbered("s%03d.cpi", s), packed);
    scripts[Numbered("s%03d.cpi", s)] =
        UnpackBytes(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
  }
  return scripts;
}

}  // namespace

std::string ZetraProgram() { return std::string(VESPERA_TEST_BIN_DIR) + "/Zetra"; }

TTreeNode* BuildJobImage(TTreeModel& tree, const JobImageShape& shape) {
  using script_testing::ClassBytes;
  using script_testing::Variable;
  TTreeNode* root = ui::testing::Dir(tree, nullptr, shape.imageName);
  TTreeNode* basic = ui::testing::Dir(tree, root, "basic");
  TTreeNode* modules[4];
  for (int m = 0; m < 4; ++m) modules[m] = ui::testing::Dir(tree, root, Numbered("mod%d", m));
  Packed(tree, basic, "basic.cla", BasicClassBytes(), kTypeClass);
  Packed(tree, modules[0], "menu.cla", MenuClassBytes(), kTypeClass);
  // Counting starts at 2 because Basic and menu take the first two of shape.classes. With classes
  // 6, c002 to c005 go to mod2, mod3, mod0 and mod1.
  for (int c = 2; c < shape.classes; ++c)
    Packed(tree, modules[c % 4], Numbered("c%03d.cla", c),
           ClassBytes(Numbered("Class%03d", c), {Variable("FIRST"), Variable("SECOND", 0), Variable("THIRD", 2, 4)}),
           kTypeClass);
  const auto& scripts = CompilerFormScripts(shape);
  for (int s = 0; s < shape.scripts; ++s) {
    const std::string name = Numbered("s%03d.cpi", s);
    // Scripts go round the four modules by number. The cache loop assigns the same names for s
    // below shape.scripts, so at() finds each one.
    Packed(tree, modules[s % 4], name, scripts.at(name), kTypeScript);
  }
  // The only file that is neither a class nor a script: 40 bytes in mod1.
  ui::testing::File(tree, modules[1], "logo.imz", std::vector<std::uint8_t>(40, 0x5A), kTypeImage);
  return root;
}

std::vector<std::pair<std::string, std::string>> StoredObjects(const TTreeModel& tree) {
  std::vector<std::pair<std::string, std::string>> out;
  const TTreeNode* root = tree.GetFirstNode();
  // Only two levels are walked: each child of the first top node is a module, and each of its
  // children is a file. Deeper nodes and files directly under the root are left out.
  for (const TTreeNode* m = root ? root->GetFirstChild() : nullptr; m; m = m->GetNextSibling())
    for (const TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling()) {
      const TNodeData* d = f->Data();
      // Folders and nodes without data are skipped. The data is copied as a byte string of length
      // Size.
      if (!d || f->IsDirectory()) continue;
      out.emplace_back(m->Text() + "/" + f->Text(),
                       std::string(reinterpret_cast<const char*>(d->data()), static_cast<std::size_t>(d->Size)));
    }
  return out;
}

TTreeNode* NodeAt(const TTreeModel& tree, const std::string& module, const std::string& file) {
  const TTreeNode* root = tree.GetFirstNode();
  // Gives the first match in tree order. It returns nullptr when the tree is empty or no module of
  // that name holds the file.
  for (TTreeNode* m = root ? root->GetFirstChild() : nullptr; m; m = m->GetNextSibling())
    if (m->Text() == module)
      for (TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling())
        if (f->Text() == file) return f;
  return nullptr;
}

bool AddOneToFirstConstant(std::vector<std::string>& lines) {
  for (std::string& l : lines)
    if (const std::size_t at = l.find(" = 0x"); at != std::string::npos) {
      // Only the first line with " = 0x" changes: "X = 0x5;" becomes "X = 1 + 0x5;", which changes
      // the value. The function returns false when no line has such an assignment.
      l.replace(at, 5, " = 1 + 0x");
      return true;
    }
  return false;
}

const std::vector<SourceEdit>& NestedSwitchEdits() {
  static const std::vector<SourceEdit> edits = [] {
    const std::string typed =
        "\t\tswitch(Basic.COUNT) {\n\t\tcase 1:\n\t\t\tBasic.TOTAL = 2;\n\t\tdefault:\n"
        "\t\t\tBasic.TOTAL = 5;\n\t\t}\n\t\tBasic.TOTAL = 3;\n";
    const std::string listed =
        "\t\tswitch(Basic.COUNT) {\n\t\tcase 0x1:\n\t\t\tBasic.TOTAL = 0x2;\n\t\tdefault:\n"
        "\t\t\tBasic.TOTAL = 0x5;\n\t\t}\n\t\tBasic.TOTAL = 0x3;\n";
    struct Around {
      const char* What;
      std::string Open, Close, OpenListed, CloseListed;
    };
    // The same switch is wrapped in six enclosing statements; with the two comment cases below,
    // the list holds eight edits.
    const Around arounds[] = {
        {"a switch nested in an if", "\tif(Basic.COUNT) {\n", "\t}\n", "\tif(Basic.COUNT) {\n", "\t}\n"},
        {"a switch nested in an else", "\tif(Basic.COUNT) {\n\t\tBasic.TOTAL = 4;\n\t}\n\telse {\n", "\t}\n",
         "\tif(Basic.COUNT) {\n\t\tBasic.TOTAL = 0x4;\n\t}\n\telse {\n", "\t}\n"},
        {"a switch nested in a while", "\twhile(Basic.COUNT) {\n", "\t}\n", "\twhile(Basic.COUNT) {\n", "\t}\n"},
        {"a switch nested in a for", "\tfor(Basic.COUNT = 0; Basic.COUNT <= 3; Basic.COUNT += 1) {\n", "\t}\n",
         "\tfor(Basic.COUNT = 0x0; Basic.COUNT <= 0x3; Basic.COUNT += 0x1) {\n", "\t}\n"},
        {"a switch nested in a do", "\tdo {\n", "\t} while(Basic.COUNT);\n", "\tdo {\n", "\t} while(Basic.COUNT);\n"},
        {"a switch nested in another switch's case", "\tswitch(Basic.TOTAL) {\n\tcase 7:\n",
         "\tcase 8:\n\t\tBasic.COUNT = 9;\n\t}\n", "\tswitch(Basic.TOTAL) {\n\tcase 0x7:\n",
         "\tcase 0x8:\n\t\tBasic.COUNT = 0x9;\n\t}\n"},
    };
    std::vector<SourceEdit> out;
    for (const Around& a : arounds)
      out.push_back({a.What, a.Open + typed + a.Close, a.OpenListed + listed + a.CloseListed});
    out.push_back({"comments first under a case label and under default",
                   "\tswitch(Basic.COUNT) {\n\tcase 1:\n\t\t// under the label\n\t\tBasic.TOTAL = 2;\n\tdefault:\n"
                   "\t\t// under default\n\t\tBasic.TOTAL = 3;\n\t}\n",
                   "\tswitch(Basic.COUNT) {\n\tcase 0x1:\n\t\t// under the label\n\t\tBasic.TOTAL = 0x2;\n\tdefault:\n"
                   "\t\t// under default\n\t\tBasic.TOTAL = 0x3;\n\t}\n"});
    // The typed comment stands beside the label, while the listing puts it on its own line under
    // the label, indented like the statement that follows.
    out.push_back({"a comment beside a case label",
                   "\tswitch(Basic.COUNT) {\n\tcase 1: // beside the label\n\t\tBasic.TOTAL = 2;\n\t}\n",
                   "\tswitch(Basic.COUNT) {\n\tcase 0x1:\n\t\t// beside the label\n\t\tBasic.TOTAL = 0x2;\n\t}\n"});
    return out;
  }();
  return edits;
}

}  // namespace vespera::job_testing
