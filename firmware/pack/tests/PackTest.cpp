#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "firmware/pack/tests/ReferencePacker.h"
#include "firmware/pack/Pack.h"

using namespace vespera;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Pack(const Bytes& in, std::uint8_t flags) { return PackBytes(in.data(), in.size(), flags); }
Bytes Unpack(const Bytes& in) { return UnpackBytes(in.data(), in.size()); }

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Builds a stream bit by bit, most significant first.
struct StreamBuilder {
  std::vector<bool> bits;
  StreamBuilder& Put(std::uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) bits.push_back(((v >> k) & 1) != 0);
    return *this;
  }
  Bytes Done() const {
    Bytes out((bits.size() + 7) / 8, 0);
    for (std::size_t p = 0; p < bits.size(); ++p)
      if (bits[p]) out[p / 8] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
    return out;
  }
};

// Inputs of the kinds the encoder meets: noise, few symbols (many equal
// matches), repeated periods, long runs, runs of few symbols and
// object-like records.
Bytes MakeInput(int kind, std::size_t size, std::mt19937& rng) {
  Bytes b;
  b.reserve(size);
  auto byte = [&](int n) { return static_cast<std::uint8_t>(rng() % static_cast<unsigned>(n)); };
  switch (kind) {
    case 0:
      while (b.size() < size) b.push_back(byte(256));
      break;
    case 1: {
      const int symbols = 2 + static_cast<int>(rng() % 3);
      while (b.size() < size) b.push_back(static_cast<std::uint8_t>('a' + byte(symbols)));
      break;
    }
    case 2: {
      const std::size_t period = 1 + rng() % 70;
      Bytes unit;
      for (std::size_t k = 0; k < period; ++k) unit.push_back(byte(256));
      while (b.size() < size) {
        b.push_back(unit[b.size() % period]);
        if (rng() % 97 == 0) b.back() ^= 0x5A;
      }
      break;
    }
    case 3:
      while (b.size() < size) {
        const std::uint8_t v = byte(4) == 0 ? 0 : byte(256);
        for (std::size_t n = 1 + rng() % 200; n > 0 && b.size() < size; --n) b.push_back(v);
      }
      break;
    case 4:
      while (b.size() < size) {
        const std::uint8_t v = static_cast<std::uint8_t>('0' + byte(3));
        for (std::size_t n = rng() % 3 == 0 ? 1 + rng() % 90 : 1; n > 0 && b.size() < size; --n) b.push_back(v);
      }
      break;
    default: {
      static const char* const kWords[] = {"panel", "Button1", "font", "OK", "main:scr.cpi", "color"};
      while (b.size() < size) {
        switch (rng() % 4) {
          case 0:
            for (std::uint32_t v = rng() % 5000, k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * k)));
            break;
          case 1:
            for (const char* w = kWords[rng() % 6]; *w; ++w) b.push_back(static_cast<std::uint8_t>(*w));
            break;
          case 2:
            b.insert(b.end(), rng() % 40, 0);
            break;
          default:
            b.push_back(byte(256));
        }
      }
      b.resize(size);
    }
  }
  return b;
}

// A block at 0 that comes back exactly `distance` bytes later; the noise
// between holds no other match (fixed seed).
Bytes RepeatAtDistance(std::size_t distance, std::size_t blockLen) {
  std::mt19937 rng(static_cast<unsigned>(distance));
  Bytes b(distance + blockLen + 5);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  for (std::size_t k = 0; k < blockLen; ++k) b[distance + k] = b[k];
  return b;
}

// `in` packed with every set of flags: the exhaustive search's stream,
// within the bound of stored bytes, and back to `in`.
void ExpectSameAsExhaustiveSearch(const Bytes& in) {
  for (std::uint8_t flags = 0; flags <= 7; ++flags) {
    SCOPED_TRACE("size " + std::to_string(in.size()) + " flags " + std::to_string(flags));
    const Bytes fast = Pack(in, flags);
    ASSERT_EQ(fast, packref::ReferencePack(in, flags));
    ASSERT_LE(fast.size(), (17 * in.size() + 15) / 16 + 2);
    ASSERT_EQ(Unpack(fast), in);
  }
}

}  // namespace

