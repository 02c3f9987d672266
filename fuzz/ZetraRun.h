// What the fuzz targets that run Zetra whole share: the object families'
// codecs and one run of the program whose console comes back, a run that
// throws being a finding.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "zetra/codecs/AppCodec.h"
#include "zetra/codecs/ClassCodec.h"
#include "zetra/codecs/DataCodec.h"
#include "zetra/codecs/PanelCodec.h"
#include "zetra/core/Diagnostics.h"
#include "zetra/core/ZetraRun.h"

namespace fuzz {

// Installs the codecs of the data, class, application and panel families (a target that links
// the script family installs it after them).
inline void InstallObjectCodecs(zetra::CodecSet& set) {
  set.Install(std::make_unique<zetra::DataCodec>());
  set.Install(std::make_unique<zetra::ClassCodec>());
  set.Install(std::make_unique<zetra::AppCodec>());
  set.Install(std::make_unique<zetra::PanelCodec>());
}

// Whether an error of that code refuses a block: a number or a name its field cannot hold, a line
// of no form or a block left open, an object without its "#File", sizes past their fields.
inline bool RefusesABlock(int code) {
  namespace e = zetra::error;
  for (const int refusing :
       {e::kBadNumber, e::kSyntax, e::kFileNotFound, e::kSize, e::kSizeFile, e::kVarCount, e::kSizeClass})
    if (code == refusing) return true;
  return false;
}

// Whether a console holds the warning of that code ("W" and its four digits).
inline bool HasWarning(const std::string& console, int code) {
  char shown[16];
  std::snprintf(shown, sizeof shown, "W%04d", code);
  return console.find(shown) != std::string::npos;
}

// The console of Zetra run over `volume` with `options`.
inline std::string RunZetraChecked(const zetra::CodecSet& codecs, const std::string& volume,
                                   const std::string& options) {
  std::ostringstream out;
  try {
    zetra::RunZetra({"Zetra", volume, options}, out, codecs);
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "Zetra %s threw: %s\n%s", options.c_str(), fault.what(), out.str().c_str());
    FUZZ_CHECK(false, "a run ended in an exception");
  }
  return out.str();
}

}  // namespace fuzz
