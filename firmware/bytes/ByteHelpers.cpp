#include "firmware/bytes/ByteHelpers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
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
// The wide scan of FindBytes on processors with 32-byte compares: 64 places
// at a time are tested for the pattern's first and last bytes together, and
// only those that have both are handed to `holds`. Returns the first place
// that holds, or -1 with `at` at the first place not scanned.
__attribute__((target("avx2"))) inline __m256i BothAvx2(const std::uint8_t* p, std::size_t m, __m256i first, __m256i last) {
  const __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), first);
  const __m256i z = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + m - 1)), last);
  return _mm256_and_si256(a, z);
}

template <class Holds>
__attribute__((target("avx2"))) std::int64_t ScanAvx2(const std::uint8_t* buffer, std::size_t& at, std::size_t starts,
                                                      const std::uint8_t* pat, std::size_t m, const Holds& holds) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pat[0]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(pat[m - 1]));
  for (; at + 64 <= starts; at += 64) {
    const std::uint8_t* p = buffer + at;
    const __m256i e0 = BothAvx2(p, m, first, last), e1 = BothAvx2(p + 32, m, first, last);
    const __m256i any = _mm256_or_si256(e0, e1);
    if (_mm256_testz_si256(any, any)) continue;
    std::uint64_t hits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(e0))) |
                         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(e1))) << 32;
    for (; hits; hits &= hits - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits));
      if (holds(k)) return static_cast<std::int64_t>(k);
    }
  }
  return -1;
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
#if defined(__SSE2__)
  // The searches run over whole images: 64 places at a time are tested for
  // the pattern's first and last bytes together, and only those that have
  // both are compared.
  const __m128i first = _mm_set1_epi8(static_cast<char>(pat[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(pat[m - 1]));
  auto both = [&](const std::uint8_t* p) {
    const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), first);
    const __m128i z = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1)), last);
    return _mm_and_si128(a, z);
  };
  for (; at + 64 <= starts; at += 64) {
    const std::uint8_t* p = Buffer + at;
    const __m128i e0 = both(p), e1 = both(p + 16), e2 = both(p + 32), e3 = both(p + 48);
    if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(e0, e1), _mm_or_si128(e2, e3)))) continue;
    std::uint64_t hits = static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(e0))) |
                         static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(e1))) << 16 |
                         static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(e2))) << 32 |
                         static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(e3))) << 48;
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

void FindBytesBoth(ByteSearch& A, ByteSearch& B, const std::uint8_t* Buffer, std::uint32_t Length) {
  // 64 KB pieces: the second search reads a piece from the cache the first
  // one filled. A piece is searched for places before its end; its bytes
  // run on as far as a pattern needs and one byte behind it (the zero of
  // NeedNul), so that a place near the end of a piece is tested on the
  // image's real bytes.
  constexpr std::uint32_t kPiece = 64 * 1024;
  A.hit = B.hit = -1;
  bool doneA = A.pattern.empty() || A.from >= Length, doneB = B.pattern.empty() || B.from >= Length;
  for (std::uint32_t at = std::min(A.from, B.from); at < Length && !(doneA && doneB); at += kPiece) {
    const std::uint32_t pieceEnd = Length - at > kPiece ? at + kPiece : Length;
    auto search = [&](ByteSearch& s, bool& done) {
      if (done || pieceEnd <= s.from) return;
      const std::uint32_t from = std::max(at, s.from);
      const std::uint64_t reach = static_cast<std::uint64_t>(pieceEnd) + s.pattern.size();
      const std::uint32_t len = static_cast<std::uint32_t>(std::min<std::uint64_t>(reach, Length) - from);
      const std::int64_t hit = FindBytes(s.pattern, Buffer + from, len, s.needNul);
      if (hit >= 0 && static_cast<std::uint64_t>(hit) + from < pieceEnd) {
        s.hit = hit + from;
        done = true;
      }
    };
    search(A, doneA);
    search(B, doneB);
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