TEST(Pack, KnownStreams) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes packed;
  };
  const Case cases[] = {
      {"one byte", {0x41}, {0x84, 0x12, 0x00}},
      {"sixteen zeros: literal, then a distance-1 copy of 15", Bytes(16, 0), {0x80, 0x00, 0x0F, 0x08, 0x00}},
      {"ABC four times: the last byte stays a literal", FromText("ABCABCABCABC"),
       {0xA4, 0x14, 0x24, 0x30, 0x47, 0x84, 0x32, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Pack(c.input, 7), c.packed);
    EXPECT_EQ(Unpack(c.packed), c.input);
  }
}

TEST(Pack, LiteralRunsOfEightAndTheFlagBetweenThem) {
  const Bytes nine = FromText("ABCDEFGHI");
  StreamBuilder s9;
  s9.Put(1, 1).Put(7, 3);
  for (int k = 0; k < 8; ++k) s9.Put(nine[static_cast<std::size_t>(k)], 8);
  s9.Put(1, 1).Put(0, 3).Put('I', 8).Put(0x20, 8);
  EXPECT_EQ(Pack(nine, 7), s9.Done()) << "a 1-byte run directly after the 8-byte run, no 0 flag between";

  const Bytes eight = FromText("ABCDEFGH");
  StreamBuilder s8;
  s8.Put(1, 1).Put(7, 3);
  for (std::uint8_t b : eight) s8.Put(b, 8);
  s8.Put(0, 1).Put(0x20, 8);
  EXPECT_EQ(Pack(eight, 7), s8.Done()) << "8-byte run, 0 flag, end bits";
  EXPECT_EQ(Unpack(s9.Done()), nine);
  EXPECT_EQ(Unpack(s8.Done()), eight);
}

TEST(Pack, EmptyInputAndEmptyStream) {
  std::uint8_t dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  const std::uint8_t src[1] = {1};
  EXPECT_EQ(PackBuffer(src, dst, 0, 7), 0u);
  EXPECT_EQ(PackBuffer(src, dst, -5, 7), 0u);
  EXPECT_EQ(UnpackBuffer(src, dst, 0), 0u);
  EXPECT_EQ(UnpackBuffer(src, dst, -1, sizeof dst), 0u);
  EXPECT_EQ(dst[0], 0xEE) << "nothing written";
}

TEST(Pack, EndTokenOnAByteBoundaryStillDecodes) {
  // 8 literals, then 7: 68 + 60 bits, the end token fills byte 17 exactly
  // and its length fields lie past the end of the stream.
  const Bytes in = FromText("abcdefghijklmno");
  const Bytes packed = Pack(in, 7);
  ASSERT_EQ(packed.size(), 17u);
  EXPECT_EQ(packed.back(), 0x20);
  EXPECT_EQ(Unpack(packed), in);
}

TEST(Pack, MatchesTheExhaustiveSearchOnEveryKindOfInput) {
  std::mt19937 rng(20261214);
  std::vector<Bytes> inputs;
  for (std::size_t size = 1; size <= 300; ++size) inputs.push_back(MakeInput(static_cast<int>(size % 6), size, rng));
  for (int kind = 0; kind < 6; ++kind)
    for (std::size_t size : {1000u, 2047u, 2048u, 2049u, 2050u, 4500u}) inputs.push_back(MakeInput(kind, size, rng));
  for (std::size_t distance : {2047u, 2048u, 2049u}) inputs.push_back(RepeatAtDistance(distance, 30));
  for (std::size_t run : {63u, 64u, 65u, 66u, 128u, 129u, 200u}) {
    Bytes b = FromText("xy");
    b.insert(b.end(), run, 0x55);
    inputs.push_back(b);
    b.push_back(0x55);
    b.push_back('z');
    inputs.push_back(b);
  }
  for (const Bytes& in : inputs) ASSERT_NO_FATAL_FAILURE(ExpectSameAsExhaustiveSearch(in));
}

