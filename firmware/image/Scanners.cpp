// The small scanners and byte-order helpers the loaders share, and the
// module-block serialisers of the patch sections.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

namespace {
// The name characters: "+", ".", "_", the digits and the letters A-Z, a-z.
constexpr auto kNameChars = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = c == '+' || c == '.' || c == '_' || (c >= '0' && c <= '9') ||
                                     (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return t;
}();

// Byte i of the Len bytes at P; bytes at or behind Len read as zero.
inline std::uint8_t At(const std::uint8_t* P, std::uint64_t Len, std::uint64_t i) { return i < Len ? P[i] : 0; }

// The first four bytes of a file entry: name characters, with kNameOrFF
// also 0xFF. A zero byte is neither, so four bytes that do not all lie
// inside the data never pass (a byte behind it reads as zero): the callers
// test the bounds once and read the four bytes as one word.
enum : std::uint8_t { kName = 1, kNameOrFF = 2 };
constexpr auto kEntryChars = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t c = 0; c < 256; ++c)
    t[c] = static_cast<std::uint8_t>((kNameChars[c] ? kName | kNameOrFF : 0) | (c == 0xFF ? kNameOrFF : 0));
  return t;
}();

bool FourEntryChars(const std::uint8_t* P, std::uint8_t kind) {
  std::uint32_t w;
  std::memcpy(&w, P, 4);
  return (kEntryChars[w & 0xFF] & kEntryChars[(w >> 8) & 0xFF] & kEntryChars[(w >> 16) & 0xFF] &
          kEntryChars[w >> 24] & kind) != 0;
}

bool IsMarkerNqNq(const std::uint8_t* P) { return std::memcmp(P, "NqNq", 4) == 0; }

bool IsFillByte(std::uint8_t c) { return c == 0x00 || c == 0xFF; }

std::uint32_t RunResult(std::uint64_t pos, std::uint64_t Len) {
  return pos < Len ? static_cast<std::uint32_t>(pos) : 0;
}

void PutNumber(std::uint8_t* at, std::uint32_t value, int n, bool bigEndian) {
  if (bigEndian)
    TFirmware::WriteBE(at, value, n);
  else
    IntToBytesLE(at, value, static_cast<std::uint8_t>(n));
}

// The block holds a 20-byte entry and the bytes of every child, whatever
// its kind: a child without bytes (an empty file, or a directory that has
// no place in a module) is an entry of size 0.
std::uint32_t BuildModule(const TTreeNode* Node, std::vector<std::uint8_t>& Dst, bool bigEndian) {
  const std::uint32_t n = static_cast<std::uint32_t>(Node->Count());
  auto sizeOf = [](const TTreeNode* c) {
    return c->Data() && !c->IsDirectory() ? static_cast<std::uint32_t>(std::max(0, c->Data()->Size)) : 0u;
  };
  std::uint64_t fileBytes = 0;
  for (int i = 0; i < Node->Count(); ++i) fileBytes += sizeOf(Node->Item(i));
  const std::uint64_t rounded = (20ull * n + fileBytes + 3) & ~std::uint64_t{3};
  const std::uint64_t blockLen = rounded + 16;
  Dst.assign(static_cast<std::size_t>(blockLen), 0);

  TFirmware::WriteName(Dst.data(), Node->Text(), 10);
  PutNumber(Dst.data() + 10, static_cast<std::uint32_t>((rounded + 4) & 0xFFFF), 2, bigEndian);
  PutNumber(Dst.data() + 12, n, 4, bigEndian);
  std::uint32_t before = 0;
  std::uint64_t out = 16 + 20ull * n;
  for (std::uint32_t k = 0; k < n; ++k) {
    const TTreeNode* c = Node->Item(static_cast<int>(k));
    std::uint8_t* e = Dst.data() + 16 + 20ull * k;
    const std::uint32_t size = sizeOf(c);
    TFirmware::WriteName(e, c->Text(), 12);
    PutNumber(e + 12, 20 * n + before + 4, 4, bigEndian);
    PutNumber(e + 16, size, 4, bigEndian);
    if (size) std::memcpy(Dst.data() + out, c->Data()->data(), size);
    out += size;
    before += size;
  }
  return static_cast<std::uint32_t>(blockLen);
}
}  // namespace

