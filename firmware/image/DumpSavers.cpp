// Savers of the Strong chunked flash dumps (kinds 36 to 41): the directory,
// file tables, file data and fonts are rebuilt in a copy of the flat image,
// then every 64 KB slot goes back into the record of the loaded file that
// carries its address; the file, otherwise unchanged, is written.
#include <algorithm>
#include <cstring>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/TextCodec.h"
#include "firmware/image/DumpLayout.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/SaveSupport.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

using namespace image_detail;

namespace {

// Kinds 37 and 38: the extra slots carry the addresses of main slots 16..31.
constexpr std::uint32_t kMirroredMainSlot = 16;

bool ExtraMirrorsMain(std::uint8_t type) { return type == 37 || type == 38; }

std::uint64_t AlignUp4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

// The flash address of each slot of the flat image; 0 for a slot the kind
// does not have.
std::uint32_t SlotAddress(const TFirmware& fw, std::uint32_t slot) {
  const std::uint32_t main = fw.MainBlocks;
  if (slot < main) return fw.BaseAddr + kFlashWindow + slot * kBlock;
  if (HasExtraSlots(fw.FwType)) {
    if (slot < main + kExtraSlots) return kExtraBase + (slot - main) * kBlock;
    if (fw.BaseAddr2 != 0 && slot < main + kExtraSlots + fw.SecondBlocks)
      return fw.BaseAddr2 + kFlashWindow + (slot - main - kExtraSlots) * kBlock;
  }
  return 0;
}

std::int64_t RecordOfSlot(const TFirmware& fw, std::uint32_t slot) {
  const std::uint32_t address = SlotAddress(fw, slot);
  if (address == 0) return -1;
  return FindFlashRecord(fw, fw.FileSize / kBlock, address);
}

// The receiver address of a flat-image offset, the inverse of the loaders' mapping.
std::uint32_t MappedAddress(const TFirmware& fw, std::uint64_t offset) {
  const std::uint64_t main = static_cast<std::uint64_t>(fw.MainBlocks) * kBlock;
  if (!HasExtraSlots(fw.FwType) || offset < main) return static_cast<std::uint32_t>(fw.BaseAddr + offset);
  if (offset < main + kExtraSlots * kBlock) return static_cast<std::uint32_t>(kExtraBase + (offset - main));
  return static_cast<std::uint32_t>(fw.BaseAddr2 + (offset - main - kExtraSlots * kBlock));
}

// The first run of consecutive extra slots whose records exist.
struct ExtraRun {
  bool found = false;
  Range area;
};

ExtraRun FirstExtraRun(const TFirmware& fw) {
  ExtraRun run;
  std::uint32_t b = 0;
  while (b < kExtraSlots && RecordOfSlot(fw, fw.MainBlocks + b) < 0) ++b;
  if (b == kExtraSlots) return run;
  std::uint32_t e = b;
  while (e < kExtraSlots && RecordOfSlot(fw, fw.MainBlocks + e) >= 0) ++e;
  run.found = true;
  run.area.start = static_cast<std::uint64_t>(fw.MainBlocks + b) * kBlock;
  // The run's last byte is left out, as the receiver's own tools do.
  run.area.end = run.area.start + static_cast<std::uint64_t>(e - b) * kBlock - 1;
  return run;
}

// The bytes a slot writes into its record, the first `n` of them into
// `out`. In kinds 37 and 38 a main slot 16..31 and its extra slot are one
// block of flash: the extra slot wins where this save placed data in it or
// changed it, the main slot elsewhere, so that an edit of either copy
// survives.
void CopySlotBytes(const TFirmware& fw, const std::vector<std::uint8_t>& base, const std::vector<std::uint8_t>& image,
                   std::uint32_t slot, const Range& claimed, std::uint8_t* out, std::uint64_t n) {
  const std::uint64_t at = static_cast<std::uint64_t>(slot) * kBlock;
  const std::uint32_t main = fw.MainBlocks;
  std::uint32_t mainSlot = 0, extraSlot = 0;
  bool mirrored = ExtraMirrorsMain(fw.FwType);
  if (mirrored && slot >= kMirroredMainSlot && slot < kMirroredMainSlot + kExtraSlots) {
    mainSlot = slot;
    extraSlot = main + slot - kMirroredMainSlot;
  } else if (mirrored && slot >= main && slot < main + kExtraSlots) {
    mainSlot = kMirroredMainSlot + slot - main;
    extraSlot = slot;
  } else {
    mirrored = false;
  }
  if (!mirrored) {
    std::memcpy(out, image.data() + at, static_cast<std::size_t>(n));
    return;
  }
  const std::uint64_t m = static_cast<std::uint64_t>(mainSlot) * kBlock, x = static_cast<std::uint64_t>(extraSlot) * kBlock;
  const bool extraClaimed = claimed.end > claimed.start && x < claimed.end && x + kBlock > claimed.start;
  if (extraClaimed) {
    std::memcpy(out, image.data() + x, static_cast<std::size_t>(n));
    return;
  }
  // Unchanged stretches of the extra slot take the main slot's bytes whole.
  constexpr std::uint64_t kStretch = 64;
  for (std::uint64_t i = 0; i < n; i += kStretch) {
    const std::size_t len = static_cast<std::size_t>(std::min(kStretch, n - i));
    if (std::memcmp(image.data() + x + i, base.data() + x + i, len) == 0) {
      std::memcpy(out + i, image.data() + m + i, len);
      continue;
    }
    for (std::uint64_t k = i; k < i + len; ++k) out[k] = image[x + k] != base[x + k] ? image[x + k] : image[m + k];
  }
}

// Every slot with a record goes back into the first record of its address;
// the records' first 8 bytes stay. The file is then written. `base` is the
// flat image the save started from: what the save changed in it.
bool SplitBackAndWrite(TFirmware& fw, const std::vector<std::uint8_t>& base, const std::vector<std::uint8_t>& image,
                       const Range& claimed) {
  ImageBuffer raw = fw.Raw;
  const std::uint32_t slots = static_cast<std::uint32_t>(image.size() / kBlock);
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    const std::int64_t rec = RecordOfSlot(fw, slot);
    if (rec < 0) continue;
    const std::uint64_t from = static_cast<std::uint64_t>(rec) + 8;
    const std::uint64_t n = std::min<std::uint64_t>(kBlock, fw.FileSize - std::min<std::uint64_t>(from, fw.FileSize));
    CopySlotBytes(fw, base, image, slot, claimed, raw.data() + from, n);
  }
  if (!WriteSavedImage(fw, raw, fw.FileSize)) return false;
  fw.Raw = std::move(raw);
  return true;
}