TEST(Pack, MatchesTheExhaustiveSearchOnLargerObjects) {
  std::mt19937 rng(77);
  for (int kind = 1; kind < 6; ++kind) {
    const Bytes in = MakeInput(kind, 20000, rng);
    SCOPED_TRACE(kind);
    const Bytes fast = Pack(in, 7);
    EXPECT_EQ(fast, packref::ReferencePack(in, 7));
    EXPECT_EQ(Unpack(fast), in);
  }
}

// Runs of one byte, each followed by one of a few short tails: many runs
// whose matches go on past their end, runs longer than a copy, and runs
// that reach back over the window's far end.
Bytes RunsWithTails(std::size_t size, std::mt19937& rng) {
  static const char* const kTails[] = {"a", "ab", "abc", "abcdefgh", "b", "xyz0123456789", "\x01", "\x01\x02"};
  static const int kRunLengths[] = {1, 2, 3, 4, 5, 6, 8, 9, 15, 62, 63, 64, 65, 66, 130, 2100};
  Bytes b;
  while (b.size() < size) {
    const std::uint8_t v = rng() % 3 == 0 ? 0xFF : 0x00;
    b.insert(b.end(), static_cast<std::size_t>(kRunLengths[rng() % (rng() % 8 == 0 ? 16 : 15)]), v);
    for (const char* t = kTails[rng() % 8]; *t; ++t) b.push_back(static_cast<std::uint8_t>(*t));
  }
  b.resize(size);
  return b;
}

// Records as compiled objects hold them: a few fixed heads, each followed
// by bytes that mostly differ (constants, numbered names), so that many
// earlier records match a new one up to the same byte and only a few go on
// past it; some records repeat whole, near and far.
Bytes RecordsWithSharedHeads(std::size_t size, std::mt19937& rng) {
  static const Bytes kHeads[] = {{0x00, 0x2E, 0x00, 0x00}, {0x00, 0x31, 0x00, 0x07, 't', 'e', 'x', 't'},
                                 {0x00, 0x0C, 0x00, 0x00, 0x00, 0x00}, {'a', 'b'}, {'a', 'b', 'c'}};
  Bytes b;
  while (b.size() < size) {
    if (b.size() > 16 && rng() % 8 == 0) {
      const std::size_t back = 1 + rng() % std::min<std::size_t>(b.size(), 2100);
      const std::size_t n = 3 + rng() % 70;
      for (std::size_t k = 0; k < n; ++k) b.push_back(b[b.size() - back]);
      continue;
    }
    const Bytes& head = kHeads[rng() % 5];
    b.insert(b.end(), head.begin(), head.end());
    for (std::size_t n = rng() % 5; n > 0; --n) b.push_back(static_cast<std::uint8_t>(rng() % (rng() % 2 ? 4 : 256)));
  }
  b.resize(size);
  return b;
}

// Inputs of 256 KB or more get chain heads of more bits of hash than
// shorter ones; the choices stay those of the exhaustive search.
TEST(Pack, MatchesTheExhaustiveSearchOnAnInputLongEnoughForWiderHeads) {
  std::mt19937 rng(91);
  Bytes in;
  while (in.size() < 300000) {
    const int shape = static_cast<int>(rng() % 4);
    const Bytes piece = shape == 0   ? RunsWithTails(6000, rng)
                        : shape == 1 ? RecordsWithSharedHeads(6000, rng)
                                     : MakeInput(1 + static_cast<int>(rng() % 5), 6000, rng);
    in.insert(in.end(), piece.begin(), piece.end());
  }
  const Bytes fast = Pack(in, 7);
  ASSERT_EQ(fast, packref::ReferencePack(in, 7));
  ASSERT_EQ(Unpack(fast), in);
}

