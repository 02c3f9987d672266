// Fuzz target: the font-table readers and writers and the HDL-table reader
// over small images (the firmware loader targets reach them only inside
// images of megabytes). Byte 0 picks a kind that carries fonts and byte 1
// the directory's module count; the rest is the image, at receiver address
// kFontTestBase.
//   - fonts written back unchanged read again the same (fuzz/FontChecks.h);
//   - a read font measures and draws any text inside its picture;
//   - an HDL table that reads holds only code inside the image, and its
//     branch gets one node per procedure.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/raster/Raster24.h"
#include "firmware/tree/TreeModel.h"
#include "fuzz/FontChecks.h"
#include "fuzz/FuzzCheck.h"

namespace {

using namespace vespera;

// Kinds 14 and 17 keep their table at a fixed offset past 1.5 MB: left out.
constexpr std::uint8_t kFontKinds[] = {1, 2, 5, 6, 10, 11, 15, 18, 20, 25, 26, 27, 29, 30, 32, 34, 35,
                                       36, 37, 38, 39, 40, 41};

void CheckDrawing(const TMHWFont& table, const std::vector<std::uint8_t>& text) {
  const std::string s(text.begin(), text.end());
  Raster24 picture(24, 16);
  PaletteEntries palette{};
  palette[1] = {255, 255, 255, 1};
  for (int i = 0; i < table.LoadedFonts(); ++i) {
    FUZZ_CHECK(table.TextWidth(s, i) >= 0, "a negative text width");
    table.DrawText(picture, s, palette, 1, 0, 2, i, PixelRect{0, 0, 23, 15});
    // Partly outside the picture: the rows and columns outside are skipped.
    for (unsigned char c : s) table.DrawCharBlended(picture, c, palette, 1, -3, -2, i);
  }
}

void CheckHdl(const std::vector<std::uint8_t>& image) {
  const std::span<const std::uint8_t> bytes(image.data(), image.size());
  HdlCodeAreaEnd(bytes, fuzzing::kFontTestBase);
  const auto signature = FindHdlSignature(bytes, 0);
  if (!signature) return;
  const auto table = ReadHdlTable(bytes, fuzzing::kFontTestBase, *signature);
  if (!table) return;
  for (const THdlEntry& e : table->Entries) {
    FUZZ_CHECK(e.CodeLength >= 0 && e.Address + e.CodeLength <= static_cast<std::int64_t>(image.size()),
               "HDL code outside the image");
  }
  TTreeModel tree;
  AddHdlBranch(tree, bytes, *table, DefaultInstructionName);
  FUZZ_CHECK(tree.RootCount() >= 1, "no HDL branch");
  int nodes = 0;
  for (const TTreeNode* n = tree.Root(tree.RootCount() - 1)->GetFirstChild(); n; n = n->GetNextSibling()) ++nodes;
  FUZZ_CHECK(nodes <= static_cast<int>(table->Entries.size()), "more HDL nodes than procedures");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  const std::uint8_t kind = kFontKinds[data[0] % sizeof kFontKinds];
  // The image with the zero byte the loaders put behind every image.
  std::vector<std::uint8_t> image(data + 2, data + size);
  image.push_back(0);
  const auto length = static_cast<std::uint32_t>(image.size() - 1);

  FontImage view{image.data(), length, length, length, fuzzing::kFontTestBase, kind, data[1] % 8u, 0};
  const bool bigEndian = FontSourceOfKind(kind, false) == FontSource::ImageBigEndian;
  fuzzing::CheckFontWriteBack(view, bigEndian);
  TMHWFont table;
  if (bigEndian ? table.LoadFromImageBE(view) : table.LoadFromImageLE(view)) {
    CheckDrawing(table, std::vector<std::uint8_t>(data + 2, data + std::min<std::size_t>(size, 40)));
  }

  image.pop_back();
  CheckHdl(image);
  return 0;
}
