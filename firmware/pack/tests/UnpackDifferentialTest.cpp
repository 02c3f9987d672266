// UnpackBuffer against a decoder written the plain way (one bit and one byte
// at a time), on streams of every shape: packed inputs, streams built from
// random groups (copies reaching before the output, no-op tokens, long
// stretches of 8-byte literal runs), damaged and cut streams and junk, each
// into targets from no room at all to more than enough. Besides the output,
// it checks what UnpackBuffer may touch: nothing at or past the capacity,
// nothing outside the stream (exactly sized buffers, under the sanitizers),
// and behind the output at most 7 bytes, left as zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"

using namespace vespera;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Bits most significant first; bits past the end read as 0.
class PlainBits {
 public:
  explicit PlainBits(const Bytes& src) : src_(src) {}
  std::uint32_t Get(int n) {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k, ++pos_) {
      const std::size_t byte = pos_ / 8;
      const std::uint32_t b = byte < src_.size() ? (src_[byte] >> (7 - pos_ % 8)) & 1 : 0;
      v = v * 2 + b;
    }
    return v;
  }
  bool Done() const { return pos_ >= src_.size() * 8; }

 private:
  const Bytes& src_;
  std::size_t pos_ = 0;
};

// The stream's meaning, step by step: literal runs (another flag after a
// run of 8), then a copy token; the token with both fields 0 does nothing;
// the output stops at `cap`, and groups are read while bits of the stream
// remain. A copy that starts less than its distance into the output is all
// zeros.
Bytes PlainUnpack(const Bytes& src, std::size_t cap) {
  Bytes out;
  if (src.empty()) return out;
  PlainBits in(src);
  do {
    int run = 8;
    while (run == 8 && in.Get(1) == 1) {
      run = static_cast<int>(in.Get(3)) + 1;
      for (int k = 0; k < run; ++k) {
        const auto b = static_cast<std::uint8_t>(in.Get(8));
        if (out.size() == cap) return out;
        out.push_back(b);
      }
    }
    const std::uint32_t d = in.Get(static_cast<int>(in.Get(3)) + 4);
    const std::uint32_t l = in.Get(static_cast<int>(in.Get(2)) + 3);
    if (d == 0 && l == 0) continue;
    const bool beforeStart = out.size() <= d;
    for (std::uint32_t k = 0; k <= l; ++k) {
      if (out.size() == cap) return out;
      out.push_back(beforeStart ? 0 : out[out.size() - d - 1]);
    }
  } while (!in.Done());
  return out;
}

struct BitSink {
  std::vector<bool> bits;
  void Put(std::uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) bits.push_back(((v >> k) & 1) != 0);
  }
  Bytes Done() const {
    Bytes out((bits.size() + 7) / 8, 0);
    for (std::size_t p = 0; p < bits.size(); ++p)
      if (bits[p]) out[p / 8] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
    return out;
  }
};

// A stream of random groups, biased towards what the quick steps branch on:
// literal runs of every length (often of 8, several in a row), copies of
// short periods, far copies, copies reaching before the start of the
// output, no-op tokens, every field width.
Bytes RandomGroups(std::mt19937& rng, int groups) {
  BitSink s;
  auto token = [&](std::uint32_t d, std::uint32_t l) {
    const int dbits = std::max(4, 32 - __builtin_clz(d | 1));
    const int lbits = std::max(3, 32 - __builtin_clz(l | 1));
    s.Put(static_cast<std::uint32_t>(dbits - 4), 3);
    s.Put(d, dbits);
    s.Put(static_cast<std::uint32_t>(lbits - 3), 2);
    s.Put(l, lbits);
  };
  for (int g = 0; g < groups; ++g) {
    const unsigned runs = rng() % 3 == 0 ? 0 : (rng() % 4 == 0 ? 1 + rng() % 6 : 1);
    unsigned last = 8;
    for (unsigned r = 0; r < runs && last == 8; ++r) {
      last = r + 1 < runs || rng() % 2 ? 8 : 1 + rng() % 8;
      s.Put(1, 1);
      s.Put(last - 1, 3);
      for (unsigned k = 0; k < last; ++k) s.Put(rng() % 256, 8);
    }
    if (last == 8) s.Put(0, 1);
    std::uint32_t d;
    switch (rng() % 6) {
      case 0: d = 0; break;                                 // a run of the last byte
      case 1: d = 1 + rng() % 15; break;                    // a short period
      case 2: d = rng() % 2048; break;                      // anywhere in the window
      default: d = 15 + rng() % 100;
    }
    std::uint32_t l = rng() % 64;
    if (rng() % 40 == 0) d = l = 0;  // a token that does nothing
    // Field widths wider than needed are allowed too.
    if (rng() % 10 == 0) {
      s.Put(7, 3);
      s.Put(d, 11);
      s.Put(3, 2);
      s.Put(l, 6);
    } else {
      token(d, l);
    }
  }
  token(0, 0);
  Bytes stream = s.Done();
  // Zero bytes behind the end read as more tokens that do nothing.
  if (rng() % 3 == 0) stream.insert(stream.end(), rng() % 40, 0);
  return stream;
}

