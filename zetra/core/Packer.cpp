#include "zetra/core/Packer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zetra {
namespace {

constexpr std::size_t kWindowSize = 2048;
constexpr std::size_t kMaxCopy = 64;

// Writes fields most significant bit first and hands them to the target 32 bits at a time; every
// bit written is set or cleared.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* target) : target_(target) {}

  // 1 to 32 bits; `value` is below 2^bits.
  void Put(std::uint32_t value, int bits) {
    acc_ = (acc_ << bits) | value;
    fill_ += bits;
    if (fill_ >= 32) {
      fill_ -= 32;
      const auto word = static_cast<std::uint32_t>(acc_ >> fill_);
      target_[bytes_] = static_cast<std::uint8_t>(word >> 24);
      target_[bytes_ + 1] = static_cast<std::uint8_t>(word >> 16);
      target_[bytes_ + 2] = static_cast<std::uint8_t>(word >> 8);
      target_[bytes_ + 3] = static_cast<std::uint8_t>(word);
      bytes_ += 4;
    }
  }

  // Literal part of n bytes (1 to 8): a 1 bit, n - 1 in 3 bits, the bytes.
  void Literals(const std::uint8_t* bytes, std::size_t n) {
    Put(0x8u | static_cast<std::uint32_t>(n - 1), 4);
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4)
      Put((std::uint32_t{bytes[j]} << 24) | (std::uint32_t{bytes[j + 1]} << 16) | (std::uint32_t{bytes[j + 2]} << 8) | bytes[j + 3], 32);
    for (; j < n; ++j) Put(bytes[j], 8);
  }

  // Copy field: distance 1 to 2,048 (1 is a run of the last byte) and length 1 to 64, each in the
  // narrowest width that holds it.
  void Copy(std::size_t distance, std::size_t length) {
    const int dbits = std::max(4, static_cast<int>(std::bit_width(static_cast<std::uint32_t>(distance - 1))));
    const int lbits = std::max(3, static_cast<int>(std::bit_width(static_cast<std::uint32_t>(length - 1))));
    std::uint32_t field = static_cast<std::uint32_t>(dbits - 4);
    field = (field << dbits) | static_cast<std::uint32_t>(distance - 1);
    field = (field << 2) | static_cast<std::uint32_t>(lbits - 3);
    field = (field << lbits) | static_cast<std::uint32_t>(length - 1);
    Put(field, 3 + dbits + 2 + lbits);
  }

  std::size_t Finish() {
    while (fill_ >= 8) {
      fill_ -= 8;
      target_[bytes_++] = static_cast<std::uint8_t>(acc_ >> fill_);
    }
    if (fill_ > 0) {
      target_[bytes_++] = static_cast<std::uint8_t>(acc_ << (8 - fill_));
      fill_ = 0;
    }
    return bytes_;
  }

 private:
  std::uint8_t* target_;
  std::size_t bytes_ = 0;
  std::uint64_t acc_ = 0;
  int fill_ = 0;  // bits in acc_ not yet written, below 32 between calls
};

// Index of the first differing byte of two unequal 8-byte loads.
inline std::size_t FirstDifference(std::uint64_t differ) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(differ)) / 8;
  else
    return static_cast<std::size_t>(std::countl_zero(differ)) / 8;
}

inline std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Equal bytes at a and b, at most `limit`; both ranges of `limit` bytes lie inside the source.
inline std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t count = 0;
  for (; count + 8 <= limit; count += 8)
    if (const std::uint64_t differ = Load8(a + count) ^ Load8(b + count)) return count + FirstDifference(differ);
  while (count < limit && a[count] == b[count]) ++count;
  return count;
}

// Bytes from p on equal to p[0], at most `limit` (at least 1); p + limit lies inside the source.
inline std::size_t RunLength(const std::uint8_t* p, std::size_t limit) {
  const std::uint64_t pattern = 0x0101010101010101ull * p[0];
  std::size_t count = 0;
  for (; count + 8 <= limit; count += 8)
    if (const std::uint64_t differ = Load8(p + count) ^ pattern) return count + FirstDifference(differ);
  while (count < limit && p[count] == p[0]) ++count;
  return count;
}