TEST(Pack, MatchesTheExhaustiveSearchOnInputsThatStrainTheSearch) {
  // Each shape from its own seed: sizes from 1 up in steps, then a few
  // around and past the window.
  const struct {
    const char* name;
    Bytes (*make)(std::size_t, std::mt19937&);
    unsigned seed;
    std::size_t step, upTo;
    std::size_t large[4];
  } kShapes[] = {
      {"records with shared heads", RecordsWithSharedHeads, 5150, 11, 300, {2047, 2049, 6000, 20000}},
      {"runs with tails", RunsWithTails, 4242, 7, 200, {2047, 2049, 3000, 9000}},
  };
  std::vector<std::pair<std::string, Bytes>> inputs;
  for (const auto& shape : kShapes) {
    std::mt19937 rng(shape.seed);
    for (std::size_t size = 1; size <= shape.upTo; size += shape.step) inputs.emplace_back(shape.name, shape.make(size, rng));
    for (std::size_t size : shape.large) inputs.emplace_back(shape.name, shape.make(size, rng));
  }
  // A run that begins before the window's far end, with a tail that comes back.
  for (std::size_t lead : {2000u, 2046u, 2047u, 2048u, 2060u}) {
    Bytes b(lead, 0);
    for (const char* t = "tail"; *t; ++t) b.push_back(static_cast<std::uint8_t>(*t));
    b.insert(b.end(), 70, 0xAA);
    b.insert(b.end(), 10, 0);
    for (const char* t = "tail"; *t; ++t) b.push_back(static_cast<std::uint8_t>(*t));
    b.push_back('!');
    inputs.emplace_back("run over the window's far end", b);
  }
  for (const auto& [shape, in] : inputs) {
    SCOPED_TRACE(shape);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsExhaustiveSearch(in));
  }
}

// The encoder indexes the starts ahead of the byte it is at, several
// thousand at a time (the first stretch ends at 8192); a run must be seen
// whole wherever it meets the end of a stretch: its last start just before,
// on or just after it, and a run longer than a stretch. Later bytes match
// into each run, and lookups fall inside them (without the runs flag).
TEST(Pack, MatchesTheExhaustiveSearchWhereRunsCrossIndexedStretches) {
  std::mt19937 rng(8192);
  std::vector<Bytes> inputs;
  for (std::size_t runEnd = 8193; runEnd <= 8197; ++runEnd) {
    Bytes b = RecordsWithSharedHeads(runEnd - 40, rng);
    b.insert(b.end(), 40, 0x5A);
    for (const char* t = "tail"; *t; ++t) b.push_back(static_cast<std::uint8_t>(*t));
    const Bytes more = RecordsWithSharedHeads(600, rng);
    b.insert(b.end(), more.begin(), more.end());
    b.insert(b.end(), 50, 0x5A);
    b.push_back('t');
    inputs.push_back(b);
  }
  Bytes longRun = RecordsWithSharedHeads(3000, rng);
  longRun.insert(longRun.end(), 20000, 0x00);
  const Bytes after = RunsWithTails(4000, rng);
  longRun.insert(longRun.end(), after.begin(), after.end());
  inputs.push_back(longRun);
  for (const Bytes& in : inputs) {
    for (std::uint8_t flags : {1, 7}) {
      SCOPED_TRACE("size " + std::to_string(in.size()) + " flags " + std::to_string(flags));
      const Bytes fast = Pack(in, flags);
      ASSERT_EQ(fast, packref::ReferencePack(in, flags));
      ASSERT_EQ(Unpack(fast), in);
    }
  }
}

// Short runs close together: runs of 3 to 12 bytes (of two values, so that
// later ones match into earlier ones of other lengths) with 0 to 3 other
// bytes between them, so that the starts of a run end at every place of a
// group the linking makes, several runs end in the same group, and a run
// goes on past it. Now and then a piece that came before comes back.
Bytes ShortRunsCloseTogether(std::size_t size, std::mt19937& rng) {
  Bytes b;
  while (b.size() < size) {
    if (b.size() > 40 && rng() % 10 == 0) {
      const std::size_t back = 1 + rng() % std::min<std::size_t>(b.size(), 2100);
      for (std::size_t n = 3 + rng() % 20; n > 0; --n) b.push_back(b[b.size() - back]);
      continue;
    }
    b.insert(b.end(), 3 + rng() % 10, rng() % 2 ? 0x00 : 0x20);
    for (std::size_t n = rng() % 4; n > 0; --n) b.push_back(static_cast<std::uint8_t>(0x41 + rng() % 3));
  }
  b.resize(size);
  return b;
}

