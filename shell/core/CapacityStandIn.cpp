/*
 * Counts the open image's files that do not fit: modules are walked in tree order with running
 * totals of aligned data and file entries, and from the first module past either limit on, all
 * their files count.
 */
#include "shell/core/CapacityStandIn.h"

#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera {

std::uint32_t CountFilesBeyondCapacity(std::uint8_t FwType) {
  const TFirmware* fw = CurrentFirmware;
  if (!fw || !fw->Tree || !fw->Tree->GetFirstNode()) return 0;
  const std::uint64_t dataRoom = fw->DirPos >= fw->MhwStart ? fw->DirPos - fw->MhwStart : 0;
  const std::uint64_t tableEnd = FwType == 9 ? fw->FileTableEnd : fw->FileTableListPos;
  std::uint64_t data = 0, files = 0;
  std::uint32_t beyond = 0;
  bool spilled = false;
  for (const TTreeNode* m = fw->Tree->GetFirstNode()->GetFirstChild(); m; m = m->GetNextSibling()) {
    data += SumChildSizesAligned(m, 3);
    files += static_cast<std::uint64_t>(m->Count());
    // Each file entry takes 20 bytes past FileTablePos.
    if (!spilled && (data > dataRoom || fw->FileTablePos + 20 * files > tableEnd)) spilled = true;
    if (spilled) beyond += static_cast<std::uint32_t>(m->Count());
  }
  return beyond;
}

}  // namespace vespera
