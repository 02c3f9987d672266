// Fuzz target: the loaders of all 47 firmware kinds, the font readers of the
// kinds that carry fonts and the HDL reader (kinds 5 and 6 with ParseHdl).
// The input is a recipe of fuzz/FirmwareInput.h. Properties:
//   - a refused load shows a message and leaves no node behind;
//   - an accepted load gives file nodes whose byte counts fit the file;
//   - fonts read from an image, written back unchanged and read again are
//     the same fonts (fuzz/FontChecks.h).
#include <algorithm>
#include <cstdint>
#include <sstream>

#include "base/messages/Prompter.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/tree/TreeModel.h"
#include "fuzz/FirmwareInput.h"
#include "fuzz/FontChecks.h"
#include "fuzz/FuzzCheck.h"

namespace {

using namespace vespera;

void CheckTree(const TFirmware& fw, const TTreeModel& tree) {
  for (TTreeNode* n = tree.GetFirstNode(); n; n = n->GetNext()) {
    const TNodeData* d = n->Data();
    FUZZ_CHECK(d != nullptr, "a node without data");
    if (n->IsDirectory()) continue;
    FUZZ_CHECK(d->Size >= 0, "a file node with a negative size");
    FUZZ_CHECK(static_cast<std::uint32_t>(d->Size) <= std::max(fw.FileSize, fw.ImageSize),
               "a file node longer than the image");
    FUZZ_CHECK(d->Buffer.size() == static_cast<std::size_t>(d->Size) + 1, "a file node's buffer differs from its size");
  }
  std::ostringstream text;
  DumpTree(fw, tree, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vespera::fuzzing::FirmwareCase decoded;
  if (!vespera::fuzzing::DecodeFirmwareCase(data, size, decoded)) return 0;
  const vespera::fuzzing::FirmwareCase* c = &decoded;
  const auto path = vespera::fuzzing::ScratchFolder() / "image.bin";
  vespera::fuzzing::WriteScratchFile(path, c->File);

  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TFirmware fw(path.string(), c->Kind, tree, c->ParseHdl, c->DeleteOldData);
  if (!fw.Loaded) {
    FUZZ_CHECK(tree.RootCount() == 0, "a refused load left nodes behind");
    FUZZ_CHECK(!prompter.asked.empty(), "a load was refused without a message");
    return 0;
  }
  FUZZ_CHECK(tree.RootCount() >= 1, "an accepted load made no root");
  CheckTree(fw, tree);
  const FontSource source = FontSourceOfKind(fw.FwType, false);
  if (source != FontSource::FontFiles) fuzzing::CheckFontWriteBack(FontImageOf(fw), source == FontSource::ImageBigEndian);
  return 0;
}
