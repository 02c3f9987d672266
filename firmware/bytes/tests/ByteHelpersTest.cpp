#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "firmware/bytes/ByteHelpers.h"

using namespace vespera;

TEST(ByteHelpers, HexToInt) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"1A", 26},          {"1a", -1},   {"", 0},          {"0", 0},  {"12C", 300}, {"FFFFFF", 0xFFFFFF},
      {"7FFFFFFFFFFFFFFF", 0x7FFFFFFFFFFFFFFF}, {"FFFFFFFFFFFFFFFF", -1}, {"1 ", -1}, {"G", -1}, {"-1", -1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(HexToInt(text), value) << '"' << text << '"';
}

TEST(ByteHelpers, Integers) {
  const std::uint8_t b[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11};
  EXPECT_EQ(BytesToIntBE(b, 2), 0x1234u);
  EXPECT_EQ(BytesToIntLE(b, 2), 0x3412);
  EXPECT_EQ(BytesToIntBE(b, 4), 0x12345678u);
  EXPECT_EQ(BytesToIntLE(b + 4, 4), static_cast<std::int32_t>(0xF0DEBC9Au));
  EXPECT_EQ(BytesToIntBE(b, 0), 0u);
  EXPECT_EQ(BytesToInt64BE(b, 8), static_cast<std::int64_t>(0x123456789ABCDEF0ull));
  EXPECT_EQ(BytesToInt64BE(b, 3), 0x123456);

  std::uint8_t out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  IntToBytesLE(out, 0xA1B2C3D4u, 3);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{0xD4, 0xC3, 0xB2, 0xEE, 0xEE, 0xEE}));
  IntToBytesLE(out, 0x01020304u, 9);  // capped at four bytes
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{4, 3, 2, 1, 0xEE, 0xEE}));
}

TEST(ByteHelpers, FixedTextFields) {
  std::uint8_t field[12];
  StrToFixedBytes(field, "ABCDEFGHIJKL", 12);
  EXPECT_EQ(BytesToStr(field, 12), "ABCDEFGHIJKL") << "a full field has no zero byte";
  StrToFixedBytes(field, "ABCDEFGHIJKLMNOP", 12);
  EXPECT_EQ(BytesToStr(field, 12), "ABCDEFGHIJKL");
  StrToFixedBytes(field, "ab", 12);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 12), std::string("ab\0\0\0\0\0\0\0\0\0\0", 12));
  std::string s = "old";
  BytesToStr(field, 12, s);
  EXPECT_EQ(s, "ab");
  const std::uint8_t latin[] = {'c', 0xE9, 0, 'x'};
  EXPECT_EQ(BytesToStr(latin, 4), std::string("c\xE9"));
}

TEST(ByteHelpers, FindBytes) {
  const std::string text("xxabc\0abcabd", 12);
  const auto* buf = reinterpret_cast<const std::uint8_t*>(text.data());
  struct Case {
    const char* pattern;
    std::uint32_t length;
    bool needNul;
    std::int64_t at;
  };
  const Case cases[] = {
      {"abc", 12, false, 2},  {"abc", 12, true, 2},   {"abd", 12, true, 9},  // ends exactly at the length
      {"abd", 11, false, -1}, {"abc", 4, false, -1},  // would reach past the length
      {"xabc", 12, true, 1},  {"bca", 12, true, -1},  {"", 12, false, -1},   {"zz", 12, false, -1},
      {"abc", 0, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + std::to_string(c.length));
    EXPECT_EQ(FindBytes(c.pattern, buf, c.length, c.needNul), c.at);
  }
  EXPECT_EQ(FindBytes("abc", buf + 6, 3, true), 0);
  EXPECT_EQ(FindBytes("ab", buf + 6, 6, true), -1);
}