TEST(Pack, MatchesTheExhaustiveSearchOnShortRunsCloseTogether) {
  std::mt19937 rng(38);
  for (std::size_t size : {5u, 17u, 33u, 64u, 100u, 301u, 1000u, 2500u, 9000u, 20000u}) {
    for (int round = 0; round < 3; ++round) ASSERT_NO_FATAL_FAILURE(ExpectSameAsExhaustiveSearch(ShortRunsCloseTogether(size, rng)));
  }
}

// Noise in which no byte equals the one before it: every start has no
// candidate (but by chance) and begins no run.
void AppendNoise(Bytes& b, std::size_t n, std::mt19937& rng) {
  for (; n > 0; --n) {
    std::uint8_t v = static_cast<std::uint8_t>(rng());
    while (!b.empty() && v == b.back()) v = static_cast<std::uint8_t>(rng());
    b.push_back(v);
  }
}

// Noise that is plain to the encoder's index too: besides, the hash of the
// three bytes of each start (the encoder's 15-bit one, which inputs of more
// than 8192 bytes and less than 256 KB get) is that of none of the 2048
// starts before it, so no start has a link in the window and a stretch of
// plain starts lasts as long as the noise. (Another hash only makes such
// stretches shorter.)
void AppendUnlinkedNoise(Bytes& b, std::size_t n, std::mt19937& rng) {
  auto hash = [&b](std::size_t s) {
    const std::uint32_t key = b[s] | (static_cast<std::uint32_t>(b[s + 1]) << 8) | (static_cast<std::uint32_t>(b[s + 2]) << 16);
    return (key * 2654435761u) >> 17;
  };
  std::vector<std::int64_t> last(std::size_t{1} << 15, -4096);  // the newest start of each hash
  for (std::size_t s = 0; s + 2 < b.size(); ++s) last[hash(s)] = static_cast<std::int64_t>(s);
  while (n > 0) {
    b.push_back(static_cast<std::uint8_t>(rng()));
    if (b.size() >= 2 && b.back() == b[b.size() - 2]) {
      b.pop_back();
      continue;
    }
    if (b.size() >= 3) {
      const std::size_t s = b.size() - 3;
      if (last[hash(s)] >= static_cast<std::int64_t>(s) - 2048) {
        b.pop_back();
        continue;
      }
      last[hash(s)] = static_cast<std::int64_t>(s);
    }
    --n;
  }
}

// Long stretches of noise between the things that end them: a block that
// came before (a match), two equal bytes, a run of three or more (some
// longer than 128, whose inner starts the encoder leaves out of its marks).
Bytes NoiseStretches(std::size_t size, std::mt19937& rng) {
  Bytes b;
  while (b.size() < size) {
    AppendNoise(b, rng() % 4 == 0 ? 1 + rng() % 3000 : 1 + rng() % 80, rng);
    switch (rng() % 4) {
      case 0: {
        const std::size_t back = 1 + rng() % std::min<std::size_t>(b.size(), 2100);
        for (std::size_t n = 3 + rng() % 70; n > 0; --n) b.push_back(b[b.size() - back]);
        break;
      }
      case 1:
        b.push_back(b.back());
        break;
      case 2:
        b.insert(b.end(), 2 + rng() % (rng() % 3 == 0 ? 400 : 20), b.back());
        break;
      default:
        break;
    }
  }
  b.resize(size);
  return b;
}

