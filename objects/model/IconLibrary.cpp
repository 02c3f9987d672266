/*
 * Reads, edits and writes an icon library. Its layout is a 4-byte header (a big-endian length of
 * everything after it, then the icon count), a table of 2-byte big-endian offsets counted from the
 * table's end, then the entries. Each entry is a name, a zero byte, width, height, another zero
 * byte, and height × width/2 bytes of 4-bit pixels. Create unpacks a tree node and parses it with
 * LoadFromBuffer, remembering the node so that Save can serialise and pack back into it. Icons
 * come in from 4-bit BMPs and the list is re-sorted after each add or replace. A library that read
 * as empty because of an odd-sized icon is flagged, and Serialise will not write it.
 */
#include "objects/model/IconLibrary.h"
#include "base/messages/MessageIds.h"

#include <algorithm>

#include "base/messages/LangMessages.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/pack/Pack.h"
#include "objects/model/PackedNode.h"
#include "objects/model/ImageBmp.h"
#include "objects/model/ImageDraw.h"
#include "objects/model/Palette.h"

namespace vespera {

namespace {
constexpr std::size_t kLibraryHeaderBytes = 4;
constexpr std::size_t kEntryFixedBytes = 4;  // the zero after the name, width, height, zero
// The largest value a 2-byte field can hold.
constexpr std::uint64_t kFieldMax = 65535;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Only ASCII a–z are folded, so name comparisons ignore case for ASCII letters only.
std::uint8_t Upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// Writes the low 16 bits, high byte first (300 becomes 0x01 0x2C); callers must keep v within
// kFieldMax.
void PutBE16(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}

// A view over the icon's pixels, not a copy. `available` is the real byte count, which may differ
// from height × width/2.
NibbleRows RowsOf(const TIcono& icon) {
  NibbleRows rows;
  rows.data = icon.Pixels.data();
  rows.available = icon.Pixels.size();
  rows.width = icon.Width;
  rows.height = icon.Height;
  return rows;
}

// Name, the 4 fixed bytes, and the pixel rows; e.g. name "OK" at 16×8 gives 2 + 4 + 8 × 8 = 70.
std::uint64_t EntryBytes(const TIcono& icon) {
  return icon.Name.size() + kEntryFixedBytes + static_cast<std::uint64_t>(icon.Height) * (icon.Width / 2);
}

}  // namespace

// The file name up to its first dot: "a.b.bmp" gives "a", and a name without a dot gives "".
std::string IconNameOfFile(const std::filesystem::path& fileName) {
  const std::string name = fileName.filename().string();
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

bool IconNameLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return Upper(static_cast<std::uint8_t>(x)) < Upper(static_cast<std::uint8_t>(y));
  });
}

// Returns null with the error set when parsing fails. node_ stays unset, so Save on such a library
// is refused.
std::unique_ptr<TMHWIconLib> TMHWIconLib::FromBytes(std::span<const std::uint8_t> bytes, std::string* error) {
  auto lib = std::make_unique<TMHWIconLib>();
  if (!lib->LoadFromBuffer(bytes, error)) return nullptr;
  return lib;
}

std::unique_ptr<TMHWIconLib> TMHWIconLib::Create(TTreeNode* node, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> plain = UnpackedNodeBytes(node);
  if (!plain) {
    Fail(error, "The node holds no icon library.");
    return nullptr;
  }
  auto lib = FromBytes(*plain, error);
  if (lib) lib->node_ = node;
  return lib;
}

