// Windows BMP files as the image, icon and palette editors exchange them:
// 4-bit (16-colour) pictures read and written with their colour table, and
// 24-bit pictures written for previews. The reader checks every header
// field against the bytes present before it allocates anything.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/raster/Raster24.h"

namespace vespera {

// A BMP file as read: its size, its pixel depth and, for 4-bit files, its
// colour table and the rows of nibbles (top row first, (Width + 1) / 2
// bytes each, high nibble left, as stored in the file).
struct Bmp4Picture {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint16_t BitsPerPixel = 0;
  std::array<Rgb, 16> ColourTable{};   // entries past the file's table are black
  std::vector<std::uint8_t> Rows;      // only for 4 bits per pixel

  std::size_t RowBytes() const { return (static_cast<std::size_t>(Width) + 1) / 2; }
  const std::uint8_t* Row(std::uint32_t r) const { return Rows.data() + r * RowBytes(); }
};

// Limits the reader checks before it allocates the rows.
struct BmpLimits {
  std::uint32_t MaxWidth = 65535;
  std::uint32_t MaxHeight = 65535;
};

// Reads the BMP file at `path`. Fails (false, `error` set, `out` untouched)
// for a file that cannot be read, is not a BMP, is shorter than its headers,
// colour table or rows say, is compressed, or (for 4 bits per pixel) is
// larger than `limits`. A readable BMP of another depth succeeds with only
// Width, Height and BitsPerPixel filled.
bool ReadBmpFile(const std::filesystem::path& path, Bmp4Picture& out, std::string* error,
                 const BmpLimits& limits = {});
// The same over bytes in memory.
bool ReadBmpBytes(const std::vector<std::uint8_t>& bytes, Bmp4Picture& out, std::string* error,
                  const BmpLimits& limits = {});

// A 4-bit BMP: Width × Height pixels from `rows` (top row first, `rowBytes`
// bytes each, high nibble left; each is copied into the file's padded row,
// the rest of which stays zero) with `table` as its colour table.
std::vector<std::uint8_t> MakeBmp4(std::uint32_t width, std::uint32_t height, const std::array<Rgb, 16>& table,
                                   const std::uint8_t* rows, std::size_t rowBytes);
// A 24-bit BMP of the picture.
std::vector<std::uint8_t> MakeBmp24(const Raster24& picture);

// Writes the bytes through a temporary file and a rename.
bool WriteBmpFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace vespera
