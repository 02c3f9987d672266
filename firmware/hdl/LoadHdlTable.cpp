// TFirmware's part of the HDL procedure table.
#include <algorithm>

#include "firmware/hdl/HdlTable.h"
#include "firmware/image/TFirmware.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera {

bool TFirmware::LoadHdlTable() {
  const std::span<const std::uint8_t> image(ImageBytes(), std::min<std::uint32_t>(FileSize, ImageLength()));
  std::optional<HdlTableContents> table;
  if (const auto signature = FindHdlSignature(image, kHdlSearchStart))
    table = ReadHdlTable(image, BaseAddr, *signature);
  if (!table || !Tree) {
    ShowError(kMsgHdlTableNotFound);
    return false;
  }
  HdlTablePos = table->TablePos;
  HdlCount = table->Count;
  AddHdlBranch(*Tree, image, *table, HdlInstructionNames());
  return true;
}

}  // namespace vespera
