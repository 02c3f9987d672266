// A tiny MPEG-2 video writer for the tests: one intra-coded frame of flat
// colours (every block carries its DC coefficient only), wrapped in a
// sequence header and extension, a GOP header, a picture header and
// picture coding extension, one slice per macroblock row and a sequence
// end code. Enough for a decoder to give a frame of a known size, frame
// rate and colour without any file from outside the tests.
#pragma once

#include <cstdint>
#include <vector>

namespace vespera::testobjects {

struct Yuv {
  std::uint8_t Y = 128;
  std::uint8_t Cb = 128;
  std::uint8_t Cr = 128;
};

struct StillParams {
  unsigned Width = 64;          // 1..16383
  unsigned Height = 48;
  unsigned FrameRateCode = 3;   // 1 23.976, 2 24, 3 25, 4 29.97, 5 30, 6 50, 7 59.94, 8 60
  Yuv Left;                     // the macroblocks of the left half
  Yuv Right;                    // the macroblocks of the right half
  bool SequenceEnd = true;      // close the stream with a sequence end code
};

std::vector<std::uint8_t> MakeMpeg2Still(const StillParams& params);

}  // namespace vespera::testobjects
