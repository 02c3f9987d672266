#include "objects/model/tests/Mpeg2StillWriter.h"

#include <cstdlib>

namespace vespera::testobjects {

namespace {

class BitWriter {
 public:
  void Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = static_cast<std::uint8_t>(acc_ << 1 | ((value >> i) & 1));
      if (++used_ == 8) {
        bytes_.push_back(acc_);
        acc_ = 0;
        used_ = 0;
      }
    }
  }
  void Align() {
    while (used_ != 0) Put(0, 1);
  }
  void StartCode(std::uint8_t code) {
    Align();
    Put(0x000001, 24);
    Put(code, 8);
  }
  std::vector<std::uint8_t> Take() {
    Align();
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint8_t acc_ = 0;
  int used_ = 0;
};

struct Code {
  std::uint32_t bits;
  int length;
};

// dct_dc_size_luminance and dct_dc_size_chrominance, by size 0..11.
// clang-format off
constexpr Code kLumaDcSize[12] = {
    {0b100, 3}, {0b00, 2}, {0b01, 2}, {0b101, 3}, {0b110, 3}, {0b1110, 4}, {0b11110, 5},
    {0b111110, 6}, {0b1111110, 7}, {0b11111110, 8}, {0b111111110, 9}, {0b111111111, 9}};
constexpr Code kChromaDcSize[12] = {
    {0b00, 2}, {0b01, 2}, {0b10, 2}, {0b110, 3}, {0b1110, 4}, {0b11110, 5}, {0b111110, 6},
    {0b1111110, 7}, {0b11111110, 8}, {0b111111110, 9}, {0b1111111110, 10}, {0b1111111111, 10}};
// clang-format on

// One intra block: its DC as a difference from the predictor, then end of block.
void Block(BitWriter& w, const Code* sizes, int value, int& predictor) {
  const int diff = value - predictor;
  predictor = value;
  int size = 0;
  while ((std::abs(diff) >> size) != 0) ++size;
  w.Put(sizes[size].bits, sizes[size].length);
  if (size > 0) w.Put(static_cast<std::uint32_t>(diff > 0 ? diff : diff + (1 << size) - 1), size);
  w.Put(0b10, 2);  // end of block
}

}  // namespace

std::vector<std::uint8_t> MakeMpeg2Still(const StillParams& params) {
  BitWriter w;
  // Sequence header: size, square pixels, frame rate, 2 Mbit/s, VBV buffer.
  w.StartCode(0xB3);
  w.Put(params.Width & 0xFFF, 12);
  w.Put(params.Height & 0xFFF, 12);
  w.Put(1, 4);
  w.Put(params.FrameRateCode, 4);
  w.Put(5000, 18);
  w.Put(1, 1);  // marker
  w.Put(112, 10);
  w.Put(0, 1);  // constrained parameters
  w.Put(0, 2);  // default quantiser matrices
  // Sequence extension: main profile at main level, progressive 4:2:0.
  w.StartCode(0xB5);
  w.Put(1, 4);
  w.Put(0x48, 8);
  w.Put(1, 1);
  w.Put(1, 2);
  w.Put(params.Width >> 12, 2);
  w.Put(params.Height >> 12, 2);
  w.Put(0, 12);
  w.Put(1, 1);  // marker
  w.Put(0, 8);
  w.Put(0, 1);  // low delay
  w.Put(0, 7);  // frame rate extension
  // GOP header: time code 0, closed.
  w.StartCode(0xB8);
  w.Put(0, 1 + 5 + 6);
  w.Put(1, 1);  // marker
  w.Put(0, 6 + 6);
  w.Put(1, 1);  // closed GOP
  w.Put(0, 1);
  // Picture header: an I picture.
  w.StartCode(0x00);
  w.Put(0, 10);
  w.Put(1, 3);
  w.Put(0xFFFF, 16);
  w.Put(0, 1);
  // Picture coding extension: a progressive frame, 8-bit DC, frame DCT only.
  w.StartCode(0xB5);
  w.Put(8, 4);
  w.Put(0xFFFF, 16);  // f codes
  w.Put(0, 2);        // intra DC precision 8 bits
  w.Put(3, 2);        // frame picture
  w.Put(0, 1);        // top field first
  w.Put(1, 1);        // frame prediction, frame DCT
  w.Put(0, 1);        // concealment motion vectors
  w.Put(0, 1);        // q scale type
  w.Put(0, 1);        // intra VLC format
  w.Put(0, 1);        // alternate scan
  w.Put(0, 1);        // repeat first field
  w.Put(1, 1);        // chroma 420 type
  w.Put(1, 1);        // progressive frame
  w.Put(0, 1);        // composite display
  const unsigned columns = (params.Width + 15) / 16, rows = (params.Height + 15) / 16;
  for (unsigned r = 0; r < rows; ++r) {
    w.StartCode(static_cast<std::uint8_t>(r + 1));
    w.Put(1, 5);  // quantiser scale code
    w.Put(0, 1);  // no extra slice information
    int predY = 128, predCb = 128, predCr = 128;
    for (unsigned c = 0; c < columns; ++c) {
      const Yuv& colour = c < columns / 2 ? params.Left : params.Right;
      w.Put(1, 1);  // address increment 1
      w.Put(1, 1);  // intra macroblock
      for (int b = 0; b < 4; ++b) Block(w, kLumaDcSize, colour.Y, predY);
      Block(w, kChromaDcSize, colour.Cb, predCb);
      Block(w, kChromaDcSize, colour.Cr, predCr);
    }
  }
  if (params.SequenceEnd) w.StartCode(0xB7);
  return w.Take();
}

}  // namespace vespera::testobjects
