#include "firmware/pack/Pack.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace vespera {
namespace {

// Writes fields most significant bit first, 32 bits at a time; every byte
// it touches is written whole.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* dst) : dst_(dst) {}

  // bits: 1..32, value below 2^bits
  void Put(std::uint32_t value, int bits) {
    acc_ = (acc_ << bits) | value;
    count_ += bits;
    if (count_ >= 32) {
      count_ -= 32;
      const auto w = static_cast<std::uint32_t>(acc_ >> count_);
      dst_[pos_] = static_cast<std::uint8_t>(w >> 24);
      dst_[pos_ + 1] = static_cast<std::uint8_t>(w >> 16);
      dst_[pos_ + 2] = static_cast<std::uint8_t>(w >> 8);
      dst_[pos_ + 3] = static_cast<std::uint8_t>(w);
      pos_ += 4;
    }
  }

  // A literal run of n (1..8) bytes: flag 1, n - 1, the bytes.
  void Literals(const std::uint8_t* bytes, int n) {
    Put(0x8u | static_cast<std::uint32_t>(n - 1), 4);
    int k = 0;
    for (; k + 4 <= n; k += 4)
      Put((std::uint32_t{bytes[k]} << 24) | (std::uint32_t{bytes[k + 1]} << 16) | (std::uint32_t{bytes[k + 2]} << 8) |
              bytes[k + 3],
          32);
    for (; k < n; ++k) Put(bytes[k], 8);
  }

  // distance 1..2048, length 1..64, both in the narrowest widths.
  void Copy(int distance, int length) {
    const int dbits = std::max(4, static_cast<int>(std::bit_width(static_cast<unsigned>(distance - 1))));
    const int lbits = std::max(3, static_cast<int>(std::bit_width(static_cast<unsigned>(length - 1))));
    const std::uint32_t token =
        (((((static_cast<std::uint32_t>(dbits - 4) << dbits) | static_cast<std::uint32_t>(distance - 1)) << 2) |
          static_cast<std::uint32_t>(lbits - 3))
         << lbits) |
        static_cast<std::uint32_t>(length - 1);
    Put(token, 3 + dbits + 2 + lbits);
  }

  std::size_t Finish() {
    while (count_ >= 8) {
      count_ -= 8;
      dst_[pos_++] = static_cast<std::uint8_t>(acc_ >> count_);
    }
    if (count_ > 0) {
      dst_[pos_++] = static_cast<std::uint8_t>(acc_ << (8 - count_));
      count_ = 0;
    }
    return pos_;
  }

 private:
  std::uint8_t* dst_;
  std::size_t pos_ = 0;
  std::uint64_t acc_ = 0;
  int count_ = 0;  // bits in acc_ not yet written, below 32 between calls
};

// Finds, for a position, the longest earlier match within the window and
// the nearest among equally long ones: the same choice as trying every
// earlier position of the window in turn. Every position is kept in a hash
// chain on its first three bytes, newest first, so a chain visits the
// candidates from the nearest to the farthest.
//
// Runs of one byte would make long chains of candidates that differ only in
// where inside the run they start; a run is therefore weighed as a whole:
// inside it the match length is fixed by the two run lengths, so at most
// one of its positions can be the choice.
class MatchFinder {
 public:
  MatchFinder(const std::uint8_t* src, std::int32_t len) : src_(src), len_(len) {
    // Small inputs get small tables: the choices do not depend on their size.
    while (hashBits_ > 8 && (std::int32_t{1} << (hashBits_ - 2)) >= len) --hashBits_;
    std::size_t ring = 64;
    while (ring < kRingMax && static_cast<std::int64_t>(ring) < len) ring *= 2;
    ringMask_ = ring - 1;
    head_.assign(std::size_t{1} << hashBits_, -1);
    prev_.assign(ring, -1);
    runStart_.assign(ring, 0);
  }

  struct Match {
    int length = 0;
    int distance = 0;
  };

