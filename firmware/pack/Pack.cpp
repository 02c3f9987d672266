#include "firmware/pack/Pack.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vespera {
namespace {

// ---- Word access. Loads and stores go through memcpy, so that any
// alignment is fine; the big-endian forms put the first byte on top. ----

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }
inline void Store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

inline std::uint64_t FromBigEndian(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
  return v;
}
inline std::uint32_t FromBigEndian(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(v);
  return v;
}

// `whenTrue` or `whenFalse`, picked without a branch: for choices that
// follow the data, where a branch would be mispredicted often. The compiler
// is kept from seeing where the choice comes from, so that it cannot turn
// it into a branch.
inline std::uint8_t* Pick(bool choice, std::uint8_t* whenTrue, std::uint8_t* whenFalse) {
  std::uintptr_t mask = 0 - static_cast<std::uintptr_t>(choice);
  asm("" : "+r"(mask));
  return reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(whenTrue) & mask) |
                                         (reinterpret_cast<std::uintptr_t>(whenFalse) & ~mask));
}

// Index of the first differing byte of two unequal 8-byte loads.
inline int FirstDifference(std::uint64_t differ) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(differ) / 8;
  else
    return std::countl_zero(differ) / 8;
}

// Bytes equal at a and b, at most maxLen; both ranges lie inside the input.
inline int MatchLength(const std::uint8_t* a, const std::uint8_t* b, int maxLen) {
  int k = 0;
#if defined(__SSE2__) && !defined(VESPERA_PLAIN_LINKS)
  for (; k + 16 <= maxLen; k += 16) {
    const unsigned differ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k))))) ^ 0xFFFFu;
    if (differ) return k + std::countr_zero(differ);
  }
#endif
  for (; k + 8 <= maxLen; k += 8)
    if (const std::uint64_t x = Load64(a + k) ^ Load64(b + k)) return k + FirstDifference(x);
  while (k < maxLen && a[k] == b[k]) ++k;
  return k;
}

// Bytes from p on equal to p[0], counted up to `limit`; p + limit lies inside the input.
inline int RunLength(const std::uint8_t* p, int limit) {
  const std::uint64_t pattern = 0x0101010101010101ull * p[0];
  int r = 0;
  for (; r + 8 <= limit; r += 8)
    if (const std::uint64_t x = Load64(p + r) ^ pattern) return r + FirstDifference(x);
  while (r < limit && p[r] == p[0]) ++r;
  return r;
}

// ---- Encoder ----

// A copy token: distance 1..2048, length 1..64, both in the narrowest
// widths; with `flag`, the 0 flag that goes before the token after nothing
// or after a run of eight literals (a leading 0 adds only to the width).
struct CopyToken {
  std::uint32_t value;
  int bits;  // 12..24

  CopyToken(int distance, int length, bool flag) {
    // Or-ing in the lowest width's top bit sets the floor without a test.
    const int dbits = static_cast<int>(std::bit_width(static_cast<unsigned>(distance - 1) | 8u));  // 4..11
    const int lbits = static_cast<int>(std::bit_width(static_cast<unsigned>(length - 1) | 4u));    // 3..6
    value = (((((static_cast<std::uint32_t>(dbits - 4) << dbits) | static_cast<std::uint32_t>(distance - 1)) << 2) |
              static_cast<std::uint32_t>(lbits - 3))
             << lbits) |
            static_cast<std::uint32_t>(length - 1);
    bits = 3 + dbits + 2 + lbits + static_cast<int>(flag);
  }
};

// The flag and count of a literal run of n (1..8) bytes.
inline std::uint32_t LiteralsHead(int n) { return 0x8u | static_cast<std::uint32_t>(n - 1); }

// Writes fields most significant bit first, 32 bits at a time; every byte
// it touches is written whole, and none behind the stream. Kept in the
// encoder's locals, so that its state stays in registers. The word that is
// not full yet goes to a scratch word instead of the stream: no branch
// depends on the data.
struct BitWriter {
  std::uint8_t* dst;
  std::size_t pos = 0;
  std::uint64_t acc = 0;
  int count = 0;  // bits in acc not yet written, below 32 between calls
  std::uint8_t scratch[4] = {};

  // bits: 0..32, value below 2^bits
  void Put(std::uint32_t value, int bits) {
    acc = (acc << bits) | value;
    count += bits;
    const int full = count >> 5;  // 1 when 32 bits are ready
    count &= 31;
    Store32(Pick(full != 0, dst + pos, scratch), FromBigEndian(static_cast<std::uint32_t>(acc >> count)));
    pos += static_cast<std::size_t>(full) * 4;
  }

  // A literal run of n (1..8) bytes: flag 1, n - 1, the bytes. With
  // `wide`, the 8 bytes from `bytes` on lie inside the input.
  void Literals(const std::uint8_t* bytes, int n, bool wide) {
    Put(LiteralsHead(n), 4);
    if (wide) {
      const std::uint64_t v = FromBigEndian(Load64(bytes));
      const int first = std::min(n, 4) * 8;
      Put(static_cast<std::uint32_t>(v >> (64 - first)), first);
      const int second = n * 8 - first;
      Put(static_cast<std::uint32_t>((v << 32) >> (63 - second) >> 1), second);
      return;
    }
    for (int k = 0; k < n; ++k) Put(bytes[k], 8);
  }

  void Copy(const CopyToken& token) { Put(token.value, token.bits); }

  // A literal run and the copy token behind it.
  void LiteralsAndCopy(const std::uint8_t* bytes, int n, bool wide, const CopyToken& token) {
    Literals(bytes, n, wide);
    Copy(token);
  }

  std::size_t Finish() {
    while (count >= 8) {
      count -= 8;
      dst[pos++] = static_cast<std::uint8_t>(acc >> count);
    }
    if (count > 0) {
      dst[pos++] = static_cast<std::uint8_t>(acc << (8 - count));
      count = 0;
    }
    return pos;
  }
};

// The same for all but the end of the stream, with fewer and longer
// fields: up to 56 bits each, so that a literal run takes two of them and
// the copy token behind it joins the second. Each field ends with a store
// of the 8 bytes at `pos`, full or not, which the bytes written later
// replace: that is only right while the stream is sure to go on for 8 more
// bytes. The literal runs read the 8 bytes from theirs on.
struct QuickBitWriter {
  std::uint8_t* dst;
  std::size_t pos = 0;
  std::uint64_t acc = 0;
  int count = 0;  // bits in acc not yet written, below 8 between calls

  // bits: 1..56, value below 2^bits
  void Put(std::uint64_t value, int bits) {
    acc = (acc << bits) | value;
    count += bits;
    Store64(dst + pos, FromBigEndian(acc << (64 - count)));
    pos += static_cast<std::size_t>(count >> 3);
    count &= 7;
  }

  void Literals(const std::uint8_t* bytes, int n, bool /*wide*/) {
    const std::uint64_t v = FromBigEndian(Load64(bytes));
    const int first = std::min(n, 6) * 8;
    Put((static_cast<std::uint64_t>(LiteralsHead(n)) << first) | (v >> (64 - first)), 4 + first);
    if (const int second = n * 8 - first; second > 0) Put((v << first) >> (64 - second), second);
  }

  void Copy(const CopyToken& token) { Put(token.value, token.bits); }

  void LiteralsAndCopy(const std::uint8_t* bytes, int n, bool /*wide*/, const CopyToken& token) {
    const std::uint64_t v = FromBigEndian(Load64(bytes));
    const int first = std::min(n, 4) * 8;
    Put((static_cast<std::uint64_t>(LiteralsHead(n)) << first) | (v >> (64 - first)), 4 + first);
    const int second = n * 8 - first;  // 0..32
    Put((((v << first) >> 1 >> (63 - second)) << token.bits) | token.value, second + token.bits);
  }

  // The careful writer that goes on from here.
  BitWriter ToCareful() const { return {dst, pos, acc, count}; }
};

