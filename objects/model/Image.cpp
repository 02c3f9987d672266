/*
 * Holds an image's unpacked bytes and serves them to drawing, BMP export, BMP import and packing
 * back into the node. Create unpacks the node and hands the bytes to FromBytes, which only checks
 * that the 4 header bytes exist; every later method relies on that to read width and height
 * straight from data_. Drawing wraps the bytes after the header in NibbleRows for ImageDraw, and
 * export and import go through ImageBmp. Save packs data_ into the node that Create recorded, so
 * an image made by FromBytes alone cannot be saved.
 */
#include "objects/model/Image.h"
#include "base/messages/MessageIds.h"

#include "base/messages/LangMessages.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/pack/Pack.h"
#include "objects/model/PackedNode.h"
#include "objects/model/ImageBmp.h"
#include "objects/model/ImageDraw.h"
#include "objects/model/Palette.h"

namespace vespera {

namespace {

// Lets a caller set the message and return false in one statement; a null `error` just drops the
// message.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Precondition: data holds at least the 4 header bytes, which FromBytes ensures. `available` is
// everything after them, so a short or long file is drawn by what it holds, not by width × height.
NibbleRows RowsOf(const std::vector<std::uint8_t>& data, std::uint32_t width, std::uint32_t height) {
  NibbleRows rows;
  rows.data = data.data() + kImageHeaderBytes;
  rows.available = data.size() - kImageHeaderBytes;
  rows.width = width;
  rows.height = height;
  return rows;
}

const char kTooLarge[] = "The image is too large to be drawn.";
// A BMP of no pixels is no picture: the import (ours too) refuses it.
const char kNoPixels[] = "The image has no pixels to export.";

}  // namespace

std::unique_ptr<TMHWImage> TMHWImage::FromBytes(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() < kImageHeaderBytes) {
    Fail(error, "The image is shorter than its width and height.");
    return nullptr;
  }
  auto image = std::make_unique<TMHWImage>();
  image->data_.assign(bytes.begin(), bytes.end());
  return image;
}

std::unique_ptr<TMHWImage> TMHWImage::Create(TTreeNode* node, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> plain = UnpackedNodeBytes(node);
  if (!plain) {
    Fail(error, "The node holds no image.");
    return nullptr;
  }
  auto image = FromBytes(*plain, error);
  if (image) image->node_ = node;
  return image;
}

std::uint32_t TMHWImage::Width() const { return BytesToIntBE(data_.data(), 2); }
std::uint32_t TMHWImage::Height() const { return BytesToIntBE(data_.data() + 2, 2); }

// Example: width 5, height 3 gives 4 + 3 × 2 = 10; the odd column has no byte.
std::uint64_t TMHWImage::WholeSize() const {
  return kImageHeaderBytes + static_cast<std::uint64_t>(Height()) * (Width() / 2);
}

bool TMHWImage::Draw(Raster24& out, const PaletteEntries& palette) const {
  return DrawNibbles(RowsOf(data_, Width(), Height()), palette, out);
}

bool TMHWImage::DrawOver(Raster24& target, const Raster24& background, int x, int y,
                         const PaletteEntries& palette) const {
  return DrawNibblesOver(RowsOf(data_, Width(), Height()), palette, target, background, x, y);
}

std::vector<std::uint8_t> TMHWImage::BitmapBytes(const PaletteEntries& palette) const {
  if (static_cast<std::uint64_t>(Width()) * Height() > kMaxDrawPixels || Width() == 0 || Height() == 0) return {};
  // Rows missing from a short image are exported as index 0.
  std::vector<std::uint8_t> rows(data_.begin() + kImageHeaderBytes, data_.end());
  const std::uint64_t whole = WholeSize() - kImageHeaderBytes;
  if (rows.size() < whole) rows.resize(static_cast<std::size_t>(whole), 0);
  // MakeBmp4 reads only Height rows of Width div 2 bytes, so bytes past the last row stay out of
  // the BMP. An odd width's last column falls in the row padding, which MakeBmp4 leaves zero.
  return MakeBmp4(Width(), Height(), PaletteColourTable(palette), rows.data(), Width() / 2);
}

bool TMHWImage::ExportBitmap(const std::filesystem::path& fileName, const PaletteEntries& palette,
                             std::string* error) const {
  // Checked before BitmapBytes, whose empty result stands both for no pixels and for too large, so
  // that each case gets its own message.
  if (Width() == 0 || Height() == 0) return Fail(error, kNoPixels);
  const std::vector<std::uint8_t> bytes = BitmapBytes(palette);
  if (bytes.empty()) return Fail(error, kTooLarge);
  return WriteBmpFile(fileName, bytes, error);
}

bool TMHWImage::ImportBitmap(const std::filesystem::path& fileName, std::string* error) {
  Bmp4Picture pic;
  if (!ReadBmpFile(fileName, pic, error)) return false;
  if (pic.BitsPerPixel != 4) return Fail(error, Msg(kMsgSixteenColours));
  // The format stores width div 2 bytes per row, so of a 7-pixel BMP row (4 bytes as read) only 3
  // are copied.
  const std::size_t rowBytes = pic.Width / 2;
  // Built apart from data_ and moved in only at the end, so any failure above leaves the image
  // unchanged. ReadBmpFile's default limits of 65535 keep both sides within the two 16-bit header
  // fields.
  std::vector<std::uint8_t> data(kImageHeaderBytes + rowBytes * pic.Height, 0);
  data[0] = static_cast<std::uint8_t>(pic.Width >> 8);
  data[1] = static_cast<std::uint8_t>(pic.Width);
  data[2] = static_cast<std::uint8_t>(pic.Height >> 8);
  data[3] = static_cast<std::uint8_t>(pic.Height);
  for (std::uint32_t r = 0; r < pic.Height; ++r)
    std::copy(pic.Row(r), pic.Row(r) + rowBytes,
              data.begin() + static_cast<std::ptrdiff_t>(kImageHeaderBytes + r * rowBytes));
  data_ = std::move(data);
  return true;
}

bool TMHWImage::Save(std::string* error) {
  // An image made by FromBytes has no node; a node without a data part is refused too.
  if (!node_ || !node_->Data()) return Fail(error, "The image has no node.");
  if (!AssignPacked(*node_->Data(), data_)) return Fail(error, "The image could not be packed.");
  return true;
}

}  // namespace vespera
