// Builders of MHW object files for the tests, written apart from the
// models they test: images, icon libraries, text strings, palettes, BMP
// pictures of any depth, and tree nodes holding an object as stored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera::testobjects {

using Bytes = std::vector<std::uint8_t>;

// A file node named `name` under a fresh module of `tree`, holding `plain`
// packed (or as it is when `pack` is false).
TTreeNode* AddObjectNode(TTreeModel& tree, const std::string& name, const Bytes& plain, bool pack = true);
// The node's content unpacked.
Bytes NodeContent(const TTreeNode* node);

// An image file: width, height, then `pixels` as they are.
Bytes ImageBytes(std::uint16_t width, std::uint16_t height, const Bytes& pixels);
// Pixel rows whose byte k of row r is (r * 16 + k) & 0xFF.
Bytes PatternRows(std::uint32_t rowBytes, std::uint32_t rows);

struct TestIcon {
  std::string name;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  Bytes pixels;
};
// An icon library file of the icons in the order given.
Bytes IconLibraryBytes(const std::vector<TestIcon>& icons);

// A text-strings file: offsets from 2n on, lengths of one or two bytes.
Bytes StringsBytes(const std::vector<std::string>& strings, bool wide);

// A palette file: entry k = (R, G, B, mode) = (k * 16, 255 - k, k, k % 7).
Bytes PaletteBytes();

// A BMP file of `bits` per pixel (1, 4, 8 or 24), bottom-up, each pixel of
// row r and column c the value (r + c) masked to the depth; a 16-entry
// colour table with entry i = (i, 2i, 3i) for the depths below 16.
Bytes BmpBytes(std::uint32_t width, std::uint32_t height, std::uint16_t bits);
// The pixel index BmpBytes gives a 4-bit picture at (column c, row r).
inline std::uint8_t BmpIndex(std::uint32_t c, std::uint32_t r) { return static_cast<std::uint8_t>((r + c) & 15); }

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& path);

}  // namespace vespera::testobjects
