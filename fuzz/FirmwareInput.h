// Turns a fuzz input into a firmware file to load. Whole images are
// megabytes long and must have their kind's exact size, so most inputs are
// recipes: a kind, a valid test image of that kind made by the test-image
// builders (firmware/testing), and a list of small edits placed relative to
// the spots the loaders read (directory, file tables, fonts, HDL table,
// record and section starts). One flag takes the rest of the input as the
// file itself instead.
//
//   byte 0      kind: 1 + byte % 47
//   byte 1      bits 0-1: 0 sample image, 1 a module in the second area,
//                         2 with fonts and HDL table, 3 raw (the rest is the file)
//               bit 2: "Delete old data when saving" (DeleteOldData); bit 3: ParseHdl;
//               bit 4: the kind's layout variant (NqNq marker, no block
//                      container, low Asscom directory, /TS6/ marker,
//                      records in reverse order, whole Sony flash)
//   then edits  op < 0x80:  write: anchor = op, delta (2 bytes, signed LE),
//                           count (1 byte), that many bytes
//               op >= 0x80: cut the file at anchor op - 0x80 plus delta
// An anchor number picks one of the image's spots modulo their count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vespera::fuzzing {

struct FirmwareCase {
  int Kind = 0;
  bool DeleteOldData = false;
  bool ParseHdl = false;
  std::vector<std::uint8_t> File;
};

// Decodes `data` into `c`; false for an input shorter than two bytes. The
// file's buffer is reused from call to call: images are megabytes long,
// and fresh buffers of that size cost more than the load under the sanitizers.
bool DecodeFirmwareCase(const std::uint8_t* data, std::size_t size, FirmwareCase& c);

// A folder of this process for the files the targets load and save, made
// on first use (in /dev/shm when there is one).
const std::filesystem::path& ScratchFolder();

// Writes `bytes` over the file at `path` (cut to their length); aborts when
// it cannot (the target could test nothing).
void WriteScratchFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Reads the whole file at `path` into `bytes` (reusing its buffer) in one
// read; aborts when it cannot.
void ReadScratchFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

}  // namespace vespera::fuzzing
