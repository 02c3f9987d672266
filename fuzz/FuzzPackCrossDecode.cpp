// Fuzz target: Vespera's and Zetra's packed-stream code read each other's
// streams. Like zetra_cross_decode_tests it links both sides; Zetra's
// program and library never do.
//   - a stream packed by either side unpacks to the input on the other;
//   - any input that Zetra decodes without a fault decodes on Vespera's side
//     to bytes that start with Zetra's (Vespera reads on past an end mark).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "firmware/pack/Pack.h"
#include "fuzz/FuzzCheck.h"
#include "zetra/core/Packer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > zetra::kObjectBufferSize) return 0;
  const std::vector<std::uint8_t> input(data, data + size);

  const std::vector<std::uint8_t> byVespera = vespera::PackBytes(data, size, static_cast<std::uint8_t>(data[0] & 7));
  std::vector<std::uint8_t> out(size);
  const zetra::UnpackResult z = zetra::UnpackStream(byVespera.data(), byVespera.size(), out.data(), out.size());
  FUZZ_CHECK(!z.Fault && z.Size == size && out == input, "Zetra does not read Vespera's stream back to the input");

  std::vector<std::uint8_t> byZetra(zetra::PackCapacity(size));
  byZetra.resize(zetra::PackStream(data, byZetra.data(), size, data[0] & zetra::PackAll));
  FUZZ_CHECK(vespera::UnpackBytes(byZetra.data(), byZetra.size()) == input,
             "Vespera does not read Zetra's stream back to the input");

  std::vector<std::uint8_t> zetraOut(vespera::UnpackCapacity(static_cast<std::int64_t>(size)));
  const zetra::UnpackResult r = zetra::UnpackStream(data, size, zetraOut.data(), zetraOut.size());
  if (!r.Fault) {
    const std::vector<std::uint8_t> vesperaOut = vespera::UnpackBytes(data, size);
    FUZZ_CHECK(vesperaOut.size() >= r.Size &&
                   std::equal(zetraOut.begin(), zetraOut.begin() + static_cast<std::ptrdiff_t>(r.Size), vesperaOut.begin()),
               "the two decoders read one stream to different bytes");
  }
  return 0;
}
