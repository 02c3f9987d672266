// UnpackStream against a decoder written the plain way (one bit and one byte at a time), on
// streams of every shape: packed inputs, streams of random groups (copies from before the start
// now and then, long stretches of full literal parts, every field width), damaged and cut streams
// and junk, each into targets from no room at all to more than enough. Besides the size, the fault
// and the bytes, it checks what UnpackStream may touch: nothing at or past the capacity, nothing
// outside the stream (exactly sized buffers, under the sanitizers), and behind the output at most
// 7 bytes, left as zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "zetra/core/Packer.h"
#include "zetra/tests/Streams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Plain {
  Bytes out;
  bool fault = false;
};

// The stream's meaning: literal parts (another flag after a full one), then a copy field; the
// field with distance 0 and length 0 ends the stream, and so does the end of its bits (bits past
// it read as 0). A literal part that does not fit, a copy that does not fit or that reaches before
// the start of the output is a fault, and nothing of it is written.
Plain PlainUnpack(const Bytes& src, std::size_t cap) {
  Plain r;
  std::size_t pos = 0;
  auto get = [&](int n) {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k, ++pos) v = v * 2 + (pos / 8 < src.size() ? (src[pos / 8] >> (7 - pos % 8)) & 1 : 0);
    return v;
  };
  while (pos < src.size() * 8) {
    while (get(1) == 1) {
      const std::size_t n = get(3) + 1;
      if (n > cap - r.out.size()) {
        r.fault = true;
        return r;
      }
      for (std::size_t k = 0; k < n; ++k) r.out.push_back(static_cast<std::uint8_t>(get(8)));
      if (n != 8) break;
    }
    const std::uint32_t d = get(static_cast<int>(get(3)) + 4);
    const std::size_t count = get(static_cast<int>(get(2)) + 3) + 1;
    if (d == 0 && count == 1) break;
    if (count > cap - r.out.size() || d + 1 > r.out.size()) {
      r.fault = true;
      return r;
    }
    for (std::size_t k = 0; k < count; ++k) r.out.push_back(r.out[r.out.size() - d - 1]);
  }
  return r;
}

// Random groups, most copies reaching back no further than the output so far.
Bytes RandomGroups(std::mt19937& rng, int groups) {
  zetra_test::StreamBits s;
  std::size_t made = 0;
  auto field = [&](std::uint32_t d, std::uint32_t l, bool widest) {
    const int dbits = widest ? 11 : std::max(4, 32 - __builtin_clz(d | 1));
    const int lbits = widest ? 6 : std::max(3, 32 - __builtin_clz(l | 1));
    s.Put(static_cast<std::uint32_t>(dbits - 4), 3);
    s.Put(d, dbits);
    s.Put(static_cast<std::uint32_t>(lbits - 3), 2);
    s.Put(l, lbits);
  };
  for (int g = 0; g < groups; ++g) {
    const unsigned parts = rng() % 3 == 0 ? 0 : (rng() % 4 == 0 ? 1 + rng() % 7 : 1);
    unsigned last = 8;
    for (unsigned p = 0; p < parts && last == 8; ++p) {
      last = p + 1 < parts || rng() % 2 ? 8 : 1 + rng() % 8;
      s.Put(1, 1);
      s.Put(last - 1, 3);
      for (unsigned k = 0; k < last; ++k) s.Put(rng() % 256, 8);
      made += last;
    }
    if (last == 8) s.Put(0, 1);
    const std::uint32_t reach = static_cast<std::uint32_t>(std::min<std::size_t>(made, 2048));
    std::uint32_t d;
    switch (rng() % 5) {
      case 0: d = 0; break;
      case 1: d = rng() % 15; break;
      default: d = reach > 0 ? rng() % reach : 0;
    }
    if (rng() % 50 == 0) d = reach + static_cast<std::uint32_t>(rng() % 8);  // before the start: a fault
    const std::uint32_t l = rng() % 64;
    if (d == 0 && l == 0) continue;
    field(d, l, rng() % 10 == 0);
    made += l + 1;
  }
  field(0, 0, false);
  Bytes stream = s.Bytes();
  if (rng() % 3 == 0) stream.insert(stream.end(), rng() % 40, 0);
  return stream;
}

