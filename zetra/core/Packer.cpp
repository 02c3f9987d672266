#include "core/Packer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace zetra {
namespace {

constexpr size_t WindowSize = 2048;
constexpr size_t MaxCopy = 64;

// Writes bits most significant first; every bit written is set or cleared.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* target) : target_(target) {}

  // At most 32 bits at a time.
  void Put(uint32_t value, int bits) {
    acc_ = (acc_ << bits) | (value & ((uint64_t{1} << bits) - 1));
    fill_ += bits;
    while (fill_ >= 8) {
      fill_ -= 8;
      target_[bytes_++] = static_cast<uint8_t>(acc_ >> fill_);
    }
  }

  size_t Finish() {
    if (fill_ > 0) Put(0, 8 - fill_);
    return bytes_;
  }

 private:
  uint8_t* target_;
  size_t bytes_ = 0;
  uint64_t acc_ = 0;
  int fill_ = 0;
};

// Smallest w with 2^(w + base) >= value.
uint32_t FieldWidth(size_t value, int base) {
  uint32_t w = 0;
  while ((size_t{1} << (w + base)) < value) ++w;
  return w;
}

void PutLiterals(BitWriter& out, const uint8_t* bytes, size_t n) {
  out.Put(1, 1);
  out.Put(static_cast<uint32_t>(n - 1), 3);
  for (size_t j = 0; j < n; ++j) out.Put(bytes[j], 8);
}

void PutLength(BitWriter& out, size_t length) {
  const uint32_t l = FieldWidth(length, 3);
  out.Put(l, 2);
  out.Put(static_cast<uint32_t>(length - 1), static_cast<int>(l + 3));
}

// Candidate starts indexed by their first three bytes, nearest first. A match worth using covers at
// least three bytes, so every such start sits in the chain of the current position's bytes; the
// choice is the same as a plain scan of the window (longest, nearest among equals).
//
// When the current position begins with three equal bytes, every candidate lies in an earlier run
// of that byte, and the positions of one run are consecutive entries of the chain. Inside a run the
// match length follows from the two run lengths, so each run is weighed as a whole instead of
// position by position.
class MatchIndex {
 public:
  MatchIndex(const uint8_t* source, size_t length)
      : source_(source), length_(length), head_(HashSize, None), previous_(length, None),
        runStart_(length), runEnd_(length) {
    uint32_t edge = 0;
    for (size_t p = 0; p < length; ++p) {
      if (p > 0 && source[p] != source[p - 1]) edge = static_cast<uint32_t>(p);
      runStart_[p] = edge;
    }
    edge = static_cast<uint32_t>(length - 1);
    for (size_t p = length; p-- > 0;) {
      if (p + 1 < length && source[p] != source[p + 1]) edge = static_cast<uint32_t>(p);
      runEnd_[p] = edge;
    }
  }

  // Enters every start below `position`.
  void InsertUpTo(size_t position) {
    for (; inserted_ < position; ++inserted_) {
      if (inserted_ + 2 >= length_) continue;
      const uint32_t hash = Hash(Triple(inserted_));
      previous_[inserted_] = head_[hash];
      head_[hash] = static_cast<uint32_t>(inserted_);
    }
  }

  // Longest match for `current` (at least 3 bytes), or 0.
  size_t Find(size_t current, size_t* start) const {
    if (current + 2 >= length_) return 0;
    const size_t reach = std::min(MaxCopy, length_ - 1 - current);  // never the last source byte
    if (reach < 3) return 0;
    const size_t lowest = current > WindowSize ? current - WindowSize : 0;
    const uint32_t triple = Triple(current);
    size_t best = 0;
    if (source_[current] == source_[current + 1] && source_[current] == source_[current + 2])
      best = FindInRuns(current, triple, lowest, reach, start);
    else
      best = FindInChain(current, triple, lowest, reach, start);
    return best >= 3 ? best : 0;
  }

 private:
  static constexpr uint32_t None = 0xFFFFFFFFu;
  static constexpr size_t HashSize = 1u << 13;

  uint64_t Load8(size_t p) const {
    uint64_t v;
    std::memcpy(&v, source_ + p, sizeof v);
    return v;
  }

