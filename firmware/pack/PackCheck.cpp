#include "firmware/pack/PackCheck.h"

namespace vespera {
namespace {

// Reads fields most significant bit first; bits past the end read as 0 and
// are remembered, so the caller can tell a field that needed them.
class CheckedBits {
 public:
  CheckedBits(const std::uint8_t* src, std::size_t len) : src_(src), len_(len), bits_(static_cast<std::uint64_t>(len) * 8) {}

  // The next `n` bits (at most 32): out of the eight bytes at the position
  // where the bytes hold them, else a byte's worth at a time.
  std::uint32_t Get(int n) {
    if (n <= 0) return 0;
    const std::uint64_t at = pos_ / 8;
    if (at + 8 <= len_) {
      std::uint64_t window = 0;
      for (int k = 0; k < 8; ++k) window = window << 8 | src_[at + k];
      pos_ += static_cast<std::uint64_t>(n);
      return static_cast<std::uint32_t>((window << ((pos_ - static_cast<std::uint64_t>(n)) % 8)) >> (64 - n));
    }
    std::uint32_t v = 0;
    while (n > 0) {
      const std::uint64_t byte = pos_ / 8;
      const int offset = static_cast<int>(pos_ % 8);
      const int take = n < 8 - offset ? n : 8 - offset;
      const std::uint32_t bits = byte < len_ ? (src_[byte] >> (8 - offset - take)) & ((1u << take) - 1) : 0;
      v = (v << take) | bits;
      pos_ += static_cast<std::uint64_t>(take);
      n -= take;
    }
    return v;
  }
  // Passes over `n` bits whose values do not matter (a run of literals).
  void Skip(std::uint64_t n) { pos_ += n; }
  bool PastEnd() const { return pos_ > bits_; }
  bool AtEnd() const { return pos_ >= bits_; }

 private:
  const std::uint8_t* src_;
  std::uint64_t len_;
  std::uint64_t bits_;
  std::uint64_t pos_ = 0;
};

}  // namespace

bool IsPackedStream(const std::uint8_t* src, std::size_t len) {
  if (!src || len == 0) return false;
  CheckedBits in(src, len);
  std::uint64_t out = 0;
  while (!in.AtEnd()) {
    int run = 8;
    while (run == 8 && in.Get(1) != 0) {
      run = static_cast<int>(in.Get(3)) + 1;
      in.Skip(8 * static_cast<std::uint64_t>(run));  // checked below: literals may not run past the end
      if (in.PastEnd()) return false;
      out += static_cast<std::uint64_t>(run);
    }
    const int w = static_cast<int>(in.Get(3));
    const std::uint64_t d = in.Get(w + 4);
    const int m = static_cast<int>(in.Get(2));
    const std::uint64_t l = in.Get(m + 3);
    if (d == 0 && l == 0) continue;  // an end token (its missing bits are fill)
    if (in.PastEnd() || out < d + 1) return false;
    out += l + 1;
  }
  return out > 0;
}

}  // namespace vespera