// The match search: for a position, the longest earlier match within the
// window and the nearest among equally long ones, which is the choice of
// trying every earlier position of the window in turn. Every start is
// linked to the nearest earlier one with the same hash of its first three
// bytes, so following the links from a start visits its candidates from the
// nearest to the farthest; once a match is found, the walk goes on in the
// chain of the three bytes that end at the byte where it stopped (see
// Walk), and it ends once a match reaches the longest length possible.
//
// The links are made ahead of the lookups, thousands of starts at a time,
// in a loop of their own; a lookup reads the link of its own start and no
// chain head. They live in a ring of kRingSize starts, which holds the
// window behind the lookup and the starts linked ahead of it.
//
// Runs of one byte would make long chains of candidates that differ only in
// where inside the run they start; a run therefore makes one node, at its
// last start, and is weighed as a whole: inside it the match length is fixed
// by the two run lengths, so at most one of its positions can be the choice.
// The node holds the run's first start and its end; the run's first start
// holds the link to the node before the run. Nothing reads what the starts
// in between hold: a lookup there has the run behind it, one byte back.
//
// The chain heads take up to 16 bits of hash: with fewer, unrelated starts
// share chains and the walks that find nothing become hard to predict, and
// fewer starts are plain. The heads are filled on every call, so inputs
// shorter than kWideHeadsFrom take one bit less: for them the filling
// would cost more than the walks it saves.
constexpr int kHashBits = 16;
constexpr std::int32_t kWideHeadsFrom = 256 * 1024;
constexpr std::int32_t kRingSize = 8192;
constexpr std::uint32_t kRingMask = kRingSize - 1;
constexpr std::uint32_t kSpareSlot = kRingSize;
// Starts linked together by the AVX2 linking: the more of them, the fewer
// times per start it works out where the runs among them begin and end.
constexpr int kLinkGroup = 32;
// A power of two, so that a start's place in its group is a mask; its bits
// and the one behind them, shifted by up to 7, fit in one 64-bit word.
static_assert((kLinkGroup & (kLinkGroup - 1)) == 0 && kLinkGroup >= 8 && kLinkGroup + 1 + 7 <= 64);
static_assert(kRingSize >= 2 * kPackWindow && (kRingSize & (kRingSize - 1)) == 0);

struct SearchTables {
  std::int32_t head[1 << kHashBits];  // while linking: the newest start of each hash, -1 for none
  // By ring slot; the slot behind the ring (kSpareSlot) takes the writes
  // that the linking of groups makes whether or not they are needed. The
  // linking of groups writes the links of a group's starts side by side,
  // into the slots behind the ring as well where the group wraps round, and
  // then moves those to the front before it writes the spare slot, which is
  // the first of them.
  std::int32_t prev[kRingSize + kLinkGroup];  // the next older node of the same hash
  std::int32_t runStart[kSpareSlot + 1];  // for the node of a run: where the run begins
  std::int32_t runEnd[kSpareSlot + 1];    // and where it ends (the first byte behind it)
  std::uint64_t plain[kRingSize / 64];  // by ring slot, a bit for each start: whether it is plain
};

struct Match {
  int length = 0;
  int distance = 0;
};

// The first three bytes of a 4-byte load.
constexpr std::uint32_t kKeyMask = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;

inline std::uint32_t Key(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

// The same from one 4-byte load: p + 3 lies inside the input.
inline std::uint32_t Key4(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) return Load32(p) & 0x00FFFFFFu;
  return __builtin_bswap32(Load32(p)) & 0x00FFFFFFu;
}

inline std::uint32_t HashOf(std::uint32_t key, int shift) { return (key * 2654435761u) >> shift; }

inline bool IsRunKey(std::uint32_t key) { return ((key ^ (key >> 8)) & 0xFFFFu) == 0; }

// Makes the links: the tables, and the run whose node is not written yet.
struct Linker {
  const std::uint8_t* src;
  std::int32_t len;
  int shift;
  std::int32_t* head;
  std::int32_t* prev;
  std::int32_t* runStart;
  std::int32_t* runEnd;
  std::int32_t runFirst = 0;  // the run entered last: its first start,
  std::int32_t runEndAt = 0;  // its end (its node is the start 3 bytes before),
  std::int32_t runLink = -1;  // and the node before it in its chain
  // Runs of kLongRun bytes or more begun since the list was last emptied,
  // in order: their first start and their end (kLongRunsKept at most).
  static constexpr std::int32_t kLongRun = 128;
  static constexpr int kLongRunsKept = 64;
  std::int32_t longRuns[2 * kLongRunsKept] = {};
  int longRunCount = 0;

  // Links start p (hash h) to the newest earlier start of its hash.
  static void Link(std::int32_t* head, std::int32_t* prev, std::int32_t p, std::uint32_t h) {
    prev[static_cast<std::uint32_t>(p) & kRingMask] = head[h];
    head[h] = p;
  }

  // Enters the run that begins at p (hash h); returns the next start to
  // link, at most `end`.
  std::int32_t BeginRun(std::int32_t p, std::int32_t end, std::uint32_t h) {
    const std::int32_t link = head[h];
    prev[static_cast<std::uint32_t>(p) & kRingMask] = link;
    return GoOnInRun(p, end, h, link);
  }

  // The same for a run whose first start p is linked already, to `link`;
  // the starts behind p that were linked too keep links that nothing reads.
  // The run is worked out in locals before it is kept in the members: read
  // back from them, two neighbours written one after the other may be
  // loaded as one word, which waits for both stores.
  std::int32_t GoOnInRun(std::int32_t p, std::int32_t end, std::uint32_t h, std::int32_t link) {
    const std::int32_t endAt = p + RunLength(src + p, len - p);
    const std::int32_t last = endAt - 3;
    head[h] = last;
    runFirst = p;
    runEndAt = endAt;
    runLink = link;
    KeepIfLong(p, endAt);
    return FinishRun(p, endAt, link, end);
  }

  // Puts the run from `first` to `endAt` on the list of long runs when it
  // is one and the list has room.
  void KeepIfLong(std::int32_t first, std::int32_t endAt) {
    if (endAt - first < kLongRun || longRunCount == kLongRunsKept) return;
    longRuns[2 * longRunCount] = first;
    longRuns[2 * longRunCount + 1] = endAt;
    ++longRunCount;
  }

  // Writes the node of the run from `first` to `endAt`, linked to `link`,
  // once linking has reached its last start; returns the next start to
  // link, at most `end`.
  std::int32_t FinishRun(std::int32_t first, std::int32_t endAt, std::int32_t link, std::int32_t end) {
    const std::int32_t last = endAt - 3;
    if (last >= end) return end;
    MakeNode(prev, runStart, runEnd, static_cast<std::uint32_t>(last) & kRingMask, link, first, endAt);
    return last + 1;
  }

  // Makes ring slot `slot` the node of the run from `first` to `endAt`;
  // `link` is the node before the run in its chain.
  static void MakeNode(std::int32_t* prev, std::int32_t* runStart, std::int32_t* runEnd, std::uint32_t slot,
                       std::int32_t link, std::int32_t first, std::int32_t endAt) {
    prev[slot] = link;
    runStart[slot] = first;
    runEnd[slot] = endAt;
  }

  // Links the starts from p up to `end`, one at a time.
  std::int32_t LinkEach(std::int32_t p, std::int32_t end) {
    while (p < end) {
      const std::uint32_t key = p + 4 <= len ? Key4(src + p) : Key(src + p);
      const std::uint32_t h = HashOf(key, shift);
      if (IsRunKey(key)) {
        p = BeginRun(p, end, h);
      } else {
        Link(head, prev, p, h);
        ++p;
      }
    }
    return p;
  }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VESPERA_PLAIN_LINKS)