// Every slot that the plan writes to must have a record to go back into:
// otherwise what is placed there would be lost without a word.
bool PlanHasRecords(const TFirmware& fw, const SaveTree& tree, const std::vector<ModulePlace>& places,
                    const DirectoryFormat& dir) {
  const std::uint64_t n = tree.modules.size();
  auto recorded = [&](std::uint64_t start, std::uint64_t length) {
    if (length == 0) return true;
    for (std::uint64_t slot = start / kBlock; slot <= (start + length - 1) / kBlock; ++slot)
      if (RecordOfSlot(fw, static_cast<std::uint32_t>(slot)) < 0) return false;
    return true;
  };
  if (!recorded(dir.countWord, 4) || !recorded(dir.entries, n * dir.entrySize) || !recorded(dir.counts, 4 * n) ||
      !recorded(dir.list, 4 * n))
    return false;
  for (std::size_t k = 0; k < places.size(); ++k)
    if (!recorded(places[k].data, tree.modules[k].bytes) ||
        !recorded(places[k].table, kFileEntryBytes * tree.modules[k].FileCount()))
      return false;
  return true;
}

bool RefuseMissingBlocks() {
  ShowError(kMsgBlocksMissing);
  return false;
}

// The flat image as loaded, its old data cleared when the option says so.
std::vector<std::uint8_t> FlatCopy(const TFirmware& fw) {
  const std::uint64_t len = std::min<std::uint64_t>(fw.ImageSize, fw.ImageLength());
  std::vector<std::uint8_t> flat(fw.Data.begin(), fw.Data.begin() + static_cast<std::ptrdiff_t>(len));
  ClearOldData(fw, flat);
  return flat;
}

DirectoryFormat DumpDirectory(const TFirmware& fw) { return LoadedDirectory(fw, true, 32); }

