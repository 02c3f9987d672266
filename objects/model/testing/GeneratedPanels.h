// Panel files generated from a seed, written byte by byte without the
// model's writer, the way panels of real images and of other tools come:
// font names no element uses and font indexes past the list, Window and
// SubPanel targets longer than eight characters, corners beyond the panel's
// size, screen masks stored with a shift other than their lowest bit,
// Buttons with one style, InputBoxes, name-table and text sizes that are
// not the ones the model computes, multi-language texts, bytes above 127
// and, now and then, bytes after the font names.
#pragma once

#include <cstdint>
#include <vector>

namespace vespera::fixtures {

struct GeneratedPanelShape {
  int Elements = 24;       // element count, the Panbox included (at least 1)
  bool AllInside = false;  // corners inside 576 x 486, elements inside the Panbox and on screen 0
};

// The unpacked panel file of `seed`; the same seed gives the same bytes.
std::vector<std::uint8_t> GeneratedPanel(unsigned seed, GeneratedPanelShape shape = {});

}  // namespace vespera::fixtures
