#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "zetra/tests/Streams.h"
#include "zetra/core/Packer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using zetra::PackCapacity;
using zetra::PackStream;
using zetra::UnpackStream;

Bytes Pack(const Bytes& source, std::uint32_t flags = zetra::PackAll) {
  Bytes target(PackCapacity(source.size()));  // exactly the worst case: a longer write trips ASan
  target.resize(PackStream(source.data(), target.data(), source.size(), flags));
  return target;
}

Bytes Unpack(const Bytes& packed, bool* fault = nullptr, std::size_t capacity = zetra::kObjectBufferSize) {
  Bytes target(capacity);
  const zetra::UnpackResult result = UnpackStream(packed.data(), packed.size(), target.data(), capacity);
  if (fault) *fault = result.Fault;
  target.resize(result.Size);
  return target;
}

// A plain scan of the window for every position, written straight from the encoding rules, to
// check that the indexed search of the encoder makes the same choices.
class ReferenceEncoder {
 public:
  Bytes Encode(const Bytes& s, std::uint32_t flags) {
    bits_.clear();
    const std::size_t n = s.size();
    if (n == 0) return {};
    const std::size_t t = (flags & 4) ? 9 : 8;
    std::size_t pos = 0, i = 0;
    while (pos + i < n) {
      const std::size_t c = pos + i;
      if (i + 1 == t) {
        Literals(s, pos, 8);
        pos += 8;
        i = 0;
        continue;
      }
      if (flags & 1) {
        std::size_t best = 0, bestK = 0;
        for (std::size_t k = c > 2048 ? c - 2048 : 0; k < c; ++k) {
          if (s[k] != s[c]) continue;
          std::size_t j = 0;
          while (j < 64 && k + j < c && c + j + 1 < n && s[k + j] == s[c + j]) ++j;
          if (j >= 2 && j >= best) {
            best = j;
            bestK = k;
          }
        }
        if (best >= 3) {
          if (i > 0) Literals(s, pos, i);
          if (i == 0 || i == 8) Put(0, 1);
          const std::size_t f = c - bestK;
          std::uint32_t w = 0;
          while ((std::size_t{1} << (w + 4)) < f) ++w;
          Put(w, 3);
          Put(static_cast<std::uint32_t>(f - 1), static_cast<int>(w + 4));
          Length(best);
          pos = c + best;
          i = 0;
          continue;
        }
      }
      if (flags & 2) {
        std::size_t k = 0;
        while (k < 64 && c + 1 + k < n && s[c + 1 + k] == s[c]) ++k;
        std::size_t f = i + 1;
        if (pos > 0 && k > 0 && i == 0 && s[pos - 1] == s[pos]) {
          f = 0;
          k = std::min<std::size_t>(k + 1, 64);
        }
        if (k >= 2) {
          if (f > 0) Literals(s, pos, f);
          if (f == 0 || f == 8) Put(0, 1);
          pos += f;
          Put(0, 7);
          Length(k);
          pos += k;
          i = 0;
          continue;
        }
      }
      ++i;
    }
    if (i > 0) Literals(s, pos, i);
    if (i == 0 || i == 8) Put(0, 1);
    Put(0, 12);
    while (bits_.size() % 8) bits_.push_back(0);
    Bytes out(bits_.size() / 8);
    for (std::size_t b = 0; b < bits_.size(); ++b) out[b / 8] = static_cast<std::uint8_t>(out[b / 8] | (bits_[b] << (7 - b % 8)));
    return out;
  }

 private:
  void Put(std::uint32_t v, int count) {
    for (int b = count - 1; b >= 0; --b) bits_.push_back((v >> b) & 1);
  }
  void Literals(const Bytes& s, std::size_t from, std::size_t count) {
    Put(1, 1);
    Put(static_cast<std::uint32_t>(count - 1), 3);
    for (std::size_t j = 0; j < count; ++j) Put(s[from + j], 8);
  }
  void Length(std::size_t g) {
    std::uint32_t l = 0;
    while ((std::size_t{1} << (l + 3)) < g) ++l;
    Put(l, 2);
    Put(static_cast<std::uint32_t>(g - 1), static_cast<int>(l + 3));
  }
  std::vector<std::uint8_t> bits_;
};