void ExpectSameAsPlain(const Bytes& stream, std::size_t cap) {
  constexpr std::uint8_t kMark = 0xA5;
  const Plain expected = PlainUnpack(stream, cap);
  const auto src = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(stream.size(), 1));
  std::copy(stream.begin(), stream.end(), src.get());

  Bytes exact(cap, kMark);
  const zetra::UnpackResult r = zetra::UnpackStream(src.get(), stream.size(), exact.data(), cap);
  ASSERT_EQ(r.Size, expected.out.size());
  ASSERT_EQ(r.Fault, expected.fault);
  ASSERT_TRUE(std::equal(expected.out.begin(), expected.out.end(), exact.begin()));

  Bytes guarded(cap + 80, kMark);
  const std::size_t n = zetra::UnpackStream(src.get(), stream.size(), guarded.data(), cap).Size;
  ASSERT_EQ(n, expected.out.size());
  ASSERT_TRUE(std::equal(expected.out.begin(), expected.out.end(), guarded.begin()));
  for (std::size_t k = n; k < guarded.size(); ++k) {
    const bool mayBeTouched = k < n + 7 && k < cap;
    ASSERT_TRUE(guarded[k] == kMark || (mayBeTouched && guarded[k] == 0))
        << "byte " << k << " behind an output of " << n << " (capacity " << cap << ") is " << int{guarded[k]};
  }
}

Bytes Noise(std::mt19937& rng, std::size_t size, unsigned symbols) {
  Bytes b(size);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng() % symbols);
  return b;
}

Bytes Packed(const Bytes& in) {
  Bytes out(zetra::PackCapacity(in.size()));
  out.resize(zetra::PackStream(in.data(), out.data(), in.size(), zetra::PackAll));
  return out;
}

}  // namespace

TEST(UnpackerDifferential, PackedInputsIntoEveryKindOfTarget) {
  std::mt19937 rng(4242);
  for (const Bytes& in : {Bytes(5000, 0), Noise(rng, 3000, 256), Noise(rng, 4000, 3), Noise(rng, 700, 256)}) {
    const Bytes packed = Packed(in);
    ASSERT_EQ(PlainUnpack(packed, in.size()).out, in);
    SCOPED_TRACE("input of " + std::to_string(in.size()) + " bytes");
    for (std::size_t cap : {in.size(), in.size() + 1, in.size() + 100, in.size() - 1, in.size() - 70, in.size() / 2,
                            std::size_t{73}, std::size_t{72}, std::size_t{71}, std::size_t{8}, std::size_t{0}})
      ExpectSameAsPlain(packed, cap);
  }
}

TEST(UnpackerDifferential, RandomGroupsCutAndDamaged) {
  std::mt19937 rng(1717);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const Bytes stream = RandomGroups(rng, 1 + static_cast<int>(rng() % 120));
    const std::size_t full = PlainUnpack(stream, std::size_t{1} << 20).out.size();
    ExpectSameAsPlain(stream, full + 100);
    ExpectSameAsPlain(stream, full);
    ExpectSameAsPlain(stream, rng() % (full + 1));
    const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(rng() % stream.size()));
    ExpectSameAsPlain(cut, full + 100);
    Bytes damaged = stream;
    for (unsigned flips = 1 + rng() % 3; flips > 0; --flips) damaged[rng() % damaged.size()] ^= 1u << (rng() % 8);
    ExpectSameAsPlain(damaged, zetra::kObjectBufferSize);
    ExpectSameAsPlain(damaged, rng() % (full + 80));
  }
}