bool TMHWIconLib::LoadFromBuffer(std::span<const std::uint8_t> data, std::string* error) {
  if (data.size() < kLibraryHeaderBytes) return Fail(error, "The icon library is shorter than its header.");
  // The count comes from bytes 2–3. Bytes 0–1, the stored length, are not checked on reading.
  const std::uint32_t count = BytesToIntBE(data.data() + 2, 2);
  const std::size_t tableEnd = kLibraryHeaderBytes + 2 * static_cast<std::size_t>(count);
  if (tableEnd > data.size())
    return Fail(error, "The icon library's table of " + std::to_string(count) + " icons runs past its end.");
  TVectorIconos icons;
  bool lost = false;
  // The writer lays the entries one after the other: together they take no
  // more than the bytes after the table. Entries that share their bytes
  // could otherwise make a library of a few kilobytes unfold into
  // gigabytes of icons; such a library is refused.
  const std::uint64_t entryRoom = data.size() - tableEnd;
  std::uint64_t entryTotal = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string which = "Icon " + std::to_string(i) + " of the icon library ";
    // Offsets are counted from the table's end, so offset 0 is the first byte after the table.
    const std::size_t start = tableEnd + BytesToIntBE(data.data() + kLibraryHeaderBytes + 2 * i, 2);
    if (start >= data.size()) return Fail(error, which + "starts past the end of the library.");
    // The name runs to the first zero byte. When there is none, nameEnd equals the size and the
    // next check refuses the entry.
    const auto zero = std::find(data.begin() + static_cast<std::ptrdiff_t>(start), data.end(), 0);
    const std::size_t nameEnd = static_cast<std::size_t>(zero - data.begin());
    if (nameEnd + kEntryFixedBytes > data.size()) return Fail(error, which + "has no complete name and size.");
    TIcono icon;
    icon.Name.assign(data.begin() + static_cast<std::ptrdiff_t>(start), zero);
    icon.Width = data[nameEnd + 1];
    icon.Height = data[nameEnd + 2];
    // An odd width or height discards every icon read so far and stops. The library then loads as
    // empty, yet the call still succeeds.
    if (icon.Width % 2 != 0 || icon.Height % 2 != 0) {
      lost = true;
      icons.clear();
      break;
    }
    const std::size_t pixelsAt = nameEnd + kEntryFixedBytes;
    const std::size_t pixelBytes = static_cast<std::size_t>(icon.Height) * (icon.Width / 2);
    if (pixelsAt + pixelBytes > data.size()) return Fail(error, which + "has pixel rows past the end of the library.");
    // Counts only this entry's own bytes, so entries that overlap or repeat are caught once their
    // sum passes entryRoom.
    entryTotal += (nameEnd - start) + kEntryFixedBytes + pixelBytes;
    if (entryTotal > entryRoom)
      return Fail(error, "The icon library's first " + std::to_string(i + 1) + " icons take " +
                             std::to_string(entryTotal) + " bytes, more than the " + std::to_string(entryRoom) +
                             " bytes after its table: its entries overlap.");
    icon.Pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(pixelsAt),
                       data.begin() + static_cast<std::ptrdiff_t>(pixelsAt + pixelBytes));
    icons.push_back(std::move(icon));
  }
  // The failing returns above leave the current Icons untouched; they are replaced only here.
  Icons = std::move(icons);
  lostIcons_ = lost && count > 0;
  storedCount_ = count;
  // The error text is set as a warning while the load still returns true with an empty list.
  if (lostIcons_)
    Fail(error, "The icon library holds " + std::to_string(count) +
                    " icons but reads as empty: one of them has an odd width or height.");
  return true;
}

std::uint64_t TMHWIconLib::DataSize() const {
  // Header, table, then the entries; two 70-byte icons give 4 + 4 + 140 = 148.
  std::uint64_t size = kLibraryHeaderBytes + 2 * static_cast<std::uint64_t>(Icons.size());
  for (const TIcono& icon : Icons) size += EntryBytes(icon);
  return size;
}

