/*
 * Checks IsPackedStream from both sides: whatever PackBytes writes, for inputs from one byte to
 * mixed and random data, must be accepted, while stored text, zero fill, cut-off literal runs,
 * empty input and a halved packed stream must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/pack/PackCheck.h"

using namespace vespera;

TEST(PackCheck, WhatThePackerWritesIsAStream) {
  std::mt19937 rng(7);
  std::vector<std::vector<std::uint8_t>> inputs = {{0}, {1, 2, 3}, std::vector<std::uint8_t>(5000, 0x55)};
  std::vector<std::uint8_t> mixed(3000);
  // Every seventh byte is random and the rest change only every 50 positions, so the packer emits
  // both literals and copies.
  for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<std::uint8_t>(i % 7 == 0 ? rng() : i / 50);
  inputs.push_back(mixed);
  // Lengths 8 and 9 sit at and just past the eight-byte limit of one literal run in the checker.
  for (int len : {1, 8, 9, 100}) {
    std::vector<std::uint8_t> random(static_cast<std::size_t>(len));
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    inputs.push_back(random);
  }
  for (const auto& in : inputs) {
    const std::vector<std::uint8_t> packed = PackBytes(in.data(), in.size());
    EXPECT_TRUE(IsPackedStream(packed.data(), packed.size())) << in.size();
  }
}

TEST(PackCheck, BytesThatWereNeverPackedAreRefused) {
  const std::string text = "This file was stored as it is.";
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {
      {{text.begin(), text.end()}, "plain text: its first copy reaches before the output"},
      {std::vector<std::uint8_t>(64, 0), "zeros: end tokens only, nothing comes out"},
      {{0x9F}, "a literal run of 2 bytes cut off after its first bits"},
      {{0x00, 0x08}, "a run of the last byte before any byte"},
      {{}, "nothing"},
  };
  for (const Case& c : cases) EXPECT_FALSE(IsPackedStream(c.bytes.data(), c.bytes.size())) << c.why;
  // A stream cut short loses its check too.
  const std::vector<std::uint8_t> packed = PackBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_FALSE(IsPackedStream(packed.data(), packed.size() / 2));
}
