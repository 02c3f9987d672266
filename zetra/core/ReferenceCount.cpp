/*
 * Counts how often each file of the volume is referred to. Build lists every file as "module:name"
 * and counts the boot application. Track turns each reference into a path of that same shape and
 * adds to the count of the matching file. Each count keeps definite references in its low 16 bits
 * and possible ones above them. PrintReport splits the two parts apart again.
 */
#include "zetra/core/ReferenceCount.h"

#include "zetra/core/Letters.h"
#include "zetra/core/RunContext.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/VolumeWalk.h"

namespace zetra {
namespace {

// Kinds in this set add 65,536 per reference and are never warned about when they go unmatched.
bool IsPossible(int kind) {
  return kind == ReferenceCount::kMaybe || kind == ReferenceCount::kMaybe5 || kind == ReferenceCount::kMaybe6 ||
         kind == ReferenceCount::kMaybe7;
}

constexpr std::size_t kNameLength = 50;
constexpr std::size_t kPathName = 12;
constexpr std::size_t kShortName = 8;

}  // namespace

void ReferenceCount::Build(RunContext& run) {
  entries_.clear();
  counts_.clear();
  bool full = false;
  for (const ModuleFiles& module : WalkVolume(run.Volume, "*.*", true))
    for (const std::string& file : module.Files) {
      // Files past the capacity are skipped, with a single fault for the whole walk.
      if (entries_.size() >= kCapacity) {
        if (!full) run.Diag.Fault(Format("more than %zu files for the reference count", kCapacity));
        full = true;
        continue;
      }
      std::string name = file;
      // Dropping the last character turns "menu.pan" into "menu.pa", the three-character form that
      // Track builds.
      if (name.find('.') != std::string::npos) name.pop_back();
      entries_.push_back(module.Name + ":" + name);
      counts_.push_back(0);
    }
  // Track builds paths from CurrentModule and skips modules that start with '_', so the boot
  // reference is made under "boot" and resolves to "boot:boot.ap".
  const std::string module = run.CurrentModule;
  run.CurrentModule = "boot";
  Track(run, "\"boot\"", ".ap", kFromScript);
  run.CurrentModule = module;
}

int ReferenceCount::Track(RunContext& run, const std::string& reference, const std::string& extension, int kind) {
  if (reference.empty() || reference == "\"\"") return 0;
  const bool classes = SameLetters(extension, ".cl");
  // Apart from classes and the three name kinds, only quoted literals count as references.
  if (!classes && kind != kName && kind != kDottedName && kind != kApplication && reference.front() != '"') return 0;
  if (!run.Opt.Has('r') || (!run.CurrentModule.empty() && run.CurrentModule.front() == '_') || run.Diag.FinalPass)
    return 0;
  // Other kinds are cut to 50 characters before any quote is stripped.
  std::string name = kind == kName || kind == kDottedName ? reference : reference.substr(0, kNameLength);
  if (kind == kDottedName && name.find('.') == std::string::npos) return 0;
  if (kind == kBeforeColon) {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) return 0;
    name.resize(colon);
  }
  // For example, the reference "menu",3 gives menu.
  if (!name.empty() && name.front() == '"') {
    name.erase(0, 1);
    name = name.substr(0, name.find('"'));
  }
  // When a panel has methods in run.PanelMethods, the same reference is counted once more as a .cp
  // file.
  if (SameLetters(extension, ".pa"))
    for (const PanelMethod& method : run.PanelMethods)
      if (SameLetters(method.Panel, name)) {
        Track(run, reference, ".cp", kind);
        break;
      }
  if (name.find('.') != std::string::npos && !extension.empty()) name.resize(name.find('.'));
  const std::string probe = ":" + name + ".";
  std::string path, fallback;
  // An application resolves to the module of its own name; any other file resolves to the current
  // module. For example, "menu" with ".pa" in module main tries main:menu.pa and then
  // commun:menu.pa.
  if (name.find(':') == std::string::npos) {
    const bool application = SameLetters(extension, ".ap");
    if (!application)
      fallback = (SameLetters(extension, ".lu") ? "install" : "commun") + std::string(":") + name.substr(0, kPathName) +
                 extension;
    path = (application ? name : run.CurrentModule) + ":" + name.substr(0, kPathName);
  } else {
    path = name;
  }
  // At most 8 characters follow the colon, so main:verylongname becomes main:verylong.
  if (name.find('.') == std::string::npos) {
    const std::size_t colon = path.find(':');
    if (colon != std::string::npos && path.size() > colon + 1 + kShortName) path.resize(colon + 1 + kShortName);
  }
  // Without an extension, the path keeps two characters after its dot, which is the form Build
  // stored.
  if (!extension.empty()) {
    path += extension;
  } else if (const std::size_t dot = path.find('.'); dot != std::string::npos && path.size() > dot + 3) {
    path.resize(dot + 3);
  }
  auto find = [this](const std::string& text) -> int {
    for (std::size_t k = 0; k < entries_.size(); ++k)
      if (SameLetters(entries_[k], text)) return static_cast<int>(k);
    return -1;
  };
  int match = find(path);
  if (match < 0 && !fallback.empty()) match = find(fallback);
  // For classes, the fallback is any listed file whose name part equals `name`, then the module
  // and file of the class-table entry with that name.
  if (match < 0 && classes) {
    for (std::size_t k = 0; k < entries_.size() && match < 0; ++k)
      if (entries_[k].find(probe) != std::string::npos) match = static_cast<int>(k);
    for (const ClassEntry& entry : run.Classes.Entries())
      if (match < 0 && SameLetters(entry.Name, name))
        match = find(entry.Module + ":" + entry.FileName.substr(0, entry.FileName.find('.')) + ".cl");
  }
  // When nothing matches, the method warns for definite kinds and returns one past the last index.
  if (match < 0) {
    if (!IsPossible(kind))
      run.Diag.Report(run.ListingName(".ccc"), run.ListingLine, MessageKind::Warning, warning::kReferredFile,
                      reference.c_str());
    return static_cast<int>(entries_.size());
  }
  run.Progress(Format("\t\t\tRef file %s\n", path.c_str()));
  counts_[static_cast<std::size_t>(match)] += IsPossible(kind) ? 65536u : 1u;
  return match;
}

void ReferenceCount::PrintReport(RunContext& run) const {
  run.Print(Format("%13s Analysis\n", "Ref"));
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    const unsigned count = counts_[k] & 0xFFFF, possible = counts_[k] >> 16;
    if (possible == 0)
      run.Print(Format("%4d  %-25s  %4u ref\n", static_cast<int>(k), entries_[k].c_str(), count));
    else
      run.Print(Format("%4d  %-25s  %4u ref  %4u posibles desde variable\n", static_cast<int>(k), entries_[k].c_str(),
                       count, possible));
  }
}

}  // namespace zetra