  // The best match at cur of at least kPackMinMatch bytes, or length 0.
  // A match never covers the last input byte.
  Match Find(std::int32_t cur) {
    Match best;
    const int maxLen = std::min<std::int32_t>(kPackMaxCopy, len_ - 1 - cur);
    if (maxLen < kPackMinMatch) return best;
    InsertUpTo(cur);
    const std::uint8_t* here = src_ + cur;
    const std::uint32_t key = Key(here);
    const std::int32_t lowest = cur - kPackWindow;
    std::int32_t i = head_[Hash(key)];
    if (here[0] == here[1] && here[1] == here[2]) return FindInRuns(cur, i, maxLen);
    int bestLen = kPackMinMatch - 1;
    for (; i >= 0 && i >= lowest; i = prev_[static_cast<std::size_t>(i) & ringMask_]) {
      const std::uint8_t* cand = src_ + i;
      // Only a strictly longer match replaces a nearer one.
      if (cand[bestLen] != here[bestLen] || Key(cand) != key) continue;
      const int j = MatchLength(cand, here, maxLen);
      if (j > bestLen) {
        bestLen = j;
        best.length = j;
        best.distance = cur - i;
        if (j == maxLen) break;
      }
    }
    return best;
  }

 private:
  // Links of positions in reach stay in the ring: it is larger than the
  // window, or than the whole input.
  static constexpr std::size_t kRingMax = 4096;

  static std::uint32_t Key(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
  }
  std::uint32_t Hash(std::uint32_t key) const { return (key * 2654435761u) >> (32 - hashBits_); }

  void InsertUpTo(std::int32_t cur) {
    const std::int32_t end = std::min(cur, len_ - 2);
    while (inserted_ < end) {
      std::int32_t p = inserted_;
      const std::uint8_t* at = src_ + p;
      const std::uint32_t h = Hash(Key(at));
      std::size_t slot = static_cast<std::size_t>(p) & ringMask_;
      prev_[slot] = head_[h];
      currentRun_ = (p > 0 && at[0] == at[-1]) ? currentRun_ : p;
      runStart_[slot] = currentRun_;
      // Inside a run each position has the same key as the one before it,
      // which is therefore the head of its chain.
      if (at[0] == at[1] && at[1] == at[2]) {
        const std::uint8_t b = at[0];
        while (p + 1 < end && src_[p + 3] == b) {
          ++p;
          slot = static_cast<std::size_t>(p) & ringMask_;
          prev_[slot] = p - 1;
          runStart_[slot] = currentRun_;
        }
      }
      head_[h] = p;
      inserted_ = p + 1;
    }
  }

  // Equal bytes from p on, counted up to `limit`.
  static int RunLength(const std::uint8_t* p, int limit) {
    const std::uint64_t pattern = 0x0101010101010101ull * p[0];
    int r = 0;
    while (r + 8 <= limit) {
      std::uint64_t x;
      std::memcpy(&x, p + r, 8);
      if (x != pattern) {
        if constexpr (std::endian::native == std::endian::little)
          return r + std::countr_zero(x ^ pattern) / 8;
        else
          return r + std::countl_zero(x ^ pattern) / 8;
      }
      r += 8;
    }
    while (r < limit && p[r] == p[0]) ++r;
    return r;
  }

  // cur starts with three equal bytes b, so every candidate lies in an
  // earlier run of b. Lengths are counted up to maxLen + 1 (more is never
  // needed). For a candidate i in a run, a position farther than i starts a
  // longer run, and the match length at a position with run length r is r
  // while r < rc, rc while r > rc, and at least rc where r = rc (each capped
  // at maxLen); the nearest position of the longest length is the choice.
  Match FindInRuns(std::int32_t cur, std::int32_t i, int maxLen) {
    Match best;
    const std::uint8_t* here = src_ + cur;
    const std::int32_t lowest = cur - kPackWindow;
    const std::int32_t tail = len_ - cur;  // bytes from cur to the end
    const int rc = RunLength(here, std::min(maxLen + 1, tail));
    int bestLen = kPackMinMatch - 1;
    while (i >= 0 && i >= lowest) {
      const std::uint8_t* cand = src_ + i;
      if (Key(cand) != Key(here)) {
        i = prev_[static_cast<std::size_t>(i) & ringMask_];
        continue;
      }
      // The run holding i starts at s; its positions lo..i are the next
      // entries of this chain, in order.
      const std::int32_t s = runStart_[static_cast<std::size_t>(i) & ringMask_];
      const std::int32_t lo = std::max(s, lowest);
      const int ri = RunLength(cand, maxLen + 1);
      std::int32_t pick;
      int length;
      if (ri >= rc) {
        pick = i;
        length = ri > rc ? rc : MatchLength(cand, here, maxLen);
      } else if (const int target = std::min(rc, maxLen); i - (target - ri) >= lo) {
        // the nearest position whose run reaches rc, or maxLen when that is shorter
        pick = i - (target - ri);
        length = MatchLength(src_ + pick, here, maxLen);
      } else {
        pick = lo;
        length = ri + (i - lo);
      }
      length = std::min(length, maxLen);
      if (length > bestLen) {
        bestLen = length;
        best.length = length;
        best.distance = cur - pick;
        if (length == maxLen) break;
      }
      if (lo == lowest) break;
      i = prev_[static_cast<std::size_t>(lo) & ringMask_];
    }
    return best;
  }