// Unpacks `stream` (from an exactly sized copy) into a target of exactly
// `cap` bytes and into one with guard bytes past `cap`, both filled with a
// marker, and holds the result to the plain decoder's.
void ExpectSameAsPlain(const Bytes& stream, std::size_t cap) {
  constexpr std::uint8_t kMark = 0xA5;
  const Bytes expected = PlainUnpack(stream, cap);
  const auto src = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(stream.size(), 1));
  std::copy(stream.begin(), stream.end(), src.get());
  const auto len = static_cast<std::int32_t>(stream.size());

  Bytes exact(cap, kMark);
  const auto n = UnpackBuffer(src.get(), exact.data(), len, cap);
  ASSERT_EQ(n, expected.size());
  ASSERT_TRUE(std::equal(expected.begin(), expected.end(), exact.begin()));

  Bytes guarded(cap + 80, kMark);
  ASSERT_EQ(UnpackBuffer(src.get(), guarded.data(), len, cap), n);
  ASSERT_TRUE(std::equal(expected.begin(), expected.end(), guarded.begin()));
  for (std::size_t k = n; k < guarded.size(); ++k) {
    const bool mayBeTouched = k < n + 7 && k < cap;
    ASSERT_TRUE(guarded[k] == kMark || (mayBeTouched && guarded[k] == 0))
        << "byte " << k << " behind an output of " << n << " (capacity " << cap << ") is " << int{guarded[k]};
  }
}

Bytes Noise(std::mt19937& rng, std::size_t size, int symbols) {
  Bytes b(size);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(symbols));
  return b;
}

}  // namespace

TEST(UnpackDifferential, PackedInputsIntoEveryKindOfTarget) {
  std::mt19937 rng(4242);
  std::vector<Bytes> inputs = {Bytes(5000, 0), Noise(rng, 3000, 256), Noise(rng, 4000, 3), Noise(rng, 700, 256)};
  Bytes mixed;
  while (mixed.size() < 6000) {
    const Bytes part = Noise(rng, 1 + rng() % 40, rng() % 2 ? 256 : 2);
    for (unsigned repeat = 1 + rng() % 4; repeat > 0; --repeat) mixed.insert(mixed.end(), part.begin(), part.end());
  }
  inputs.push_back(mixed);
  for (const Bytes& in : inputs) {
    const Bytes packed = PackBytes(in.data(), in.size());
    ASSERT_EQ(PlainUnpack(packed, in.size() + 100), in);
    SCOPED_TRACE("input of " + std::to_string(in.size()) + " bytes");
    for (std::size_t cap : {in.size(), in.size() + 1, in.size() + 7, in.size() + 100, in.size() - 1, in.size() - 70,
                            in.size() / 2, std::size_t{73}, std::size_t{72}, std::size_t{71}, std::size_t{9},
                            std::size_t{8}, std::size_t{1}, std::size_t{0}})
      ExpectSameAsPlain(packed, cap);
  }
}

TEST(UnpackDifferential, RandomGroupsCutAndDamaged) {
  std::mt19937 rng(1717);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const Bytes stream = RandomGroups(rng, 1 + static_cast<int>(rng() % 120));
    const std::size_t full = PlainUnpack(stream, std::size_t{1} << 20).size();
    ExpectSameAsPlain(stream, UnpackCapacity(static_cast<std::int64_t>(stream.size())));
    ExpectSameAsPlain(stream, full);
    ExpectSameAsPlain(stream, rng() % (full + 1));
    // Cut anywhere, also in the middle of a step.
    const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(rng() % stream.size()));
    ExpectSameAsPlain(cut, UnpackCapacity(static_cast<std::int64_t>(cut.size())));
    // A few flipped bits: every field may now say anything.
    Bytes damaged = stream;
    for (unsigned flips = 1 + rng() % 3; flips > 0; --flips) damaged[rng() % damaged.size()] ^= 1u << (rng() % 8);
    ExpectSameAsPlain(damaged, UnpackCapacity(static_cast<std::int64_t>(damaged.size())));
    ExpectSameAsPlain(damaged, rng() % (full + 80));
  }
}

