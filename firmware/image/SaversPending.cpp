// The image savers come with their own sources; until then every family
// refuses to save, with a message, and writes nothing.
#include "base/messages/Prompter.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

namespace {
bool SaverMissing() {
  ShowError(-1, "Saving this firmware kind is not available yet.");
  return false;
}
}  // namespace

bool TFirmware::SaveLE32() { return SaverMissing(); }
bool TFirmware::SaveLE16() { return SaverMissing(); }
bool TFirmware::SaveNokia() { return SaverMissing(); }
bool TFirmware::SavePhilips30() { return SaverMissing(); }
bool TFirmware::SaveThomson() { return SaverMissing(); }
bool TFirmware::SaveAsscom() { return SaverMissing(); }
bool TFirmware::SavePhilipsNds() { return SaverMissing(); }
bool TFirmware::SaveModuleAddFlash() { return SaverMissing(); }
bool TFirmware::SavePioneer() { return SaverMissing(); }
bool TFirmware::SaveSonyTs1a() { return SaverMissing(); }
bool TFirmware::SaveSonyTs3() { return SaverMissing(); }
bool TFirmware::SaveSonyTs() { return SaverMissing(); }
bool TFirmware::SaveStrongDump() { return SaverMissing(); }
bool TFirmware::SaveStrongNdsDump() { return SaverMissing(); }

}  // namespace vespera