#define VESPERA_PACK_AVX2 1
// Links the starts from p on, kLinkGroup at a time. Stops short of `end`
// where too few starts are left for a group; returns where it stopped.
//
// The hashes of up to kAhead starts, and which of them begin a run, are
// made first, side by side, 32 at a time; the links are made from
// them. So where each link reads and writes a head is known well before
// the link is made, and the processor need not guess whether it reads a
// head that a link before it writes.
//
// A run that ends among a group's starts is linked start by start like the
// others, and then made a node: its last start takes the link of its first
// (the node before the run), the run's first start and its end. Its starts
// in between keep links that nothing reads. This takes no branch that
// follows the data. A run that goes on past the group is linked the same
// way up to the group's end; then the linking goes on in it as one start at
// a time would, skipping the rest of it whole. So a group never begins
// inside a run.
[[gnu::target("avx2")]] std::int32_t LinkGroupsAvx2(Linker& linker, std::int32_t p, std::int32_t end) {
  // Each 32-bit lane gets the three bytes of one start, the first lowest.
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 1, 2, 3, -1, 2, 3, 4, -1, 3, 4, 5, -1,  //
                                          4, 5, 6, -1, 5, 6, 7, -1, 6, 7, 8, -1, 7, 8, 9, -1);
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(2654435761u));
  const __m128i count = _mm_cvtsi32_si128(linker.shift);
  const std::uint8_t* const src = linker.src;
  std::int32_t* const head = linker.head;
  std::int32_t* const prev = linker.prev;
  std::int32_t* const runStart = linker.runStart;
  std::int32_t* const runEnd = linker.runEnd;
  // Hashes are made kMade at a time, one AVX2 register of bytes, while
  // their starts lie below `end` and the bytes read for them inside the
  // input: starts q .. q + kMade - 1, bytes q .. q + kMade + 7 (the last
  // eight hashes read 16 bytes from q + kMade - 8).
  constexpr int kMade = 32;
  const std::int32_t stop = std::min(end - (kMade - 1), linker.len - (kMade + 7));
  constexpr int kAhead = 1024;
  static_assert(kAhead % kMade == 0);
  alignas(32) std::uint32_t hashes[kAhead];
  std::uint8_t runKeys[kAhead / 8 + 8];  // bit k of byte g: start base + 8 * g + k begins a run
  for (;;) {
    const std::int32_t base = p;
    int made = 0;
    for (; made < kAhead && base + made < stop; made += kMade) {
      const std::uint8_t* const at = src + base + made;
      // Which of the starts begin a run: those whose byte equals the next
      // and the next the one after.
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
      const __m256i runs = _mm256_and_si256(
          _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), next),
          _mm256_cmpeq_epi8(next, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2))));
      const std::uint32_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(runs));
      for (int k = 0; k < kMade / 8; ++k) runKeys[made / 8 + k] = static_cast<std::uint8_t>(bits >> (8 * k));
      for (int k = 0; k < kMade; k += 8) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
        const __m256i keys = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(bytes), spread);
        _mm256_store_si256(reinterpret_cast<__m256i*>(hashes + made + k),
                           _mm256_srl_epi32(_mm256_mullo_epi32(keys, multiplier), count));
      }
    }
    std::memset(runKeys + made / 8, 0, 8);
    // A group is linked where it is known whether the start behind it begins a run.
    constexpr std::uint64_t kGroup = (std::uint64_t{1} << kLinkGroup) - 1;  // a bit for each start of a group
    constexpr std::uint64_t kEdge = std::uint64_t{3} << (kLinkGroup - 1);  // its last start and the one behind it
    if (made < kLinkGroup + 8) return p;
    while (p - base + kLinkGroup + 8 <= made) {
      const unsigned o = static_cast<unsigned>(p - base);  // unsigned: o / 8 and o % 8 are a shift and a mask
      std::uint64_t word;
      std::memcpy(&word, runKeys + o / 8, 8);
      const std::uint64_t runs = (word >> (o % 8)) & (kGroup * 2 + 1);  // starts p .. p + kLinkGroup
      const std::uint32_t* const h = hashes + o;
      // Their links side by side, so that they need no slot worked out each.
      const std::uint32_t slot = static_cast<std::uint32_t>(p) & kRingMask;
      std::int32_t* const links = prev + slot;
#pragma GCC unroll 8
      for (int j = 0; j < kLinkGroup; ++j) {
        links[j] = head[h[j]];
        head[h[j]] = p + j;
      }
      if (slot > kRingSize - kLinkGroup) [[unlikely]]  // the group wraps round the ring
        std::memcpy(prev, prev + kRingSize, (slot + kLinkGroup - kRingSize) * sizeof(std::int32_t));
      std::uint64_t firsts = runs & ~(runs << 1) & kGroup;
      std::uint64_t lasts = runs & ~(runs >> 1) & kGroup;
      // The first run, into the spare slot when there is none.
      const int first = std::countr_zero(firsts | (kGroup + 1)) & (kLinkGroup - 1);
      const int last = std::countr_zero(lasts | (kGroup + 1));
      std::uint32_t none = 0u - static_cast<std::uint32_t>(lasts == 0);
      asm("" : "+r"(none));  // a choice, not a branch
      const std::uint32_t node = (kSpareSlot & none) | (static_cast<std::uint32_t>(p + last) & kRingMask & ~none);
      Linker::MakeNode(prev, runStart, runEnd, node, prev[static_cast<std::uint32_t>(p + first) & kRingMask], p + first,
                       p + last + 3);
      // The runs after it.
      for (firsts &= firsts - 1, lasts &= lasts - 1; lasts != 0; firsts &= firsts - 1, lasts &= lasts - 1) {
        const std::int32_t f = p + std::countr_zero(firsts), l = p + std::countr_zero(lasts);
        Linker::MakeNode(prev, runStart, runEnd, static_cast<std::uint32_t>(l) & kRingMask,
                         prev[static_cast<std::uint32_t>(f) & kRingMask], f, l + 3);
      }
      if ((runs & kEdge) == kEdge) {  // the group's last run goes on past it
        const int f = 63 - std::countl_zero(runs & ~(runs << 1) & kGroup);  // where that run begins
        p += f;
        p = linker.GoOnInRun(p, end, h[f], prev[static_cast<std::uint32_t>(p) & kRingMask]);
        continue;
      }
      p += kLinkGroup;
    }
  }
}
#else
#define VESPERA_PACK_AVX2 0
#endif

#if VESPERA_PACK_AVX2
// The words of marks of MatchSearch::MarkPlain for the linked starts from p
// (a multiple of 64) on while p lies below `stop`, made side by side: bit k
// of a word tells whether start p + k is plain, that is whether its link
// lies below max(0, p + k - kPackWindow) and its first two bytes differ.
// They go to the ring `marks` by slot; the starts from `to` on are not
// linked yet and get 0. A word reads the bytes up to p + 64. Returns where
// it stopped.
[[gnu::target("avx2")]] std::int32_t MarkWordsAvx2(const std::int32_t* prev, const std::uint8_t* src,
                                                   std::uint64_t* marks, std::int32_t p, std::int32_t stop,
                                                   std::int32_t to) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i eight = _mm256_set1_epi32(8);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // packs puts the halves of its two sources side by side; this puts the
  // groups of four starts back in order
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (; p < stop; p += 64) {
    const std::uint32_t slot = static_cast<std::uint32_t>(p) & kRingMask;
    // max(0, q - kPackWindow) for the eight starts q from p + 8 * k on
    __m256i far = _mm256_add_epi32(_mm256_set1_epi32(p - kPackWindow), lanes);
    __m256i below[8];
    for (int k = 0; k < 8; ++k) {
      const __m256i link = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev + slot + 8 * k));
      below[k] = _mm256_cmpgt_epi32(_mm256_max_epi32(far, zero), link);
      far = _mm256_add_epi32(far, eight);
    }
    std::uint64_t word = 0;
    for (int h = 0; h < 2; ++h) {
      const __m256i* b = below + 4 * h;
      const __m256i noLink = _mm256_permutevar8x32_epi32(
          _mm256_packs_epi16(_mm256_packs_epi32(b[0], b[1]), _mm256_packs_epi32(b[2], b[3])), order);
      const std::uint8_t* at = src + p + 32 * h;
      const __m256i pairs = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)));
      const unsigned plain = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_andnot_si256(pairs, noLink)));
      word |= static_cast<std::uint64_t>(plain) << (32 * h);
    }
    if (to - p < 64) word &= (std::uint64_t{1} << (to - p)) - 1;
    marks[slot / 64] = word;
  }
  return p;
}
#endif

