#include "zetra/core/ZetraRun.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "zetra/core/Banner.h"
#include "zetra/core/Inventory.h"
#include "zetra/core/ListingEncoding.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/TextFormat.h"
#include "zetra/tables/BytecodeTables.h"

namespace zetra {
namespace {

constexpr const char* kCallLogName = "Function.fun";

void PrintSummary(RunContext& run) {
  run.Print(BannerLine(run.Date));
  run.Diag.PrintCounters();
}

// Option `B`: compiles the listings of the base name, the script source last; false when the
// source listing is missing (the run then ends without a word).
bool Build(RunContext& run, const CodecSet& codecs) {
  const std::string sourceName = run.ListingName(".ccc");
  bool missing = false;
  std::string why;
  std::FILE* source = OpenRegularFile(sourceName, &missing, &why);
  if (!source) {
    // A missing source listing ends the build without a word; one that cannot be read is said.
    if (missing) return false;
    run.Diag.Fault(Format("cannot read listing <%s>: %s", sourceName.c_str(), why.c_str()));
    return true;
  }
  const std::pair<char, const char*> listings[] = {{'d', ".dat"}, {'v', ".var"}, {'a', ".aps"}, {'p', ".pas"}};
  for (const auto& [letter, extension] : listings)
    if (FamilyCodec* codec = codecs.Find(letter)) CompileFamily(run, *codec, extension, false);
  // A source listing saved as UTF-16 compiles nothing (its assembly listing stays as it was).
  std::string problem;
  const bool readable = SkipListingHead(source, problem);
  if (!readable) run.Diag.ReportAlways(sourceName, 1, MessageKind::Error, error::kSyntax, problem.c_str());
  if (FamilyCodec* scripts = codecs.Find('c'); readable && scripts && scripts->HasSourceCompiler()) {
    ListingFile assembly;
    const std::string assemblyName = run.ListingName(".cod");
    if (assembly.Create(assemblyName)) {
      scripts->CompileSource(run, source, assembly);
      if (!assembly.Commit()) run.Diag.Fault(Format("cannot write <%s>", assemblyName.c_str()));
    } else {
      run.Diag.Fault(Format("cannot create <%s>", assemblyName.c_str()));
    }
  }
  std::fclose(source);
  return true;
}

// Option `j`: the call log is appended to as every output is written, through a temporary beside
// it that takes its earlier text and replaces it at the end. A link, a folder or a FIFO at its
// name is neither followed nor read: it is an error, and the run keeps no call log.
void OpenCallLog(RunContext& run) {
  struct stat status {};
  std::string earlier;
  if (lstat(kCallLogName, &status) == 0) {
    std::string why = "not a regular file";
    std::FILE* file = S_ISREG(status.st_mode) ? OpenRegularFile(kCallLogName, nullptr, &why) : nullptr;
    if (!file || !ReadWholeFile(file, earlier)) {
      if (file) std::fclose(file);
      run.Diag.Fault(Format("cannot append to <%s>: %s", kCallLogName, why.c_str()));
      return;
    }
    std::fclose(file);
  }
  auto log = std::make_unique<ListingFile>();
  if (!log->Create(kCallLogName)) {
    run.Diag.Fault(Format("cannot open <%s>", kCallLogName));
    return;
  }
  log->Write(earlier);
  run.CallLog = std::move(log);
}

void Run(RunContext& run, const CodecSet& codecs) {
  if (run.Opt.Has('n') && !SysCallTable.StrongPatched()) SysCallTable.ApplyStrongPatch();
  if (run.Opt.Has('j')) OpenCallLog(run);
  // A volume folder that is not there is reported once; walking it would only empty the listings.
  std::error_code error;
  const bool volumeFound = std::filesystem::is_directory(run.Volume, error);
  if (!volumeFound && (run.Opt.Has('g') || run.Opt.Has('k') || !run.Opt.Has('B')))
    run.Diag.Fault(Format("volume folder not found <%s>", run.Volume.c_str()));
  if (volumeFound && run.Opt.Has('g')) MakeCfgInventory(run);
  if (volumeFound && run.Opt.Has('k')) MakeCrcInventory(run);
  if (run.Opt.Has('B')) {
    if (Build(run, codecs)) PrintSummary(run);
    return;
  }
  if (volumeFound && run.Opt.Has('r')) run.References.Build(run);
  if (volumeFound)
    for (char family : CodecSet::RunOrder)
      if (FamilyCodec* codec = codecs.Find(family)) RunFamilyPass(run, *codec);
  // The script pass ends with the reference table.
  if (volumeFound && run.Opt.Has('r') && run.Opt.Decompiles('c')) run.References.PrintReport(run);
  PrintSummary(run);
}

}  // namespace

int RunZetra(const std::vector<std::string>& words, std::ostream& out, const CodecSet& codecs) {
  if (words.size() < 3) {
    out << UsageText();
    return 0;
  }
  RunContext run(out, Options::Parse(words[2]), VolumePath(words[1]), BaseName(words), DateText());
  bool stopped = false;
  try {
    Run(run, codecs);
  } catch (const RunStopped& stop) {
    // The run ends here, as it always has; the line says which file stopped it.
    out << Format("ERROR cannot open file <%s>\n", Shown(stop.Path).c_str());
    stopped = true;
  }
  run.CloseCallLog();
  run.Diag.FinalPass = false;
  out.flush();
  return stopped || run.Diag.ErrorCount > 0 || run.Diag.SuppressedErrors > 0 ? 1 : 0;
}

}  // namespace zetra
