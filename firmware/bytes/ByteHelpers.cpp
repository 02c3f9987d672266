#include "firmware/bytes/ByteHelpers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

// VESPERA_FIND_NO_AVX2 and VESPERA_FIND_PLAIN build the searches without the
// 32-byte compares, or without any wide compares, so that a test can run
// what a processor without AVX2, or without SSE2, runs.
#if defined(__SSE2__) && !defined(VESPERA_FIND_PLAIN)
#include <emmintrin.h>
#define VESPERA_FIND_SSE2 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VESPERA_FIND_PLAIN) && \
    !defined(VESPERA_FIND_NO_AVX2)
#include <immintrin.h>
#define VESPERA_FIND_AVX2 1
#endif

namespace vespera {
namespace {

std::uint8_t Cap(std::uint8_t n, std::uint8_t width) { return n < width ? n : width; }

void Need(std::size_t size, std::size_t offset, std::size_t n) {
  if (offset > size || n > size - offset) throw std::out_of_range("field lies outside the data");
}

}  // namespace

std::int64_t HexToInt(std::string_view Text) {
  std::uint64_t v = 0;
  for (char ch : Text) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return -1;
    if (v > (0x7FFFFFFFFFFFFFFFull >> 4)) return -1;
    v = (v << 4) | static_cast<std::uint64_t>(d);
  }
  return static_cast<std::int64_t>(v);
}

std::int32_t BytesToIntLE(const std::uint8_t* P, std::uint8_t N) {
  N = Cap(N, 4);
  std::uint32_t v = 0;
  for (int k = N - 1; k >= 0; --k) v = (v << 8) | P[k];
  return static_cast<std::int32_t>(v);
}

std::uint32_t BytesToIntBE(const std::uint8_t* P, std::uint8_t N) {
  N = Cap(N, 4);
  std::uint32_t v = 0;
  for (int k = 0; k < N; ++k) v = (v << 8) | P[k];
  return v;
}

std::int64_t BytesToInt64BE(const std::uint8_t* P, std::uint8_t N) {
  N = Cap(N, 8);
  std::uint64_t v = 0;
  for (int k = 0; k < N; ++k) v = (v << 8) | P[k];
  return static_cast<std::int64_t>(v);
}

void IntToBytesLE(std::uint8_t* Buf, std::uint32_t Value, std::uint8_t N) {
  N = Cap(N, 4);
  for (int k = 0; k < N; ++k) Buf[k] = static_cast<std::uint8_t>(Value >> (8 * k));
}

std::string_view BytesToView(const std::uint8_t* P, std::uint8_t N) {
  // Fields are names of 8 to 12 bytes, read once for every file of an
  // image: a plain loop costs less than a call.
  std::size_t len = 0;
  while (len < N && P[len] != 0) ++len;
  return std::string_view(reinterpret_cast<const char*>(P), len);
}

void BytesToStr(const std::uint8_t* P, std::uint8_t N, std::string& S) { S.assign(BytesToView(P, N)); }

std::string BytesToStr(const std::uint8_t* P, std::uint8_t N) {
  std::string s;
  BytesToStr(P, N, s);
  return s;
}

void StrToFixedBytes(std::uint8_t* Dst, std::string_view S, std::uint32_t N) {
  const std::size_t n = std::min<std::size_t>(S.size(), N);
  if (n) std::memcpy(Dst, S.data(), n);
  if (N > n) std::memset(Dst + n, 0, N - n);
}

namespace {

#if defined(VESPERA_FIND_AVX2)
// The places among the 32 at `p` (their first bytes loaded in `v`) whose
// first byte is `first` and whose byte m - 1 further on is `last`.
__attribute__((target("avx2"))) inline __m256i EndsAvx2(__m256i v, const std::uint8_t* p, std::size_t m, __m256i first,
                                                        __m256i last) {
  const __m256i z = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + m - 1)), last);
  return _mm256_and_si256(_mm256_cmpeq_epi8(v, first), z);
}

// The 64 places of two such results as the bits of one word.
__attribute__((target("avx2"))) inline std::uint64_t Mask64(__m256i e0, __m256i e1) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(e0))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(e1))) << 32;
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The wide scan of FindBytes on processors with 32-byte compares: 64 places
// at a time are tested for the pattern's first and last bytes together, and
// only those that have both are handed to `holds`. Returns the first place
// that holds, or -1 with `at` at the first place not scanned.
template <class Holds>
__attribute__((target("avx2"))) std::int64_t ScanAvx2(const std::uint8_t* buffer, std::size_t& at, std::size_t starts,
                                                      const std::uint8_t* pat, std::size_t m, const Holds& holds) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pat[0]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(pat[m - 1]));
  for (; at + 64 <= starts; at += 64) {
    const std::uint8_t* p = buffer + at;
    const __m256i e0 = EndsAvx2(Load32(p), p, m, first, last), e1 = EndsAvx2(Load32(p + 32), p + 32, m, first, last);
    const __m256i any = _mm256_or_si256(e0, e1);
    if (_mm256_testz_si256(any, any)) continue;
    for (std::uint64_t hits = Mask64(e0, e1); hits; hits &= hits - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits));
      if (holds(k)) return static_cast<std::int64_t>(k);
    }
  }
  return -1;
}
#endif