class MatchSearch {
 public:
  MatchSearch(const std::uint8_t* src, std::int32_t len, SearchTables& tables)
      : src_(src),
        len_(len),
        prev_(tables.prev),
        runStart_(tables.runStart),
        runEnd_(tables.runEnd),
        plain_(tables.plain),
        linker_{src, len, 32 - kHashBits, tables.head, tables.prev, tables.runStart, tables.runEnd} {
    // Small inputs get small heads: the choices do not depend on their size.
    int bits = len >= kWideHeadsFrom ? kHashBits : kHashBits - 1;
    while (bits > 8 && (std::int32_t{1} << (bits - 2)) >= len) --bits;
    linker_.shift = 32 - bits;
    std::fill_n(tables.head, std::size_t{1} << bits, -1);
  }

  // The best match at cur of at least kPackMinMatch bytes, or length 0.
  // A match never covers the last input byte. Lookups come in rising order.
  // With `Far`, cur lies more than kPackMaxCopy bytes before the end.
  template <bool Far>
  Match Find(std::int32_t cur) {
    const int maxLen = Far ? kPackMaxCopy : std::min<std::int32_t>(kPackMaxCopy, len_ - 1 - cur);
    if (maxLen < kPackMinMatch) return {};
    // The walks read the links of cur .. cur + maxLen - 3.
    if (linked_ < cur + maxLen - 2) LinkAhead(cur);
    const std::uint8_t* here = src_ + cur;
    const std::int32_t lowest = std::max(0, cur - kPackWindow);  // no link is -1 or below
    // One test of the three bytes, not two of pairs: the first pair alone is
    // equal far more often than the three are.
    if (IsRunKey(Key4(here))) return FindInRuns(cur, lowest, maxLen);  // here + 3 lies inside the input
    const std::int32_t i = prev_[static_cast<std::uint32_t>(cur) & kRingMask];
    if (i < lowest) return {};
    return Walk<true>(cur, i, 0, lowest, maxLen, kPackMinMatch - 1);
  }

  // Starts below it are linked.
  std::int32_t Linked() const { return linked_; }

  // How many positions from cur on are plain, counted up to the first that
  // is not, or to the end of cur's word of marks (the next multiple of 64);
  // cur lies below Linked(). At a plain position Find returns nothing
  // without a walk and no run begins. The marks are made as the starts are
  // linked (see MarkPlain).
  int PlainFrom(std::int32_t cur) const {
    if (src_[cur] == src_[cur + 1]) return 0;  // not plain; the word may be one left out inside a run
    const std::uint32_t slot = static_cast<std::uint32_t>(cur) & kRingMask;
    return std::countr_one(plain_[slot / 64] >> (slot % 64));
  }

 private:
  // The newest node below `below` of the chain the link `next` belongs to.
  std::int32_t NodeBelow(std::int32_t next, std::int32_t below) const {
    while (next >= below) next = prev_[static_cast<std::uint32_t>(next) & kRingMask];
    return next;
  }

  // The longest match at cur of more than `shorter` bytes (the nearest of
  // equally long ones), walking the chain of the three bytes at cur + offset
  // from its node i (below cur) on: node i stands for the candidate
  // i - offset. Every candidate of more than offset + 2 bytes is in that
  // chain once its node lies below cur.
  //
  // Once a match of j bytes is found at `at`, only a farther candidate of
  // more than j bytes can win, and it agrees with cur at bytes j - 2 .. j:
  // the walk goes on in the chain of those three bytes (WalkChain). That
  // chain holds few of the candidates that agree only up to byte j - 1,
  // which the chain walked so far is full of. Its nodes of the candidates
  // that count lie below cur: such a candidate lies more than j - 2 back
  // (one nearer would give cur a period of its distance, `at`'s distance
  // the same, and so make `at`'s match longer than j). Three bytes of a run
  // are no key: their starts are not all nodes, and the walk stays where it
  // is.
  //
  // Such a candidate also shares with `at` the three bytes at the offset
  // the walk began with, which are no run (cur's first three where they
  // are no run, `OrdinaryKey`; else the two last bytes of cur's run and the
  // one behind it). So it has a node in the first chain as well, at or
  // below the link of `at`'s node there: when that link already leads out
  // of the window, nothing farther can win and the walk ends there; where
  // the walk stays in the first chain, it passes over the nodes above that
  // link one load each, without looking at their bytes.
  template <bool OrdinaryKey>
  [[gnu::noinline]] Match Walk(std::int32_t cur, std::int32_t i, int offset, std::int32_t lowest, int maxLen, int shorter) const {
    const std::uint8_t* here = src_ + cur;
    const std::uint32_t key = Load32(here + offset) & kKeyMask;  // here + offset + 3 lies inside the input
    // The best match so far, 0 bytes back until there is one; kept apart
    // rather than as a Match, which GCC keeps in memory.
    int bestDistance = 0;
    int bestLen = shorter;
    const std::uint8_t* cand;
    std::int32_t next;
    // cur's own link (which the caller found inside the window) has cur's
    // hash; it is compared without looking at its three bytes first: it
    // seldom lacks them, and a candidate without them is no match anyway.
    if (OrdinaryKey) {
      cand = src_ + i;
      next = prev_[static_cast<std::uint32_t>(i) & kRingMask];
      goto compare;
    }
    while (i >= lowest + offset) {
      cand = src_ + (i - offset);
      next = prev_[static_cast<std::uint32_t>(i) & kRingMask];
      // A node whose three bytes differ (its hash is the same) is passed
      // over; the others are compared. Only a strictly longer match
      // replaces a nearer one.
      if ((Load32(cand + offset) & kKeyMask) ^ key) {
        i = next;
        continue;
      }
    compare:
      if (const int j = MatchLength(cand, here, maxLen); j > bestLen) {
        bestLen = j;
        const std::int32_t at = i - offset;
        bestDistance = cur - at;
        if (j == maxLen) break;
        // the farthest candidate that can still win
        const std::int32_t older = prev_[static_cast<std::uint32_t>(at + offset) & kRingMask] - offset;
        if (older < lowest) break;
        const int k = j - 2;  // here + k + 3 lies inside the input (j < maxLen)
        if ((here[k] ^ here[k + 1]) | (here[k + 1] ^ here[k + 2])) {
          const std::int32_t node = prev_[static_cast<std::uint32_t>(cur + k) & kRingMask];
          // here + 16 lies inside the input when maxLen is 16 or more
          if (maxLen >= 16) return WalkChain<true>(cur, node, k, lowest, maxLen, bestLen, bestDistance);
          return WalkChain<false>(cur, node, k, lowest, maxLen, bestLen, bestDistance);
        }
        next = NodeBelow(next, older + offset + 1);
      }
      i = next;
    }
    return {bestDistance != 0 ? bestLen : 0, bestDistance};
  }