TEST(ByteHelpers, FindBytesOverLongBuffersFindsTheFirstPlace) {
  // Buffers long enough for the search that tests many places at once,
  // against the place-by-place search; the pattern is planted anywhere,
  // also across the blocks the search takes and at the very end.
  auto plain = [](std::string_view pat, const std::vector<std::uint8_t>& b, bool needNul) -> std::int64_t {
    for (std::size_t at = 0; at + pat.size() <= b.size(); ++at)
      if (std::equal(pat.begin(), pat.end(), b.begin() + static_cast<std::ptrdiff_t>(at)) &&
          (!needNul || at + pat.size() == b.size() || b[at + pat.size()] == 0))
        return static_cast<std::int64_t>(at);
    return -1;
  };
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::uint8_t> b(100 + rng() % 400);
    for (auto& x : b) x = static_cast<std::uint8_t>("bot\0/TS6"[rng() % 8]);  // many near misses
    const std::string pat = round % 3 == 0 ? "/TS6/" : round % 3 == 1 ? "boot" : "b";
    if (rng() % 2) {
      const std::size_t at = rng() % (b.size() - pat.size() + 1);
      std::copy(pat.begin(), pat.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (bool needNul : {false, true}) {
      SCOPED_TRACE("round " + std::to_string(round) + (needNul ? " with zero" : ""));
      ASSERT_EQ(FindBytes(pat, b.data(), static_cast<std::uint32_t>(b.size()), needNul), plain(pat, b, needNul));
    }
  }
}

TEST(ByteHelpers, CheckedFormsRefuseFieldsOutsideTheBuffer) {
  const std::vector<std::uint8_t> b = {1, 2, 3, 4, 5};
  EXPECT_EQ(BytesToIntBE(b, 1, 4), 0x02030405u);
  EXPECT_EQ(BytesToIntLE(b, 3, 2), 0x0504);
  EXPECT_EQ(BytesToStr(b, 0, 5), std::string("\1\2\3\4\5"));
  EXPECT_THROW(BytesToIntBE(b, 2, 4), std::out_of_range);
  EXPECT_THROW(BytesToIntLE(b, 6, 1), std::out_of_range);
  EXPECT_THROW(BytesToInt64BE(b, 0, 8), std::out_of_range);
  EXPECT_THROW(BytesToStr(b, 1, 5), std::out_of_range);
  EXPECT_THROW(BytesToIntBE(b, SIZE_MAX, 1), std::out_of_range);
  std::vector<std::uint8_t> w(4, 0);
  EXPECT_THROW(IntToBytesLE(w, 2, 0xFFFF, 4), std::out_of_range);
  EXPECT_THROW(StrToFixedBytes(w, 1, "abcd", 4), std::out_of_range);
  EXPECT_EQ(w, std::vector<std::uint8_t>(4, 0)) << "a refused write changes nothing";
}

// FindBytesBoth finds what two FindBytes calls find, also where a pattern or
// the zero byte behind it crosses from one block of the pass into the next.
TEST(ByteHelpers, FindBytesBothFindsWhatFindBytesFinds) {
  constexpr std::uint32_t kPiece = 64 * 1024;
  const std::string dir = "boot", text = "/TS6/";
  struct Case {
    std::vector<std::uint32_t> dirAt, textAt;  // places of the patterns
    std::vector<std::uint32_t> nonZeroBehind;  // "boot" places followed by a byte other than zero
    std::uint32_t dirFrom, textFrom, length;
  };
  const Case cases[] = {
      {{100}, {}, {}, 4, 0, 3 * kPiece},
      {{kPiece - 4}, {kPiece - 2}, {}, 4, 0, 3 * kPiece},              // both end at, or cross, the piece's end
      {{kPiece - 4, 2 * kPiece + 7}, {}, {kPiece - 4}, 4, 0, 3 * kPiece},  // no zero behind the first
      {{kPiece - 3}, {kPiece - 5, 2 * kPiece - 1}, {}, 4, kPiece - 4, 3 * kPiece},
      {{3 * kPiece - 4}, {3 * kPiece - 5}, {}, 0, 0, 3 * kPiece},      // ends exactly at the end
      {{50}, {10}, {}, 60, 11, 2 * kPiece + 3},                        // both before their starts
      {{}, {}, {}, 0, 0, 7},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> buf(c.length + 16, 0x41);
    for (std::uint32_t at : c.dirAt) {
      std::memcpy(buf.data() + at, dir.data(), dir.size());
      if (at + 4 < buf.size()) buf[at + 4] = 0;
    }
    for (std::uint32_t at : c.nonZeroBehind) buf[at + 4] = 'x';
    for (std::uint32_t at : c.textAt) std::memcpy(buf.data() + at, text.data(), text.size());
    // The bytes behind `length` are not the buffer's: a pattern there does not count.
    buf[c.length] = 0x41;
    ByteSearch a{dir, true, c.dirFrom}, b{text, false, c.textFrom};
    FindBytesBoth(a, b, buf.data(), c.length);
    auto expect = [&](const ByteSearch& s) -> std::int64_t {
      if (s.from >= c.length) return -1;
      const std::int64_t hit = FindBytes(s.pattern, buf.data() + s.from, c.length - s.from, s.needNul);
      return hit < 0 ? -1 : hit + s.from;
    };
    SCOPED_TRACE("length " + std::to_string(c.length) + ", from " + std::to_string(c.dirFrom));
    EXPECT_EQ(a.hit, expect(a));
    EXPECT_EQ(b.hit, expect(b));
  }
  // Spot checks of the expectations themselves.
  std::vector<std::uint8_t> buf(3 * kPiece, 0x41);
  std::memcpy(buf.data() + kPiece - 4, "boot", 4);
  buf[kPiece] = 'x';
  std::memcpy(buf.data() + 2 * kPiece + 7, "boot", 4);
  buf[2 * kPiece + 11] = 0;
  std::memcpy(buf.data() + 2 * kPiece - 2, "/TS6/", 5);
  ByteSearch a{"boot", true, 4}, b{"/TS6/", false, 0};
  FindBytesBoth(a, b, buf.data(), static_cast<std::uint32_t>(buf.size()));
  EXPECT_EQ(a.hit, 2 * kPiece + 7);
  EXPECT_EQ(b.hit, 2 * kPiece - 2);
}

// Against two FindBytes calls on short buffers of few distinct bytes: near
// misses and overlapping hits in every block, both patterns in one block,
// starts inside a block or behind the places a pattern fits, patterns of
// equal or different lengths and longer than the bytes left.
TEST(ByteHelpers, FindBytesBothMatchesTwoSearchesOnRandomBuffers) {
  std::mt19937 rng(5);
  const char alphabet[] = {'a', 'b', '\0'};
  auto randomText = [&](std::size_t n) {
    std::string s(n, 'a');
    for (char& c : s) c = alphabet[rng() % 3];
    s[0] = s[0] ? s[0] : 'a';  // an empty pattern is covered by the tables
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string patA = randomText(1 + rng() % 6), patB = randomText(1 + rng() % 6);
    // A third of the buffers end where a last whole block of places from 0
    // would end for the first pattern, which then often ends the buffer.
    std::vector<std::uint8_t> buf(round % 3 == 0 ? 64 * (1 + rng() % 4) + patA.size() - 1 : 1 + rng() % 300);
    for (auto& x : buf) x = static_cast<std::uint8_t>(alphabet[rng() % 3]);
    if (round % 3 == 0 && rng() % 2) std::copy(patA.begin(), patA.end(), buf.end() - static_cast<std::ptrdiff_t>(patA.size()));
    const auto length = static_cast<std::uint32_t>(buf.size());
    auto from = [&] { return rng() % 3 == 0 ? 0u : static_cast<std::uint32_t>(rng() % (length + 8)); };
    ByteSearch a{patA, rng() % 2 == 0, from()};
    ByteSearch b{patB, rng() % 2 == 0, from()};
    auto expect = [&](const ByteSearch& s) -> std::int64_t {
      if (s.from >= length) return -1;
      const std::int64_t hit = FindBytes(s.pattern, buf.data() + s.from, length - s.from, s.needNul);
      return hit < 0 ? -1 : hit + s.from;
    };
    FindBytesBoth(a, b, buf.data(), length);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(a.hit, expect(a));
    ASSERT_EQ(b.hit, expect(b));
  }
}
