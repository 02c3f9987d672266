/*
 * Builds object files byte by byte for the tests. The MHW formats get big-endian headers and
 * tables through Be16; the BMP fields are little-endian through Le. AddObjectNode puts a byte
 * image into a tree under a new module node, packed unless asked otherwise, and NodeContent
 * unpacks it again. The other builders return plain bytes that a test can hand to a model's
 * FromBytes, write out with WriteBytes or store with AddObjectNode. Lengths and offsets too large
 * for their fields keep only their low bytes.
 */
#include "objects/model/tests/ObjectBuilders.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::testobjects {

namespace {

// Appends the low 16 bits of v, high byte first; any higher bits are dropped.
void Be16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

// Appends the low n bytes of v, least significant first, as the BMP header fields need.
void Le(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Each call makes a fresh module node, so every object node added this way sits alone under its
// own parent.
TTreeNode* AddObjectNode(TTreeModel& tree, const std::string& name, const Bytes& plain, bool pack) {
  TTreeNode* module = AddFileNode(nullptr, 0, "MODULE", nullptr, tree);
  const Bytes stored = pack ? PackBytes(plain.data(), plain.size()) : plain;
  TTreeNode* node = AddFileNode(stored.data(), static_cast<std::int32_t>(stored.size()), name, module, tree);
  // Clearing the flag and the data keeps an empty object as a file node of size zero rather than a
  // directory.
  if (stored.empty()) {  // AddFileNode makes a directory of an empty file
    node->Data()->IsDir = 0;
    node->Data()->Assign(nullptr, 0);
  }
  return node;
}

// Unpacks the first Size bytes held, so it expects a packed stream, which is how AddObjectNode
// stores by default.
Bytes NodeContent(const TTreeNode* node) {
  const TNodeData* d = node->Data();
  return UnpackBytes(d->data(), static_cast<std::size_t>(d->Size));
}

// A 4-byte big-endian header, width then height, then the pixels unchanged; width 6 and height 4
// give 00 06 00 04.
Bytes ImageBytes(std::uint16_t width, std::uint16_t height, const Bytes& pixels) {
  Bytes b(4 + pixels.size());
  b[0] = static_cast<std::uint8_t>(width >> 8);
  b[1] = static_cast<std::uint8_t>(width);
  b[2] = static_cast<std::uint8_t>(height >> 8);
  b[3] = static_cast<std::uint8_t>(height);
  std::copy(pixels.begin(), pixels.end(), b.begin() + 4);
  return b;
}

// The cast wraps values at 256: row 2, byte 3 is 35, and row 16, byte 0 is 0 again.
Bytes PatternRows(std::uint32_t rowBytes, std::uint32_t rows) {
  Bytes b;
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t k = 0; k < rowBytes; ++k) b.push_back(static_cast<std::uint8_t>(r * 16 + k));
  return b;
}

// Lays out a 4-byte header (length, then icon count), a table of 16-bit offsets and the entries;
// each entry is the name, a zero, width, height, a zero and the pixels. For icons AB (4x2, 4 pixel
// bytes) and C (8x2, 8 pixel bytes), the entries are 10 and 13 bytes, the offsets 0 and 10, and
// the length 4 + 23 = 27.
Bytes IconLibraryBytes(const std::vector<TestIcon>& icons) {
  Bytes entries, table;
  for (const TestIcon& icon : icons) {
    // Offsets count from the start of the entries area, not of the file, and are taken before the
    // entry is appended.
    Be16(table, static_cast<std::uint32_t>(entries.size()));
    entries.insert(entries.end(), icon.name.begin(), icon.name.end());
    entries.push_back(0);
    entries.push_back(icon.width);
    entries.push_back(icon.height);
    entries.push_back(0);
    entries.insert(entries.end(), icon.pixels.begin(), icon.pixels.end());
  }
  // The length in the header leaves out the header's own four bytes.
  const std::size_t length = table.size() + entries.size();
  Bytes b(4 + length);
  b[0] = static_cast<std::uint8_t>(length >> 8);
  b[1] = static_cast<std::uint8_t>(length);
  b[2] = static_cast<std::uint8_t>(icons.size() >> 8);
  b[3] = static_cast<std::uint8_t>(icons.size());
  std::copy(table.begin(), table.end(), b.begin() + 4);
  std::copy(entries.begin(), entries.end(), b.begin() + 4 + static_cast<std::ptrdiff_t>(table.size()));
  return b;
}

// Offsets count from the file start past a table of 2 bytes per string. For {"AB", "", "CDE"} in
// the short form, the table is 6 bytes, the offsets are 6, 9 and 10, and the body is 02 A B 00 03
// C D E. The wide form puts a high length byte first, giving offsets 6, 10 and 12.
Bytes StringsBytes(const std::vector<std::string>& strings, bool wide) {
  Bytes table, body;
  const std::uint32_t base = static_cast<std::uint32_t>(2 * strings.size());
  for (const std::string& s : strings) {
    Be16(table, base + static_cast<std::uint32_t>(body.size()));
    if (wide) body.push_back(static_cast<std::uint8_t>(s.size() >> 8));
    body.push_back(static_cast<std::uint8_t>(s.size()));
    body.insert(body.end(), s.begin(), s.end());
  }
  table.insert(table.end(), body.begin(), body.end());
  return table;
}

// Sixteen 4-byte entries, 64 bytes in all; entry 3 is (48, 252, 3, 3).
Bytes PaletteBytes() {
  Bytes b;
  for (int k = 0; k < 16; ++k) {
    b.push_back(static_cast<std::uint8_t>(k * 16));
    b.push_back(static_cast<std::uint8_t>(255 - k));
    b.push_back(static_cast<std::uint8_t>(k));
    b.push_back(static_cast<std::uint8_t>(k % 7));
  }
  return b;
}

// Only depths 1, 4, 8 and 24 get pixel values; any other depth gives the headers and all-zero
// rows.
Bytes BmpBytes(std::uint32_t width, std::uint32_t height, std::uint16_t bits) {
  // Every depth below 16, 1 included, gets 16 colour entries; 24 bits gets none.
  const std::uint32_t colours = bits < 16 ? 16 : 0;
  // Rows are padded to a multiple of 4 bytes: width 3 at 4 bits is 12 bits, and (12 + 31) / 32 * 4
  // = 4 bytes.
  const std::uint32_t stride = (width * bits + 31) / 32 * 4;
  // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per colour: at
  // 118 with a table, 54 without.
  const std::uint32_t offBits = 14 + 40 + 4 * colours;
  Bytes b = {'B', 'M'};
  // In order: file size, reserved, pixel offset, header size, width, height, planes, depth, no
  // compression, image size, two resolutions, colours used and colours important.
  Le(b, offBits + stride * height, 4);
  Le(b, 0, 4);
  Le(b, offBits, 4);
  Le(b, 40, 4);
  Le(b, width, 4);
  Le(b, height, 4);
  Le(b, 1, 2);
  Le(b, bits, 2);
  Le(b, 0, 4);
  Le(b, stride * height, 4);
  Le(b, 0, 4);
  Le(b, 0, 4);
  Le(b, colours, 4);
  Le(b, 0, 4);
  // Entry 5 is stored as 0F 0A 05 00, which reads as red 5, green 10, blue 15.
  for (std::uint32_t i = 0; i < colours; ++i) Le(b, (3 * i) | (2 * i) << 8 | i << 16, 4);  // B, G, R, 0
  for (std::uint32_t fileRow = 0; fileRow < height; ++fileRow) {
    // Rows are written bottom-up, so the first row in the file is picture row height - 1.
    const std::uint32_t r = height - 1 - fileRow;
    Bytes row(stride, 0);
    for (std::uint32_t c = 0; c < width; ++c) {
      const std::uint32_t v = r + c;
      // At 4 bits an even column takes the high nibble; at 1 bit column 0 takes the top bit.
      if (bits == 4) row[c / 2] |= static_cast<std::uint8_t>((v & 15) << (c % 2 ? 0 : 4));
      if (bits == 8) row[c] = static_cast<std::uint8_t>(v);
      if (bits == 1) row[c / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - c % 8));
      // 24-bit pixels are grey: all three bytes take v cut to 8 bits.
      if (bits == 24) row[3 * c] = row[3 * c + 1] = row[3 * c + 2] = static_cast<std::uint8_t>(v);
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// Failure is not reported: a file that cannot be opened is simply not written.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result.
Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vespera::testobjects
