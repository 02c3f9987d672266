// The icon-library object (extension ".ic?"): named 4-bit icons, kept in
// the order of their upper-cased names.
//
// The unpacked file is u16 (length − 4), u16 N, N u16 entry offsets counted
// from the end of the table, then the entries: name bytes, 0, u8 width,
// u8 height, 0, height rows of width div 2 bytes. A library holding an icon
// of odd width or height reads as empty; such a library is marked so that
// it is never written back empty. Every offset, name and pixel run is
// checked against the bytes present, and the entries together may take no
// more than the bytes after the table: a damaged library is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/raster/Blend.h"
#include "firmware/raster/Raster24.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

struct TIcono {
  std::string Name;  // bytes of the receiver's character set, no zero byte
  std::uint8_t Width = 0;
  std::uint8_t Height = 0;
  std::vector<std::uint8_t> Pixels;  // Height rows of Width div 2 bytes
  friend bool operator==(const TIcono&, const TIcono&) = default;
};

using TVectorIconos = std::vector<TIcono>;

class TMHWIconLib {
 public:
  // Unpacks and reads the node; nullptr (and `error` set) for a damaged library
  // or a node without content (an empty or broken stream, PackedNode.h).
  static std::unique_ptr<TMHWIconLib> Create(TTreeNode* node, std::string* error = nullptr);
  static std::unique_ptr<TMHWIconLib> FromBytes(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

  TTreeNode* Node() const { return node_; }
  TVectorIconos Icons;

  // Fills Icons from unpacked library bytes, in file order. False (Icons
  // untouched, `error` set) when the table, a name or a pixel run lies past
  // the bytes, or the entries take more bytes than follow the table. An
  // icon of odd width or height empties Icons and sets LostIcons() (true is
  // returned: the library reads as empty).
  bool LoadFromBuffer(std::span<const std::uint8_t> data, std::string* error = nullptr);
  // The library's stored count was above 0 but it read as empty.
  bool LostIcons() const { return lostIcons_; }

  // Length of the file Save writes.
  std::uint64_t DataSize() const;
  // The file bytes; false (and `error` set) when the library cannot be
  // written: it read as empty from a non-empty file, a name holds a zero
  // byte, or the length or count passes the 16-bit fields.
  bool Serialise(std::vector<std::uint8_t>& out, std::string* error = nullptr) const;
  // Packs the file into the node; false (node untouched, `error` set)
  // without a node or when Serialise refuses.
  [[nodiscard]] bool Save(std::string* error);

  // The first icon named exactly `name` (bytes compared as they are); nullptr when none.
  const TIcono* FindIcon(std::string_view name) const;

  // Removes icon `index`; false for an index outside the list.
  bool DeleteIcon(int index);
  // Inserts an icon read from a 16-colour BMP (width below 256 and a
  // multiple of 4, height below 256 and even) after icon `index` (-1:
  // first), named after the file up to its first "."; then sorts.
  bool AddIconFromBitmap(const std::filesystem::path& fileName, int index, std::string* error = nullptr);
  // Replaces icon `index` by one read from a BMP as above; then sorts.
  bool ReplaceIconFromBitmap(const std::filesystem::path& fileName, int index, std::string* error = nullptr);
  // Stable sort by names upper-cased in a..z only, compared as unsigned bytes.
  void Sort();

  bool DrawIcon(int index, Raster24& out, const PaletteEntries& palette) const;
  bool DrawIconOver(int index, Raster24& target, const Raster24& background, int x, int y,
                    const PaletteEntries& palette) const;
  // A 16-colour BMP of icon `index`; an icon without pixels (a width or
  // height of 0) is not written, as no import reads such a BMP.
  bool ExportIconBitmap(const std::filesystem::path& fileName, int index, const PaletteEntries& palette,
                        std::string* error = nullptr) const;
  // The BMP file bytes; empty for an index outside the list or an icon without pixels.
  std::vector<std::uint8_t> IconBitmapBytes(int index, const PaletteEntries& palette) const;

 private:
  bool IconFromBitmap(const std::filesystem::path& fileName, TIcono& icon, std::string* error) const;
  bool Valid(int index) const { return index >= 0 && static_cast<std::size_t>(index) < Icons.size(); }

  TTreeNode* node_ = nullptr;
  bool lostIcons_ = false;
  std::uint32_t storedCount_ = 0;
};

// The icon name a BMP file gives: its file name without the folder, cut
// before the first ".".
std::string IconNameOfFile(const std::filesystem::path& fileName);
// True when name a sorts before name b (upper-cased a..z, unsigned bytes,
// shorter first on a common prefix).
bool IconNameLess(const std::string& a, const std::string& b);

}  // namespace vespera