ModulePlace Place(const TFirmware& fw, std::uint64_t data, std::uint64_t table, const Range& area) {
  ModulePlace p;
  p.data = data;
  p.table = table;
  p.dataAddress = MappedAddress(fw, data);
  p.tableAddress = MappedAddress(fw, table);
  p.dataArea = p.tableArea = area;
  return p;
}

// How many modules from `first` on fit an area of [start, end) with their
// file entries behind all of their data, and the data they take.
struct Fit {
  std::size_t modules = 0;
  std::uint64_t data = 0;
};
Fit ModulesThatFit(const SaveTree& tree, std::size_t first, std::uint64_t start, std::uint64_t end) {
  Fit fit;
  std::uint64_t files = 0;
  for (std::size_t k = first; k < tree.modules.size(); ++k) {
    const SaveModule& m = tree.modules[k];
    if (start + fit.data + m.Aligned(3) + kFileEntryBytes * (files + m.FileCount()) > end) break;
    fit.data += m.Aligned(3);
    files += m.FileCount();
    ++fit.modules;
  }
  return fit;
}

// Checks a plan against the image and the records, writes the directory,
// the files and the fonts into a copy of the flat image and puts its slots
// back into the records; `claimed` is the extra-slot run the plan moved into.
bool WritePlannedDump(TFirmware& fw, const SaveTree& tree, const std::vector<ModulePlace>& places,
                      const Range& claimed) {
  const DirectoryFormat dir = DumpDirectory(fw);
  const std::uint64_t len = std::min<std::uint64_t>(fw.ImageSize, fw.ImageLength());
  if (!PlanFits(fw, tree, places, dir, len)) return RefuseTooManyFiles();
  if (RefuseOverHeldAreas(fw, tree, places, dir)) return false;
  if (!PlanHasRecords(fw, tree, places, dir)) return RefuseMissingBlocks();

  const std::vector<std::uint8_t> base = FlatCopy(fw);
  std::vector<std::uint8_t> image = base;
  WriteDirectoryAndFiles(image, tree, places, dir);
  if (!RunFontStep(fw, image, {FontCheck::ContiguousBE, true, true})) return false;
  return SplitBackAndWrite(fw, base, image, claimed);
}

}  // namespace

bool TFirmware::SaveStrongDump() {
  const SaveTree tree = ReadSaveTree(*this);
  const bool strong8000 = FwType == 36 || FwType == 37;
  if (tree.modules.size() > DirEntryCount) return RefuseTooManyFiles();

  // The main area holds the data with the file entries behind it. In an
  // image whose data lies below the directory and whose file entries lie
  // above it, each keeps its side: entries written below the directory
  // would make the saved file fail to load.
  const Range mainArea{MhwStart, std::max(MhwStart, MhwEnd)};
  const bool splitMain = MhwStart < DirPos && DirPos < mainArea.end && FileTablePos >= DirPos;
  const Range mainData = splitMain ? Range{MhwStart, DirPos} : mainArea;
  const Range mainTables = splitMain ? Range{FileTablePos, mainArea.end} : mainArea;
  Fit mainFit;
  if (splitMain) {
    std::uint64_t files = 0;
    for (const SaveModule& m : tree.modules) {
      if (mainData.start + mainFit.data + m.Aligned(3) > mainData.end ||
          mainTables.start + kFileEntryBytes * (files + m.FileCount()) > mainTables.end)
        break;
      mainFit.data += m.Aligned(3);
      files += m.FileCount();
      ++mainFit.modules;
    }
  } else {
    mainFit = ModulesThatFit(tree, 0, mainArea.start, mainArea.end);
  }
  const std::uint64_t r = tree.Total(3, mainFit.modules), g = tree.FilesFrom(mainFit.modules);
  const bool rest = mainFit.modules < tree.modules.size();
  if (strong8000) {
    if (r + kFileEntryBytes * g > Mhw2End) return RefuseTooManyFiles();
  } else if (Mhw2Start != 0) {
    if (Mhw2Start + r + kFileEntryBytes * g > Mhw2End) return RefuseTooManyFiles();
  } else if (rest) {
    return RefuseTooManyFiles();  // no second area to take what the main one cannot
  }

  std::vector<ModulePlace> places;
  Range dataArea = mainData, tableArea = mainTables, claimed;
  std::uint64_t pos = MhwStart, tpos = splitMain ? FileTablePos : MhwStart + mainFit.data, i = 0;
  bool moved = false;
  for (std::size_t k = 0; k < tree.modules.size(); ++k) {
    const SaveModule& m = tree.modules[k];
    const bool full = tpos + kFileEntryBytes * (i + m.FileCount()) > tableArea.end ||
                      pos + m.Aligned(3) > (splitMain && !moved ? dataArea.end : tpos);
    if (!strong8000 && Mhw2Start != 0 && !moved && pos < MhwEnd && full) {
      moved = true;
      dataArea = tableArea = {Mhw2Start, std::max(Mhw2Start, Mhw2End)};
      pos = Mhw2Start;
      tpos = Mhw2Start + tree.Total(3, k);
      i = 0;
    } else if (strong8000 && pos < tableArea.end && full) {
      const ExtraRun run = FirstExtraRun(*this);
      if (moved || !run.found) return RefuseTooManyFiles();
      moved = true;
      dataArea = tableArea = claimed = run.area;
      pos = run.area.start;
      tpos = pos + ModulesThatFit(tree, k, run.area.start, run.area.end).data;
      i = 0;
    }
    ModulePlace p = Place(*this, pos, tpos + kFileEntryBytes * i, dataArea);
    p.tableArea = tableArea;
    places.push_back(p);
    pos = AlignUp4(pos + m.bytes);
    i += m.FileCount();
  }
  return WritePlannedDump(*this, tree, places, claimed);
}