#if defined(VESPERA_FIND_SSE2)
// The places among the 16 at `p` (their first bytes loaded in `v`) whose
// first byte is `first` and whose byte m - 1 further on is `last`, as bits.
inline std::uint64_t EndsSse2(__m128i v, const std::uint8_t* p, std::size_t m, __m128i first, __m128i last) {
  const __m128i z = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1)), last);
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v, first), z)));
}
#endif

}  // namespace

std::int64_t FindBytes(std::string_view Pattern, const std::uint8_t* Buffer, std::uint32_t Length, bool NeedNul) {
  const std::size_t m = Pattern.size();
  if (m == 0 || m > Length) return -1;
  const auto* pat = reinterpret_cast<const std::uint8_t*>(Pattern.data());
  const std::uint8_t* end = Buffer + Length;
  const std::size_t starts = Length - m + 1;  // places where the pattern fits
  auto holds = [&](std::size_t at) {
    const std::uint8_t* p = Buffer + at;
    return std::memcmp(p, pat, m) == 0 && (!NeedNul || p + m == end || p[m] == 0);
  };
  std::size_t at = 0;
#if defined(VESPERA_FIND_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    if (const std::int64_t hit = ScanAvx2(Buffer, at, starts, pat, m, holds); hit >= 0) return hit;
  }
#endif
#if defined(VESPERA_FIND_SSE2)
  // The searches run over whole images: 64 places at a time are tested for
  // the pattern's first and last bytes together, and only those that have
  // both are compared.
  const __m128i first = _mm_set1_epi8(static_cast<char>(pat[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(pat[m - 1]));
  for (; at + 64 <= starts; at += 64) {
    std::uint64_t hits = 0;
    for (int q = 0; q < 4; ++q) {
      const std::uint8_t* p = Buffer + at + 16 * q;
      hits |= EndsSse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), p, m, first, last) << (16 * q);
    }
    for (; hits; hits &= hits - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits));
      if (holds(k)) return static_cast<std::int64_t>(k);
    }
  }
#endif
  while (at < starts) {
    const auto* p = static_cast<const std::uint8_t*>(std::memchr(Buffer + at, pat[0], starts - at));
    if (!p) return -1;
    at = static_cast<std::size_t>(p - Buffer);
    if (holds(at)) return static_cast<std::int64_t>(at);
    ++at;
  }
  return -1;
}

namespace {

// Where a search may start: places before the returned end leave room for
// the whole pattern (0 when there is none).
std::size_t PlacesEnd(std::string_view pattern, std::uint32_t length) {
  return pattern.empty() || pattern.size() > length ? 0 : length - pattern.size() + 1;
}

// The two searches of FindBytesBoth while both are open. The pass hands
// over the candidate places of both patterns, 64 places at a time.
class SearchPair {
 public:
  SearchPair(ByteSearch& a, ByteSearch& b, const std::uint8_t* buffer, std::uint32_t length)
      : a_(a), b_(b), buffer_(buffer), length_(length) {}

  // Tests the candidates among the 64 places from `at` (bit k of a mask
  // stands for place at + k). True once a search has its hit: the pass then
  // stops and the other search goes on alone behind these places.
  bool Take(std::size_t at, std::uint64_t candidatesA, std::uint64_t candidatesB) {
    const bool doneA = TakeOne(a_, at, candidatesA);
    const bool doneB = TakeOne(b_, at, candidatesB);
    return doneA || doneB;
  }

 private:
  bool TakeOne(ByteSearch& s, std::size_t at, std::uint64_t candidates) const {
    if (s.from > at) candidates &= s.from - at >= 64 ? 0 : ~std::uint64_t{0} << (s.from - at);
    const std::size_t m = s.pattern.size();
    for (; candidates; candidates &= candidates - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(candidates));
      const std::uint8_t* p = buffer_ + k;
      if (std::memcmp(p, s.pattern.data(), m) == 0 && (!s.needNul || k + m == length_ || p[m] == 0)) {
        s.hit = static_cast<std::int64_t>(k);
        return true;
      }
    }
    return false;
  }

  ByteSearch& a_;
  ByteSearch& b_;
  const std::uint8_t* buffer_;
  std::uint32_t length_;
};