// Candidate starts indexed by their first three bytes, nearest first. A match worth using covers at
// least three bytes, so every such start sits in the chain of the current position's bytes; the
// choice is the same as a plain scan of the window (longest, nearest among equals). Links are kept
// in a ring larger than the window (or than the whole source), as only starts in the window are
// ever followed.
//
// When the current position begins with three equal bytes, every candidate lies in an earlier run
// of that byte, and the positions of one run are consecutive entries of the chain. Inside a run the
// match length follows from the two run lengths, so each run is weighed as a whole instead of
// position by position.
class MatchIndex {
 public:
  MatchIndex(const std::uint8_t* source, std::size_t length) : source_(source), length_(length) {
    // Small sources get small tables; the choices do not depend on their size.
    while (hashBits_ > 8 && (std::size_t{1} << (hashBits_ - 2)) >= length) --hashBits_;
    std::size_t ring = 64;
    while (ring < kRingMax && ring < length) ring *= 2;
    ringMask_ = ring - 1;
    head_.assign(std::size_t{1} << hashBits_, kNone);
    previous_.resize(ring);
    runStart_.resize(ring);
  }

  // Enters every start below `position` that has three bytes.
  void InsertUpTo(std::size_t position) {
    const std::size_t end = std::min(position, length_ > 2 ? length_ - 2 : 0);
    while (inserted_ < end) {
      std::size_t p = inserted_;
      const std::uint8_t* at = source_ + p;
      const std::uint32_t hash = p == hashedAt_ ? hashedHash_ : Hash(Triple(p));
      if (p == 0 || at[0] != at[-1]) currentRun_ = static_cast<std::uint32_t>(p);
      std::size_t slot = p & ringMask_;
      previous_[slot] = head_[hash];
      runStart_[slot] = currentRun_;
      // Inside a run every start has the bytes of the one before it, which heads its chain.
      if (at[0] == at[1] && at[1] == at[2]) {
        const std::uint8_t b = at[0];
        while (p + 1 < end && source_[p + 3] == b) {
          ++p;
          slot = p & ringMask_;
          previous_[slot] = static_cast<std::uint32_t>(p - 1);
          runStart_[slot] = currentRun_;
        }
      }
      head_[hash] = static_cast<std::uint32_t>(p);
      inserted_ = p + 1;
    }
  }