std::uint32_t TFirmware::ReadLE(const std::uint8_t* P, int N) {
  return static_cast<std::uint32_t>(BytesToIntLE(P, static_cast<std::uint8_t>(std::clamp(N, 0, 4))));
}

void TFirmware::WriteBE(std::uint8_t* Buf, std::uint32_t Value, int N) {
  N = std::clamp(N, 0, 4);
  for (int i = 0; i < N; ++i) Buf[i] = static_cast<std::uint8_t>(Value >> (8 * (N - 1 - i)));
}

void TFirmware::WriteName(std::uint8_t* Dst, const std::string& S, std::uint32_t N) { StrToFixedBytes(Dst, S, N); }

bool TFirmware::IsNameChar(std::uint8_t c) { return kNameChars[c]; }

bool TFirmware::IsValidName12(const std::uint8_t* P, std::uint32_t Len) {
  for (std::uint64_t i = 0; i < 12; ++i) {
    std::uint8_t c = At(P, Len, i);
    if (!(IsNameChar(c) || c == ' ' || c == 0xFF)) return false;
  }
  return true;
}

std::uint32_t TFirmware::MeasureFileEntryRun(const std::uint8_t* P, std::uint32_t Len) {
  std::uint64_t pos = 0;
  while (pos + 4 <= Len && FourEntryChars(P + pos, kNameOrFF)) {
    pos += 20;
    if (pos + 4 <= Len && IsMarkerNqNq(P + pos)) pos += 4;
  }
  return RunResult(pos, Len);
}

std::uint32_t TFirmware::MeasureEntryRun(const std::uint8_t* P, std::uint32_t Len) {
  std::uint64_t off = 0;
  while (off < Len && IsValidName12(P + off, static_cast<std::uint32_t>(Len - off)) &&
         IsFillByte(At(P, Len, off + 12)) && IsFillByte(At(P, Len, off + 16)))
    off += 20;
  return RunResult(off, Len);
}

std::uint32_t TFirmware::MeasureFileEntryRunEx(const std::uint8_t* P, std::uint32_t Len) {
  std::uint64_t pos = 0;
  while (pos < Len) {
    if (pos + 4 <= Len && IsMarkerNqNq(P + pos)) pos += 4;
    if (pos < Len && P[pos] == 0xFF) {
      pos += 1;
    } else if (pos + 4 <= Len && FourEntryChars(P + pos, kName)) {
      pos += 20;
    } else {
      break;
    }
  }
  return RunResult(pos, Len);
}

