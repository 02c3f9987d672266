// Fuzz target: load, save and load again, for every saver family. The input
// is a recipe of fuzz/FirmwareInput.h; bit 5 of its flag byte deletes the
// first file of the tree before saving and bit 6 adds a file to the first
// module. A load or a save that is refused ends the run: only what a saver
// accepts is checked, so the target tests each saver from the day it
// exists. Properties of an accepted save:
//   - the saved file is as long as the loaded one;
//   - it loads as the same kind to the tree that was saved, with the same
//     fonts (characters 0..31 of "fudemi" and "eurost" aside, which the
//     font writers give the glyph of character 32);
//   - saving the same tree again writes the same bytes.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages/Prompter.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"
#include "fuzz/FirmwareInput.h"
#include "fuzz/FontChecks.h"
#include "fuzz/FuzzCheck.h"

namespace {

using namespace vespera;
namespace fs = std::filesystem;

std::string TreeText(const TFirmware& fw, const TTreeModel& tree) {
  std::ostringstream text;
  DumpTree(fw, tree, text);
  return text.str();
}

// The fonts read from the image as a save writes them back (none when they
// came from the external files).
std::vector<std::vector<std::uint8_t>> FontLines(const TMHWFont& table) {
  if (!table.FromImage) return {};
  return vespera::fuzzing::FontsAsWritten(table);
}

// The open command's steps: the image, then its font table.
struct Opened {
  TTreeModel tree;
  std::unique_ptr<TFirmware> fw;
  TMHWFont fonts;
};

std::unique_ptr<Opened> Open(const fs::path& path, const vespera::fuzzing::FirmwareCase& c, bool deleteOldData) {
  auto o = std::make_unique<Opened>();
  o->fw = std::make_unique<TFirmware>(path.string(), c.Kind, o->tree, c.ParseHdl, deleteOldData);
  if (o->fw->Loaded)
    LoadFontTable(o->fonts, *o->fw, false, vespera::fuzzing::ScratchFolder().string() + "/", false);
  return o;
}

// The first file node of the first root, or nullptr.
TTreeNode* FirstFile(const TTreeModel& tree) {
  for (TTreeNode* n = tree.GetFirstNode(); n; n = n->GetNext())
    if (!n->IsDirectory()) return n;
  return nullptr;
}

void Edit(TTreeModel& tree, std::uint8_t flags) {
  if (flags & 32) {
    if (TTreeNode* f = FirstFile(tree)) DeleteNode(f);
  }
  if (flags & 64) {
    TTreeNode* root = tree.RootCount() > 0 ? tree.Root(0) : nullptr;
    TTreeNode* module = root ? root->GetFirstChild() : nullptr;
    if (module && module->IsDirectory()) {
      std::vector<std::uint8_t> bytes(100);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
      AddFileNode(bytes.data(), static_cast<std::int32_t>(bytes.size()), "FUZZ.DAT", module, tree);
    }
  }
}

bool SaveTo(Opened& o, const fs::path& path) {
  CurrentFirmware = o.fw.get();
  o.fw->SavePath = path.string();
  const bool saved = o.fw->Save(false, &o.fonts);
  CurrentFirmware = nullptr;
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vespera::fuzzing::FirmwareCase decoded;
  if (!vespera::fuzzing::DecodeFirmwareCase(data, size, decoded)) return 0;
  const vespera::fuzzing::FirmwareCase* c = &decoded;
  const fs::path& folder = vespera::fuzzing::ScratchFolder();
  const fs::path input = folder / "image.bin", saved = folder / "saved.bin", again = folder / "again.bin";
  vespera::fuzzing::WriteScratchFile(input, c->File);
  std::error_code ec;
  fs::remove(saved, ec);
  fs::remove(again, ec);

  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  auto first = Open(input, *c, c->DeleteOldData);
  if (!first->fw->Loaded) return 0;
  Edit(first->tree, data[1]);
  const std::string tree = TreeText(*first->fw, first->tree);
  const auto fonts = FontLines(first->fonts);
  if (!SaveTo(*first, saved)) return 0;

  // Image-sized buffers kept from run to run, as the decoded case's.
  static std::vector<std::uint8_t> bytes, bytesAgain;
  vespera::fuzzing::ReadScratchFile(saved, bytes);
  FUZZ_CHECK(bytes.size() == c->File.size(), "the saved file is not as long as the loaded one");
  FUZZ_CHECK(SaveTo(*first, again), "a second save of the same tree was refused");
  vespera::fuzzing::ReadScratchFile(again, bytesAgain);
  FUZZ_CHECK(bytesAgain == bytes, "two saves of the same tree differ");

  auto reloaded = Open(saved, *c, false);
  FUZZ_CHECK(reloaded->fw->Loaded, "a saved image does not load");
  FUZZ_CHECK(TreeText(*reloaded->fw, reloaded->tree) == tree, "a saved image loads to another tree");
  FUZZ_CHECK(FontLines(reloaded->fonts) == fonts, "a saved image loads with other fonts");
  return 0;
}
