// The state of one run shared by every pass and codec: the options, the
// diagnostics, the listing names and line counters, the call log and the
// object buffers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingFile.h"
#include "zetra/core/Options.h"
#include "zetra/core/PassTables.h"
#include "zetra/core/ReferenceCount.h"
#include "zetra/core/TextFormat.h"

namespace zetra {

// Everything one run shares between its passes: options, counters, names and the two object
// buffers (allocated once).
struct RunContext {
  RunContext(std::ostream& out, Options options, std::string volume, std::string baseName, std::string date);

  // The listing file name of the base name with `extension` (".ccc", ".var", ...).
  std::string ListingName(const char* extension) const { return BaseName + extension; }

  // Console lines: a control byte other than a line end or a tab (a name from the volume or a
  // listing) is shown as "\xHH", never sent to the terminal.
  void Print(const std::string& text) { Out << ShownLines(text); }
  // A progress line, left out with option `q`.
  void Progress(const std::string& text) {
    if (!Opt.Has('q')) Out << ShownLines(text);
  }
  // Writes the trailer line to "Function.fun" and puts it in place (when open).
  void CloseCallLog();

  std::ostream& Out;
  Options Opt;
  Diagnostics Diag;
  std::string Volume;    // the volume folder, trailing separators dropped
  std::string BaseName;  // names the listings
  std::string Date;      // the run's date text, with its line break
  int ListingLine = 0;
  int AssemblyLine = 0;  // line of the assembly listing (".cod") being written
  int BlockLine = 0;
  std::string CurrentModule;
  // "Function.fun" with option `j`: its earlier text and this run's calls, written beside it and
  // renamed onto it when the run closes it.
  std::unique_ptr<ListingFile> CallLog;
  std::vector<std::uint8_t> StoredBytes;    // an object as read from its file (one byte spare)
  std::vector<std::uint8_t> UnpackedBytes;  // an object unpacked
  // Filled by the class, application and panel passes; read by the script pass of the same run.
  ClassTable Classes;
  ApplicationTable Applications;
  std::vector<PanelMethod> PanelMethods;
  // Option `r`: the objects of the volume and how often each is referred to.
  ReferenceCount References;
};

// Ends the run at once (an object file that cannot be opened): no summary, no trailers.
struct RunStopped {
  std::string Path;
};

}  // namespace zetra
