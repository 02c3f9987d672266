/*
 * Reads BMP bytes into a Bmp4Picture and writes 4-bit and 24-bit BMP bytes. ReadBmpBytes checks
 * the signature, the info-header length, the colour table and the row area against the byte count
 * before it allocates the rows. It copies the meaningful bytes of each file row, top row first,
 * and moves the result into `out` only on success. The writers emit both headers through
 * AppendBmpHeaders, then the colour table for 4 bits, then the rows bottom row first, each padded
 * with zeros to FileStride. ReadBmpFile and WriteBmpFile only add the whole-file read and the
 * replacing write.
 */
#include "objects/model/ImageBmp.h"

#include <climits>
#include <span>
#include <string_view>

#include "base/files/SafeFile.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/raster/BmpHeader.h"

namespace vespera {

namespace {

constexpr std::uint32_t kUncompressed = 0;

// Row length in the file: padded to a multiple of 4 bytes.
std::uint64_t FileStride(std::uint64_t width, std::uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// Shared by MakeBmp4 and MakeBmp24 so that both give the same resolution; `colours` is the table
// length (16 or 0), and imageBytes is stride × height.
void Headers(std::vector<std::uint8_t>& b, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
             std::uint32_t colours, std::uint32_t imageBytes) {
  AppendBmpHeaders(b, width, height, bits, colours, imageBytes, 2835);  // 72 dpi
}

bool Fail(std::string* error, std::string_view text) {
  if (error) *error = std::string(text);
  return false;
}

}  // namespace

bool ReadBmpBytes(const std::vector<std::uint8_t>& bytes, Bmp4Picture& out, std::string* error,
                  const BmpLimits& limits) {
  const std::span<const std::uint8_t> b(bytes);
  // Reads n little-endian bytes at a fixed offset of the file or info header.
  auto le = [&](std::size_t at, std::uint8_t n) { return static_cast<std::uint32_t>(BytesToIntLE(b, at, n)); };
  if (b.size() < kBmpFileHeaderBytes + kBmpInfoHeaderBytes || b[0] != 'B' || b[1] != 'M')
    return Fail(error, "The file is not a BMP picture.");
  const std::uint32_t offBits = le(10, 4);
  const std::uint32_t infoBytes = le(14, 4);
  // An infoBytes below the info-header size cannot hold the fields read next. A larger one (a
  // later header kind) has its extra fields skipped, and the colour table is taken to start after
  // them.
  if (infoBytes < kBmpInfoHeaderBytes || kBmpFileHeaderBytes + static_cast<std::uint64_t>(infoBytes) > b.size())
    return Fail(error, "The BMP header is damaged or of an unknown kind.");
  const std::int32_t width = static_cast<std::int32_t>(le(18, 4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(le(22, 4));
  const std::uint16_t bits = static_cast<std::uint16_t>(le(28, 2));
  const std::uint32_t compression = le(30, 4);
  const std::uint32_t coloursUsed = le(46, 4);
  // A negative height marks top-down rows, e.g. −20 gives 20 rows with file row r as picture row
  // r. INT32_MIN is refused because its negation does not fit an int32.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return Fail(error, "The BMP picture has no pixels.");
  const bool bottomUp = rawHeight > 0;
  const std::uint32_t height = static_cast<std::uint32_t>(bottomUp ? rawHeight : -rawHeight);

  Bmp4Picture pic;
  pic.Width = static_cast<std::uint32_t>(width);
  pic.Height = height;
  pic.BitsPerPixel = bits;
  // Other depths return size and depth without compression, limit or length checks, so callers
  // test BitsPerPixel before using Rows, as ImportBitmap does.
  if (bits != 4) {
    out = std::move(pic);
    return true;
  }
  if (compression != kUncompressed) return Fail(error, "Compressed 16-colour BMP pictures are not read.");
  if (pic.Width > limits.MaxWidth || pic.Height > limits.MaxHeight)
    return Fail(error, "The BMP picture is larger than " + std::to_string(limits.MaxWidth) + " x " +
                           std::to_string(limits.MaxHeight) + " pixels.");
  // A colour count of 0 means the full 16 entries.
  const std::uint32_t tableCount = coloursUsed == 0 ? 16 : coloursUsed;
  if (tableCount > 16) return Fail(error, "The colour table of the 16-colour BMP picture is damaged.");
  const std::uint64_t tableAt = kBmpFileHeaderBytes + static_cast<std::uint64_t>(infoBytes);
  // The table must fit both inside the file and before the pixel data that offBits points to.
  if (tableAt + tableCount * 4ull > b.size() || tableAt + tableCount * 4ull > offBits)
    return Fail(error, "The BMP file is shorter than its colour table.");
  for (std::uint32_t i = 0; i < tableCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(tableAt) + i * 4;
    // File entries are stored blue, green, red, reserved.
    pic.ColourTable[i] = Rgb{b[at + 2], b[at + 1], b[at]};
  }
  const std::uint64_t stride = FileStride(pic.Width, 4);
  // Checked in 64 bits before the rows are allocated, so the allocation never exceeds what the
  // file's bytes back: rowBytes is never more than stride.
  if (offBits + stride * pic.Height > b.size()) return Fail(error, "The BMP file is shorter than its pixel rows.");

  const std::size_t rowBytes = pic.RowBytes();
  pic.Rows.assign(rowBytes * pic.Height, 0);
  for (std::uint32_t r = 0; r < pic.Height; ++r) {
    // Bottom-up files store the last picture row first, e.g. for height 3, picture row 0 comes
    // from file row 2. Only rowBytes of each stride are copied, dropping the padding.
    const std::uint32_t fileRow = bottomUp ? pic.Height - 1 - r : r;
    const std::uint8_t* src = b.data() + offBits + fileRow * stride;
    std::copy(src, src + rowBytes, pic.Rows.begin() + static_cast<std::ptrdiff_t>(r * rowBytes));
  }
  // An odd width leaves the low nibble of each row's last byte outside the picture.
  if (pic.Width % 2 != 0)
    for (std::uint32_t r = 0; r < pic.Height; ++r) pic.Rows[r * rowBytes + rowBytes - 1] &= 0xF0;
  out = std::move(pic);
  return true;
}

bool ReadBmpFile(const std::filesystem::path& path, Bmp4Picture& out, std::string* error, const BmpLimits& limits) {
  std::string file, reason;
  if (!ReadWholeFile(path, file, &reason)) return Fail(error, FileMessage(kMsgCannotOpenFile, path.string(), reason));
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  return ReadBmpBytes(bytes, out, error, limits);
}

std::vector<std::uint8_t> MakeBmp4(std::uint32_t width, std::uint32_t height, const std::array<Rgb, 16>& table,
                                   const std::uint8_t* rows, std::size_t rowBytes) {
  // Example, width 5: stride is (20 + 31) / 32 × 4 = 4 bytes per file row; a TMHWImage passes 2
  // bytes per row, and the other 2 stay zero.
  const std::uint64_t stride = FileStride(width, 4);
  std::vector<std::uint8_t> b;
  Headers(b, width, height, 4, 16, static_cast<std::uint32_t>(stride * height));
  for (const Rgb& c : table) {
    b.push_back(c.B);
    b.push_back(c.G);
    b.push_back(c.R);
    b.push_back(0);
  }
  // Copying at most stride bytes keeps a longer source row from spilling into the next file row; a
  // null `rows` leaves every pixel at index 0.
  const std::size_t copy = std::min<std::size_t>(rowBytes, static_cast<std::size_t>(stride));
  // The count-down loop writes the bottom row first, as the positive height in the header
  // requires.
  for (std::uint32_t r = height; r-- > 0;) {
    const std::size_t at = b.size();
    b.resize(at + static_cast<std::size_t>(stride), 0);
    if (rows) std::copy(rows + r * rowBytes, rows + r * rowBytes + copy, b.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return b;
}

std::vector<std::uint8_t> MakeBmp24(const Raster24& picture) {
  const std::uint32_t width = static_cast<std::uint32_t>(picture.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(picture.Height());
  const std::uint64_t stride = FileStride(width, 24);
  std::vector<std::uint8_t> b;
  // 24-bit files carry no colour table, hence a count of 0. Rows are padded the same way, e.g.
  // width 9 gives 27 bytes padded to 28.
  Headers(b, width, height, 24, 0, static_cast<std::uint32_t>(stride * height));
  for (int r = picture.Height(); r-- > 0;) {
    const std::size_t at = b.size();
    b.resize(at + static_cast<std::size_t>(stride), 0);
    const std::uint8_t* row = picture.Row(r);
    std::copy(row, row + width * 3, b.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return b;
}

bool WriteBmpFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  return WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

}  // namespace vespera
