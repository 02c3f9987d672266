#include "zetra/codecs/PanelCodec.h"

#include <array>
#include <optional>
#include <span>

#include "zetra/codecs/PanelListing.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/TextFormat.h"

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
  std::size_t methods = 0;  // the methods of the panels taken so far
  int panels = 0;
  auto panelName = [](const ListingBlock& block) { return block.Header.File.substr(0, block.Header.File.find('.')); };
  BlockBuilder build = [&](const ListingBlock& block,
                           const BuildReporter& reporter) -> std::optional<std::vector<std::uint8_t>> {
    std::optional<std::vector<std::uint8_t>> bytes = BuildPanelBlock(block, reporter);
    Panel p;
    if (!bytes || reporter.Refused || !ReadPanel(*bytes, p)) return bytes;
    // What the panel pass would report listing these panels is an error here too: methods past the
    // run's list, panels past its 1,000.
    const std::size_t needed = MethodCount(p);
    if (run.PanelMethods.size() + methods + needed > kMethodListSize) {
      reporter.Refuse(
          block.Start.Number, error::kMethodCount,
          Format("%s: its %zu methods pass the run's list of %zu (%zu are taken before it)",
                 Shown(panelName(block)).c_str(), needed, kMethodListSize, run.PanelMethods.size() + methods));
      return std::nullopt;
    }
    if (++panels > PanelCounter::kLimit) {
      reporter.Refuse(
          block.Start.Number, error::kClassCount,
          Format("%s: a run holds at most %d panels", Shown(panelName(block)).c_str(), PanelCounter::kLimit));
      return std::nullopt;
    }
    methods += needed;
    return bytes;
  };
  // The methods of every panel once the listing is settled: those of the panel a block wrote, else
  // of the volume's own (a refused block changes nothing).
  ObjectListingHooks hooks;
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
