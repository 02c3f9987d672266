#include "firmware/pack/PackCheck.h"

namespace vespera {
namespace {

// Reads fields most significant bit first; bits past the end read as 0 and
// are remembered, so the caller can tell a field that needed them.
class CheckedBits {
 public:
  CheckedBits(const std::uint8_t* src, std::size_t len) : src_(src), bits_(static_cast<std::uint64_t>(len) * 8) {}

  std::uint32_t Get(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos_) {
      const bool bit = pos_ < bits_ && ((src_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
      v = (v << 1) | (bit ? 1u : 0u);
    }
    return v;
  }
  bool PastEnd() const { return pos_ > bits_; }
  bool AtEnd() const { return pos_ >= bits_; }

 private:
  const std::uint8_t* src_;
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
      in.Get(8 * run);  // checked below: literals may not run past the end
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
