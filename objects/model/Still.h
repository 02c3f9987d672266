// MPEG-2 stills (".fnu", stored unpacked): the full-screen backgrounds of
// the receiver's applications. Decodes the first frame of a still from
// memory into a 24-bit picture with the stream's resolution and frame rate
// (libmpeg2 does the decoding), and writes a still's node out as a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "firmware/raster/Raster24.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera {

// The largest frame side decoded; larger streams are refused before the
// decoder allocates their frames.
constexpr unsigned kMaxStillSide = 4096;

struct StillFrame {
  unsigned Width = 0;   // horizontal size of the sequence header
  unsigned Height = 0;  // vertical size
  double FrameRate = 0; // frames per second
  Raster24 Picture;     // Width × Height
};

// Decodes the first frame of the stream. False (and `error` set to "Error
// decoding video" or the reason) when the bytes hold no decodable frame.
bool DecodeStillFrame(std::span<const std::uint8_t> stream, StillFrame& out, std::string* error = nullptr);

// The frame rate as the viewer shows it: general format, up to 6 significant digits.
std::string FormatFrameRate(double rate);

// Creates the folder `dir` and writes the node's bytes there under the
// node's text, with the naming and unpacking rules of WriteFileToDisk but
// without counting the file in ProgressCount.
WriteOutcome ExportNode(const TTreeNode* node, const std::filesystem::path& dir, bool unpack);

}  // namespace vespera
