/*
 * Computes the information window's three used/total measures from the tree and the offsets the
 * image records, choosing each formula by FwType. It then turns them into percentages, gauge
 * positions and texts. MeasureImageUsage writes into the image it measures: DirEntryCount for a
 * patch and Mhw2Start for type 12. Call it before reading those fields for display.
 */
#include "shell/core/ImageUsage.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "firmware/tree/TreeHelpers.h"

namespace vespera::shell {

namespace {

bool OneOf(int value, std::initializer_list<int> list) {
  for (int v : list)
    if (v == value) return true;
  return false;
}
// Inclusive at both ends, so InRange(type, 36, 41) covers six kinds.
bool InRange(int value, int low, int high) { return value >= low && value <= high; }
// Differences of image offsets; a field below its start measures nothing.
std::uint64_t Span(std::uint32_t end, std::uint32_t start) { return end >= start ? end - start : 0; }

}  // namespace

ImageUsage MeasureImageUsage(TFirmware& fw, const TTreeModel& tree,
                             const std::function<std::uint32_t(std::uint8_t)>& beyondCapacity) {
  ImageUsage u;
  const TTreeNode* root = tree.GetFirstNode();
  const TTreeNode* first = root ? root->GetFirstChild() : nullptr;
  const std::uint64_t files = root ? CountFilesInSubtree(root) : 0;
  const int type = fw.FwType;

  if (!fw.IsPatch) {
    // Used is the number of top-level nodes (modules); total is the DirEntryCount the image holds.
    u.directories = {static_cast<std::uint64_t>(root ? root->Count() : 0), fw.DirEntryCount};
  } else {
    std::uint64_t used = 0;
    // A section whose first child has a remote-control name is skipped. For example, a root with 3
    // sections gives DirEntryCount 48 whatever is skipped.
    for (const TTreeNode* s = first; s; s = s->GetNextSibling())
      if (s->HasChildren() && !IsRemoteControlName(s->GetFirstChild()->Text())) used += s->Count();
    fw.DirEntryCount = 16 * static_cast<std::uint32_t>(root ? root->Count() : 0);
    u.directories = {used, fw.DirEntryCount};
  }

  u.files.used = files;
  // Table room in bytes divided by 20 per entry: 2000 bytes between FileTablePos and the list
  // gives a total of 100 files.
  if (OneOf(type, {3, 4, 5, 7, 13, 14, 16, 17, 19, 28, 31, 35, 42}))
    u.files.total = Span(fw.FileTableListPos, fw.FileTablePos) / 20;
  else if (OneOf(type, {15, 18}))
    u.files.total = Span(fw.DirPos, fw.FileTablePos) / 20;
  else if (type == 33)
    u.files.total = Span(fw.Mhw2End, fw.FileTablePos) / 20;
  else
    u.files.totalKnown = false;

  const std::uint64_t sections3 = root ? TotalSectionsSize(root, 3) : 0;
  // These kinds add 20 bytes for every file to the section sizes. The next list adds 20 only for
  // each file counted beyond capacity, and adds nothing when no counter is given.
  if (OneOf(type, {1, 22, 24, 25}) || InRange(type, 36, 41))
    u.space.used = sections3 + 20 * files;
  else if (OneOf(type, {2, 6, 10, 11, 20, 26, 27, 29, 32, 34}))
    u.space.used = sections3 + 20ull * (beyondCapacity ? beyondCapacity(fw.FwType) : 0);
  else if (OneOf(type, {33, 42}))
    u.space.used = root ? TotalSectionsSize(root, 1) : 0;
  else if (InRange(type, 43, 47))
    u.space.used = root ? TotalSectionsSizeLessAllowance(root) : 0;
  else
    u.space.used = sections3;

  // The second data area, added into several of the totals below.
  const std::uint64_t second = Span(fw.Mhw2End, fw.Mhw2Start);
  if (type == 1) {
    u.space.total = Span(fw.Mhw2End, fw.MhwStart);
  } else if (OneOf(type, {3, 4, 5, 7, 19, 28, 31, 33, 35})) {
    u.space.total = Span(fw.DirPos, fw.MhwStart);
  } else if (type == 9) {
    u.space.total = Span(fw.MhwEnd, fw.MhwStart);
  } else if (type == 12) {
    // Moves the second area's start to the end of the table the files fill: FileTablePos 0x1000
    // with 10 files gives 0x10C8, and the second area is measured from there.
    fw.Mhw2Start = static_cast<std::uint32_t>(fw.FileTablePos + 20 * files);
    u.space.total = Span(fw.MhwEnd, fw.MhwStart) + Span(fw.Mhw2End, fw.Mhw2Start);
  } else if (OneOf(type, {15, 18})) {
    u.space.total = Span(fw.FileTablePos, fw.MhwStart) + second;
  } else if (InRange(type, 36, 41)) {
    u.space.total = Span(fw.MhwEnd, fw.MhwStart) + second;
  } else if (type == 43) {
    u.space.total = 0x70000;
  } else if (InRange(type, 44, 47)) {
    // 64 KiB for each top-level node.
    u.space.total = 65536ull * static_cast<std::uint64_t>(root ? root->Count() : 0);
  } else {
    u.space.total = Span(fw.DirPos, fw.MhwStart) + second;
  }
  return u;
}

double UsagePercent(const UsageLine& line) {
  // Guards the division so an empty or unmeasurable total reads as 0%.
  if (!line.totalKnown || line.total == 0) return 0.0;
  return static_cast<double>(line.used) / static_cast<double>(line.total) * 100.0;
}

int GaugePosition(const UsageLine& line) {
  // For example, 12.5% gives 12 and 13.5% gives 14.
  return static_cast<int>(std::nearbyint(UsagePercent(line)));  // the default rounding mode: halves to even
}

std::string UsageText(const UsageLine& line, char decimalSeparator) {
  std::string text = std::to_string(line.used) + " / ";
  if (!line.totalKnown) return text + "???";
  text += std::to_string(line.total);
  // No percentage is shown for a zero total.
  if (line.total == 0) return text;
  char percent[64];
  std::snprintf(percent, sizeof percent, "%.2f", UsagePercent(line));
  std::string p(percent);
  // Only the '.' that snprintf wrote is swapped: used 50 of 200 with ',' gives "50 / 200
  // (25,00%)".
  if (const auto dot = p.find('.'); dot != std::string::npos) p[dot] = decimalSeparator;
  return text + "  (" + p + "%)";
}

}  // namespace vespera::shell
