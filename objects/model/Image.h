// The image object (extension ".im?"): a 4-bit picture of palette indices.
//
// The unpacked file is u16 width, u16 height (big-endian), then height rows
// of width div 2 bytes, high nibble left, top row first. Nothing states the
// length: a short file draws the rows it holds, and bytes past the last row
// are kept as they are. Colour comes from a palette chosen at drawing time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "firmware/raster/Blend.h"
#include "firmware/raster/Raster24.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

constexpr std::size_t kImageHeaderBytes = 4;

class TMHWImage {
 public:
  // Unpacks the node; nullptr (and `error` set) when it holds fewer than
  // the 4 header bytes (an empty or broken stream holds none, PackedNode.h).
  static std::unique_ptr<TMHWImage> Create(TTreeNode* node, std::string* error = nullptr);
  // The same over unpacked bytes, with no node.
  static std::unique_ptr<TMHWImage> FromBytes(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

  TTreeNode* Node() const { return node_; }
  // The unpacked file bytes.
  const std::vector<std::uint8_t>& Data() const { return data_; }
  std::int32_t Size() const { return static_cast<std::int32_t>(data_.size()); }
  // The pixel rows as stored (everything after the width and height).
  std::span<const std::uint8_t> Pixels() const { return std::span<const std::uint8_t>(data_).subspan(kImageHeaderBytes); }
  std::uint32_t Width() const;
  std::uint32_t Height() const;
  // 4 + height × (width div 2): the length of a whole image of this size.
  std::uint64_t WholeSize() const;

  // The picture over the plain background (212, 208, 200). False when it
  // is too large to draw.
  bool Draw(Raster24& out, const PaletteEntries& palette) const;
  // The picture blended over `background` from (x, y) on.
  bool DrawOver(Raster24& target, const Raster24& background, int x, int y, const PaletteEntries& palette) const;

  // Writes a 16-colour BMP: the palette's colours as its table, each stored
  // row copied unchanged (an odd width's last column is index 0). An image
  // without pixels is not written.
  bool ExportBitmap(const std::filesystem::path& fileName, const PaletteEntries& palette,
                    std::string* error = nullptr) const;
  // The BMP file bytes; empty when the picture is too large to draw or has
  // no pixels (a width or height of 0: such a BMP is refused by every import).
  std::vector<std::uint8_t> BitmapBytes(const PaletteEntries& palette) const;
  // Replaces the image by a 16-colour BMP (its colour table is not used).
  // Another depth, a damaged or short file, or a side above 65535: false,
  // the image unchanged.
  bool ImportBitmap(const std::filesystem::path& fileName, std::string* error = nullptr);

  // Packs the bytes into the node; false (node untouched, `error` set)
  // without a node.
  [[nodiscard]] bool Save(std::string* error);

 private:
  TTreeNode* node_ = nullptr;
  std::vector<std::uint8_t> data_;
};

}  // namespace vespera