// The pass over places [at, stop), stop lying inside both searches' places,
// in blocks of 64 while a whole block fits: each block is loaded once for
// the first bytes of both patterns, and at each pattern's length for its
// last byte. Returns the first place not scanned.
#if defined(VESPERA_FIND_AVX2)
__attribute__((target("avx2"))) std::size_t PairAvx2(SearchPair& pair, const std::uint8_t* buffer, std::size_t at,
                                                     std::size_t stop, std::string_view a, std::string_view b) {
  const std::size_t ma = a.size(), mb = b.size();
  const __m256i firstA = _mm256_set1_epi8(a.front()), lastA = _mm256_set1_epi8(a.back());
  const __m256i firstB = _mm256_set1_epi8(b.front()), lastB = _mm256_set1_epi8(b.back());
  for (; at + 64 <= stop; at += 64) {
    const std::uint8_t* p = buffer + at;
    __m256i v0 = Load32(p), v1 = Load32(p + 32);
    // Held in registers: left alone, the compiler folds each load into
    // both patterns' compares and the block is loaded twice.
    asm("" : "+x"(v0), "+x"(v1));
    const __m256i a0 = EndsAvx2(v0, p, ma, firstA, lastA), a1 = EndsAvx2(v1, p + 32, ma, firstA, lastA);
    const __m256i b0 = EndsAvx2(v0, p, mb, firstB, lastB), b1 = EndsAvx2(v1, p + 32, mb, firstB, lastB);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a0, a1), _mm256_or_si256(b0, b1));
    if (_mm256_testz_si256(any, any)) continue;
    if (pair.Take(at, Mask64(a0, a1), Mask64(b0, b1))) return at + 64;
  }
  return at;
}
#endif

#if defined(VESPERA_FIND_SSE2)
std::size_t PairSse2(SearchPair& pair, const std::uint8_t* buffer, std::size_t at, std::size_t stop, std::string_view a,
                     std::string_view b) {
  const std::size_t ma = a.size(), mb = b.size();
  const __m128i firstA = _mm_set1_epi8(a.front()), lastA = _mm_set1_epi8(a.back());
  const __m128i firstB = _mm_set1_epi8(b.front()), lastB = _mm_set1_epi8(b.back());
  for (; at + 64 <= stop; at += 64) {
    const std::uint8_t* p = buffer + at;
    std::uint64_t ca = 0, cb = 0;
    for (int q = 0; q < 4; ++q) {
      const std::uint8_t* pq = p + 16 * q;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pq));
      ca |= EndsSse2(v, pq, ma, firstA, lastA) << (16 * q);
      cb |= EndsSse2(v, pq, mb, firstB, lastB) << (16 * q);
    }
    if ((ca | cb) != 0 && pair.Take(at, ca, cb)) return at + 64;
  }
  return at;
}
#endif

std::size_t PairPass(SearchPair& pair, const std::uint8_t* buffer, std::size_t at, std::size_t stop, std::string_view a,
                     std::string_view b) {
#if defined(VESPERA_FIND_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return PairAvx2(pair, buffer, at, stop, a, b);
#endif
#if defined(VESPERA_FIND_SSE2)
  return PairSse2(pair, buffer, at, stop, a, b);
#else
  (void)pair, (void)buffer, (void)stop, (void)a, (void)b;
  return at;  // the searches go on one after the other
#endif
}

}  // namespace

void FindBytesBoth(ByteSearch& A, ByteSearch& B, const std::uint8_t* Buffer, std::uint32_t Length) {
  // One pass while both searches are open; a search still open behind it
  // (the other found its hit, or the pass reached the last whole block)
  // goes on alone from the first place the pass did not test.
  A.hit = B.hit = -1;
  const std::size_t endA = PlacesEnd(A.pattern, Length), endB = PlacesEnd(B.pattern, Length);
  std::size_t at = 0;
  if (A.from < endA && B.from < endB) {
    SearchPair pair(A, B, Buffer, Length);
    at = PairPass(pair, Buffer, std::min(A.from, B.from), std::min(endA, endB), A.pattern, B.pattern);
  }
  for (ByteSearch* s : {&A, &B}) {
    const std::size_t from = std::max<std::size_t>(at, s->from);
    if (s->hit >= 0 || from >= Length) continue;
    const std::int64_t hit = FindBytes(s->pattern, Buffer + from, static_cast<std::uint32_t>(Length - from), s->needNul);
    if (hit >= 0) s->hit = hit + static_cast<std::int64_t>(from);
  }
}

std::int32_t BytesToIntLE(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N) {
  Need(Buf.size(), Offset, Cap(N, 4));
  return BytesToIntLE(Buf.data() + Offset, N);
}

std::uint32_t BytesToIntBE(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N) {
  Need(Buf.size(), Offset, Cap(N, 4));
  return BytesToIntBE(Buf.data() + Offset, N);
}

std::int64_t BytesToInt64BE(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N) {
  Need(Buf.size(), Offset, Cap(N, 8));
  return BytesToInt64BE(Buf.data() + Offset, N);
}

void IntToBytesLE(std::span<std::uint8_t> Buf, std::size_t Offset, std::uint32_t Value, std::uint8_t N) {
  Need(Buf.size(), Offset, Cap(N, 4));
  IntToBytesLE(Buf.data() + Offset, Value, N);
}

std::string BytesToStr(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N) {
  Need(Buf.size(), Offset, N);
  return BytesToStr(Buf.data() + Offset, N);
}

void StrToFixedBytes(std::span<std::uint8_t> Buf, std::size_t Offset, std::string_view S, std::uint32_t N) {
  Need(Buf.size(), Offset, N);
  StrToFixedBytes(Buf.data() + Offset, S, N);
}

}  // namespace vespera