TEST(UnpackerDifferential, FullLiteralPartsEndingTheOutput) {
  // Full literal parts one after the other (stored bytes make them), starting at every bit of a
  // byte, as the last output of a stream, with or without zero bytes behind the stream.
  std::mt19937 rng(808);
  for (unsigned parts = 1; parts <= 9; ++parts)
    for (std::uint32_t lead = 0; lead < 8; ++lead)
      for (std::size_t zeros : {std::size_t{0}, std::size_t{3}, std::size_t{60}}) {
        SCOPED_TRACE(std::to_string(parts) + " parts, lead " + std::to_string(lead) + ", zeros " + std::to_string(zeros));
        zetra_test::StreamBits s;
        for (int k = 0; k < 3; ++k) {
          s.Put(15, 4);
          for (int b = 0; b < 8; ++b) s.Put(rng() % 256, 8);
        }
        // A copy field of 12 + lead bits.
        s.Put(0, 1);
        s.Put(lead / 2, 3);
        s.Put(rng() % 16, 4 + static_cast<int>(lead / 2));
        s.Put(lead % 2, 2);
        s.Put(rng() % 8, 3 + static_cast<int>(lead % 2));
        for (unsigned k = 0; k < parts; ++k) {
          s.Put(15, 4);
          for (int b = 0; b < 8; ++b) s.Put(rng() % 256, 8);
        }
        s.Put(0, 1);
        if (zeros != 3) s.Put(0, 12);  // with 3 zero bytes, they make the end mark
        Bytes stream = s.Bytes();
        stream.insert(stream.end(), zeros, 0);
        const std::size_t full = PlainUnpack(stream, std::size_t{1} << 20).out.size();
        ExpectSameAsPlain(stream, full + 100);
        ExpectSameAsPlain(stream, full + 8);
        ExpectSameAsPlain(stream, full);
      }
}

TEST(UnpackerDifferential, TheLargestStepsAgainstEveryCapacity) {
  // A full literal part and a copy of 64, a part of 7 and a copy of 64, a copy of 64 alone, of
  // every kind of distance; each stream into every capacity from 0 to more than it makes.
  struct Shape {
    unsigned literals;
    std::uint32_t distance;
  };
  for (const Shape shape : {Shape{8, 100}, Shape{8, 1}, Shape{7, 9}, Shape{7, 3}, Shape{0, 1}, Shape{0, 5}, Shape{8, 8}}) {
    SCOPED_TRACE("literals " + std::to_string(shape.literals) + " distance " + std::to_string(shape.distance));
    zetra_test::StreamBits s;
    s.Put(15, 4);
    for (int b = 0; b < 8; ++b) s.Put(0x30 + static_cast<std::uint32_t>(b), 8);
    for (int k = 0; k < 3; ++k) s.Put(0, 1), s.Put(7, 3), s.Put(7, 11), s.Put(3, 2), s.Put(63, 6);  // 3 x 64 more
    for (int g = 0; g < 14; ++g) {
      if (shape.literals > 0) {
        s.Put(1, 1);
        s.Put(shape.literals - 1, 3);
        for (unsigned k = 0; k < shape.literals; ++k) s.Put(0x11 * (k + 1) + static_cast<unsigned>(g), 8);
      }
      if (shape.literals == 0 || shape.literals == 8) s.Put(0, 1);
      s.Put(7, 3), s.Put(shape.distance - 1, 11), s.Put(3, 2), s.Put(63, 6);
    }
    s.Put(0, 12);
    Bytes stream = s.Bytes();
    stream.insert(stream.end(), 30, 0);
    const std::size_t full = PlainUnpack(stream, std::size_t{1} << 20).out.size();
    ASSERT_EQ(full, 200u + 14u * (shape.literals + 64u));
    for (std::size_t cap = 0; cap <= full + 80; ++cap) ExpectSameAsPlain(stream, cap);
  }
}

TEST(UnpackerDifferential, JunkOfEveryLength) {
  std::mt19937 rng(31337);
  for (std::size_t len = 1; len <= 160; ++len) {
    SCOPED_TRACE(len);
    for (int round = 0; round < 3; ++round) {
      Bytes junk(len);
      const unsigned density = rng() % 3;
      for (auto& b : junk) b = static_cast<std::uint8_t>(density == 0 ? rng() : density == 1 ? rng() | rng() : rng() & rng());
      ExpectSameAsPlain(junk, zetra::kObjectBufferSize);
      ExpectSameAsPlain(junk, rng() % 100);
    }
  }
}
