#include "zetra/core/FamilyPass.h"

#include <algorithm>

#include "zetra/core/Banner.h"
#include "zetra/core/Letters.h"
#include "zetra/core/ListingEncoding.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/VolumeWalk.h"

namespace zetra {
namespace {

int SlotOf(char letter) {
  const auto it = std::find(CodecSet::RunOrder.begin(), CodecSet::RunOrder.end(), letter);
  // The slot is the letter's position in RunOrder, so 'p' gives 2; a letter outside it gives -1.
  return it == CodecSet::RunOrder.end() ? -1 : static_cast<int>(it - CodecSet::RunOrder.begin());
}

bool IsSatelliteTable(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string extension = LowerCase(name.substr(name.size() - 4));
  return extension == ".sat";
}

}  // namespace

void CodecSet::Install(std::unique_ptr<FamilyCodec> codec) {
  const int slot = SlotOf(codec->Letter());
  // A codec whose letter has no slot is destroyed with its unique_ptr; a second codec of one
  // letter replaces the first.
  if (slot >= 0) codecs_[static_cast<std::size_t>(slot)] = std::move(codec);
}

FamilyCodec* CodecSet::Find(char letter) const {
  const int slot = SlotOf(letter);
  return slot >= 0 ? codecs_[static_cast<std::size_t>(slot)].get() : nullptr;
}

void FamilyCodec::Decompile(RunContext& run) { DecompileFamily(run, *this); }

void DecompileFamily(RunContext& run, FamilyCodec& codec) {
  ListingFile listing;
  const std::string name = run.ListingName(codec.ListingExtension());
  if (!listing.Create(name)) {
    run.Diag.Fault(Format("cannot create <%s>", name.c_str()));
    return;
  }
  run.Progress(BannerLine(run.Date));
  run.Print(Format("%13s Analysis\n", codec.AnalysisName()));
  run.Progress(Format("Volume %s\n", run.Volume.c_str()));
  run.ListingLine = 1;
  for (const ModuleFiles& module : WalkVolume(run.Volume, codec.Pattern())) {
    run.Progress(Format("\tModule %s\n", Shown(module.Name).c_str()));
    run.CurrentModule = module.Name;
    for (const std::string& file : module.Files) {
      if (!codec.Handles(file)) continue;
      run.BlockLine = run.ListingLine;
      if (file.size() > 12 && !IsSatelliteTable(file)) run.Diag.FileNameTooLong(file);
      codec.DecompileObject(run, listing, ObjectEntry{module.Name, file, ObjectPath(run.Volume, module.Name, file)});
    }
    run.Progress(Format("\tEndMod %s\n", Shown(module.Name).c_str()));
    // A caller reading the output through a pipe sees each module as it ends.
    run.Out.flush();
  }
  run.Progress(Format("EndVol %s\n", run.Volume.c_str()));
  listing.Write(TrailerLine(run.Date));
  // On a failed commit the temporary is removed and nothing is renamed over an existing listing of
  // that name.
  if (!listing.Commit()) run.Diag.Fault(Format("cannot write <%s>", name.c_str()));
}

void CompileFamily(RunContext& run, FamilyCodec& codec, const char* extension, bool required) {
  const std::string name = run.ListingName(extension);
  bool missing = false;
  std::string why;
  std::FILE* listing = OpenRegularFile(name, &missing, &why);
  if (!listing) {
    // A listing the options ask for that is not there, or cannot be read, is an error: the run
    // must not end with "0 Errors" having rebuilt nothing. A build skips a missing one.
    if (required || !missing) run.Diag.Fault(Format("cannot read listing <%s>: %s", name.c_str(), why.c_str()));
    return;
  }
  // A byte-order mark is skipped; a UTF-16 listing is refused whole.
  std::string problem;
  if (!SkipListingHead(listing, problem)) {
    run.Diag.ReportAlways(name, 1, MessageKind::Error, error::kSyntax, problem.c_str());
    std::fclose(listing);
    return;
  }
  codec.CompileListing(run, listing);
  std::fclose(listing);
}

void RunFamilyPass(RunContext& run, FamilyCodec& codec) {
  // Compiling takes precedence: a family asked for both is only compiled, and one asked for
  // neither is left alone.
  if (run.Opt.Compiles(codec.Letter()))
    CompileFamily(run, codec, codec.ListingExtension(), true);
  else if (run.Opt.Decompiles(codec.Letter()))
    codec.Decompile(run);
}

}  // namespace zetra