// The encoder takes a stretch of starts without a candidate (plain ones)
// in one step, from marks it makes for 64 starts at a time as it indexes
// them. Its literal runs must come out as one byte at a time would make
// them: a stretch that ends as pending literals reach 8 (or 9 with the late
// cut) or one short of it or one past it; a stretch ended by two equal
// bytes or a run; stretches across the indexing ring (8192 starts) and
// the words of marks; and inputs that end inside a stretch.
TEST(Pack, MatchesTheExhaustiveSearchOnStretchesWithoutCandidates) {
  std::mt19937 rng(64);
  std::vector<Bytes> inputs;
  // A block that comes back over and over with k noise bytes before each
  // return: literal runs of k bytes after each copy.
  Bytes block;
  AppendNoise(block, 12, rng);
  for (std::size_t k : {1u, 6u, 7u, 8u, 9u, 10u, 15u, 16u, 17u, 18u, 63u, 64u, 65u, 71u}) {
    Bytes b = block;
    for (int round = 0; round < 6; ++round) {
      AppendNoise(b, k, rng);
      b.insert(b.end(), block.begin(), block.end());
    }
    inputs.push_back(b);
    // the stretch ended by two equal bytes, or by three
    for (std::size_t same : {2u, 3u}) {
      Bytes c = block;
      for (int round = 0; round < 6; ++round) {
        AppendNoise(c, k, rng);
        c.insert(c.end(), same, static_cast<std::uint8_t>(c.back() ^ 0x80));
        AppendNoise(c, 5, rng);
      }
      inputs.push_back(c);
    }
  }
  // Inputs that end inside a stretch, from a few bytes into it to past a word of marks.
  for (std::size_t tail : {1u, 2u, 3u, 4u, 5u, 8u, 9u, 17u, 62u, 63u, 64u, 65u, 66u, 67u, 130u, 200u}) {
    Bytes b = RecordsWithSharedHeads(300, rng);
    AppendNoise(b, tail, rng);
    inputs.push_back(b);
  }
  // A start whose only candidate is the window's farthest (2048 back), or just inside or outside it.
  for (std::size_t distance : {2047u, 2048u, 2049u}) {
    Bytes b;
    AppendNoise(b, 3000, rng);
    std::copy(b.begin() + 500, b.begin() + 512, b.begin() + 500 + static_cast<std::ptrdiff_t>(distance));
    inputs.push_back(b);
  }
  for (std::size_t size : {500u, 3000u}) inputs.push_back(NoiseStretches(size, rng));
  for (const Bytes& in : inputs) ASSERT_NO_FATAL_FAILURE(ExpectSameAsExhaustiveSearch(in));

  // Across the ring: a few rounds of it, mostly noise. Only the flags with
  // back-references take stretches.
  std::vector<Bytes> large;
  for (std::size_t size : {8194u, 2 * 8192u + 100}) large.push_back(NoiseStretches(size, rng));
  // Once the ring has come round, its slots ahead of the indexed starts
  // still hold the marks of the starts 8192 bytes back, and so do the words
  // of marks that lie inside a long run: unlinked noise there (all plain)
  // and starts with candidates (a block that came 1000 bytes before) here,
  // in the word where a run begins or ends, or where the indexed starts
  // end. The first indexing stretch ends at 8192, the second 6144 bytes
  // past the lookup at the first block behind 8130.
  auto again = [](Bytes& b) {
    const Bytes block(b.end() - 1000, b.end() - 988);
    b.insert(b.end(), block.begin(), block.end());
  };
  for (bool blockFirst : {false, true}) {
    Bytes b;
    AppendUnlinkedNoise(b, blockFirst ? 8820 : 8832, rng);  // 8832 = 138 * 64
    if (blockFirst) again(b);
    b.insert(b.end(), 300, static_cast<std::uint8_t>(b.back() ^ 0x80));
    AppendNoise(b, 5, rng);
    again(b);
    AppendNoise(b, 200, rng);
    large.push_back(b);
  }
  Bytes stretchEnd;
  AppendUnlinkedNoise(stretchEnd, 8150, rng);
  again(stretchEnd);
  AppendUnlinkedNoise(stretchEnd, 8150 + 6144 - stretchEnd.size(), rng);
  again(stretchEnd);
  AppendNoise(stretchEnd, 200, rng);
  large.push_back(stretchEnd);
  for (const Bytes& in : large) {
    for (std::uint8_t flags : {1, 3, 5, 7}) {
      SCOPED_TRACE("size " + std::to_string(in.size()) + " flags " + std::to_string(flags));
      const Bytes fast = Pack(in, flags);
      ASSERT_EQ(fast, packref::ReferencePack(in, flags));
      ASSERT_EQ(Unpack(fast), in);
    }
  }
}