  // Bytes equal at a and b, at most maxLen; b + maxLen lies inside the input.
  static int MatchLength(const std::uint8_t* a, const std::uint8_t* b, int maxLen) {
    int k = 0;
    while (k + 8 <= maxLen) {
      std::uint64_t x, y;
      std::memcpy(&x, a + k, 8);
      std::memcpy(&y, b + k, 8);
      if (x != y) {
        if constexpr (std::endian::native == std::endian::little)
          return k + std::countr_zero(x ^ y) / 8;
        else
          return k + std::countl_zero(x ^ y) / 8;
      }
      k += 8;
    }
    while (k < maxLen && a[k] == b[k]) ++k;
    return k;
  }

  const std::uint8_t* src_;
  std::int32_t len_;
  std::int32_t inserted_ = 0;
  int hashBits_ = 14;
  std::size_t ringMask_ = kRingMax - 1;
  std::vector<std::int32_t> head_;
  std::vector<std::int32_t> prev_;
  std::vector<std::int32_t> runStart_;  // where the run of equal bytes holding each position starts
  std::int32_t currentRun_ = 0;
};

// Reads fields most significant bit first; bits past the end read as 0.
class BitReader {
 public:
  BitReader(const std::uint8_t* src, std::size_t len) : src_(src), len_(len) {}

  // bits: 1..32
  std::uint32_t Get(int bits) {
    if (count_ < bits) Refill();
    const std::uint32_t v = static_cast<std::uint32_t>(buf_ >> (64 - bits));
    buf_ <<= bits;
    count_ -= bits;
    return v;
  }

  std::uint64_t BitsConsumed() const { return static_cast<std::uint64_t>(next_) * 8 - static_cast<std::uint64_t>(count_); }

 private:
  void Refill() {
    if (next_ + 8 <= len_) {
      while (count_ <= 56) {
        buf_ |= static_cast<std::uint64_t>(src_[next_++]) << (56 - count_);
        count_ += 8;
      }
      return;
    }
    while (count_ <= 56) {
      const std::uint8_t b = next_ < len_ ? src_[next_] : 0;
      ++next_;
      buf_ |= static_cast<std::uint64_t>(b) << (56 - count_);
      count_ += 8;
    }
  }

  const std::uint8_t* src_;
  std::size_t len_;
  std::size_t next_ = 0;
  std::uint64_t buf_ = 0;
  int count_ = 0;
};

}  // namespace