  // The rest of a walk, from the match of bestLen bytes bestDistance back
  // on, in the chain of the three bytes at cur + offset (no run) from its
  // node i on, to the end of the window: the longest match of the chain's
  // candidates longer than that one, the nearest of equally long ones, or
  // that one. With `Wide`, here + 16 lies inside the input.
  //
  // The walk's choices follow the data, so each one taken by a branch would
  // be guessed wrong often. Here they are made without one: every node is
  // compared, its own three bytes unseen (a node that lacks them matches
  // for fewer bytes than the best so far anyway), and a longer match is
  // picked. That costs less than a branch per node, and less than passing
  // over the nodes that cannot win (those of candidates nearer than the
  // best so far, or than the link of its node in the walk's first chain)
  // in a loop whose end follows the data. The walk follows the nodes to
  // the end of the chain's part in the window, or to a match of maxLen
  // bytes.
  template <bool Wide>
  [[gnu::always_inline]] Match WalkChain(std::int32_t cur, std::int32_t i, int offset, std::int32_t lowest, int maxLen,
                                         int bestLen, int bestDistance) const {
    const std::uint8_t* here = src_ + cur;
#if defined(__SSE2__) && !defined(VESPERA_PLAIN_LINKS)
    // The first 16 bytes tell any match shorter than 16 in one compare. It
    // is MatchLength's first step with cur's bytes loaded once for the
    // whole walk; MatchLength itself, called for every node, made packing
    // 1-2.5% slower.
    const __m128i first = Wide ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(here)) : _mm_setzero_si128();
#endif
    for (; i >= lowest + offset; ) {
      const std::int32_t at = i - offset;
      const std::uint8_t* cand = src_ + at;
      const std::int32_t next = prev_[static_cast<std::uint32_t>(i) & kRingMask];
      int j;
#if defined(__SSE2__) && !defined(VESPERA_PLAIN_LINKS)
      if constexpr (Wide) {
        const unsigned differ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(cand)), first))) ^ 0xFFFFu;
        if (differ == 0) [[unlikely]]
          j = 16 + MatchLength(cand + 16, here + 16, maxLen - 16);
        else
          j = std::countr_zero(differ);
      } else {
        j = MatchLength(cand, here, maxLen);
      }
#else
      j = MatchLength(cand, here, maxLen);
#endif
      // a longer match is picked by a mask, which the compiler is kept
      // from turning into a branch (see Pick)
      int longer = -static_cast<int>(j > bestLen);
      asm("" : "+r"(longer));
      bestLen = (j & longer) | (bestLen & ~longer);
      bestDistance = ((cur - at) & longer) | (bestDistance & ~longer);
      if (bestLen == maxLen) [[unlikely]] break;
      i = next;
    }
    return {bestLen, bestDistance};
  }

  // Links the starts from linked_ on, as far ahead of cur as the ring
  // allows; starts need three bytes.
  [[gnu::noinline]] void LinkAhead(std::int32_t cur) {
    std::int32_t end = std::min(len_ - 2, std::max(0, cur - kPackWindow) + kRingSize);
    std::int32_t p = linked_;
    linker_.longRunCount = 0;
    if (p <= linker_.runEndAt - 3) {  // a run cut by the last call goes on
      linker_.KeepIfLong(linker_.runFirst, linker_.runEndAt);
      p = linker_.FinishRun(linker_.runFirst, linker_.runEndAt, linker_.runLink, end);
    }
#if VESPERA_PACK_AVX2
    if (avx2_) {
      p = LinkGroupsAvx2(linker_, p, end);
      // The few starts short of `end` that make no group are left to the
      // next call, which links them in one, unless the input ends there or
      // this lookup needs them.
      if (end < len_ - 2 && p >= cur + kPackMaxCopy) end = p;
    }
#endif
    const std::int32_t from = linked_;
    linked_ = linker_.LinkEach(p, end);
    MarkPlain(from, linked_);
  }

  // Marks which of the starts from `from` to `to` (just linked) are plain: a
  // plain start p has no candidate, its link lying below
  // max(0, p - kPackWindow), and a second byte that differs from its first.
  // The second byte keeps out the starts inside a run, whose ring slots hold
  // nothing of theirs, and makes the runs check at p fail. The marks live in
  // words of 64 starts by ring slot; the word that holds `from` is made
  // again whole, and the marks at `to` and behind it are left 0. Words that
  // lie wholly inside a long run, where every start has two equal bytes,
  // are not made: PlainFrom, which looks at those two bytes first, never
  // reads them.
  void MarkPlain(std::int32_t from, std::int32_t to) {
    std::int32_t p = from & ~63;
    for (int r = 0; r < linker_.longRunCount && p < to; ++r) {
      // every start in the words from a to b is followed by a byte equal to its own
      const std::int32_t a = (linker_.longRuns[2 * r] + 63) & ~63;
      const std::int32_t b = (linker_.longRuns[2 * r + 1] - 1) & ~63;
      if (a >= b || b <= p) continue;
      MarkWords(p, std::min(a, to), to);
      p = std::max(p, b);
    }
    MarkWords(p, to, to);
  }

  // Makes the words of marks from p (a multiple of 64) on while p lies
  // below `stop`; the starts from `to` on get 0. Without AVX2 (and built
  // with VESPERA_PLAIN_LINKS, which a test does) one start at a time.
  void MarkWords(std::int32_t p, std::int32_t stop, std::int32_t to) {
#if VESPERA_PACK_AVX2
    // side by side while the bytes of a word lie inside the input
    if (avx2_) p = MarkWordsAvx2(prev_, src_, plain_, p, std::min(stop, len_ - 64), to);
#endif
    for (; p < stop; p += 64) {
      std::uint64_t word = 0;
      for (int k = 0; k < 64 && p + k < to; ++k) word |= static_cast<std::uint64_t>(IsPlain(p + k)) << k;
      plain_[(static_cast<std::uint32_t>(p) & kRingMask) / 64] = word;
    }
  }

  // The same for one linked start p (p + 1 lies inside the input).
  bool IsPlain(std::int32_t p) const {
    return prev_[static_cast<std::uint32_t>(p) & kRingMask] < std::max(0, p - kPackWindow) && src_[p] != src_[p + 1];
  }

  // cur starts with rc equal bytes b (rc counted up to maxLen + 1, more is
  // never needed), so every candidate lies in an earlier run of b.
  // A match longer than rc starts exactly rc bytes before the end of such a
  // run and goes on with the byte x behind cur's run: two bytes before that
  // end stands an ordinary node with the bytes b b x, and the chain of
  // b b x finds those matches. Otherwise the choice is the nearest position
  // whose run reaches rc (or maxLen, when that is shorter), or failing
  // that, the start of the longest run, the nearest of equally long ones.
  // When cur lies inside a run, that is the position one byte back. Else
  // the chain of b b b is walked: each run is one node, its last start,
  // with the run's first start and its end.
  [[gnu::noinline]] Match FindInRuns(std::int32_t cur, std::int32_t lowest, int maxLen) const {
    const std::uint8_t* here = src_ + cur;
    const int rc = RunLength(here, std::min(maxLen + 1, len_ - cur));
    if (rc < maxLen) {
      const int offset = rc - 2;
      const std::int32_t node = NodeBelow(cur + offset, cur);
      if (const Match longer = Walk<false>(cur, node, offset, lowest, maxLen, rc); longer.length > 0) return longer;
    }
    const int target = std::min(rc, maxLen);
    if (cur > 0 && here[-1] == here[0]) return {target, 1};
    const std::uint32_t key = Key(here);
    std::int32_t i = prev_[static_cast<std::uint32_t>(cur) & kRingMask];
    Match best;
    int bestLen = kPackMinMatch - 1;
    while (i >= lowest) {
      const std::uint32_t slot = static_cast<std::uint32_t>(i) & kRingMask;
      if (Key(src_ + i) == key) {
        const std::int32_t lo = std::max(runStart_[slot], lowest);
        const std::int32_t end = runEnd_[slot];
        if (end - lo >= target) return {target, cur - std::min(i, end - target)};
        // the run is shorter than target: its start is its longest match
        if (end - lo > bestLen) {
          bestLen = end - lo;
          best = {bestLen, cur - lo};
        }
        if (lo == lowest) break;
      }
      i = prev_[slot];
    }
    return best;
  }

  const std::uint8_t* src_;
  std::int32_t len_;
  const std::int32_t* prev_;
  const std::int32_t* runStart_;
  const std::int32_t* runEnd_;
  std::uint64_t* plain_;
  Linker linker_;