std::uint32_t TFirmware::SkipFillWords(const std::uint8_t* P, std::uint32_t Pos, std::uint32_t Len) {
  std::uint64_t pos = Pos;
#if defined(__SSE2__)
  // Sixteen words at a time while all are fill (the loaders skip areas of
  // hundreds of kilobytes): a byte is 0x00 or 0xFF when it equals the
  // byte its sign fills.
  const __m128i zero = _mm_setzero_si128();
  auto fill = [zero](const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_cmpeq_epi8(v, _mm_cmpgt_epi8(zero, v));
  };
  for (; pos + 64 <= Len; pos += 64) {
    const std::uint8_t* p = P + pos;
    const __m128i all = _mm_and_si128(_mm_and_si128(fill(p), fill(p + 16)), _mm_and_si128(fill(p + 32), fill(p + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
  }
#endif
  // Eight words at a time while all are fill: every byte of a word is 0x00
  // or 0xFF when each of its bits 0..6 equals the bit above it.
  constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;
  for (; pos + 32 <= Len; pos += 32) {
    std::uint64_t w[4];
    std::memcpy(w, P + pos, 32);
    if ((((w[0] ^ (w[0] >> 1)) | (w[1] ^ (w[1] >> 1)) | (w[2] ^ (w[2] >> 1)) | (w[3] ^ (w[3] >> 1))) & kLowBits) != 0) break;
  }
  // Whole words inside the area: a byte is fill when it is 0x00 or 0xFF.
  for (; pos + 4 <= Len; pos += 4) {
    const std::uint8_t* w = P + pos;
    if (!(IsFillByte(w[0]) && IsFillByte(w[1]) && IsFillByte(w[2]) && IsFillByte(w[3]))) return static_cast<std::uint32_t>(pos);
  }
  for (;; pos += 4) {
    if (pos + 3 > Len) break;
    bool fill = true;
    for (int i = 0; i < 4 && fill; ++i) fill = IsFillByte(At(P, Len, pos + i));
    if (!fill) break;
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(pos, 0xFFFFFFFFu));
}

std::uint32_t TFirmware::FindFreeRun(const std::uint8_t* P, std::uint32_t Count, std::uint32_t N) {
  if (N == 0) return 0;  // the first candidate holds
  std::uint64_t off = 0;
  while (off < Count) {
    // A candidate starts with 0xFF: skip to the next one that does.
    if (P[off] != 0xFF) {
      const void* ff = std::memchr(P + off, 0xFF, Count - off);
      if (!ff) return 0;
      off = (static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(ff) - P) + 3) & ~std::uint64_t{3};
      continue;
    }
    // The first byte at or after the candidate that is not 0xFF, looked
    // for only as far as the candidate needs (the run behind it is often
    // far longer, and the caller measures it when it wants to).
    const std::uint64_t need = std::min<std::uint64_t>(off + N, Count);
    std::uint64_t q = off;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    while (q + 64 <= need) {
      auto at = [&](std::uint64_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + q + i)); };
      const __m128i all = _mm_and_si128(_mm_and_si128(at(0), at(16)), _mm_and_si128(at(32), at(48)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, ones)) != 0xFFFF) break;
      q += 64;
    }
#endif
    while (q + 8 <= need) {
      std::uint64_t eight;
      std::memcpy(&eight, P + q, 8);
      if (eight != ~std::uint64_t{0}) break;
      q += 8;
    }
    while (q < need && P[q] == 0xFF) ++q;
    if (q >= need) return static_cast<std::uint32_t>(off);
    // Every candidate up to q holds that byte within its N bytes.
    off = (q | 3) + 1;
  }
  return 0;
}

std::uint32_t TFirmware::CountByAddress(const std::uint8_t* P, std::uint32_t Len, std::uint32_t Bound,
                                        std::uint32_t Stride, bool Above) {
  if (Stride == 0) return 0;
  std::uint32_t count = 0;
  for (std::uint64_t pos = 0; pos < Len; pos += Stride) {
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | At(P, Len, pos + i);
    if (Above ? w > Bound : w < Bound) break;
    ++count;
  }
  return count;
}

std::uint32_t TFirmware::CountDirEntries(const std::uint8_t* P, std::uint32_t Len, std::uint32_t Stride) {
  if (Stride == 0) return 0;
  std::uint64_t pos = 0;
  while (pos < Len) {
    bool nameChar = false, allZero = true, allFF = true;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t c = At(P, Len, pos + i);
      nameChar = nameChar || IsNameChar(c);
      allZero = allZero && c == 0x00;
      allFF = allFF && c == 0xFF;
    }
    bool counts = nameChar ? At(P, Len, pos) != 0 : (allZero || allFF);
    if (!counts) break;
    pos += Stride;
  }
  return static_cast<std::uint32_t>(pos / Stride);
}

std::uint32_t TFirmware::BuildModuleLE(const TTreeNode* Node, std::vector<std::uint8_t>& Dst) {
  return BuildModule(Node, Dst, false);
}

std::uint32_t TFirmware::BuildModuleBE(const TTreeNode* Node, std::vector<std::uint8_t>& Dst) {
  return BuildModule(Node, Dst, true);
}

}  // namespace vespera
