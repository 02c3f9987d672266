// The still decoder alone, built without the sanitizers, for a run under
// valgrind: libmpeg2 is not instrumented, so a write of the decoder past a
// frame buffer of ours goes unseen by AddressSanitizer. Takes the inputs of
// the object models' fuzz target (first byte 7 modulo 8: the rest is a
// still) and decodes every still among them; with the replay driver it
// runs on the files and folders named on its command line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "objects/model/Still.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr unsigned kStillSelector = 7;
  if (size < 1 || data[0] % 8 != kStillSelector) return 0;
  vespera::StillFrame frame;
  std::string error;
  vespera::DecodeStillFrame(std::span(data + 1, size - 1), frame, &error);
  return 0;
}
