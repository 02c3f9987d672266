// Hand-made packed streams for the decoder tests.
#pragma once
#include <cstdint>
#include <vector>

namespace zetra_test {

// Bits, most significant first, into bytes.
class StreamBits {
 public:
  void Put(std::uint32_t value, int count) {
    for (int b = count - 1; b >= 0; --b) bits_.push_back((value >> b) & 1);
  }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> bytes((bits_.size() + 7) / 8);
    for (std::size_t b = 0; b < bits_.size(); ++b) bytes[b / 8] = static_cast<std::uint8_t>(bytes[b / 8] | (bits_[b] << (7 - b % 8)));
    return bytes;
  }

 private:
  std::vector<int> bits_;
};

// One literal 0x55 and then `runs` runs of 64 copies: 1 + 64 × runs bytes when decoded whole.
inline std::vector<std::uint8_t> RunsOf64(int runs) {
  StreamBits s;
  s.Put(1, 1), s.Put(0, 3), s.Put(0x55, 8);
  for (int k = 0; k < runs; ++k) s.Put(0, 7), s.Put(3, 2), s.Put(63, 6), s.Put(0, 1);
  return s.Bytes();
}

// A copy of three bytes from 16 bytes back, at the very start of the output.
inline std::vector<std::uint8_t> CopyBeforeStart() { return {0b00011110, 0b00010000}; }

}  // namespace zetra_test
