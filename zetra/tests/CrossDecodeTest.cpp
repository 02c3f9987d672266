/*
 * Checks that the zetra packer and the vespera packer read each other's streams. Inputs() builds
 * named byte strings. One test packs each with zetra::PackStream and unpacks it with
 * vespera::UnpackBytes, and the other goes the opposite way through zetra::UnpackStream. Each
 * result must equal its input byte for byte. The fixed seed 7 gives the same noise on every run,
 * so a failure repeats.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "zetra/core/Packer.h"
#include "firmware/pack/Pack.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::pair<std::string, Bytes>> Inputs() {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, Bytes>> inputs;
  inputs.push_back({"one byte", {0x41}});
  inputs.push_back({"nine equal", Bytes(9, 0x41)});
  inputs.push_back({"nine different", {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  inputs.push_back({"noise", noise});
  Bytes text;
  const std::string words = "Class   Menu {\n#Volume vol\n#Module basic\nINTEGER Counter ;\n";
  while (text.size() < 30000) text.insert(text.end(), words.begin(), words.end());
  inputs.push_back({"listing text", text});
  Bytes pixels;
  for (int row = 0; row < 200; ++row)
    for (int col = 0; col < 180; ++col) pixels.push_back(static_cast<std::uint8_t>((row / 16 + col / 24) % 5 * 0x11));
  inputs.push_back({"image rows", pixels});
  Bytes mixed;
  for (int k = 0; k < 2000; ++k) {
    mixed.push_back(static_cast<std::uint8_t>(random() % 4));
    // Every seventh step adds k % 67 copies of k's low byte: k = 0 adds none, k = 7 adds seven
    // bytes of 0x07, and k = 301 adds 33 bytes of 0x2D.
    if (k % 7 == 0) mixed.insert(mixed.end(), static_cast<std::size_t>(k % 67), static_cast<std::uint8_t>(k));
  }
  inputs.push_back({"runs and short repeats", mixed});
  inputs.push_back({"64 KB of zeros", Bytes(65536, 0)});
  return inputs;
}

TEST(CrossDecode, VesperaUnpacksZetraStreams) {
  for (const auto& [name, source] : Inputs()) {
    // The buffer is first sized to the capacity PackCapacity gives, then cut to the length
    // PackStream returns.
    Bytes packed(zetra::PackCapacity(source.size()));
    packed.resize(zetra::PackStream(source.data(), packed.data(), source.size(), zetra::PackAll));
    EXPECT_EQ(vespera::UnpackBytes(packed.data(), packed.size()), source) << name;
  }
}

TEST(CrossDecode, ZetraUnpacksVesperaStreams) {
  for (const auto& [name, source] : Inputs()) {
    const Bytes packed = vespera::PackBytes(source.data(), source.size());
    // result.Size tells how many bytes of the kObjectBufferSize buffer were written; the rest is
    // cut away before comparing.
    Bytes unpacked(zetra::kObjectBufferSize);
    const zetra::UnpackResult result = zetra::UnpackStream(packed.data(), packed.size(), unpacked.data(), unpacked.size());
    unpacked.resize(result.Size);
    EXPECT_FALSE(result.Fault) << name;
    EXPECT_EQ(unpacked, source) << name;
  }
}

}  // namespace