  // Longest match for `current` (at least 3 bytes), or 0.
  std::size_t Find(std::size_t current, std::size_t* start) {
    if (current + 2 >= length_) return 0;
    const std::size_t reach = std::min(kMaxCopy, length_ - 1 - current);  // never the last source byte
    if (reach < 3) return 0;
    const std::size_t lowest = current > kWindowSize ? current - kWindowSize : 0;
    const std::uint32_t triple = Triple(current);
    const std::uint8_t* here = source_ + current;
    hashedAt_ = current;  // entered next
    hashedHash_ = Hash(triple);
    const std::uint32_t nearest = head_[hashedHash_];
    const std::size_t best = here[0] == here[1] && here[1] == here[2]
                            ? FindInRuns(current, triple, nearest, lowest, reach, start)
                            : FindInChain(current, triple, nearest, lowest, reach, start);
    return best >= 3 ? best : 0;
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  static constexpr std::size_t kRingMax = 4096;  // more than the window

  std::uint32_t Triple(std::size_t p) const {
    return (std::uint32_t{source_[p]} << 16) | (std::uint32_t{source_[p + 1]} << 8) | source_[p + 2];
  }
  std::uint32_t Hash(std::uint32_t triple) const { return (triple * 2654435761u) >> (32 - hashBits_); }
  std::uint32_t Previous(std::size_t p) const { return previous_[p & ringMask_]; }

  std::size_t FindInChain(std::size_t current, std::uint32_t triple, std::uint32_t nearest, std::size_t lowest, std::size_t reach,
                     std::size_t* start) const {
    const std::uint8_t* here = source_ + current;
    std::size_t best = 2;  // a match is used from three bytes on
    for (std::uint32_t k = nearest; k != kNone && k >= lowest; k = Previous(k)) {
      const std::size_t limit = std::min(reach, current - k);  // copied bytes stay before `current`
      const std::uint8_t* candidate = source_ + k;
      // Only a longer match can win: it must fit, begin with the same bytes and agree at the byte
      // the best one stopped at.
      if (limit <= best || candidate[best] != here[best] || Triple(k) != triple) continue;
      const std::size_t count = CommonLength(candidate, here, limit);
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
  std::size_t FindInRuns(std::size_t current, std::uint32_t triple, std::uint32_t nearest, std::size_t lowest, std::size_t reach,
                    std::size_t* start) const {
    const std::uint8_t* here = source_ + current;
    const std::size_t rc = RunLength(here, reach + 1);
    std::size_t best = 0;
    std::uint32_t k = nearest;
    while (k != kNone && k >= lowest) {
      if (Triple(k) != triple) {  // another triple with the same hash
        k = Previous(k);
        continue;
      }
      const std::size_t lo = std::max<std::size_t>(runStart_[k & ringMask_], lowest);  // the run's positions lo..k follow in the chain
      const std::size_t span = k - lo;                                             // t = k - p runs over 0..span
      const std::size_t d0 = current - k;
      if (best >= rc) {
        // Only the start whose run is exactly rc long can match more than rc bytes.
        const std::size_t q0 = RunLength(source_ + k, rc + 1);
        if (q0 <= rc && rc - q0 <= span) {
          const std::size_t t = rc - q0;
          const std::uint8_t* candidate = source_ + (k - t);
          const std::size_t limit = std::min(reach, d0 + t);
          if (limit > best && candidate[best] == here[best]) {
            const std::size_t count = CommonLength(candidate, here, limit);
            if (count > best) {
              best = count;
              *start = k - t;
              if (best == reach) break;
            }
          }
        }
        if (lo == lowest) break;
        k = Previous(lo);
        continue;
      }
      const std::size_t q0 = RunLength(source_ + k, reach + 1);
      std::size_t runBest = 0, runT = 0;
      auto consider = [&](std::size_t value, std::size_t t) {
        if (value > runBest || (value == runBest && t < runT)) {
          runBest = value;
          runT = t;
        }
      };
      // q < rc: t in [0, rc - q0 - 1]; count = min(q0, d0) + t, at most reach.
      if (q0 < rc) {
        const std::size_t last = std::min(span, rc - q0 - 1);
        const std::size_t a = std::min(q0, d0);
        const std::size_t top = std::min(a + last, reach);
        consider(top, top == reach && a < reach ? std::min(last, reach - a) : (top == reach ? 0 : last));
      }
      // q = rc at t = rc - q0: compare past the runs.
      if (q0 <= rc && rc - q0 <= span) {
        const std::size_t t = rc - q0;
        consider(CommonLength(source_ + (k - t), here, std::min(reach, d0 + t)), t);
      }
      // q > rc: t from max(0, rc - q0 + 1); count = min(rc, d0 + t, reach), rising with t.
      const std::size_t first = q0 > rc ? 0 : rc - q0 + 1;
      if (first <= span) {
        const std::size_t top = std::min({rc, reach, d0 + span});
        consider(top, std::max(first, top > d0 ? top - d0 : 0));
      }
      if (runBest > best) {
        best = runBest;
        *start = k - runT;
        if (best == reach) break;
      }
      if (lo == lowest) break;
      k = Previous(lo);
    }
    return best;
  }

  const std::uint8_t* source_;
  std::size_t length_;
  int hashBits_ = 14;
  std::size_t ringMask_ = kRingMax - 1;
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> previous_;  // by position in the ring: the next older start of the same hash
  std::vector<std::uint32_t> runStart_;  // by position in the ring: where its run of equal bytes starts
  std::size_t inserted_ = 0;
  std::uint32_t currentRun_ = 0;
  std::size_t hashedAt_ = SIZE_MAX;  // the last start looked up, and its hash
  std::uint32_t hashedHash_ = 0;
};

// Reads fields most significant bit first from a 64-bit buffer; bits past the end of the input
// read as 0.
class BitReader {
 public:
  BitReader(const std::uint8_t* source, std::size_t length, std::size_t firstBit = 0)
      : source_(source), length_(length), next_(firstBit / 8) {
    if (firstBit % 8) Get(static_cast<int>(firstBit % 8));
  }

  // 1 to 32 bits.
  std::uint32_t Get(int count) {
    if (avail_ < count) Refill();
    const auto value = static_cast<std::uint32_t>(buffer_ >> (64 - count));
    buffer_ <<= count;
    avail_ -= count;
    return value;
  }

  bool AtEnd() const { return next_ * 8 - static_cast<std::size_t>(avail_) >= length_ * 8; }

 private:
  void Refill() {
    if (next_ + 8 <= length_) {
      while (avail_ <= 56) {
        buffer_ |= std::uint64_t{source_[next_++]} << (56 - avail_);
        avail_ += 8;
      }
      return;
    }
    while (avail_ <= 56) {
      const std::uint8_t b = next_ < length_ ? source_[next_] : 0;
      ++next_;
      buffer_ |= std::uint64_t{b} << (56 - avail_);
      avail_ += 8;
    }
  }

  const std::uint8_t* source_;
  std::size_t length_;
  std::size_t next_;
  std::uint64_t buffer_ = 0;  // unread bits, the next one at the top
  int avail_ = 0;
};

inline std::uint64_t BigEndian64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

inline void Store8(std::uint8_t* to, std::uint64_t bytes) { std::memcpy(to, &bytes, sizeof bytes); }

// Copies `count` bytes from `distance` back, one period at a time as a byte-by-byte copy would.
void CopyBack(std::uint8_t* to, std::size_t distance, std::size_t count) {
  if (distance == 1) {
    std::memset(to, to[-1], count);  // a run of the last byte
  } else if (distance >= count) {
    std::memcpy(to, to - distance, count);  // no overlap: the same bytes
  } else {
    // The copy repeats the last `distance` bytes; each pass copies a whole number of periods
    // from before `to`, doubling what is available.
    std::size_t done = 0;
    while (done < count) {
      const std::size_t n = std::min(done + distance, count - done);
      std::memcpy(to + done, to - distance, n);
      done += n;
    }
  }
}

inline std::uint64_t ToBigEndian(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// `whenTrue` or `whenFalse`, picked without a branch; the compiler is kept from seeing where the
// choice comes from, so that it cannot turn it into one.
inline std::uint8_t* Pick(bool choice, std::uint8_t* whenTrue, std::uint8_t* whenFalse) {
  std::uintptr_t mask = 0 - static_cast<std::uintptr_t>(choice);
  asm("" : "+r"(mask));
  return reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(whenTrue) & mask) |
                                         (reinterpret_cast<std::uintptr_t>(whenFalse) & ~mask));
}

// Literal parts of 8 one after the other (stored bytes make them), from `bit` on, while the input
// has its quick part and `out` is at most `lastOut`: nothing to decode but each part's 4-bit head
// (a 1 flag and 7). Two parts take 17 bytes, so pairs of them start at the same bit of a byte; two
// pairs are taken at a time, their heads looked at before anything is written. Returns the bit of
// the first part left.
inline std::size_t LiteralStretch(const std::uint8_t* source, std::size_t quickBits, std::uint8_t* target,
                                  std::size_t lastOut, std::size_t bit, std::size_t& out) {
  const unsigned r = bit % 8;
  std::size_t at = bit / 8;
  // The bits of a head, in the first word of a pair and in its second.
  const std::uint64_t headA = 0xF000000000000000ull >> r, headB = headA >> 4;
  // Two pairs (34 bytes of input, 32 of output) at a time, as many as the input and the target
  // have room for.
  const std::size_t inputRoom = quickBits / 8 > at + 34 ? (quickBits / 8 - at - 35) / 34 + 1 : 0;
  const std::size_t targetRoom = lastOut >= out + 32 ? (lastOut - out - 32) / 32 + 1 : 0;
  for (std::size_t rounds = std::min(inputRoom, targetRoom); rounds > 0; --rounds) {
    const std::uint8_t* q = source + at;
    const std::uint64_t a0 = BigEndian64(q), b0 = BigEndian64(q + 8);
    const std::uint64_t a1 = BigEndian64(q + 17), b1 = BigEndian64(q + 25);
    if (((~a0 & headA) | (~b0 & headB) | (~a1 & headA) | (~b1 & headB)) != 0) break;
    const std::uint64_t c0 = BigEndian64(q + 16), c1 = BigEndian64(q + 33);
    std::uint8_t* to = target + out;
    Store8(to, ToBigEndian((a0 << (r + 4)) | (b0 >> (60 - r))));
    Store8(to + 8, ToBigEndian((b0 << (r + 8)) | (c0 >> (56 - r))));
    Store8(to + 16, ToBigEndian((a1 << (r + 4)) | (b1 >> (60 - r))));
    Store8(to + 24, ToBigEndian((b1 << (r + 8)) | (c1 >> (56 - r))));
    out += 32;
    at += 34;
  }
  return at * 8 + r;
}

// The quick steps of UnpackStream, while 24 input bytes and 72 target bytes are left: a step (a
// literal part and its copy field, or literal parts of 8 one after the other) reads its fields from
// the words at the byte it starts in and writes in 8-byte moves, which may write up to 7 bytes behind
// the output of the step. Those 7 bytes behind where the steps end are cleared again (the target
// comes cleared). The end mark and the end of the input lie in the careful steps' part. Returns
// true when decoding ended in them (at the end mark or a fault, set in `result`); `bit` is where
// they stopped.
[[gnu::always_inline]] inline bool QuickStepsOf(const std::uint8_t* source, std::size_t length, std::uint8_t* target,
                                                std::size_t capacity, UnpackResult& result, std::size_t& bit) {
  std::size_t& out = result.Size;
  constexpr std::size_t kRoom = kMaxCopy + 8;
  const std::size_t quickBits = length > 24 ? (length - 24) * 8 : 0;
  bool ended = false;
  std::uint8_t spare[8];  // where moves a copy does not need go
  while (bit < quickBits && capacity - out >= kRoom) {
    // The step starts `s` bits into the first word; the words are read from its byte, so that
    // reading them is all that lies between the end of one step and the fields of the next.
    const std::uint8_t* at = source + bit / 8;
    const unsigned s = bit % 8;
    const std::uint64_t first = BigEndian64(at), second = BigEndian64(at + 8);
    std::uint64_t field;    // the copy field at the top
    unsigned before = 1;    // bits of the step in front of it
    if ((first << s) >> 63) {
      const unsigned n = static_cast<unsigned>((first >> (60 - s)) & 7) + 1;
      const std::uint64_t third = BigEndian64(at + 16);
      const std::uint64_t bytes = (first << (s + 4)) | (second >> (60 - s));  // bits 4..67 of the step
      const std::uint64_t after = (second << (s + 4)) | (third >> (60 - s));  // bits 68..131
      Store8(target + out, ToBigEndian(bytes));
      out += n;
      if (n == 8) {  // a flag follows: another literal part, or the copy field
        if (after >> 63) {
          bit = LiteralStretch(source, quickBits, target, capacity - kRoom, bit + 68, out);
          continue;
        }
        field = after << 1;
        before = 69;
      } else {
        field = (bytes << (8 * n)) | (after >> (64 - 8 * n));
        before = 4 + 8 * n;
      }
    } else {
      field = first << (s + 1);  // a copy field has at most 22 bits, all in the first word
    }
    const unsigned w = static_cast<unsigned>(field >> 61);
    const std::size_t d = static_cast<std::size_t>((field << 3) >> (60 - w));
    const std::uint64_t rest = (field << 7) << w;
    const unsigned l = static_cast<unsigned>(rest >> 62);
    const std::size_t count = static_cast<std::size_t>((rest << 2) >> (61 - l)) + 1;
    bit = bit + (before + 12) + w + l;
    if (d == 0 && count == 1) {  // end mark
      ended = true;
      break;
    }
    const std::size_t distance = d + 1;
    if (distance > out) {
      result.Fault = true;
      ended = true;
      break;
    }
    std::uint8_t* to = target + out;
    if (distance >= 8) {
      // Each move reads only bytes already written: they lie 8 or more bytes back. The second
      // move is made whatever the count, into `spare` when the copy is 8 bytes or shorter
      // (whether it is follows the data, and a branch on it would be mispredicted often).
      const std::uint8_t* from = to - distance;
      Store8(to, Load8(from));
      Store8(Pick(count > 8, to + 8, spare), Load8(from + 8));
      for (std::size_t k = 16; k < count; k += 8) Store8(to + k, Load8(from + k));
    } else {
      CopyBack(to, distance, count);
    }
    out += count;
  }
  if (bit > 0) std::memset(target + out, 0, std::min<std::size_t>(7, capacity - out));
  return ended;
}

// ZETRA_PLAIN_QUICK_STEPS builds the plain steps only, so that a test
// runs them on a processor that has BMI2.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(ZETRA_PLAIN_QUICK_STEPS)
// The steps are chains of shifts by amounts the stream gives; BMI2 makes each one instruction on
// any register (and BMI1 tests the heads of full literal parts in one instruction each).
[[gnu::target("bmi,bmi2")]] bool QuickStepsBmi(const std::uint8_t* source, std::size_t length, std::uint8_t* target,
                                               std::size_t capacity, UnpackResult& result, std::size_t& bit) {
  return QuickStepsOf(source, length, target, capacity, result, bit);
}
bool QuickStepsPlain(const std::uint8_t* source, std::size_t length, std::uint8_t* target, std::size_t capacity,
                     UnpackResult& result, std::size_t& bit) {
  return QuickStepsOf(source, length, target, capacity, result, bit);
}
bool QuickSteps(const std::uint8_t* source, std::size_t length, std::uint8_t* target, std::size_t capacity,
                UnpackResult& result, std::size_t& bit) {
  static const bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return bmi ? QuickStepsBmi(source, length, target, capacity, result, bit)
             : QuickStepsPlain(source, length, target, capacity, result, bit);
}
#else
bool QuickSteps(const std::uint8_t* source, std::size_t length, std::uint8_t* target, std::size_t capacity,
                UnpackResult& result, std::size_t& bit) {
  return QuickStepsOf(source, length, target, capacity, result, bit);
}
#endif

}  // namespace

std::size_t PackStream(const std::uint8_t* source, std::uint8_t* target, std::size_t length, std::uint32_t flags) {
  if (length == 0) return 0;
  BitWriter out(target);
  MatchIndex index(source, length);
  const std::size_t threshold = (flags & PackDelayFullLiterals) ? 9 : 8;
  std::size_t pos = 0;
  std::size_t pending = 0;

  auto flushPending = [&](std::size_t n) {
    if (n > 0) out.Literals(source + pos, n);
    if (n == 0 || n == 8) out.Put(0, 1);
  };

  while (pos + pending < length) {
    const std::size_t current = pos + pending;
    if (pending + 1 == threshold) {
      out.Literals(source + pos, 8);
      pos += 8;
      pending = 0;
      continue;
    }
    if (flags & PackBackReferences) {
      index.InsertUpTo(current);
      std::size_t start = 0;
      const std::size_t matched = index.Find(current, &start);
      if (matched >= 3) {
        flushPending(pending);
        out.Copy(current - start, matched);
        pos = current + matched;
        pending = 0;
        continue;
      }
    }
    if ((flags & PackRuns) && current + 1 < length && source[current + 1] == source[current]) {
      // Bytes after the current one that repeat it, at most 64.
      std::size_t repeat = RunLength(source + current, std::min(kMaxCopy + 1, length - current)) - 1;
      std::size_t literals = pending + 1;
      if (pos > 0 && pending == 0 && source[pos - 1] == source[pos]) {
        literals = 0;
        repeat = std::min(repeat + 1, kMaxCopy);
      }
      if (repeat >= 2) {
        flushPending(literals);
        pos += literals;
        out.Copy(1, repeat);
        pos += repeat;
        pending = 0;
        continue;
      }
    }
    ++pending;
  }
  if (pending > 0) out.Literals(source + pos, pending);
  if (pending == 0 || pending == 8) out.Put(0, 1);
  out.Put(0, 12);  // end mark
  return out.Finish();
}

UnpackResult UnpackStream(const std::uint8_t* source, std::size_t length, std::uint8_t* target, std::size_t capacity) {
  UnpackResult result;
  std::size_t& out = result.Size;
  std::size_t bit = 0;
  if (QuickSteps(source, length, target, capacity, result, bit)) return result;

  BitReader in(source, length, bit);
  while (!in.AtEnd()) {
    while (in.Get(1) == 1) {
      const std::size_t n = in.Get(3) + 1;
      if (n > capacity - out) {
        result.Fault = true;
        return result;
      }
      for (std::size_t j = 0; j < n; ++j) target[out++] = static_cast<std::uint8_t>(in.Get(8));
      if (n != 8) break;
    }
    const std::uint32_t w = in.Get(3);
    const std::uint32_t d = in.Get(static_cast<int>(w + 4));
    const std::uint32_t l = in.Get(2);
    const std::size_t count = in.Get(static_cast<int>(l + 3)) + 1;
    if (d == 0 && count == 1) break;  // end mark
    const std::size_t distance = std::size_t{d} + 1;
    if (count > capacity - out || distance > out) {
      result.Fault = true;
      return result;
    }
    CopyBack(target + out, distance, count);
    out += count;
  }
  return result;
}

}  // namespace zetra
