#include "zetra/codecs/PanelCodec.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <tuple>

#include "zetra/codecs/PanelListing.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/VolumeWalk.h"

namespace zetra {

using namespace panel;

namespace {

bool OpensPanelBlock(const std::string& word) { return word == "PanF"; }

// How many entries a panel adds to the run's method list: one for each element with a method,
// and its init, end and refresh methods.
std::size_t MethodCount(const Panel& p) {
  std::size_t count = 0;
  for (const Element& e : p.Elements) count += e.Method != kNoMethod;
  for (std::uint16_t method : {p.MetInit, p.MetEnd, p.MetRefr}) count += method != kNoMethod;
  return count;
}

// Adds a panel's methods to the run's list, as many as it holds. A panel whose methods do not all
// fit gets E0017 when `report` (each such panel: its compile is refused alike).
void AddMethods(RunContext& run, const Panel& p, const std::string& panelName, const std::string& module,
                const std::string& listingName, bool report = true) {
  if (report && run.PanelMethods.size() + MethodCount(p) > kMethodListSize)
    run.Diag.Report(listingName, run.BlockLine, MessageKind::Error, error::kMethodCount, panelName.c_str());
  auto add = [&](int method, int type, const std::string& element) {
    if (run.PanelMethods.size() < kMethodListSize)
      run.PanelMethods.push_back({panelName, module, method, type, element.substr(0, 75)});
  };
  for (const Element& e : p.Elements)
    if (e.Method != kNoMethod) add(e.Method, e.Type, e.Name);
  if (p.MetInit != kNoMethod) add(p.MetInit, 0, "Panel_Init");
  if (p.MetEnd != kNoMethod) add(p.MetEnd, 0, "Panel_End");
  if (p.MetRefr != kNoMethod) add(p.MetRefr, 0, "Panel_Refresh");
}

// Option `r`: the class, icon library, variables, jump panels, sub-panels and images a panel names.
void TrackReferences(RunContext& run, const Panel& p) {
  ReferenceCount& references = run.References;
  references.Track(run, p.Class, ".cl", ReferenceCount::kName);
  references.Track(run, p.IconLibrary, ".ic", ReferenceCount::kName);
  for (const Element& e : p.Elements) {
    references.Track(run, e.Variable, ".cl", ReferenceCount::kDottedName);
    references.Track(run, e.JmpPanel, ".pa", ReferenceCount::kName);
    if (e.Type == 7 || e.Type == 10) references.Track(run, e.Texts[0], ".pa", ReferenceCount::kName);
    if (e.Type == 16) references.Track(run, e.Texts[0], ".im", ReferenceCount::kName);
  }
}

// The opening line of the block of each panel a listing built, by its module and file name.
using OpeningLines = std::map<std::pair<std::string, std::string>, int>;

// Whether the panels the volume holds once `taken` are written keep within the run's limits, as
// the listing of the volume counts them in its order (modules, then files, by name): 1,024
// methods and 1,000 panels. Each panel past a limit is reported, at its block's opening line (the
// listing's last line for a panel of no block); then no panel of the listing is written, so that no
// panel, edited or not, is left past a limit of every later listing and build.
bool PanelsKeepWithinTheRun(RunContext& run, const std::string& listingName, const std::vector<HeldObject>& taken,
                            const OpeningLines& opening) {
  struct AfterRun {
    std::string Module, File;
    const std::vector<std::uint8_t>* Built = nullptr;  // the bytes a block built, else the volume's own
  };
  std::vector<AfterRun> panels;
  for (const ModuleFiles& module : WalkVolume(run.Volume, "*.pa?"))
    for (const std::string& file : module.Files) panels.push_back({module.Name, file});
  for (const HeldObject& held : taken) {
    auto it = std::find_if(panels.begin(), panels.end(), [&held](const AfterRun& panel) {
      return panel.Module == held.Block.Module && panel.File == held.Block.File;
    });
    if (it == panels.end()) it = panels.insert(panels.end(), {held.Block.Module, held.Block.File});
    it->Built = &held.Bytes;
  }
  std::stable_sort(panels.begin(), panels.end(), [](const AfterRun& a, const AfterRun& b) {
    return std::tie(a.Module, a.File) < std::tie(b.Module, b.File);
  });
  bool within = true;
  std::size_t methods = 0;
  int count = 0;
  for (const AfterRun& panel : panels) {
    std::optional<std::vector<std::uint8_t>> stored;
    if (!panel.Built && !(stored = ReadVolumeObject(run, panel.Module, panel.File))) continue;
    const auto block = opening.find({panel.Module, panel.File});
    const int line = block != opening.end() ? block->second : run.ListingLine;
    const std::string name = block != opening.end() ? Shown(panel.File.substr(0, panel.File.find('.')))
                                                    : Shown(panel.Module + "/" + panel.File) + " (of no block)";
    auto report = [&](int code, const std::string& why) {
      run.Diag.Report(listingName, line, MessageKind::Error, code,
                      (name + ": " + why + ": no panel of the listing is written").c_str());
      within = false;
    };
    if (++count > PanelCounter::kLimit)
      report(error::kClassCount, Format("a run holds at most %d panels", PanelCounter::kLimit));
    Panel p;
    if (!ReadPanel(panel.Built ? *panel.Built : *stored, p)) continue;
    const std::size_t needed = MethodCount(p);
    if (methods + needed > kMethodListSize)
      report(error::kMethodCount, Format("its %zu methods pass the run's list of %zu (%zu are taken before it)", needed,
                                         kMethodListSize, methods));
    methods = std::min(methods + needed, kMethodListSize);
  }
  return within;
}

}  // namespace

void PanelCodec::DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) {
  const std::string listingName = listing.Name();
  std::span<const std::uint8_t> bytes;
  if (!ReadObject(run, object.Path, listingName, bytes)) return;
  counter_.Count(run);
  if (bytes.size() > kLargestPanel)
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSizeFile, object.Path.c_str());
  Panel p;
  if (!ReadPanel(bytes, p)) {
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSizeFile, object.Path.c_str());
    return;
  }
  if (p.Elements.size() >= kMostElements)
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kWindowCount, object.Path.c_str());
  // A stored size other than its names' or texts' (and not one that counts a text the panel
  // leaves unstored) is listed in SizeAdj, which the build refuses: the message says so.
  const std::array<std::uint16_t, 6> computed = ComputedSizes(p, object.FileName);
  auto reportSize = [&](std::size_t k, int code, const char* what) {
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, code,
                    Format("%s: %s is %04X, %s take %04X: listed in SizeAdj, which a build refuses; delete the "
                           "SizeAdj line to rebuild the panel with the sizes of its names and texts",
                           object.Path.c_str(), SizeName(k).c_str(), p.Sizes[k], what, computed[k])
                        .c_str());
  };
  for (std::size_t k = 1; k < 6; ++k)
    if (!SizeStands(p, k, computed[k])) {
      reportSize(k, error::kSize, "its texts");
      break;
    }
  if (!SizeStands(p, 0, computed[0])) reportSize(0, error::kSizeNames, "its names");

  const std::vector<std::uint8_t> original(bytes.begin(), bytes.end());
  const std::string panelName = object.FileName.substr(0, object.FileName.find('.'));
  ListingState out{run.Opt.DropClassPrefix(), run.Opt.PipeLineBreaks(), panelName, {}, run.ListingLine, {}};
  out.Add(Format("PanF    %s\n{\n#Volume %s\n#Module %s\n#File   %s\n#CRC32  %08X\n\n", ListWord(panelName).c_str(),
                 run.Volume.c_str(), ListWord(object.Module).c_str(), ListWord(object.FileName).c_str(),
                 Crc32(original.data(), original.size())));
  ListPanelBody(out, p, computed);
  out.Add("}\n\n");
  const std::string canon = CanonicalLine(run, out.Text, OpensPanelBlock, BuildPanelBlock, original);
  if (!canon.empty()) {
    // The "#Canon" line at the header's end, without its line end.
    std::string line = "\n";
    line.append(canon, 0, canon.size() - 1);
    out.Text.insert(out.Text.find("\n\n"), line);
  }
  // A block that does not build back its object says so, if nothing else it reported does.
  if (!canon.empty() && out.Pending.Empty()) out.Report(MessageKind::Warning, warning::kListingIncomplete);
  out.Pending.Emit(run, listingName, object.Path, canon.empty() ? 0 : 1);
  listing.Write(out.Text);
  for (char c : out.Text) run.ListingLine += c == '\n';
  run.Progress(Format("\t\tPan %-20s 0x%X Registros\n", Shown(object.FileName).c_str(),
                      static_cast<unsigned>(p.Elements.size())));
  AddMethods(run, p, panelName, object.Module, listingName);
  TrackReferences(run, p);
}