#if VESPERA_PACK_AVX2
  const bool avx2_ = __builtin_cpu_supports("avx2");
#endif
  std::int32_t linked_ = 0;  // starts below it are linked
};

// ---- Decoder ----

// Reads fields most significant bit first from any bit position; bits past
// the end read as 0. The careful reader of the last bytes of a stream (and
// of a whole short one).
class BitReader {
 public:
  BitReader(const std::uint8_t* src, std::size_t len, std::uint64_t bit) : src_(src), len_(len), next_(bit / 8) {
    if (const int skip = static_cast<int>(bit % 8)) Get(skip);
  }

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
      // A whole word; its bits past the ones counted are the stream's next
      // bits as well, which the next refill puts there again.
      buf_ |= FromBigEndian(Load64(src_ + next_)) >> count_;
      next_ += static_cast<std::size_t>(63 - count_) >> 3;
      count_ |= 56;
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
  std::size_t next_;
  std::uint64_t buf_ = 0;
  int count_ = 0;
};

// Copies n (1..64) bytes from `from` to `to` in 8-byte moves, in the order
// a byte-by-byte copy would (to - from >= 8, so a move reads only bytes
// already written), and writes up to 7 bytes more behind to + n: the
// decoder's quick steps, which have room for them. The second move is made
// whatever n is, into `spare` when the copy is 8 bytes or shorter (whether
// it is follows the data); it reads at most 15 bytes from `from` on, which
// lie before to + 8.
inline void CopyFarWide(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t* spare) {
  Store64(to, Load64(from));
  Store64(Pick(n > 8, to + 8, spare), Load64(from + 8));
  for (std::size_t k = 16; k < n; k += 8) Store64(to + k, Load64(from + k));
}

// Copies n (1..64) bytes from `from` to `to` in 8-byte moves, in the order a
// byte-by-byte copy would (to - from >= 8, so a move reads only bytes
// already written); writes nothing behind to + n.
inline void CopyFar(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  if (n >= 8) {
    std::size_t k = 0;
    do {
      Store64(to + k, Load64(from + k));
      k += 8;
    } while (k + 8 <= n);
    if (k < n) Store64(to + n - 8, Load64(from + n - 8));
  } else if (n >= 4) {
    Store32(to, Load32(from));
    Store32(to + n - 4, Load32(from + n - 4));
  } else {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// n (1..64) bytes repeating the last `distance` bytes before `to`; writes
// nothing behind to + n.
inline void CopyBack(std::uint8_t* to, std::size_t distance, std::size_t n) {
  if (distance >= 8) {
    CopyFar(to, to - distance, n);
    return;
  }
  if (distance == 1) {
    const std::uint64_t pattern = 0x0101010101010101ull * to[-1];
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) Store64(to + k, pattern);
    if (k < n) {
      if (n >= 8) Store64(to + n - 8, pattern);
      else std::memset(to + k, to[-1], n - k);
    }
    return;
  }
  // A short period: the first eight bytes one by one, then the rest from a
  // whole number of periods back, at least eight.
  const std::uint8_t* from = to - distance;
  const std::size_t head = std::min<std::size_t>(n, 8);
  for (std::size_t k = 0; k < head; ++k) to[k] = from[k];
  if (n > 8) {
    const std::size_t period = distance * ((8 + distance - 1) / distance);
    CopyFar(to + 8, to + 8 - period, n - 8);
  }
}

// Decodes groups from bit `bit` with every read and write checked: the
// careful end of UnpackBuffer. Starts at a literal part.
std::uint32_t UnpackCarefully(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen, std::size_t cap,
                              std::uint64_t bit, std::size_t out) {
  const std::uint64_t totalBits = static_cast<std::uint64_t>(SrcLen) * 8;
  BitReader in(Src, static_cast<std::size_t>(SrcLen), bit);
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
    if (out < distance) std::memset(Dst + out, 0, count);
    else CopyBack(Dst + out, distance, count);
    out += count;
    if (count < want) return static_cast<std::uint32_t>(out);
  } while (in.BitsConsumed() < totalBits);
  return static_cast<std::uint32_t>(out);
}

// Runs of 8 literals one after the other (stored bytes make them), from
// bit `bit` on, while the stream is below fastBits and `out` at most
// `lastOut`: nothing to decode but each run's 4-bit head (a 1 flag and 7).
// Two runs take 17 bytes, so pairs of them start at the same bit R of a
// byte; two pairs are taken at a time, their heads looked at before
// anything is written. Built for each R, so that every shift is by a
// constant and needs no register. Returns the bit of the first run left.
// How many rounds of two pairs (34 bytes of stream, 32 of output) from
// byte `at` of the stream and `out` of the target the stream and the target
// have room for.
inline std::uint64_t StretchRounds(std::uint64_t fastBits, std::size_t lastOut, std::uint64_t at, std::size_t out) {
  const std::uint64_t streamRoom = fastBits / 8 > at + 34 ? (fastBits / 8 - at - 35) / 34 + 1 : 0;
  const std::size_t targetRoom = lastOut >= out + 32 ? (lastOut - out - 32) / 32 + 1 : 0;
  return std::min<std::uint64_t>(streamRoom, targetRoom);
}

template <unsigned R>
inline std::uint64_t LiteralStretchAt(const std::uint8_t* Src, std::uint64_t fastBits, std::uint8_t* Dst,
                                      std::size_t lastOut, std::uint64_t at, std::size_t& outRef) {
  std::size_t out = outRef;  // in a register: the stores could write it, as far as the compiler knows
  // The bits of a head, in the first word of a pair and in its second.
  constexpr std::uint64_t headA = 0xF000000000000000ull >> R, headB = headA >> 4;
  for (std::uint64_t rounds = StretchRounds(fastBits, lastOut, at, out); rounds > 0; --rounds) {
    const std::uint8_t* q = Src + at;
    const std::uint64_t a0 = FromBigEndian(Load64(q)), b0 = FromBigEndian(Load64(q + 8));
    const std::uint64_t a1 = FromBigEndian(Load64(q + 17)), b1 = FromBigEndian(Load64(q + 25));
    if (((~a0 & headA) | (~b0 & headB) | (~a1 & headA) | (~b1 & headB)) != 0) break;
    const std::uint64_t c0 = FromBigEndian(Load64(q + 16)), c1 = FromBigEndian(Load64(q + 33));
    std::uint8_t* to = Dst + out;
    Store64(to, FromBigEndian((a0 << (R + 4)) | (b0 >> (60 - R))));
    Store64(to + 8, FromBigEndian((b0 << (R + 8)) | (c0 >> (56 - R))));
    Store64(to + 16, FromBigEndian((a1 << (R + 4)) | (b1 >> (60 - R))));
    Store64(to + 24, FromBigEndian((b1 << (R + 8)) | (c1 >> (56 - R))));
    out += 32;
    at += 34;
  }
  outRef = out;
  return at * 8 + R;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VESPERA_PLAIN_QUICK_STEPS)
#define VESPERA_UNPACK_AVX2 1
// The same with AVX2, a pair of runs in each half of a register. An output
// byte is the byte of the stream it starts in and the next one, as a
// 16-bit word shifted by where it starts: a multiply by a power of two and
// the high byte. The first run of a pair starts at bit R + 4 of the pair,
// the second at bit R of its byte 9; so each half needs 16 bytes of one
// load, and the two runs in it one multiplier each. Reads the bytes up to
// 43 from a round's start, where the plain steps read up to 41; the room
// for a round leaves more than that.
// The 16 bytes of the pair of runs at q, one in each 16-bit lane.
[[gnu::target("avx2")]] inline __m256i PairOfRuns(const std::uint8_t* q, __m256i words, __m256i shifts) {
  const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(q + 9), reinterpret_cast<const __m128i*>(q));
  return _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(bytes, words), shifts), 8);
}