// A block comes back `distance` bytes later; between them stands its first
// six bytes with another seventh, the nearer but shorter match. The longer
// one is the farthest start of the window (2048 back) or just out of it.
TEST(Pack, TheLongerMatchAtTheWindowsFarEndBeatsANearerShorterOne) {
  for (std::size_t distance : {2046u, 2047u, 2048u, 2049u}) {
    Bytes in = RepeatAtDistance(distance, 24);
    for (std::size_t k = 0; k < 6; ++k) in[1000 + k] = in[k];
    in[1006] = static_cast<std::uint8_t>(in[6] ^ 0x55);
    SCOPED_TRACE("distance " + std::to_string(distance));
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsExhaustiveSearch(in));
  }
}

TEST(Pack, WindowEndsAt2048Back) {
  const Bytes near = RepeatAtDistance(2048, 30);
  const Bytes far = RepeatAtDistance(2049, 30);
  // The block 2048 back is found and costs a short token; 2049 back it is
  // out of reach and stays 30 literal bytes.
  EXPECT_LT(Pack(near, 7).size() + 20, Pack(far, 7).size());
}

TEST(Pack, EveryOutputByteIsWritten) {
  std::mt19937 rng(5);
  const Bytes in = MakeInput(4, 3000, rng);
  Bytes a(PackBound(static_cast<std::int64_t>(in.size())), 0x00);
  Bytes b(a.size(), 0xFF);
  const auto na = PackBuffer(in.data(), a.data(), static_cast<std::int32_t>(in.size()), 7);
  const auto nb = PackBuffer(in.data(), b.data(), static_cast<std::int32_t>(in.size()), 7);
  ASSERT_EQ(na, nb);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + na, b.begin()));
}

// Bytes behind the stream keep what they held, however tightly the end
// of the input packs: noise up to a point, then zeros (the tightest end,
// 15 bits for 64 bytes) or noise to the end.
TEST(Pack, NothingIsWrittenBehindTheStream) {
  std::mt19937 rng(31);
  for (const std::size_t size : {1u, 40u, 511u, 512u, 513u, 600u, 1100u, 5000u, 70000u}) {
    for (const std::size_t zeros : {std::size_t{0}, std::size_t{40}, std::size_t{300}, std::size_t{513}, size}) {
      if (zeros > size) continue;
      Bytes in = MakeInput(0, size - zeros, rng);
      in.resize(size, 0);
      SCOPED_TRACE("size " + std::to_string(size) + " zeros " + std::to_string(zeros));
      const Bytes reference = packref::ReferencePack(in, 7);
      for (const std::uint8_t fill : {0x00, 0xA5, 0xFF}) {
        Bytes out(PackBound(static_cast<std::int64_t>(size)), fill);
        const auto n = PackBuffer(in.data(), out.data(), static_cast<std::int32_t>(size), 7);
        ASSERT_EQ(Bytes(out.begin(), out.begin() + n), reference);
        ASSERT_TRUE(std::all_of(out.begin() + n, out.end(), [&](std::uint8_t b) { return b == fill; }));
      }
    }
  }
}

TEST(Pack, ZeroObjectPacks32To1AndComesBackWhole) {
  const Bytes zeros(65536, 0);
  for (std::uint8_t flags : {1, 7}) {
    SCOPED_TRACE(static_cast<int>(flags));
    const Bytes packed = Pack(zeros, flags);
    // A target of packed length x 30 + 1 bytes would cut this object short.
    EXPECT_LT(packed.size() * 30 + 1, zeros.size());
    EXPECT_EQ(Unpack(packed), zeros);
    Bytes target(UnpackCapacity(static_cast<std::int64_t>(packed.size())), 0xEE);
    EXPECT_EQ(UnpackBuffer(packed.data(), target.data(), static_cast<std::int32_t>(packed.size())), zeros.size());
  }
}