void PanelCodec::CompileListing(RunContext& run, std::FILE* listing) {
  const std::string listingName = run.ListingName(".pas");
  OpeningLines opening;  // the opening line of each block built, by its panel
  auto panelName = [](const ListingBlock& block) { return block.Header.File.substr(0, block.Header.File.find('.')); };
  BlockBuilder build = [&](const ListingBlock& block, const BuildReporter& reporter) {
    opening[{block.Header.Module, block.Header.File}] = block.Start.Number;
    return BuildPanelBlock(block, reporter);
  };
  ObjectListingHooks hooks;
  hooks.BeforeWriting = [&](const std::vector<HeldObject>& taken) {
    return PanelsKeepWithinTheRun(run, listingName, taken, opening);
  };
  // The methods of every panel once the listing is settled: those of the panel a block wrote, else
  // of the volume's own (a refused block changes nothing).
  hooks.Settled = [&](const ListingBlock& block, const std::vector<std::uint8_t>* taken) {
    std::optional<std::vector<std::uint8_t>> volume;
    if (!taken && !block.Header.File.empty()) volume = ReadVolumeObject(run, block.Header.Module, block.Header.File);
    if (!taken && !volume) return;
    Panel p;
    if (!ReadPanel(taken ? *taken : *volume, p)) return;
    run.BlockLine = block.Start.Number;
    AddMethods(run, p, panelName(block), block.Header.Module, listingName, false);
  };
  CompileObjectListing(run, listing, listingName, 'p', OpensPanelBlock, build, run.Opt.Has('P'), hooks);
}

}  // namespace zetra
