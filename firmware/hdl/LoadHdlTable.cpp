// TFirmware's part of the HDL procedure table.
#include <algorithm>

#include "firmware/hdl/HdlTable.h"
#include "firmware/image/TFirmware.h"
#include "base/messages/MessageIds.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"

namespace vespera {

namespace {
// A text that comes from no single entry of the message table.
}  // namespace

bool TFirmware::LoadHdlTable(std::uint32_t StartPos) {
  const std::span<const std::uint8_t> image(ImageBytes(), std::min<std::uint32_t>(FileSize, ImageLength()));
  std::optional<HdlTableContents> table;
  if (const auto signature = FindHdlSignature(image, StartPos))
    table = ReadHdlTable(image, BaseAddr, *signature);
  if (!table || !Tree) {
    ShowError(kMsgHdlTableNotFound);
    return false;
  }
  HdlTablePos = table->TablePos;
  HdlCount = table->Count;
  AddHdlBranch(*Tree, image, *table, HdlInstructionNames());
  if (!table->EntriesWithoutCode.empty()) {
    std::string names;
    for (const std::string& name : table->EntriesWithoutCode) names += (names.empty() ? "" : ", ") + name;
    ShowError(kMsgHdlCodeOutside, FormatMsg(kMsgHdlCodeOutside, {names}));
  }
  return true;
}

}  // namespace vespera