// The copy fields of a stream, as (distance field + 1, length) pairs with the output position.
struct Copy {
  std::size_t At, Distance, Length;
};

std::vector<Copy> CopiesOf(const Bytes& packed) {
  std::vector<Copy> copies;
  std::size_t bit = 0, out = 0;
  auto get = [&](int count) {
    std::uint32_t v = 0;
    for (int k = 0; k < count; ++k, ++bit)
      v = (v << 1) | (bit < packed.size() * 8 ? (packed[bit / 8] >> (7 - bit % 8)) & 1 : 0);
    return v;
  };
  while (bit < packed.size() * 8) {
    while (get(1)) {
      const std::uint32_t n = get(3) + 1;
      get(static_cast<int>(8 * n));
      out += n;
      if (n != 8) break;
    }
    const std::uint32_t w = get(3), d = get(static_cast<int>(w + 4)), l = get(2), len = get(static_cast<int>(l + 3)) + 1;
    if (d == 0 && len == 1) break;
    copies.push_back({out, d + 1, len});
    out += len;
  }
  return copies;
}

Bytes RandomBytes(std::size_t n, std::uint32_t seed, int alphabet = 256) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(alphabet));
  return b;
}

std::vector<std::pair<std::string, Bytes>> Inputs() {
  std::vector<std::pair<std::string, Bytes>> inputs;
  inputs.push_back({"one byte", Bytes{0x41}});
  inputs.push_back({"two equal", Bytes{7, 7}});
  inputs.push_back({"three equal", Bytes{7, 7, 7}});
  inputs.push_back({"sixty-six equal", Bytes(66, 0xAA)});
  inputs.push_back({"random 1000", RandomBytes(1000, 1)});
  inputs.push_back({"four letters 5000", RandomBytes(5000, 2, 4)});
  inputs.push_back({"two letters 3000", RandomBytes(3000, 3, 2)});
  Bytes text;
  const std::string words = "PANEL BUTTON TEXTBOX Class.Variable write_trace(\"%s\") ";
  while (text.size() < 20000) text.insert(text.end(), words.begin(), words.end());
  inputs.push_back({"text", text});
  Bytes far = RandomBytes(2049 + 100, 4);
  for (std::size_t j = 0; j < 100; ++j) far.push_back(far[j]);  // a repeat 2,149 bytes back only
  inputs.push_back({"repeat beyond window", far});
  Bytes edge = RandomBytes(2048, 5);
  for (std::size_t j = 0; j < 40; ++j) edge.push_back(edge[j]);  // a repeat at exactly 2,048
  inputs.push_back({"repeat at window edge", edge});
  Bytes mixed;
  for (int k = 0; k < 300; ++k) {
    Bytes part = RandomBytes(static_cast<std::size_t>(k % 13), static_cast<std::uint32_t>(k));
    mixed.insert(mixed.end(), part.begin(), part.end());
    mixed.insert(mixed.end(), static_cast<std::size_t>(k % 70), static_cast<std::uint8_t>(k));
  }
  inputs.push_back({"runs between literals", mixed});
  Bytes rows;  // pixel rows: runs of one value repeating a row (180 bytes) later, a few odd pixels
  std::mt19937 noise(11);
  for (std::size_t k = 0; rows.size() < 20000; ++k)
    rows.push_back(static_cast<std::uint8_t>((((k / 180) / 12 + (k % 180) / 20) % 6) * 0x11 ^ (noise() % 16 == 0 ? 0x0F : 0)));
  inputs.push_back({"image rows", rows});
  Bytes runs;  // runs of two values with lengths 1 to 150, so runs meet runs of every length
  for (std::uint32_t k = 0; runs.size() < 20000; ++k) runs.insert(runs.end(), 1 + (k * 37) % 150, static_cast<std::uint8_t>(k % 2));
  inputs.push_back({"runs of many lengths", runs});
  return inputs;
}

