#include "zetra/core/ScriptPass.h"

#include <cstdio>

#include "zetra/core/Banner.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/VolumeWalk.h"

namespace zetra {
namespace {

bool CreateListing(RunContext& run, ListingFile& listing, const char* extension) {
  const std::string name = run.ListingName(extension);
  if (listing.Create(name)) return true;
  run.Diag.Fault(Format("cannot create <%s>", name.c_str()));
  return false;
}

void CommitListing(RunContext& run, ListingFile& listing) {
  listing.Write(TrailerLine(run.Date));
  if (!listing.Commit()) run.Diag.Fault(Format("cannot write <%s>", listing.Name().c_str()));
}

void WriteSourceLine(RunContext& run, ListingFile& source, const std::string& line) {
  source.Write(line);
  ++run.ListingLine;
}

}  // namespace

void ScriptCodec::Decompile(RunContext& run) {
  const bool together = run.Opt.Has('S');  // the assembly goes into the source listing
  ListingFile source, scratch, prototypes, assembly;
  // Any listing that cannot be created ends the pass before the banner is printed.
  if (!CreateListing(run, source, ".ccc") || !CreateListing(run, scratch, ".bak")) return;
  if (run.Opt.Has('j') && !CreateListing(run, prototypes, ".hhh")) return;
  if (!together && !CreateListing(run, assembly, ".cod")) return;
  // With option S the assembly pointer is the source listing itself; the first decode sends every
  // output to the scratch file, and has no prototypes output when option j is off.
  const ScriptOutputs final{&source, together ? &source : &assembly, run.Opt.Has('j') ? &prototypes : nullptr};
  const ScriptOutputs first{&scratch, &scratch, final.Prototypes ? &scratch : nullptr};
  run.ListingLine = 1;
  run.AssemblyLine = 1;

  run.Progress(BannerLine(run.Date));
  run.Print(Format("%13s Analysis\n", AnalysisName()));
  run.Progress(Format("Volume %s\n", run.Volume.c_str()));
  WriteSourceLine(run, source, Format("#Volume %s\n", run.Volume.c_str()));
  for (const ModuleFiles& module : WalkVolume(run.Volume, Pattern())) {
    run.Progress(Format("\tModule %s\n", Shown(module.Name).c_str()));
    run.CurrentModule = module.Name;
    WriteSourceLine(run, source, "#Module " + ListWord(module.Name) + "\n");
    for (const std::string& file : module.Files) {
      // Records the listing line where this script's block begins.
      run.BlockLine = run.ListingLine;
      if (file.size() > 12) run.Diag.FileNameTooLong(file);
      run.Progress(Format("\t\tScript %s\n", Shown(file).c_str()));
      const ObjectEntry script{module.Name, file, ObjectPath(run.Volume, module.Name, file)};
      std::span<const std::uint8_t> bytes;
      // When ReadObject reports failure the script is skipped and the walk goes on with the next
      // file.
      if (!ReadObject(run, script.Path, source.Name(), bytes)) continue;
      // With option e no CRC is computed and 0 is passed instead.
      const std::uint32_t crc = run.Opt.Has('e') ? 0 : Crc32(bytes.data(), bytes.size());
      const int listingLine = run.ListingLine, assemblyLine = run.AssemblyLine, blockLine = run.BlockLine;
      run.Diag.FinalPass = false;
      DecompileScript(run, first, script, bytes, crc);
      run.ListingLine = listingLine;
      run.AssemblyLine = assemblyLine;
      run.BlockLine = blockLine;
      CheckSource(run, script, bytes, crc);
      run.ListingLine = listingLine;
      run.AssemblyLine = assemblyLine;
      run.BlockLine = blockLine;
      run.Diag.FinalPass = true;
      DecompileScript(run, final, script, bytes, crc);
    }
    WriteSourceLine(run, source, Format("#ENDMOD\t// %s\n", module.Name.c_str()));
    run.Progress(Format("\tEndMod %s\n", Shown(module.Name).c_str()));
  }
  WriteSourceLine(run, source, Format("#ENDVOL\t// %s\n", run.Volume.c_str()));
  run.Progress(Format("EndVol %s\n", run.Volume.c_str()));

  // The scratch output is dropped and its file removed before the other listings are committed;
  // the call log is closed before the source listing.
  scratch.Discard();  // the first decodes' output
  std::remove(run.ListingName(".bak").c_str());
  if (final.Prototypes) CommitListing(run, prototypes);
  run.CloseCallLog();
  CommitListing(run, source);
  if (!together) CommitListing(run, assembly);
  // Option M removes the assembly file after it was committed.
  if (run.Opt.Has('M')) std::remove(run.ListingName(".cod").c_str());
}

}  // namespace zetra