  uint32_t Triple(size_t p) const {
    return (uint32_t{source_[p]} << 16) | (uint32_t{source_[p + 1]} << 8) | source_[p + 2];
  }
  static uint32_t Hash(uint32_t triple) { return (triple * 2654435761u) >> 19; }

  // Equal bytes at k and current, at most `limit`.
  size_t Count(size_t k, size_t current, size_t limit) const {
    size_t count = 0;
    while (count + 8 <= limit) {
      const uint64_t differ = Load8(k + count) ^ Load8(current + count);
      if (differ != 0) {
        const size_t equal = static_cast<size_t>(std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                                             : std::countl_zero(differ)) / 8;
        return count + equal;
      }
      count += 8;
    }
    while (count < limit && source_[k + count] == source_[current + count]) ++count;
    return count;
  }

  size_t FindInChain(size_t current, uint32_t triple, size_t lowest, size_t reach, size_t* start) const {
    size_t best = 2;  // a match is used from three bytes on
    for (uint32_t k = head_[Hash(triple)]; k != None && k >= lowest; k = previous_[k]) {
      const size_t limit = std::min(reach, current - k);  // copied bytes stay before `current`
      // Only a longer match can win: it must fit and agree at the byte the best one stopped at.
      if (limit <= best || source_[k + best] != source_[current + best]) continue;
      const size_t count = Count(k, current, limit);
      if (count > best) {
        best = count;
        *start = k;
        if (best == reach) break;
      }
    }
    return best;
  }

  // The count of a candidate p is min(L(p), current - p, reach), L the bytes p and current have in
  // common. With q(p) the run length from p and rc the run length from current: L = q while
  // q < rc, L = rc while q > rc, and L >= rc where q = rc. Going farther into a run adds one to q
  // and to the distance at each step, so the nearest best position of a run is one of three.
  size_t FindInRuns(size_t current, uint32_t triple, size_t lowest, size_t reach, size_t* start) const {
    const size_t rc = std::min<size_t>(runEnd_[current] - current + 1, reach + 1);
    size_t best = 0;
    uint32_t k = head_[Hash(triple)];
    while (k != None && k >= lowest) {
      if (Triple(k) != triple) {  // another triple with the same hash
        k = previous_[k];
        continue;
      }
      const size_t lo = std::max<size_t>(runStart_[k], lowest);  // the run's positions lo..k follow in the chain
      const size_t span = k - lo;                                 // t = k - p runs over 0..span
      const size_t q0 = std::min<size_t>(runEnd_[k] - k + 1, reach + 1);
      const size_t d0 = current - k;
      size_t runBest = 0, runT = 0;
      auto consider = [&](size_t value, size_t t) {
        if (value > runBest || (value == runBest && t < runT)) {
          runBest = value;
          runT = t;
        }
      };
      // q < rc: t in [0, rc - q0 - 1]; count = min(q0, d0) + t, at most reach.
      if (q0 < rc) {
        const size_t last = std::min(span, rc - q0 - 1);
        const size_t a = std::min(q0, d0);
        const size_t top = std::min(a + last, reach);
        consider(top, top == reach && a < reach ? std::min(last, reach - a) : (top == reach ? 0 : last));
      }
      // q = rc at t = rc - q0: compare past the runs.
      if (q0 <= rc && rc - q0 <= span) {
        const size_t t = rc - q0;
        consider(Count(k - t, current, std::min(reach, d0 + t)), t);
      }
      // q > rc: t from max(0, rc - q0 + 1); count = min(rc, d0 + t, reach), rising with t.
      const size_t first = q0 > rc ? 0 : rc - q0 + 1;
      if (first <= span) {
        const size_t top = std::min({rc, reach, d0 + span});
        consider(top, std::max(first, top > d0 ? top - d0 : 0));
      }
      if (runBest > best) {
        best = runBest;
        *start = k - runT;
        if (best == reach) break;
      }
      if (lo == lowest) break;
      k = previous_[lo];
    }
    return best;
  }

  const uint8_t* source_;
  size_t length_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> previous_;
  std::vector<uint32_t> runStart_;
  std::vector<uint32_t> runEnd_;
  size_t inserted_ = 0;
};

// Reads bits most significant first; bits past the end of the input read as 0.
class BitReader {
 public:
  BitReader(const uint8_t* source, size_t length) : source_(source), length_(length) {}

