// Fuzz target: the loaders of all 47 firmware kinds, the font readers of the
// kinds that carry fonts and the HDL reader (kinds 5 and 6 with ParseHdl).
// The input is a recipe of fuzz/FirmwareInput.h. Properties:
//   - a refused load shows a message and leaves no node behind;
//   - an accepted load gives file nodes whose byte counts fit the file;
//   - fonts read from an image, written back unchanged and read again are
//     the same fonts (unless crafted pointers make their parts overlap).
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages/Prompter.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/tree/TreeModel.h"
#include "fuzz/FirmwareInput.h"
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

// Every font's name, height and size and the stored bits of its glyphs.
// Characters 0..31 of "fudemi" and "eurost" are left out: the writer gives
// them the one glyph of character 32.
std::vector<std::vector<std::uint8_t>> FontLines(const TMHWFont& table) {
  std::vector<std::vector<std::uint8_t>> lines;
  for (int i = 0; i < table.LoadedFonts(); ++i) {
    const TFuente& f = table.Fonts[static_cast<std::size_t>(i)];
    std::vector<std::uint8_t> line(f.Name.begin(), f.Name.end());
    line.insert(line.end(), {0, f.Height, f.Size, f.HeaderByte8});
    for (int c = f.SharesLowGlyphs() ? 32 : 0; c < 256; ++c) {
      const std::vector<std::uint8_t> bits = table.GlyphBits(i, c);
      line.push_back(f.Chars[static_cast<std::size_t>(c)].Width);
      line.insert(line.end(), bits.begin(), bits.end());
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// True when a glyph shares bytes with a header, a width table, a glyph
// slot or another glyph of other bits (only crafted tables do): writing the
// fonts back then changes what the other one reads.
bool LayoutOverlaps(const TMHWFont& table) {
  struct Span {
    std::int64_t from, to;
    int font, width;  // glyphs; font -1 for the other parts
  };
  std::vector<Span> spans;
  for (int i = 0; i < table.LoadedFonts(); ++i) {
    const TFuente& f = table.Fonts[static_cast<std::size_t>(i)];
    spans.push_back({f.HeaderPos, std::int64_t{f.HeaderPos} + 11, -1, 0});
    spans.push_back({f.WidthTablePos, std::int64_t{f.WidthTablePos} + 256, -1, 0});
    if (!f.CharsRead) continue;
    for (const TFontChar& ch : f.Chars) {
      spans.push_back({ch.PointerPos, std::int64_t{ch.PointerPos} + 4, -1, 0});
      if (ch.Width == 0) continue;
      spans.push_back({ch.GlyphPos, ch.GlyphPos + std::int64_t{GlyphStoredLength(ch.Width, f.Height, true)}, i, ch.Width});
    }
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  for (std::size_t k = 1; k < spans.size(); ++k) {
    const Span& a = spans[k - 1];
    const Span& b = spans[k];
    if (b.from >= a.to) continue;
    const bool sameGlyph = a.font >= 0 && b.font >= 0 && a.from == b.from && a.to == b.to && a.width == b.width &&
                           table.Fonts[static_cast<std::size_t>(a.font)].Height ==
                               table.Fonts[static_cast<std::size_t>(b.font)].Height;
    const bool bothParts = a.font < 0 && b.font < 0;
    if (!sameGlyph && !bothParts) return true;
  }
  return false;
}

// Reads the fonts, writes them back unchanged into a copy of the image and
// reads that copy: the same fonts come back, unless the table's parts
// overlap (LayoutOverlaps).
void CheckFonts(TFirmware& fw) {
  const FontSource source = FontSourceOfKind(fw.FwType, false);
  if (source == FontSource::FontFiles) return;
  TMHWFont table;
  if (!LoadFontTable(table, fw, false, std::string(), false) || LayoutOverlaps(table)) return;
  const auto before = FontLines(table);

  static std::vector<std::uint8_t> copy;  // reused: see DecodeFirmwareCase
  copy.assign(fw.Data.begin(), fw.Data.end());
  const std::span<std::uint8_t> image(copy.data(), fw.ImageLength());
  const bool written = source == FontSource::ImageBigEndian ? table.WriteToImageBE(image, fw.BaseAddr, fw.FwType)
                                                            : table.WriteToImageLE(image, fw.BaseAddr);
  FUZZ_CHECK(written, "unchanged fonts were refused by their writer");

  FontImage view = FontImageOf(fw);
  view.Data = copy.data();
  TMHWFont again;
  const bool read = source == FontSource::ImageBigEndian ? again.LoadFromImageBE(view) : again.LoadFromImageLE(view);
  FUZZ_CHECK(read, "fonts written back unchanged cannot be read again");
  FUZZ_CHECK(FontLines(again) == before, "fonts written back unchanged read differently");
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
  CheckFonts(fw);
  return 0;
}
