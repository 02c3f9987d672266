#pragma once
// Shared helpers of the codec tests: a big-endian object builder for generated objects, the codec
// set of the program, and the round trip of one family (decompile, compile untouched, compile
// with the family's capital letter to see every object rebuilt).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zetra/tests/RunFixture.h"

namespace zetra_test {

// Big-endian object bytes.
struct Bytes {
  std::vector<std::uint8_t> Data;
  Bytes& U8(unsigned value);
  Bytes& U16(unsigned value);
  Bytes& U32(std::uint32_t value);
  Bytes& Text(const std::string& text);      // the bytes, no length
  Bytes& ZText(const std::string& text);     // the bytes and a zero byte
  Bytes& Str8(const std::string& text);      // 8-bit length and bytes
  Bytes& Str16(const std::string& text);     // 16-bit length and bytes
};

// The codecs the program installs.
zetra::CodecSet ProgramCodecs();

class CodecTest : public ScratchFolder {
 protected:
  // Writes each object (module/file -> unpacked bytes) packed into the volume folder "vol".
  static void WriteVolume(const std::map<std::string, std::vector<std::uint8_t>>& objects);
  // Decompiles `family` (a small letter), compiles the untouched listing (expecting no "Nuevo"),
  // then compiles it with the capital letter and `u`; returns the rebuilt objects by module/file.
  // `output` receives the output of the three runs.
  std::map<std::string, std::vector<std::uint8_t>> RoundTrip(char family, std::string* output = nullptr);
  // Every object of `objects` comes back byte for byte through the listing of `family`.
  void ExpectExactRoundTrip(char family, const std::map<std::string, std::vector<std::uint8_t>>& objects);
};

// The number of times `needle` occurs in `text`.
int CountOf(const std::string& text, const std::string& needle);

}  // namespace zetra_test