std::uint32_t PackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t Len, std::uint8_t Flags) {
  if (Len <= 0) return 0;
  BitWriter out(Dst);
  MatchFinder finder(Src, Len);
  const int limit = (Flags & kPackLateCut) ? 9 : 8;
  std::int32_t pos = 0;
  int pending = 0;

  // Writes the pending literals ending before `pos + pending`, then the 0
  // flag a copy token needs after nothing or after a run of eight.
  auto closeLiterals = [&] {
    if (pending > 0) {
      out.Literals(Src + pos, pending);
      pos += pending;
    }
    if (pending == 0 || pending == 8) out.Put(0, 1);
  };

  for (;;) {
    const std::int32_t cur = pos + pending;
    if (cur >= Len) break;
    ++pending;
    if (pending == limit) {
      out.Literals(Src + pos, 8);
      pos += 8;
      pending = 0;
      continue;
    }
    if (Flags & kPackBackReferences) {
      const MatchFinder::Match m = finder.Find(cur);
      if (m.length >= kPackMinMatch) {
        --pending;
        closeLiterals();
        out.Copy(m.distance, m.length);
        pos += m.length;
        pending = 0;
        continue;
      }
    }
    if (Flags & kPackRuns) {
      const std::uint8_t b = Src[cur];
      int r = 0;
      while (r < kPackMaxCopy && cur + 1 + r < Len && Src[cur + 1 + r] == b) ++r;
      if (pending == 1 && pos > 0 && r >= 1 && Src[pos - 1] == Src[pos]) {
        if (r < kPackMaxCopy) ++r;
        pending = 0;
      }
      if (r >= 2) {
        closeLiterals();
        out.Copy(1, r);
        pos += r;
        pending = 0;
        continue;
      }
    }
  }
  if (pending > 0) out.Literals(Src + pos, pending);
  if (pending == 0 || pending == 8) out.Put(0, 1);
  out.Put(0x20, 8);
  return static_cast<std::uint32_t>(out.Finish());
}

std::uint32_t UnpackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen, std::size_t Capacity) {
  if (SrcLen <= 0) return 0;
  const std::size_t cap = std::min<std::size_t>(Capacity, std::numeric_limits<std::uint32_t>::max());
  const std::uint64_t totalBits = static_cast<std::uint64_t>(SrcLen) * 8;
  BitReader in(Src, static_cast<std::size_t>(SrcLen));
  std::size_t out = 0;
  do {
    int last = 8;
    while (last == 8 && in.Get(1) != 0) {
      last = static_cast<int>(in.Get(3)) + 1;
      for (int k = 0; k < last; ++k) {
        const std::uint8_t b = static_cast<std::uint8_t>(in.Get(8));
        if (out >= cap) return static_cast<std::uint32_t>(cap);
        Dst[out++] = b;
      }
    }
    const int n = static_cast<int>(in.Get(3));
    const std::size_t d = in.Get(n + 4);
    const int m = static_cast<int>(in.Get(2));
    const std::size_t l = in.Get(m + 3);
    if (d == 0 && l == 0) continue;
    const std::size_t distance = d + 1;
    const std::size_t want = l + 1;
    const std::size_t count = std::min(want, cap - out);
    if (count == 0) return static_cast<std::uint32_t>(out);
    std::uint8_t* to = Dst + out;
    if (out < distance) {
      std::memset(to, 0, count);
    } else if (distance == 1) {
      std::memset(to, to[-1], count);
    } else if (distance >= count) {
      std::memcpy(to, to - distance, count);
    } else {
      const std::uint8_t* from = to - distance;
      for (std::size_t k = 0; k < count; ++k) to[k] = from[k];
    }
    out += count;
    if (count < want) return static_cast<std::uint32_t>(out);
  } while (in.BitsConsumed() < totalBits);
  return static_cast<std::uint32_t>(out);
}

std::uint32_t UnpackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen) {
  return UnpackBuffer(Src, Dst, SrcLen, UnpackCapacity(SrcLen));
}

std::vector<std::uint8_t> PackBytes(const std::uint8_t* src, std::size_t len, std::uint8_t flags) {
  std::vector<std::uint8_t> out;
  if (len == 0 || len > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return out;
  out.resize(PackBound(static_cast<std::int64_t>(len)));
  out.resize(PackBuffer(src, out.data(), static_cast<std::int32_t>(len), flags));
  return out;
}

std::vector<std::uint8_t> UnpackBytes(const std::uint8_t* src, std::size_t len) {
  std::vector<std::uint8_t> out;
  if (len == 0 || len > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / 32) return out;
  out.resize(UnpackCapacity(static_cast<std::int64_t>(len)));
  out.resize(UnpackBuffer(src, out.data(), static_cast<std::int32_t>(len), out.size()));
  return out;
}

}  // namespace vespera
