/*
 * Sets up the state one run shares and closes its optional call log; the constructor passes the
 * options' warning and error switches to the diagnostics and names the source and assembly
 * listings from the base name.
 */
#include "zetra/core/RunContext.h"

#include "zetra/core/Banner.h"
#include "zetra/core/Packer.h"

namespace zetra {

RunContext::RunContext(std::ostream& out, Options options, std::string volume, std::string baseName,
                       std::string date)
    : Out(out),
      Opt(options),
      Diag(out),
      Volume(std::move(volume)),
      BaseName(std::move(baseName)),
      Date(std::move(date)),
      StoredBytes(kObjectBufferSize + 1),
      UnpackedBytes(kObjectBufferSize) {
  Diag.WarningOff = Opt.WarningOff();
  Diag.ErrorOff = Opt.ErrorOff();
  Diag.SourceListingName = ListingName(".ccc");
  Diag.AssemblyListingName = ListingName(".cod");
}

void RunContext::CloseCallLog() {
  if (!CallLog) return;
  CallLog->Write(TrailerLine(Date));
  // The log is reset even after a failed commit, so a later call returns at once.
  if (!CallLog->Commit()) Diag.Fault("cannot write <" + CallLog->Name() + ">");
  CallLog.reset();
}

}  // namespace zetra