bool TFirmware::SaveStrongNdsDump() {
  const SaveTree tree = ReadSaveTree(*this);
  const auto room = [](std::uint64_t a, std::uint64_t b) { return b > a ? b - a : 0; };
  // The room the layout gives: the main area to its end (below or above the
  // directory), then the second area (41) or the first run of extra slots (38).
  std::uint64_t second = room(Mhw2Start, Mhw2End);
  if (FwType == 38) {
    const ExtraRun run = FirstExtraRun(*this);
    second = run.found ? run.area.end - run.area.start : 0;
  }
  if (tree.modules.size() > DirEntryCount ||
      tree.Total(3) + kFileEntryBytes * tree.files > room(MhwStart, MhwEnd) + second)
    return RefuseTooManyFiles();

  std::vector<ModulePlace> places;
  Range area{MhwStart, std::max(MhwStart, MhwEnd)}, claimed;
  std::uint64_t pos = MhwStart;
  bool moved = false;
  // A module lies whole in one area, and the first one in the main area, where the loader finds
  // the start of the file data by it: one that does not fit would be written past its area's end
  // or the image would not load. Refused before anything is written, with the room left for it.
  auto refuse = [&](const SaveModule& m, std::uint64_t need, std::uint64_t room) {
    ShowError(kMsgMhwTooBig, Msg(kMsgMhwTooBig) + "\r\n" +
                                 FormatMsg(kMsgModuleRoom,
                                           {NameForMessage(m.name), std::to_string(need), std::to_string(room)}));
    return false;
  };
  for (const SaveModule& m : tree.modules) {
    const std::uint64_t need = m.Aligned(3) + kFileEntryBytes * m.FileCount();
    if (places.empty() && pos + need > area.end) return refuse(m, need, room(pos, area.end));
    if (FwType == 41) {
      if (!moved && pos < MhwEnd && pos + need > MhwEnd && Mhw2Start != 0) {
        moved = true;
        pos = Mhw2Start;
        area = {Mhw2Start, std::max(Mhw2Start, Mhw2End)};
      }
    } else if (pos + need > area.end) {
      const ExtraRun run = FirstExtraRun(*this);
      if (moved || !run.found) return RefuseTooManyFiles();
      moved = true;
      area = claimed = run.area;
      pos = area.start;
    }
    if (pos + need > area.end) return refuse(m, need, room(pos, area.end));
    places.push_back(Place(*this, pos, pos + m.Aligned(3), area));
    pos += need;
  }
  return WritePlannedDump(*this, tree, places, claimed);
}

}  // namespace vespera
