// The palette object: the 16 colours of a palette file (extension ".lu?"),
// each with its opacity code, and its two interchange files: the JASC-PAL
// text palette and the colour table of a 16-colour BMP picture.
//
// The file is exactly 64 bytes, entry k at bytes 4k .. 4k + 3 as red,
// green, blue and opacity code. A node of any other length gives no
// palette; the imports change nothing unless they succeed whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "firmware/raster/Blend.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

constexpr std::size_t kPaletteBytes = 64;

class TMHWPalette {
 public:
  // Unpacks the node; nullptr (and `error` set to "The color palette length
  // is incorrect!" or the reason) unless it holds exactly 64 bytes.
  static std::unique_ptr<TMHWPalette> Create(TTreeNode* node, std::string* error = nullptr);
  // The same over unpacked bytes, with no node.
  static std::unique_ptr<TMHWPalette> FromBytes(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

  TTreeNode* Node() const { return node_; }
  PaletteEntries Entries;

  // The 64 file bytes of the entries.
  std::array<std::uint8_t, kPaletteBytes> Bytes() const;
  // Packs the entries into the node; false (node untouched, `error` set)
  // without a node.
  [[nodiscard]] bool Save(std::string* error);

  // Writes the 19 lines "JASC-PAL", "0100", "16" and "R G B" per entry, CR LF ended.
  bool ExportJascPal(const std::filesystem::path& fileName, std::string* error = nullptr) const;
  // Takes R, G and B of every entry from a JASC-PAL file, every mode 1. The
  // file must have exactly those 19 lines (a CR before each line feed is
  // dropped) with three decimal numbers 0..255 separated by single blanks
  // on each entry line; otherwise false and nothing changes.
  bool ImportJascPal(const std::filesystem::path& fileName, std::string* error = nullptr);
  // Takes R, G and B of every entry from the colour table of a 16-colour
  // BMP, every mode 1; any other depth, or a damaged file: false, nothing changes.
  bool ImportBitmapPalette(const std::filesystem::path& fileName, std::string* error = nullptr);

  // JASC-PAL text of the entries (as ExportJascPal writes it).
  std::string JascPalText() const;
  // Parses JASC-PAL text; false with `error` set and `entries` untouched on any fault.
  static bool ParseJascPal(std::string_view text, PaletteEntries& entries, std::string* error);

 private:
  TTreeNode* node_ = nullptr;
};

// The 16 colours of the entries (modes left out), for a BMP colour table.
std::array<Rgb, 16> PaletteColourTable(const PaletteEntries& entries);

}  // namespace vespera