template <unsigned R>
[[gnu::target("avx2")]] std::uint64_t LiteralStretchAvx2At(const std::uint8_t* Src, std::uint64_t fastBits,
                                                           std::uint8_t* Dst, std::size_t lastOut, std::uint64_t at,
                                                           std::size_t& outRef) {
  std::size_t out = outRef;
  // The heads of a round (4 bits each), as loaded from the bytes 0 and 17
  // (a run's head) and 8 and 25 (the second's): they must be all ones.
  constexpr std::uint64_t headA = __builtin_bswap64(0xF000000000000000ull >> R);  // x86 is little-endian
  constexpr std::uint64_t headB = __builtin_bswap64(0x0F00000000000000ull >> R);
  constexpr int a = (R + 4) / 8;  // the first run's first byte
  // Each 16-bit lane: the byte an output byte starts in on top, the next below.
  const __m256i words = _mm256_setr_epi8(a + 1, a, a + 2, a + 1, a + 3, a + 2, a + 4, a + 3,  //
                                         a + 5, a + 4, a + 6, a + 5, a + 7, a + 6, a + 8, a + 7,  //
                                         1, 0, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5, 7, 6, 8, 7);
  const __m256i shifts = _mm256_setr_epi16(1 << ((R + 4) % 8), 1 << ((R + 4) % 8), 1 << ((R + 4) % 8), 1 << ((R + 4) % 8),
                                           1 << ((R + 4) % 8), 1 << ((R + 4) % 8), 1 << ((R + 4) % 8), 1 << ((R + 4) % 8),
                                           1 << R, 1 << R, 1 << R, 1 << R, 1 << R, 1 << R, 1 << R, 1 << R);
  for (std::uint64_t rounds = StretchRounds(fastBits, lastOut, at, out); rounds > 0; --rounds) {
    const std::uint8_t* q = Src + at;
    const std::uint64_t heads = ((Load64(q) & Load64(q + 17)) & headA) | ((Load64(q + 8) & Load64(q + 25)) & headB);
    if (heads != (headA | headB)) break;
    // packing puts the first runs of both pairs in the low half, the second ones in the high half
    const __m256i runs = _mm256_permute4x64_epi64(_mm256_packus_epi16(PairOfRuns(q, words, shifts), PairOfRuns(q + 17, words, shifts)), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + out), runs);
    out += 32;
    at += 34;
  }
  outRef = out;
  return at * 8 + R;
}
#else
#define VESPERA_UNPACK_AVX2 0
#endif

// Calls step(std::integral_constant<int, R>) for R = bit % 8: the stretch
// kernels take the bit where the stream stands in its byte as a constant.
template <class Step>
inline std::uint64_t AtBitOfByte(std::uint64_t bit, Step step) {
  switch (bit % 8) {
    case 0: return step(std::integral_constant<int, 0>{});
    case 1: return step(std::integral_constant<int, 1>{});
    case 2: return step(std::integral_constant<int, 2>{});
    case 3: return step(std::integral_constant<int, 3>{});
    case 4: return step(std::integral_constant<int, 4>{});
    case 5: return step(std::integral_constant<int, 5>{});
    case 6: return step(std::integral_constant<int, 6>{});
    default: return step(std::integral_constant<int, 7>{});
  }
}

template <bool Avx2>
inline std::uint64_t LiteralStretch(const std::uint8_t* Src, std::uint64_t fastBits, std::uint8_t* Dst,
                                    std::size_t lastOut, std::uint64_t bit, std::size_t& out) {
  const std::uint64_t at = bit / 8;
#if VESPERA_UNPACK_AVX2
  if constexpr (Avx2) {
    return AtBitOfByte(bit, [&](auto r) {
      return LiteralStretchAvx2At<decltype(r)::value>(Src, fastBits, Dst, lastOut, at, out);
    });
  }
#endif
  return AtBitOfByte(bit, [&](auto r) {
    return LiteralStretchAt<decltype(r)::value>(Src, fastBits, Dst, lastOut, at, out);
  });
}

// Where the quick steps of UnpackBuffer end: the bit of the stream and the
// output they reached.
struct QuickEnd {
  std::uint64_t bit;
  std::size_t out;
};

// UnpackBuffer's quick steps, from the start of the stream while there is
// room. A step (a literal run, or a literal part and the copy token after
// it; runs of 8 in a row go to LiteralStretch) reads at most 91 bits and
// writes at most 72 bytes; one that starts below fastBits reads whole words
// inside the input and ends before the last 8 bytes of it (so the end of
// the stream is always met by the careful steps), and with kRoom bytes of
// target left it writes in 8-byte moves without a check.
// Every move ends at most 7 bytes behind the output of its step, so what
// the quick steps write behind the output lies in the 7 bytes behind where
// they end.
template <bool Avx2>
[[gnu::always_inline]] inline QuickEnd QuickStepsOf(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen,
                                                    std::size_t cap) {
  constexpr std::size_t kRoom = kPackMaxCopy + 8;
  const std::uint64_t fastBits = SrcLen > 24 ? static_cast<std::uint64_t>(SrcLen - 24) * 8 : 0;
  std::uint64_t bit = 0;
  std::size_t out = 0;
  std::uint8_t spare[8];  // where moves a copy does not need go
  while (bit < fastBits && cap - out >= kRoom) {
    // The words from the byte the step starts in; it starts s bits into the
    // first. They are not shifted to the step first, so that one read is all
    // that stands between one step's end and the next step's fields: the
    // steps follow each other as fast as the chain of their field widths.
    const std::uint8_t* p = Src + bit / 8;
    const unsigned s = bit % 8;
    const std::uint64_t u = FromBigEndian(Load64(p));
    const std::uint64_t v = FromBigEndian(Load64(p + 8));
    std::uint64_t t;         // the copy token at the top
    unsigned before = 1;     // bits of the step before the token
    if ((u << s) >> 63) {
      // A literal run: its count, then its bytes straight out of the stream.
      const unsigned n = static_cast<unsigned>((u >> (60 - s)) & 7) + 1;
      const std::uint64_t w = FromBigEndian(Load64(p + 16));
      const std::uint64_t bytes = (u << (s + 4)) | (v >> (60 - s));  // bits 4..67 of the step
      const std::uint64_t after = (v << (s + 4)) | (w >> (60 - s));  // bits 68..131
      Store64(Dst + out, FromBigEndian(bytes));
      out += n;
      if (n == 8) {  // a flag follows: another run, or the token
        if (after >> 63) {
          bit = LiteralStretch<Avx2>(Src, fastBits, Dst, cap - kRoom, bit + 68, out);
          continue;
        }
        t = after << 1;
        before = 69;
      } else {
        t = (bytes << (8 * n)) | (after >> (64 - 8 * n));
        before = 4 + 8 * n;
      }
    } else {
      t = u << (s + 1);  // the token has at most 22 bits, all in u
    }
    // The copy token: n, D (n + 4 bits), m, L (m + 3 bits).
    const unsigned nt = static_cast<unsigned>(t >> 61);
    const std::size_t d = static_cast<std::size_t>((t << 3) >> (60 - nt));
    const std::uint64_t rest = (t << 7) << nt;
    const unsigned mt = static_cast<unsigned>(rest >> 62);
    const std::size_t l = static_cast<std::size_t>((rest << 2) >> (61 - mt));
    bit = bit + (before + 12) + nt + mt;
    if (d != 0 || l != 0) {
      const std::size_t distance = d + 1, count = l + 1;
      std::uint8_t* to = Dst + out;
      if (distance >= 8 && out >= distance) {
        CopyFarWide(to, to - distance, count, spare);
      } else if (out < distance) {
        std::memset(to, 0, count);
      } else {
        CopyBack(to, distance, count);
      }
      out += count;
    }
  }
  return {bit, out};
}