TEST(Pack, UnpackStopsAtTheCapacity) {
  // Groups of a 0 flag and a distance-1 copy of 64: 64 bytes per 16 bits,
  // the densest a stream gets.
  StreamBuilder s;
  s.Put(1, 1).Put(0, 3).Put(0x4F, 8);
  for (int g = 0; g < 50; ++g) s.Put(0, 3).Put(0, 4).Put(3, 2).Put(63, 6).Put(0, 1);
  const Bytes dense = s.Done();
  const Bytes all = Unpack(dense);
  ASSERT_EQ(all.size(), 1u + 50 * 64);
  EXPECT_EQ(all, Bytes(all.size(), 0x4F));
  for (std::size_t cap : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{1000}, all.size() - 1}) {
    SCOPED_TRACE(cap);
    Bytes target(cap);  // exactly cap bytes: any write past them is caught
    EXPECT_EQ(UnpackBuffer(dense.data(), target.data(), static_cast<std::int32_t>(dense.size()), cap), cap);
    EXPECT_EQ(target, Bytes(cap, 0x4F));
  }
}

TEST(Pack, AZeroFilledTargetHoldsOnlyZerosBehindTheOutput) {
  // The decoder moves 8 bytes at a time and may touch bytes behind the
  // output on its way; a zero-filled target must end as if it had not. The
  // zero bytes behind each stream decode as no-op tokens, so the output
  // ends where the quick steps leave it.
  std::mt19937 rng(31);
  for (int kind = 0; kind < 6; ++kind) {
    for (std::size_t size : {std::size_t{40}, std::size_t{301}, std::size_t{5000}}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " size " + std::to_string(size));
      const Bytes in = MakeInput(kind, size, rng);
      Bytes packed = Pack(in, 7);
      packed.insert(packed.end(), 40, 0);
      Bytes target(UnpackCapacity(static_cast<std::int64_t>(packed.size())), 0);
      const auto n = UnpackBuffer(packed.data(), target.data(), static_cast<std::int32_t>(packed.size()));
      ASSERT_EQ(n, in.size());
      EXPECT_TRUE(std::equal(in.begin(), in.end(), target.begin()));
      EXPECT_TRUE(std::all_of(target.begin() + static_cast<std::ptrdiff_t>(n), target.end(), [](std::uint8_t b) { return b == 0; }));
    }
  }
}

TEST(Pack, CopyFromBeforeTheStartWritesZerosAndAdvances) {
  StreamBuilder s;
  s.Put(0, 1).Put(0, 3).Put(4, 4).Put(0, 2).Put(2, 3);  // distance 5, length 3, nothing written yet
  s.Put(1, 1).Put(0, 3).Put(0x77, 8);                      // then one literal
  s.Put(1, 3).Put(0, 5);                                    // end token
  const Bytes stream = s.Done();
  Bytes target(UnpackCapacity(static_cast<std::int64_t>(stream.size())), 0xEE);
  ASSERT_EQ(UnpackBuffer(stream.data(), target.data(), static_cast<std::int32_t>(stream.size())), 4u);
  EXPECT_EQ(Bytes(target.begin(), target.begin() + 4), (Bytes{0, 0, 0, 0x77}));
}

TEST(Pack, DamagedStreamsStayInsideTheirTarget) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    Bytes junk(1 + rng() % 64);
    for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
    Bytes target(UnpackCapacity(static_cast<std::int64_t>(junk.size())));
    const auto n = UnpackBuffer(junk.data(), target.data(), static_cast<std::int32_t>(junk.size()));
    ASSERT_LE(n, target.size());
    const std::size_t small = rng() % 40;
    Bytes tight(small);
    ASSERT_LE(UnpackBuffer(junk.data(), tight.data(), static_cast<std::int32_t>(junk.size()), small), small);
  }
}
