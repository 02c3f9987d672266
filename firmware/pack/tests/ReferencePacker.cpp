/*
 * Packs src by brute force: each byte joins a pending literal run unless a copy from the 2048-byte
 * window (flags bit 0) or a run of its own value (flags bit 1) starts there. pos is the first byte
 * not yet written and pending counts the bytes held back, so cur = pos + pending is the byte being
 * tried.
 */
#include "firmware/pack/tests/ReferencePacker.h"

namespace vespera::packref {
namespace {

struct Bits {
  std::vector<bool> bits;
  void Put(std::uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) bits.push_back(((v >> k) & 1) != 0);
  }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
    for (std::size_t p = 0; p < bits.size(); ++p)
      if (bits[p]) out[p / 8] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
    return out;
  }
};

// This is the smallest width of at least `least` bits with 2^w ≥ value, so value − 1 fits in it; a
// distance of 20 gives 5 bits.
int Width(int value, int least) {
  int w = least;
  while ((1 << w) < value) ++w;
  return w;
}

}  // namespace

std::vector<std::uint8_t> ReferencePack(const std::vector<std::uint8_t>& src, std::uint8_t flags) {
  const int len = static_cast<int>(src.size());
  if (len <= 0) return {};
  Bits out;
  auto literal = [&](int at, int count) {
    out.Put(1, 1);
    out.Put(static_cast<std::uint32_t>(count - 1), 3);
    for (int k = 0; k < count; ++k) out.Put(src[static_cast<std::size_t>(at + k)], 8);
  };
  auto copy = [&](int distance, int length) {
    const int dw = Width(distance, 4), lw = Width(length, 3);
    out.Put(static_cast<std::uint32_t>(dw - 4), 3);
    out.Put(static_cast<std::uint32_t>(distance - 1), dw);
    out.Put(static_cast<std::uint32_t>(lw - 3), 2);
    out.Put(static_cast<std::uint32_t>(length - 1), lw);
  };
  // With flags bit 2 a ninth byte is counted before eight literals are written, so the eighth byte
  // is still searched. Without it the eighth byte is written at once, unsearched.
  const int limit = (flags & 4) ? 9 : 8;
  int pos = 0, pending = 0;
  for (;;) {
    const int cur = pos + pending;
    if (cur >= len) break;
    ++pending;
    if (pending == limit) {
      literal(pos, 8);
      pos += 8;
      pending = 0;
      continue;
    }
    if (flags & 1) {
      int bestLen = 0, bestDist = 0;
      for (int i = cur - 2048 < 0 ? 0 : cur - 2048; i <= cur - 1; ++i) {
        if (src[static_cast<std::size_t>(i)] != src[static_cast<std::size_t>(cur)]) continue;
        int j = 0;
        while (j < 64 && j < len - 1 - cur && src[static_cast<std::size_t>(i + j)] == src[static_cast<std::size_t>(cur + j)]) ++j;
        // Using >= keeps the latest position on ties, which is the shortest distance.
        if (j >= 2 && j >= bestLen) {
          bestLen = j;
          bestDist = cur - i;
        }
      }
      if (bestLen >= 3) {
        --pending;
        if (pending > 0) {
          literal(pos, pending);
          pos += pending;
        }
        // The decoder reads another flag only after no run or a run of 8, so only then does a 0
        // flag have to end the literals.
        if (pending == 0 || pending == 8) out.Put(0, 1);
        copy(bestDist, bestLen);
        pos += bestLen;
        pending = 0;
        continue;
      }
    }
    if (flags & 2) {
      int r = 0;
      while (r < 64 && cur + 1 + r <= len - 1 && src[static_cast<std::size_t>(cur + 1 + r)] == src[static_cast<std::size_t>(cur)]) ++r;
      // When cur is the only pending byte and equals the byte before it, cur joins the run itself
      // instead of being written as a literal. The run is then counted from pos.
      if (pending == 1 && pos > 0 && r >= 1 && src[static_cast<std::size_t>(pos - 1)] == src[static_cast<std::size_t>(pos)]) {
        if (r != 64) ++r;
        pending = 0;
      }
      if (r >= 2) {
        if (pending > 0) {
          literal(pos, pending);
          pos += pending;
        }
        // With a limit of 9, pending can be 8 here, because the run path does not drop cur from
        // the pending bytes.
        if (pending == 0 || pending == 8) out.Put(0, 1);
        copy(1, r);
        pos += r;
        pending = 0;
        continue;
      }
    }
  }
  if (pending > 0) literal(pos, pending);
  if (pending == 0 || pending == 8) out.Put(0, 1);
  out.Put(0x20, 8);
  return out.Bytes();
}

}  // namespace vespera::packref
