/*
 * Builds the unpacked bytes of image files and icon libraries, stores them packed in tree nodes,
 * and reads them back through NodePictureSource, which unpacks a node and parses the same layouts
 * the builders write. Two-byte fields are big-endian, high byte first. In UniformPicture and
 * IconPicture a row takes width / 2 bytes, so odd widths lose a column's byte. Reads counts every
 * read attempt, the failed ones included.
 */
#include "objects/model/testing/PanelTestPictures.h"

#include <algorithm>
#include <memory>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::fixtures {

namespace {

void PutU16(PanelBytesVector& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// Big-endian read of in[at] and in[at + 1]; callers check the size before calling.
std::uint32_t U16(const PanelBytesVector& in, std::size_t at) { return (in[at] << 8) | in[at + 1]; }

PanelBytesVector Unpacked(const TTreeNode& node) {
  const TNodeData* data = node.Data();
  // A node without data or with size 0 or less gives an empty vector, which both readers refuse
  // through their size < 4 check.
  if (!data || data->Size <= 0) return {};
  return UnpackBytes(data->data(), static_cast<std::size_t>(data->Size));
}

}  // namespace

PanelBytesVector ImageFileBytes(const IndexedPicture& picture) {
  PanelBytesVector out;
  out.reserve(4 + picture.Pixels.size());
  PutU16(out, static_cast<std::size_t>(picture.Width));
  PutU16(out, static_cast<std::size_t>(picture.Height));
  out.insert(out.end(), picture.Pixels.begin(), picture.Pixels.end());
  return out;
}

PanelBytesVector IconLibraryBytes(const std::vector<std::pair<std::string, IndexedPicture>>& icons) {
  PanelBytesVector entries, offsets;
  for (const auto& [name, picture] : icons) {
    // The offset is taken before the entry is appended, so it is the entry's start within the
    // entries, counted from the end of the offset table.
    PutU16(offsets, entries.size());
    entries.insert(entries.end(), name.begin(), name.end());
    entries.push_back(0);
    // Width and height get one byte each, so only values up to 255 come back unchanged.
    entries.push_back(static_cast<std::uint8_t>(picture.Width));
    entries.push_back(static_cast<std::uint8_t>(picture.Height));
    entries.push_back(0);
    entries.insert(entries.end(), picture.Pixels.begin(), picture.Pixels.end());
  }
  PanelBytesVector out;
  // Offsets plus entries is the file length minus these four header bytes: one icon "A" of one
  // pixel byte gives 2 + 6 = 8.
  PutU16(out, offsets.size() + entries.size());
  PutU16(out, icons.size());
  out.insert(out.end(), offsets.begin(), offsets.end());
  out.insert(out.end(), entries.begin(), entries.end());
  return out;
}

IndexedPicture UniformPicture(int width, int height, std::uint8_t index) {
  IndexedPicture p{width, height, {}};
  // Both nibbles hold `index`: width 5, height 3 gives 2 * 3 = 6 bytes.
  p.Pixels.assign(static_cast<std::size_t>(width / 2) * static_cast<std::size_t>(height),
                  static_cast<std::uint8_t>(index << 4 | index));
  return p;
}

TMHWFont SolidLetterFonts() {
  TMHWFont fonts;
  fonts.FontCount = 2;
  const struct {
    const char* name;
    std::uint8_t size, width, height;
  } slots[] = {{"F", 17, 3, 4}, {"G", 20, 2, 6}};
  // Only slots 0 and 1 and only the letters A-Z are set; every other character keeps its default.
  for (std::size_t s = 0; s < 2; ++s) {
    TFuente& f = fonts.Fonts[s];
    f.Name = slots[s].name;
    f.Size = slots[s].size;
    f.Height = slots[s].height;
    for (int c = 'A'; c <= 'Z'; ++c) {
      f.Chars[static_cast<std::size_t>(c)].Width = slots[s].width;
      // Row-major ink pixels, width times height: 3 x 4 gives 12 for slot 0.
      f.Chars[static_cast<std::size_t>(c)].Glyph = std::string(slots[s].width * slots[s].height, kInkPixel);
    }
  }
  return fonts;
}

TTreeNode* AddPackedNode(TTreeModel& tree, TTreeNode* parent, const std::string& name,
                         const PanelBytesVector& unpacked) {
  TTreeNode* node = tree.AddChild(parent, name);
  const PanelBytesVector packed = PackBytes(unpacked.data(), unpacked.size());
  node->SetData(std::make_unique<TNodeData>());
  node->Data()->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  return node;
}

std::optional<IndexedPicture> NodePictureSource::ImagePicture(const TTreeNode& imageNode) {
  // Counted before any check, so a failed read also counts.
  ++Reads;
  const PanelBytesVector bytes = Unpacked(imageNode);
  if (bytes.size() < 4) return std::nullopt;
  IndexedPicture p{static_cast<int>(U16(bytes, 0)), static_cast<int>(U16(bytes, 2)), {}};
  p.Pixels.assign(bytes.begin() + 4, bytes.end());
  return p;
}

std::optional<IndexedPicture> NodePictureSource::IconPicture(const TTreeNode& libraryNode, std::string_view iconName) {
  ++Reads;
  const PanelBytesVector bytes = Unpacked(libraryNode);
  if (bytes.size() < 4) return std::nullopt;
  // The offsets start at byte 4 and the entries right after them: two icons put the entries at 8.
  const std::size_t count = U16(bytes, 2), table = 4 + 2 * count;
  if (table > bytes.size()) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = table + U16(bytes, 4 + 2 * i);
    std::string name;
    while (at < bytes.size() && bytes[at] != 0) name.push_back(static_cast<char>(bytes[at++]));
    // `at` stands on the name's closing zero; width, height and the second zero must follow. A
    // truncated entry ends the search even if a later icon would match.
    if (at + 4 > bytes.size()) return std::nullopt;
    // The first icon with a matching name wins.
    if (name != iconName) continue;
    IndexedPicture p{bytes[at + 1], bytes[at + 2], {}};
    const std::size_t start = at + 4;
    const std::size_t length = static_cast<std::size_t>(p.Width / 2) * static_cast<std::size_t>(p.Height);
    // The end is clamped to the buffer, so short pixel data gives fewer bytes rather than a read
    // past the end.
    p.Pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), start + length)));
    return p;
  }
  return std::nullopt;
}

}  // namespace vespera::fixtures