TEST(Packer, SmallStreamsBitForBit) {
  struct Case {
    const char* name;
    Bytes source;
    Bytes packed;
  } cases[] = {
      {"empty", {}, {}},
      {"one byte", {0x41}, {0x84, 0x10, 0x00}},
      {"nine equal", Bytes(9, 0x41), {0x84, 0x10, 0x07, 0x00, 0x00}},
      {"nine different",
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       // 1 111, eight bytes, 1 000, 0x09, end mark, padding
       {0xF0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x88, 0x09, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(c.source), c.packed) << c.name;
    EXPECT_EQ(Unpack(c.packed), c.source) << c.name;
  }
}

TEST(Packer, MakesTheSameChoicesAsAPlainWindowScan) {
  ReferenceEncoder reference;
  for (const auto& [name, source] : Inputs())
    for (std::uint32_t flags : {7u, 3u, 1u, 2u, 0u, 5u, 6u})
      EXPECT_EQ(Pack(source, flags), reference.Encode(source, flags)) << name << " flags " << flags;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Sources aimed at the places where an indexed search can part from the plain scan: the window
// edge, links reused once the window has moved on, runs weighed as a whole, the last byte and
// different bytes that share a table slot.
std::vector<std::pair<std::string, Bytes>> IndexCases() {
  const Bytes noise = RandomBytes(2049, 21);
  const Bytes head(noise.begin(), noise.begin() + 60);
  const Bytes tail = RandomBytes(200, 22);
  Bytes tailRuns;  // runs of 0x33 of lengths around the 64-byte limit, each followed by a short tail
  std::mt19937 pick(23);
  for (int k = 0; k < 120; ++k) {
    const std::size_t lengths[] = {3, 4, 5, 17, 62, 63, 64, 65, 66, 70, 130};
    tailRuns.insert(tailRuns.end(), lengths[pick() % 11], 0x33);
    const Bytes tails[] = {{1, 2, 3, 4}, {1, 2, 3, 5}, {1, 2}, {0x33 ^ 1}, {9, 0x33, 0x33, 0x33, 8}};
    const Bytes& t = tails[pick() % 5];
    tailRuns.insert(tailRuns.end(), t.begin(), t.end());
  }
  Bytes variants;  // one block repeated with a byte or two changed: real matches among crowded chains
  const Bytes block = RandomBytes(150, 24);
  for (std::uint32_t k = 0; k < 40; ++k) {
    Bytes copy = block;
    copy[(k * 37) % copy.size()] ^= 0x5A;
    if (k % 3 == 0) copy[(k * 11) % copy.size()] = static_cast<std::uint8_t>(k);
    variants.insert(variants.end(), copy.begin(), copy.end());
  }
  Bytes ladder;  // runs of 0 growing by one, so each run is one longer than every earlier one
  for (std::size_t n = 1; n <= 90; ++n) {
    ladder.insert(ladder.end(), n, 0);
    ladder.push_back(static_cast<std::uint8_t>(n));
  }
  Bytes farthest = RandomBytes(64, 32);  // the longest match lies far back behind many short ones
  const Bytes phrase = farthest;
  for (std::uint32_t k = 0; farthest.size() < 1990; ++k) {
    const Bytes gap = RandomBytes(9, 40 + k);
    farthest.insert(farthest.end(), gap.begin(), gap.end());
    farthest.insert(farthest.end(), phrase.begin(), phrase.begin() + 3 + k % 20);
  }
  farthest.insert(farthest.end(), phrase.begin(), phrase.end());
  farthest.push_back(0);
  Bytes shuffledRuns;  // runs of 1 to 12 bytes in every order, so a nearer run is one shorter than the current
  for (int k = 0; k < 400; ++k) {
    shuffledRuns.insert(shuffledRuns.end(), 1 + pick() % 12, 0x77);
    shuffledRuns.push_back(static_cast<std::uint8_t>(1 + pick() % 2));
  }
  return {
      {"longest match farthest back", farthest},
      {"run lengths in shuffled order", shuffledRuns},
      {"repeat at 2,049 only", Concat({noise, head, tail})},
      {"run cut by the window edge",
       Concat({Bytes(6, 0xA5), Bytes{0xD0}, Bytes(noise.begin(), noise.begin() + 2042), Bytes(6, 0xA5), Bytes{0xD0}, tail})},
      {"run reaching into the window from before it", Concat({Bytes(100, 0x44), RandomBytes(1990, 25), Bytes(90, 0x44), tail})},
      {"runs longer than 4,096", Concat({Bytes(5000, 0), RandomBytes(300, 26), Bytes(4500, 0), Bytes{7}, Bytes(4200, 0)})},
      {"window passes a run", Concat({Bytes(3000, 0x11), RandomBytes(2100, 27), Bytes(3, 0x11), Bytes(80, 0x11), Bytes{5}})},
      {"runs around 64 with tails", tailRuns},
      {"runs each longer than the last", ladder},
      {"repeat ending on the last byte", Concat({RandomBytes(500, 28), Bytes(noise.begin(), noise.begin() + 500), RandomBytes(30, 29),
                                                 Bytes(noise.begin() + 100, noise.begin() + 180)})},
      {"run ending on the last byte", Concat({Bytes(70, 9), Bytes{1}, Bytes(70, 9)})},
      {"match reaching the current byte", Concat({Bytes{1, 2}, Bytes(200, 0), Bytes{1, 2, 0, 0, 0, 0}, Bytes(150, 0), Bytes{3}})},
      {"small source, crowded table", RandomBytes(300, 30)},
      {"blocks with changed bytes", variants},
      {"sixteen letters", RandomBytes(9000, 31, 16)},
  };
}

TEST(Packer, MakesTheSameChoicesAsAPlainWindowScanWhereTheIndexCouldGoWrong) {
  ReferenceEncoder reference;
  for (const auto& [name, source] : IndexCases())
    for (std::uint32_t flags : {7u, 1u, 5u}) {
      const Bytes packed = Pack(source, flags);
      EXPECT_EQ(packed, reference.Encode(source, flags)) << name << " flags " << flags;
      EXPECT_EQ(Unpack(packed), source) << name << " flags " << flags;
    }
}

TEST(Packer, RoundTripsAndStaysWithinItsWorstCase) {
  auto inputs = Inputs();
  inputs.push_back({"random 65536", RandomBytes(65536, 9)});
  inputs.push_back({"zeros 65536", Bytes(65536, 0)});
  for (const auto& [name, source] : inputs)
    for (std::uint32_t flags : {7u, 3u, 0u}) {
      const Bytes packed = Pack(source, flags);
      EXPECT_LE(packed.size(), PackCapacity(source.size())) << name;
      bool fault = true;
      EXPECT_EQ(Unpack(packed, &fault), source) << name << " flags " << flags;
      EXPECT_FALSE(fault) << name;
    }
}

TEST(Packer, CopiesStayInTheWindowAndNeverCoverTheLastByte) {
  for (const auto& [name, source] : Inputs()) {
    const Bytes packed = Pack(source);
    for (const Copy& copy : CopiesOf(packed)) {
      EXPECT_LE(copy.Distance, 2048u) << name;
      // A back-reference (distance 2 or more; a distance of 1 is a run) never reaches the last byte.
      if (copy.Distance > 1) {
        EXPECT_LT(copy.At + copy.Length, source.size()) << name << " copy at " << copy.At;
      }
    }
  }
  // The only earlier occurrence lies 2,149 bytes back: the tail goes out as literals.
  const auto inputs = Inputs();
  const Bytes& far = inputs[8].second;
  ASSERT_EQ(inputs[8].first, "repeat beyond window");
  for (const Copy& copy : CopiesOf(Pack(far))) EXPECT_LT(copy.At, 2149u);
  const Bytes& edge = inputs[9].second;
  bool usedEdge = false;
  for (const Copy& copy : CopiesOf(Pack(edge))) usedEdge |= copy.At == 2048 && copy.Distance == 2048;
  EXPECT_TRUE(usedEdge);
}

TEST(Unpacker, RefusesStreamsThatLeaveTheTarget) {
  // A copy from 16 bytes back at the very start: w=000, d=15 (1111), l=00, L=010.
  bool fault = false;
  EXPECT_TRUE(Unpack(zetra_test::CopyBeforeStart(), &fault).empty());
  EXPECT_TRUE(fault);

  // A run with no byte before it.
  const Bytes runAtStart = {0b00000000, 0b01110000};
  EXPECT_TRUE(Unpack(runAtStart, &fault).empty());
  EXPECT_TRUE(fault);

  // One literal and then runs of 64 for far more than 65,536 bytes: decoding stops at the end of
  // the target (an exact-size buffer, so a write past it trips ASan).
  const Bytes stream = zetra_test::RunsOf64(1100);
  const Bytes out = Unpack(stream, &fault);
  EXPECT_TRUE(fault);
  EXPECT_LE(out.size(), zetra::kObjectBufferSize);
  EXPECT_EQ(out.size(), 1u + 64u * 1023u);  // whole groups that fit
  EXPECT_EQ(Unpack(stream, &fault, 100000).size(), 1u + 64u * 1100u);
  EXPECT_FALSE(fault);
}

TEST(Unpacker, LongStreamsLeaveZerosBehindTheOutputAndStillStopAtAFault) {
  // Long streams are decoded 8 bytes at a time and may touch bytes behind the output on the way;
  // the cleared target must end holding the output and zeros only.
  for (std::size_t size : {std::size_t{40}, std::size_t{301}, std::size_t{5000}})
    for (const Bytes& source : {RandomBytes(size, 4), Bytes(size, 7)}) {
      const Bytes packed = Pack(source);
      Bytes target(zetra::kObjectBufferSize, 0);
      const zetra::UnpackResult result = UnpackStream(packed.data(), packed.size(), target.data(), target.size());
      ASSERT_EQ(result.Size, source.size());
      EXPECT_FALSE(result.Fault);
      EXPECT_TRUE(std::equal(source.begin(), source.end(), target.begin()));
      EXPECT_TRUE(std::all_of(target.begin() + static_cast<std::ptrdiff_t>(size), target.end(), [](std::uint8_t b) { return b == 0; }));
    }

  // Five literals, then a copy from 16 bytes back, with enough stream behind it to be decoded the
  // quick way: a fault after the five bytes (0xAB), and nothing but them written.
  Bytes stream = {0b11001010, 0b10111010, 0b10111010, 0b10111010, 0b10111010, 0b10110001, 0b11100010};
  stream.resize(64, 0);
  Bytes target(zetra::kObjectBufferSize, 0);
  const zetra::UnpackResult result = UnpackStream(stream.data(), stream.size(), target.data(), target.size());
  EXPECT_TRUE(result.Fault);
  ASSERT_EQ(result.Size, 5u);
  EXPECT_TRUE(std::all_of(target.begin(), target.begin() + 5, [](std::uint8_t b) { return b == 0xAB; }));
  EXPECT_TRUE(std::all_of(target.begin() + 5, target.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Unpacker, AStreamWithoutEndMarkStopsAtItsEnd) {
  Bytes packed = Pack(Bytes{1, 2, 3});
  // 1 010 + three bytes = 28 bits; cut after the literals, the rest reads as zeros.
  packed.resize(4);
  packed[3] &= 0xF0;
  bool fault = true;
  EXPECT_EQ(Unpack(packed, &fault), (Bytes{1, 2, 3}));
  EXPECT_FALSE(fault);
}

}  // namespace