  // At most 24 bits at a time.
  uint32_t Get(int count) {
    while (avail_ < count) {
      acc_ = (acc_ << 8) | (next_ < length_ ? source_[next_] : 0);
      ++next_;
      avail_ += 8;
    }
    avail_ -= count;
    consumed_ += static_cast<size_t>(count);
    return static_cast<uint32_t>(acc_ >> avail_) & ((1u << count) - 1);
  }

  bool AtEnd() const { return consumed_ >= length_ * 8; }

 private:
  const uint8_t* source_;
  size_t length_;
  size_t next_ = 0;
  size_t consumed_ = 0;
  uint64_t acc_ = 0;
  int avail_ = 0;
};

}  // namespace

void UnpackCopy(uint8_t* target, const uint8_t* source, size_t count) {
  for (size_t i = 0; i < count; ++i) target[i] = source[i];
}

size_t PackStream(const uint8_t* source, uint8_t* target, size_t length, uint32_t flags) {
  if (length == 0) return 0;
  BitWriter out(target);
  MatchIndex index(source, length);
  const size_t threshold = (flags & PackDelayFullLiterals) ? 9 : 8;
  size_t pos = 0;
  size_t pending = 0;

  auto flushPending = [&](size_t n) {
    if (n > 0) PutLiterals(out, source + pos, n);
    if (n == 0 || n == 8) out.Put(0, 1);
  };

  while (pos + pending < length) {
    const size_t current = pos + pending;
    if (pending + 1 == threshold) {
      PutLiterals(out, source + pos, 8);
      pos += 8;
      pending = 0;
      continue;
    }
    if (flags & PackBackReferences) {
      index.InsertUpTo(current);
      size_t start = 0;
      const size_t matched = index.Find(current, &start);
      if (matched >= 3) {
        flushPending(pending);
        const size_t distance = current - start;
        const uint32_t w = FieldWidth(distance, 4);
        out.Put(w, 3);
        out.Put(static_cast<uint32_t>(distance - 1), static_cast<int>(w + 4));
        PutLength(out, matched);
        pos = current + matched;
        pending = 0;
        continue;
      }
    }
    if (flags & PackRuns) {
      size_t repeat = 0;
      while (repeat < MaxCopy && current + 1 + repeat < length &&
             source[current + 1 + repeat] == source[current])
        ++repeat;
      size_t literals = pending + 1;
      if (pos > 0 && repeat > 0 && pending == 0 && source[pos - 1] == source[pos]) {
        literals = 0;
        repeat = std::min(repeat + 1, MaxCopy);
      }
      if (repeat >= 2) {
        flushPending(literals);
        pos += literals;
        out.Put(0, 3);
        out.Put(0, 4);
        PutLength(out, repeat);
        pos += repeat;
        pending = 0;
        continue;
      }
    }
    ++pending;
  }
  if (pending > 0) PutLiterals(out, source + pos, pending);
  if (pending == 0 || pending == 8) out.Put(0, 1);
  out.Put(0, 12);  // end mark
  return out.Finish();
}

UnpackResult UnpackStream(const uint8_t* source, size_t length, uint8_t* target, size_t capacity) {
  UnpackResult result;
  BitReader in(source, length);
  size_t& out = result.Size;
  while (!in.AtEnd()) {
    while (in.Get(1) == 1) {
      const size_t n = in.Get(3) + 1;
      if (n > capacity - out) {
        result.Fault = true;
        return result;
      }
      for (size_t j = 0; j < n; ++j) target[out++] = static_cast<uint8_t>(in.Get(8));
      if (n != 8) break;
    }
    const uint32_t w = in.Get(3);
    const uint32_t d = in.Get(static_cast<int>(w + 4));
    const uint32_t l = in.Get(2);
    const uint32_t count = in.Get(static_cast<int>(l + 3)) + 1;
    if (d == 0 && count == 1) break;  // end mark
    if (count > capacity - out || d + 1 > out) {
      result.Fault = true;
      return result;
    }
    if (d + 1 >= count)
      std::memcpy(target + out, target + out - (d + 1), count);  // no overlap: the same bytes
    else
      UnpackCopy(target + out, target + out - (d + 1), count);
    out += count;
  }
  return result;
}

}  // namespace zetra
