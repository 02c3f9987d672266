/*
 * Sorts object files into the family passes by the start of their extension, and keeps the tables
 * those passes fill. DataKindOfName is the base that FamilyOfName and FamilyListsName build on.
 * The class and application tables share one overflow rule: once full, a new entry overwrites the
 * last one, so neither grows past its capacity.
 */
#include "zetra/core/PassTables.h"

#include "zetra/core/Letters.h"
#include "zetra/core/RunContext.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/Wildcard.h"

namespace zetra {

DataKind DataKindOfName(const std::string& fileName) {
  // The last dot decides, and the extension keeps that dot, so "map.SAT2" becomes ".sat2" and is a
  // satellite.
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return DataKind::Generic;
  const std::string extension = LowerCase(fileName.substr(dot));
  auto begins = [&extension](const char* prefix) { return extension.rfind(prefix, 0) == 0; };
  if (begins(".sat")) return DataKind::Satellite;
  if (begins(".ic")) return DataKind::IconLibrary;
  if (begins(".lu")) return DataKind::Palette;
  if (begins(".im")) return DataKind::Image;
  // These are the four family extensions; any other extension, or a name with no dot, is generic
  // data.
  if (begins(".cl") || begins(".ap") || begins(".pa") || begins(".cp")) return DataKind::NotData;
  return DataKind::Generic;
}

char FamilyOfName(const std::string& fileName) {
  if (DataKindOfName(fileName) != DataKind::NotData) return 'd';
  // Only NotData names reach this line, and each has a dot, so rfind cannot return npos here.
  const std::string extension = LowerCase(fileName.substr(fileName.rfind('.')));
  return extension.rfind(".cl", 0) == 0   ? 'v'
         : extension.rfind(".ap", 0) == 0 ? 'a'
         : extension.rfind(".pa", 0) == 0 ? 'p'
                                          : 'c';
}

bool FamilyListsName(char family, const std::string& fileName) {
  // A name with a leading dot is never listed; any family letter other than v, a, p or c counts as
  // the data pass.
  if (fileName.empty() || fileName[0] == '.') return false;
  switch (family) {
    case 'v': return MatchesPattern("*.cl?", fileName);
    case 'a': return MatchesPattern("*.ap?", fileName);
    case 'p': return MatchesPattern("*.pa?", fileName);
    case 'c': return MatchesPattern("*.cp?", fileName);
    default: return FamilyOfName(fileName) == 'd';
  }
}

std::string DataProgressLine(DataKind kind, const std::string& fileName, unsigned count) {
  // The shown name is held in a local so the pointer passed to Format stays valid.
  const std::string shown = Shown(fileName);
  const char* name = shown.c_str();
  switch (kind) {
    case DataKind::Satellite:
      return Format("\t\tSat %-20s\n", name);
    case DataKind::IconLibrary:
      return Format("\t\tIco %-20s 0x%X Dib\n", name, count);
    case DataKind::Palette:
      return Format("\t\tLut %-20s\n", name);
    case DataKind::Image:
      return Format("\t\tIma %-20s\n", name);
    case DataKind::Generic:
      return Format("\t\tDat %-20s %04X bytes\n", name, count);
    case DataKind::NotData:
      break;
  }
  // NotData has no progress line, so the caller gets an empty string.
  return {};
}

bool ClassTable::Enter(RunContext& run, ClassEntry entry,
                       const std::vector<std::pair<std::string, std::uint16_t>>& variables, bool compiled) {
  const std::string listing = run.ListingName(".var");
  const unsigned count = static_cast<unsigned>(variables.size());
  for (const ClassEntry& earlier : entries_) {
    if (earlier.Name != entry.Name) continue;
    if (compiled)
      run.Diag.Report(listing, run.BlockLine, MessageKind::Warning, warning::kDuplicateName, entry.Name.c_str());
    if (earlier.Crc == entry.Crc) {
      run.Progress(Format("\t\tClass %-20s 0x%X vars *\n", Shown(entry.FileName).c_str(), count));
      return false;
    }
    if (!compiled)
      run.Diag.Report(listing, run.BlockLine, MessageKind::Error, error::kDuplicateName, entry.Name.c_str());
    break;
  }
  run.Progress(Format("\t\tClass %-20s 0x%X vars\n", Shown(entry.FileName).c_str(), count));
  // The lists are rebuilt from `variables`, whatever the caller left in them; with option t,
  // "speed" with descriptor 0x12 becomes "speed(0012)".
  entry.Variables.clear();
  entry.Descriptors.clear();
  // A variable named twice is reported by the class codec, at its own line.
  for (std::size_t k = 0; k < variables.size(); ++k) {
    const auto& [name, descriptor] = variables[k];
    entry.Variables.push_back(run.Opt.Has('t') ? name + Format("(%04X)", descriptor) : name);
    entry.Descriptors.push_back(descriptor);
  }
  // At 300 entries the new class overwrites the last one, and the call still returns true.
  if (entries_.size() >= kCapacity) {
    run.Diag.Report(listing, run.BlockLine, MessageKind::Error, error::kClassCount);
    entries_.back() = std::move(entry);
  } else {
    entries_.push_back(std::move(entry));
  }
  return true;
}

void ApplicationTable::Enter(RunContext& run, const std::string& panInit, const std::string& cpiInit,
                             const std::string& cpiEnd, const std::string& module) {
  // A slot is 13 characters including the extension. A 9-letter name with ".pan" fits exactly; a
  // 10-letter one raises a fault and the slot stays empty.
  auto slot = [&run](const std::string& name, const char* extension) {
    if (name.empty()) return std::string();
    std::string text = name + extension;
    if (text.size() > kSlotLength) {
      run.Diag.Fault(Format("application name too long <%s>", text.c_str()));
      return std::string();
    }
    return text;
  };
  ApplicationEntry entry{slot(panInit, ".pan"), slot(cpiInit, ".cpi"), slot(cpiEnd, ".cpi"),
                         module.substr(0, kSlotLength)};
  if (entries_.size() >= kCapacity) {
    run.Diag.Report(run.ListingName(".aps"), run.BlockLine, MessageKind::Error, error::kClassCount);
    entries_.back() = std::move(entry);
  } else {
    entries_.push_back(std::move(entry));
  }
}

void PanelCounter::Count(RunContext& run) {
  // Because of the pre-increment, panels 1 to 1,000 pass and every later panel is reported, while
  // the count keeps rising.
  if (++panels_ > kLimit)
    run.Diag.Report(run.ListingName(".pas"), run.BlockLine, MessageKind::Error, error::kClassCount);
}

}  // namespace zetra
