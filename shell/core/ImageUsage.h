// The information window's measures of the open image: how much of its
// module directory, its file tables and its data areas the tree uses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::shell {

struct UsageLine {
  std::uint64_t used = 0;
  std::uint64_t total = 0;
  bool totalKnown = true;  // false: the image kind has no file-table room to measure
};

struct ImageUsage {
  UsageLine directories, files, space;
};

// The three measures. Like the window, it sets DirEntryCount of a sectioned
// image to 16 per section and Mhw2Start of a type-12 image to the end of the
// file table the present files would take. `beyondCapacity` is
// CountFilesBeyondCapacity.
ImageUsage MeasureImageUsage(TFirmware& fw, const TTreeModel& tree,
                             const std::function<std::uint32_t(std::uint8_t)>& beyondCapacity);

// used / total x 100; 0 when the total is 0 or unknown.
double UsagePercent(const UsageLine& line);
// The gauge position: the percentage rounded to the nearest integer, halves to even.
int GaugePosition(const UsageLine& line);
// "used / total  (p%)" with two decimals and the given decimal separator;
// "used / ???" for an unknown total, "used / 0" for an empty one.
std::string UsageText(const UsageLine& line, char decimalSeparator = '.');

}  // namespace vespera::shell