TEST(UnpackDifferential, TheLargestStepsAgainstEveryCapacity) {
  // Steps that write the most: a literal run of 8 or 7 and a copy of 64,
  // a copy of 64 alone, of every kind of distance; each stream into every
  // capacity from 0 to more than it makes.
  struct Shape {
    unsigned literals;
    std::uint32_t distance;
  };
  for (const Shape shape : {Shape{8, 100}, Shape{8, 1}, Shape{7, 9}, Shape{7, 3}, Shape{0, 64}, Shape{0, 1}, Shape{0, 5},
                            Shape{8, 8}, Shape{3, 2000}}) {
    SCOPED_TRACE("literals " + std::to_string(shape.literals) + " distance " + std::to_string(shape.distance));
    BitSink s;
    for (int g = 0; g < 14; ++g) {
      if (shape.literals > 0) {
        s.Put(1, 1);
        s.Put(shape.literals - 1, 3);
        for (unsigned k = 0; k < shape.literals; ++k) s.Put(0x11 * (k + 1) + static_cast<unsigned>(g), 8);
      }
      if (shape.literals == 0 || shape.literals == 8) s.Put(0, 1);
      s.Put(7, 3);
      s.Put(shape.distance - 1, 11);
      s.Put(3, 2);
      s.Put(63, 6);
    }
    s.Put(0, 12);
    Bytes stream = s.Done();
    stream.insert(stream.end(), 30, 0);
    const std::size_t full = PlainUnpack(stream, std::size_t{1} << 20).size();
    for (std::size_t cap = 0; cap <= full + 80; ++cap) ExpectSameAsPlain(stream, cap);
  }
}

TEST(UnpackDifferential, StretchesOfLiteralRunsEndingTheOutput) {
  // Runs of 8 one after the other (stored bytes make them) starting at every
  // bit of a byte, as the last output of a stream, with or without zero
  // bytes behind the stream.
  std::mt19937 rng(808);
  for (unsigned runs = 1; runs <= 9; ++runs) {
    for (std::uint32_t lead = 0; lead < 8; ++lead) {
      for (std::size_t zeros : {std::size_t{0}, std::size_t{3}, std::size_t{60}}) {
        SCOPED_TRACE(std::to_string(runs) + " runs, lead " + std::to_string(lead) + ", zeros " + std::to_string(zeros));
        BitSink s;
        for (int k = 0; k < 3; ++k) {
          s.Put(15, 4);
          for (int b = 0; b < 8; ++b) s.Put(rng() % 256, 8);
        }
        s.Put(0, 1);
        s.Put(0, 3);
        s.Put(rng() % 16, 4);
        s.Put(0, 2);
        s.Put(rng() % 8, 3);
        // A token that does nothing, 12 + lead bits long.
        s.Put(lead / 2, 3);
        s.Put(0, 4 + static_cast<int>(lead / 2));
        s.Put(lead % 2, 2);
        s.Put(0, 3 + static_cast<int>(lead % 2));
        for (unsigned k = 0; k < runs; ++k) {
          s.Put(15, 4);
          for (int b = 0; b < 8; ++b) s.Put(rng() % 256, 8);
        }
        s.Put(0, 1);
        s.Put(0, 12);
        Bytes stream = s.Done();
        stream.insert(stream.end(), zeros, 0);
        ExpectSameAsPlain(stream, UnpackCapacity(static_cast<std::int64_t>(stream.size())));
        ExpectSameAsPlain(stream, PlainUnpack(stream, std::size_t{1} << 20).size() + 8);
      }
    }
  }
}

TEST(UnpackDifferential, JunkOfEveryLength) {
  std::mt19937 rng(31337);
  for (std::size_t len = 1; len <= 160; ++len) {
    SCOPED_TRACE(len);
    for (int round = 0; round < 3; ++round) {
      // Junk dense in ones makes long literal stretches, sparse junk many copies.
      Bytes junk(len);
      const unsigned density = rng() % 3;
      for (auto& b : junk) b = static_cast<std::uint8_t>(density == 0 ? rng() : density == 1 ? rng() | rng() : rng() & rng());
      ExpectSameAsPlain(junk, UnpackCapacity(static_cast<std::int64_t>(len)));
      ExpectSameAsPlain(junk, rng() % 100);
    }
  }
}
