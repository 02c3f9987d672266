/*
 * Writes an HDL procedure table into an existing byte vector for tests: the 16-byte signature,
 * zeros up to the table offset, a big-endian count word, a zero half-word, then one 20-byte entry
 * per proc. The vector is never resized, so it must already reach past the last entry.
 */
#include "HdlImageFixture.h"

#include <algorithm>

#include "hdl/HdlTable.h"

namespace vespera::testing {

namespace {
// Writes the low `bytes` bytes of v, most significant first: v = 0x012C with bytes 2 gives 01 2C.
void PutBE(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}
}  // namespace

std::uint32_t PlaceHdlTable(std::vector<std::uint8_t>& image, std::uint32_t signaturePos,
                            const std::vector<HdlTestProc>& procs, std::optional<std::uint32_t> count) {
  std::copy(kHdlSignature.begin(), kHdlSignature.end(), image.begin() + signaturePos);
  std::fill_n(image.begin() + signaturePos + kHdlSignature.size(), kHdlTableOffset - kHdlSignature.size(), 0);
  const std::uint32_t t = signaturePos + kHdlTableOffset;
  PutBE(image, t, count.value_or(static_cast<std::uint32_t>(procs.size())), 4);
  PutBE(image, t + 4, 0, 2);
  for (std::size_t k = 0; k < procs.size(); ++k) {
    // Entry k starts 6 bytes after the count word, behind the 4-byte count and the zero half-word
    // at t + 4.
    const std::uint32_t e = t + 6 + kHdlEntryBytes * static_cast<std::uint32_t>(k);
    PutBE(image, e, procs[k].id, 2);
    PutBE(image, e + 2, 0, 2);
    PutBE(image, e + 4, procs[k].stored, 4);
    image[e + 8] = procs[k].n;
    // The type field is always 11 bytes: the given types first, zeros behind them; types past the
    // eleventh are dropped.
    for (std::size_t i = 0; i < 11; ++i) image[e + 9 + i] = i < procs[k].types.size() ? procs[k].types[i] : 0;
  }
  return t + 6 + kHdlEntryBytes * static_cast<std::uint32_t>(procs.size());
}

}  // namespace vespera::testing
