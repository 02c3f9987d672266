// Fuzz target: the files-order list reader of File › Import (".def",
// ".glu", ".upg"). Byte 0 picks the list's extension (modulo 3; ".upg"
// updates the tree in place), the rest is the list. It is imported into a
// kind-2 test image opened afresh, from a folder that holds the files
// "boot.cpz", "menu1.paz" and "sub/logo.imz" and, beside the folder, one
// file that no list may reach. Properties:
//   - every module and file of the tree has a plain one-component name;
//   - no file node holds the bytes of the file outside the folder;
//   - the files-order text of the tree names each module and file once.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/messages/Prompter.h"
#include "base/text/PlainName.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeModel.h"
#include "fuzz/FirmwareInput.h"
#include "fuzz/FuzzCheck.h"
#include "shell/core/Configuration.h"
#include "shell/core/FileCommands.h"

namespace {

using namespace vespera;
using namespace vespera::shell;
namespace fs = std::filesystem;

struct QuietHost : FileCommandHost {
  FileOptions Options() const override { return FileOptions{}; }
  bool IsModified() const override { return false; }
  void SetModified(bool) override {}
  void SetProgressText(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  SettledEdits CloseAllEditors() override { return {}; }
  bool CloseNodeEditor(TTreeNode*) override { return true; }
  bool NodeInUse(const TTreeNode*) const override { return false; }
  void ApplyChanges(const CommandChanges&) override {}
  void UpdateActions() override {}
};

const std::string kOutside = "OUTSIDE-THE-LIST-FOLDER";

std::vector<std::uint8_t> Text(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// The image and the list folder, written once.
const fs::path& Prepared() {
  static const fs::path image = [] {
    const fs::path folder = vespera::fuzzing::ScratchFolder();
    fs::create_directories(folder / "list" / "sub");
    vespera::fuzzing::WriteScratchFile(folder / "list" / "boot.cpz", Text("boot bytes"));
    vespera::fuzzing::WriteScratchFile(folder / "list" / "menu1.paz", Text("menu bytes"));
    vespera::fuzzing::WriteScratchFile(folder / "list" / "sub" / "logo.imz", Text("logo bytes"));
    vespera::fuzzing::WriteScratchFile(folder / "secret.bin", Text(kOutside));
    const fs::path path = folder / "image.bin";
    vespera::fuzzing::WriteScratchFile(path, testimage::BuildTestImage(2, testimage::SampleModules()).bytes);
    return path;
  }();
  return image;
}

bool HoldsOutsideFile(const TTreeNode* node) {
  const TNodeData* d = node->Data();
  if (!d || d->Size != static_cast<std::int32_t>(kOutside.size())) return false;
  return std::equal(kOutside.begin(), kOutside.end(), d->data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const fs::path& image = Prepared();
  static const char* const kExtensions[] = {".def", ".glu", ".upg"};
  const fs::path list = vespera::fuzzing::ScratchFolder() / "list" / (std::string("order") + kExtensions[data[0] % 3]);
  vespera::fuzzing::WriteScratchFile(list, std::vector<std::uint8_t>(data + 1, data + size));

  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  QuietHost host;
  TConfiguration config;
  FileCommands commands(tree, host, config);
  if (!commands.OpenFile(image.string(), 2)) FUZZ_CHECK(false, "the test image does not open");
  commands.ImportFileOrderFrom(list.string());

  TTreeNode* root = tree.GetFirstNode();
  FUZZ_CHECK(root != nullptr, "the import removed the image's root");
  std::size_t modules = 0, files = 0;
  for (TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling()) {
    FUZZ_CHECK(IsPlainFileName(m->Text()), "a module of the imported list has no plain name");
    ++modules;
    for (TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling()) {
      FUZZ_CHECK(IsPlainFileName(f->Text()), "a file of the imported list has no plain name");
      FUZZ_CHECK(!HoldsOutsideFile(f), "the list reached a file outside its folder");
      ++files;
    }
  }
  const std::string order = FileOrderText(root);
  std::size_t sectionLines = 0, fileLines = 0;
  for (std::size_t at = 0; at < order.size();) {
    const std::size_t end = order.find("\r\n", at);
    const std::string line = order.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind("SECTION", 0) == 0) ++sectionLines;
    if (line.rfind("FILE", 0) == 0) ++fileLines;
    if (end == std::string::npos) break;
    at = end + 2;
  }
  FUZZ_CHECK(sectionLines == modules && fileLines == files, "the files-order text does not name the tree");
  return 0;
}
