// The savers of the patch kinds come with their own sources; until then
// each refuses to save, with a message, and writes nothing.
#include "base/messages/Prompter.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

namespace {
bool SaverMissing() {
  ShowError(-1, "Saving this firmware kind is not available yet.");
  return false;
}
}  // namespace

bool TFirmware::SavePhilipsPatch() { return SaverMissing(); }
bool TFirmware::SavePioneerPatch() { return SaverMissing(); }
bool TFirmware::SaveSonyPatch() { return SaverMissing(); }
bool TFirmware::SaveStrongPatch() { return SaverMissing(); }

}  // namespace vespera