// VESPERA_PLAIN_QUICK_STEPS builds the plain steps only, so that a test
// runs them on a processor that has BMI2 and AVX2.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VESPERA_PLAIN_QUICK_STEPS)
// The steps are chains of shifts by amounts the stream gives; BMI2 makes
// each one instruction on any register, with nothing waiting on flags (and
// BMI1 tests the heads of literal runs in one instruction each). Runs of 8
// literals in a row go to AVX2 where the processor has it.
[[gnu::target("bmi,bmi2")]] QuickEnd QuickStepsBmiAvx2(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen,
                                                    std::size_t cap) {
  return QuickStepsOf<true>(Src, Dst, SrcLen, cap);
}
[[gnu::target("bmi,bmi2")]] QuickEnd QuickStepsBmi(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen,
                                                std::size_t cap) {
  return QuickStepsOf<false>(Src, Dst, SrcLen, cap);
}
QuickEnd QuickStepsPlain(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen, std::size_t cap) {
  return QuickStepsOf<false>(Src, Dst, SrcLen, cap);
}
QuickEnd QuickSteps(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen, std::size_t cap) {
  static const bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  static const bool avx2 = bmi && __builtin_cpu_supports("avx2");
  if (avx2) return QuickStepsBmiAvx2(Src, Dst, SrcLen, cap);
  return bmi ? QuickStepsBmi(Src, Dst, SrcLen, cap) : QuickStepsPlain(Src, Dst, SrcLen, cap);
}
#else
QuickEnd QuickSteps(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen, std::size_t cap) {
  return QuickStepsOf<false>(Src, Dst, SrcLen, cap);
}
#endif

// Input bytes at the end packed with the careful writer.
constexpr std::int32_t kCarefulTail = 512;

// PackBuffer's loop, built once for each set of flags so that none of
// them is tested per byte. Len > 0.
template <std::uint8_t Flags>
std::uint32_t PackWith(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t Len) {
  const auto tables = std::make_unique_for_overwrite<SearchTables>();
  MatchSearch search(Src, Len, *tables);
  constexpr int limit = (Flags & kPackLateCut) ? 9 : 8;
  std::int32_t pos = 0;
  int pending = 0;

  // Packs on while the next byte to weigh lies below `stopAt`, writing
  // with `out`. What it writes stands for bytes below stopAt + 63: a copy
  // weighed below stopAt reaches 63 bytes past it at most.
  auto encode = [&](auto& out, std::int32_t stopAt) {
    // The quick writer's part ends kCarefulTail bytes before the end.
    constexpr bool kQuick = std::is_same_v<std::remove_cvref_t<decltype(out)>, QuickBitWriter>;
    // Writes a copy token with nothing pending before it (so with its 0
    // flag) and goes on behind the copy.
    auto copyAlone = [&](int distance, int length) {
      out.Copy(CopyToken(distance, length, true));
      pos += length;
    };
    // Writes the pending literals ending before `pos + pending`, then the
    // copy token, with the 0 flag it needs after nothing or after a run of
    // eight, and goes on behind the copy.
    auto copy = [&](int distance, int length) {
      if (pending > 0) {
        out.LiteralsAndCopy(Src + pos, pending, pos + 8 <= Len, CopyToken(distance, length, pending == 8));
        pos += pending + length;
        pending = 0;
      } else {
        copyAlone(distance, length);
      }
    };

    for (;;) {
      std::int32_t cur = pos + pending;
      if (cur >= stopAt) break;
      ++pending;
      if (pending == limit) {
        out.Literals(Src + pos, 8, true);
        pos += 8;
        pending = 0;
        continue;
      }
      if constexpr ((Flags & kPackBackReferences) != 0) {
        const Match m = search.template Find<kQuick>(cur);
        if (m.length >= kPackMinMatch) {
          --pending;
          copy(m.distance, m.length);
          // The lookups right behind a copy, for as long as they find
          // copies: nothing is pending there, and a loop of their own
          // writes the copies without asking, where a shared one would
          // have to guess whether literals go first.
          for (;;) {
            if (pos >= stopAt) return;
            const Match next = search.template Find<kQuick>(pos);
            if (next.length < kPackMinMatch) break;
            copyAlone(next.distance, next.length);
          }
          cur = pos;
          pending = 1;
        }
        // At a plain position the loop would only count the byte as pending
        // (and write 8 literals when pending reaches the limit); the stretch
        // of them from cur on is counted in one step, up to stopAt.
        if (cur < search.Linked()) {
          if (const int n = search.PlainFrom(cur); n > 0) {
            int more = n - 1;  // cur is counted already
            for (std::int32_t next = cur + n; next % 64 == 0 && next < search.Linked();) {
              const int k = search.PlainFrom(next);  // the stretch goes on past the end of a word of marks
              if (k == 0) break;
              more += k;
              next += k;
            }
            more = std::min(more, stopAt - 1 - cur);
            const int total = pending + more;
            // With the late cut, 8 literals are written when a ninth would join them.
            const int runs = (total - (limit - 8)) / 8;
            for (int k = 0; k < runs; ++k) {
              out.Literals(Src + pos, 8, true);
              pos += 8;
            }
            pending = total - 8 * runs;
            continue;
          }
        }
      }
      if ((Flags & kPackRuns) != 0 && cur + 1 < Len && Src[cur + 1] == Src[cur]) {
        int r = RunLength(Src + cur, std::min<std::int32_t>(kPackMaxCopy + 1, Len - cur)) - 1;
        if (pending == 1 && pos > 0 && Src[pos - 1] == Src[pos]) {
          if (r < kPackMaxCopy) ++r;
          pending = 0;
        }
        if (r >= 2) {
          copy(1, r);
          continue;
        }
      }
    }
  };

  // Up to kCarefulTail bytes before the end, the quick writer may store 8
  // bytes with every field: at least 448 bytes are left behind what it
  // writes, and no token stands for more than 64 bytes in fewer than 15
  // bits, so the stream goes on for 13 bytes or more.
  QuickBitWriter quick{Dst};
  encode(quick, Len - kCarefulTail);
  BitWriter out = quick.ToCareful();
  encode(out, Len);
  if (pending > 0) out.Literals(Src + pos, pending, pos + 8 <= Len);
  if (pending == 0 || pending == 8) out.Put(0, 1);
  out.Put(0x20, 8);
  return static_cast<std::uint32_t>(out.Finish());
}

}  // namespace

std::uint32_t PackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t Len, std::uint8_t Flags) {
  if (Len <= 0) return 0;
  switch (Flags & (kPackBackReferences | kPackRuns | kPackLateCut)) {
    case 0: return PackWith<0>(Src, Dst, Len);
    case 1: return PackWith<1>(Src, Dst, Len);
    case 2: return PackWith<2>(Src, Dst, Len);
    case 3: return PackWith<3>(Src, Dst, Len);
    case 4: return PackWith<4>(Src, Dst, Len);
    case 5: return PackWith<5>(Src, Dst, Len);
    case 6: return PackWith<6>(Src, Dst, Len);
    default: return PackWith<7>(Src, Dst, Len);
  }
}

std::uint32_t UnpackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen, std::size_t Capacity) {
  if (SrcLen <= 0) return 0;
  const std::size_t cap = std::min<std::size_t>(Capacity, std::numeric_limits<std::uint32_t>::max());
  const QuickEnd quick = QuickSteps(Src, Dst, SrcLen, cap);
  // What the quick steps wrote behind their output lies in the 7 bytes behind it.
  if (quick.bit > 0) std::memset(Dst + quick.out, 0, std::min<std::size_t>(7, cap - quick.out));
  return UnpackCarefully(Src, Dst, SrcLen, cap, quick.bit, quick.out);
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