bool TMHWIconLib::Serialise(std::vector<std::uint8_t>& out, std::string* error) const {
  if (lostIcons_)
    return Fail(error, "The icon library read as empty although it holds " + std::to_string(storedCount_) +
                           " icons; it is not written back.");
  if (Icons.size() > kFieldMax) return Fail(error, "The icon library holds more than 65535 icons.");
  const std::uint64_t size = DataSize();
  // The length field holds the size minus the header, so a library may total at most 65539 bytes.
  // This also bounds every entry offset written below to 65535.
  if (size - kLibraryHeaderBytes > kFieldMax)
    return Fail(error, "The icon library would be " + std::to_string(size) +
                           " bytes long; its length field holds at most 65539.");
  for (const TIcono& icon : Icons) {
    if (icon.Name.find('\0') != std::string::npos) return Fail(error, "An icon name holds a zero byte.");
    // The entries are laid out by computed sizes, so a pixel count that differs would shift every
    // later entry.
    if (icon.Pixels.size() != static_cast<std::size_t>(icon.Height) * (icon.Width / 2))
      return Fail(error, "The icon " + icon.Name + " has the wrong number of pixel bytes.");
  }
  // The zero-filled buffer supplies the zero after each name and the last fixed byte.
  std::vector<std::uint8_t> b(static_cast<std::size_t>(size), 0);
  PutBE16(b, 0, size - kLibraryHeaderBytes);
  PutBE16(b, 2, Icons.size());
  std::size_t at = kLibraryHeaderBytes + 2 * Icons.size();
  // Offsets are written relative to this point, matching how LoadFromBuffer adds tableEnd back.
  const std::size_t tableEnd = at;
  for (std::size_t i = 0; i < Icons.size(); ++i) {
    const TIcono& icon = Icons[i];
    PutBE16(b, kLibraryHeaderBytes + 2 * i, at - tableEnd);
    std::copy(icon.Name.begin(), icon.Name.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    at += icon.Name.size();
    b[at + 1] = icon.Width;
    b[at + 2] = icon.Height;
    at += kEntryFixedBytes;
    std::copy(icon.Pixels.begin(), icon.Pixels.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    at += icon.Pixels.size();
  }
  out = std::move(b);
  return true;
}

bool TMHWIconLib::Save(std::string* error) {
  if (!node_ || !node_->Data()) return Fail(error, "The icon library has no node.");
  std::vector<std::uint8_t> bytes;
  if (!Serialise(bytes, error)) return false;
  // The library goes back into its node packed; a packing failure leaves the node as it was
  // before.
  if (!AssignPacked(*node_->Data(), bytes)) return Fail(error, "The icon library could not be packed.");
  return true;
}

const TIcono* TMHWIconLib::FindIcon(std::string_view name) const {
  for (const TIcono& icon : Icons)
    if (icon.Name == name) return &icon;
  return nullptr;
}

bool TMHWIconLib::DeleteIcon(int index) {
  if (!Valid(index)) return false;
  Icons.erase(Icons.begin() + index);
  return true;
}

void TMHWIconLib::Sort() {
  // A stable sort keeps names that are equal ignoring case in their current order.
  std::stable_sort(Icons.begin(), Icons.end(),
                   [](const TIcono& a, const TIcono& b) { return IconNameLess(a.Name, b.Name); });
}

bool TMHWIconLib::IconFromBitmap(const std::filesystem::path& fileName, TIcono& icon, std::string* error) const {
  Bmp4Picture pic;
  if (!ReadBmpFile(fileName, pic, error)) return false;
  // An odd height is refused too: the library would then read back as empty.
  if (pic.BitsPerPixel != 4 || pic.Width >= 256 || pic.Height >= 256 || pic.Width % 4 != 0 || pic.Height % 2 != 0)
    return Fail(error, Msg(kMsgIconBitmap) + (pic.BitsPerPixel == 4 && pic.Height % 2 != 0 && pic.Height < 256
                                                  ? " (the height must be even)"
                                                  : ""));
  icon.Name = IconNameOfFile(fileName);
  icon.Width = static_cast<std::uint8_t>(pic.Width);
  icon.Height = static_cast<std::uint8_t>(pic.Height);
  const std::size_t rowBytes = pic.Width / 2;
  icon.Pixels.clear();
  // Only the first width/2 bytes of each BMP row are kept, so any row padding is dropped.
  for (std::uint32_t r = 0; r < pic.Height; ++r) icon.Pixels.insert(icon.Pixels.end(), pic.Row(r), pic.Row(r) + rowBytes);
  return true;
}

bool TMHWIconLib::AddIconFromBitmap(const std::filesystem::path& fileName, int index, std::string* error) {
  // An index of -1 inserts at the front. Since the list is sorted right after, the position
  // matters only among equal names.
  if (index < -1 || index >= static_cast<int>(Icons.size())) return Fail(error, "There is no icon " + std::to_string(index) + ".");
  TIcono icon;
  if (!IconFromBitmap(fileName, icon, error)) return false;
  Icons.insert(Icons.begin() + (index + 1), std::move(icon));
  Sort();
  return true;
}

bool TMHWIconLib::ReplaceIconFromBitmap(const std::filesystem::path& fileName, int index, std::string* error) {
  if (!Valid(index)) return Fail(error, "There is no icon " + std::to_string(index) + ".");
  TIcono icon;
  if (!IconFromBitmap(fileName, icon, error)) return false;
  Icons[static_cast<std::size_t>(index)] = std::move(icon);
  Sort();
  return true;
}

bool TMHWIconLib::DrawIcon(int index, Raster24& out, const PaletteEntries& palette) const {
  return Valid(index) && DrawNibbles(RowsOf(Icons[static_cast<std::size_t>(index)]), palette, out);
}

bool TMHWIconLib::DrawIconOver(int index, Raster24& target, const Raster24& background, int x, int y,
                               const PaletteEntries& palette) const {
  return Valid(index) &&
         DrawNibblesOver(RowsOf(Icons[static_cast<std::size_t>(index)]), palette, target, background, x, y);
}

std::vector<std::uint8_t> TMHWIconLib::IconBitmapBytes(int index, const PaletteEntries& palette) const {
  if (!Valid(index)) return {};
  const TIcono& icon = Icons[static_cast<std::size_t>(index)];
  if (icon.Width == 0 || icon.Height == 0) return {};
  std::vector<std::uint8_t> rows = icon.Pixels;
  // Short pixel data is padded with zeros to full rows so that MakeBmp4 never reads past it.
  rows.resize(static_cast<std::size_t>(icon.Height) * (icon.Width / 2), 0);
  return MakeBmp4(icon.Width, icon.Height, PaletteColourTable(palette), rows.data(), icon.Width / 2);
}

bool TMHWIconLib::ExportIconBitmap(const std::filesystem::path& fileName, int index, const PaletteEntries& palette,
                                   std::string* error) const {
  if (!Valid(index)) return Fail(error, "There is no icon " + std::to_string(index) + ".");
  // A BMP of no pixels is no picture: the import (ours too) refuses it.
  const TIcono& icon = Icons[static_cast<std::size_t>(index)];
  // Checked here so that the caller gets an error text; IconBitmapBytes would just return no
  // bytes.
  if (icon.Width == 0 || icon.Height == 0) return Fail(error, "The icon has no pixels to export.");
  return WriteBmpFile(fileName, IconBitmapBytes(index, palette), error);
}

}  // namespace vespera
