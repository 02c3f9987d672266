// Loaders of the Strong chunked flash dumps (kinds 36 to 41): records of
// 64 KB tagged with their flash address, assembled into a flat image in
// which the big-endian module directory is found as in the other images.
#include <algorithm>
#include <cstring>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/DumpLayout.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

using namespace image_detail;

namespace {

// Which 64 KB slots of the flat image a record was found for.
struct Slots {
  std::vector<bool> found;
  std::uint32_t main = 0;
  bool extra = false;

  std::uint32_t ExtraFound() const {
    if (!extra) return 0;
    return static_cast<std::uint32_t>(std::count(found.begin() + main, found.begin() + main + kExtraSlots, true));
  }
  bool AnySecondMissing(std::uint32_t second) const {
    for (std::uint32_t i = 0; i < second; ++i)
      if (!found[main + kExtraSlots + i]) return true;
    return false;
  }
};

// Sizes the flat image and fills its slots from the first record carrying
// each slot's address; a slot without a record stays zero.
Slots AssembleSlots(TFirmware& fw, std::uint32_t mainBlocks, std::uint32_t secondBlocks) {
  Slots s;
  s.main = mainBlocks;
  s.extra = HasExtraSlots(fw.FwType);
  fw.MainBlocks = static_cast<std::uint8_t>(mainBlocks);
  fw.SecondBlocks = static_cast<std::uint8_t>(secondBlocks);
  fw.ImageSize = (mainBlocks + secondBlocks + (s.extra ? kExtraSlots : 0)) * kBlock;
  fw.Data.assign(static_cast<std::size_t>(fw.ImageSize) + 1, 0);
  s.found.assign(fw.ImageSize / kBlock, false);
  // Records j < file length div 64 KB are examined.
  const std::uint64_t records = fw.FileSize / kBlock;
  auto fill = [&](std::uint32_t slot, std::uint32_t address) {
    const std::int64_t rec = FindFlashRecord(fw, records, address);
    if (rec < 0) return;
    const std::uint64_t from = static_cast<std::uint64_t>(rec) + 8;
    const std::uint64_t n = std::min<std::uint64_t>(kBlock, fw.FileSize - from);
    std::memcpy(fw.Data.data() + static_cast<std::uint64_t>(slot) * kBlock, fw.Raw.data() + from, n);
    s.found[slot] = true;
  };
  for (std::uint32_t i = 0; i < mainBlocks; ++i) fill(i, fw.BaseAddr + kFlashWindow + i * kBlock);
  if (s.extra)
    for (std::uint32_t b = 0; b < kExtraSlots; ++b) fill(mainBlocks + b, kExtraBase + b * kBlock);
  if (fw.BaseAddr2 != 0 && s.extra)
    for (std::uint32_t i = 0; i < secondBlocks; ++i)
      fill(mainBlocks + kExtraSlots + i, fw.BaseAddr2 + kFlashWindow + i * kBlock);
  return s;
}

// A receiver address as a flat-image offset; the Strong 8000 kinds reach
// their extra and second-flash slots through addresses beyond the image.
std::uint64_t MapAddress(const TFirmware& fw, std::uint32_t a) {
  const std::uint32_t off = a - fw.BaseAddr;
  if (!HasExtraSlots(fw.FwType) || off < fw.ImageSize) return off;
  if (a - kExtraBase < fw.ImageSize) return static_cast<std::uint64_t>(fw.MainBlocks) * kBlock + (a - kExtraBase);
  return static_cast<std::uint64_t>(fw.MainBlocks + kExtraSlots) * kBlock + static_cast<std::uint32_t>(a - fw.BaseAddr2);
}

// The start of the first 4-aligned run of n bytes 0xFF at or after `from`
// (a run cut by the end of the image counts), counted from `from`; 0 also
// when there is none.
std::uint32_t FreeRunDistance(const TFirmware& fw, std::uint64_t from, std::uint32_t n) {
  const std::uint32_t len = ImageLen(fw);
  if (from >= len) return 0;
  return TFirmware::FindFreeRun(fw.Data.data() + from, static_cast<std::uint32_t>(len - from), n);
}

bool HasFreeRunAt(const TFirmware& fw, std::uint64_t at, std::uint32_t n) {
  const std::uint32_t len = ImageLen(fw);
  if (at >= len) return false;
  const std::uint64_t end = std::min<std::uint64_t>(at + n, len);
  return std::all_of(fw.Data.begin() + static_cast<std::ptrdiff_t>(at), fw.Data.begin() + static_cast<std::ptrdiff_t>(end),
                     [](std::uint8_t b) { return b == 0xFF; });
}

// A dump is a series of whole records: one cut short by the end of the file
// would leave its slot partly zero and change the files lying there.
bool WholeRecords(const TFirmware& fw) { return fw.FileSize % kFlashRecord == 0 || RefuseLength(fw); }

// The directory words every dump loader reads before the tree is built.
bool ReadDumpDirectory(TFirmware& fw, std::uint32_t S) {
  const std::int64_t hit = FindInImage(fw, "boot", S, true);
  if (hit < 4) {
    ShowError(kMsgNoDirectory);
    return false;
  }
  fw.DirPos = static_cast<std::uint32_t>(hit - 4);
  try {
    ImageView img = ViewOf(fw, true);
    fw.ModuleCount = img.Word(fw.DirPos);
    fw.MhwStart = img.Word(fw.DirPos + 16) - fw.BaseAddr;
    fw.Mhw2Start = 0;
    fw.DirEntryCount = TFirmware::CountDirEntries(fw.Data.data() + fw.DirPos + 4, img.Length() - (fw.DirPos + 4), 32);
    fw.FileTableListPos = ClampToImage(fw, fw.DirPos + 4 + 36ull * fw.DirEntryCount);
    img.Word(fw.FileTableListPos);
  } catch (const BadImage&) {
    ShowError(kMsgNotThisType);
    return false;
  }
  return true;
}

// Bytes [from, end) of the flat image must lie in slots a record was found
// for; otherwise the load ends with "Some blocks are missing in that file!".
void RequireFound(const Slots& s, std::uint64_t from, std::uint64_t end) {
  if (end <= from) return;
  for (std::uint64_t slot = from / kBlock; slot <= (end - 1) / kBlock && slot < s.found.size(); ++slot)
    if (!s.found[slot]) throw BadImage{kMsgBlocksMissing};
}

// Walks the modules of the big-endian 32-byte directory, the addresses
// mapped by MapAddress; `onModule` sees each module once its files are added.
// Every module's file table and every file's bytes must lie in slots that
// were found: a dump cut at the end of a record, or lacking the records
// under its files, loaded them as zeros, and a save wrote them back so.
WalkResult WalkDumpModules(TFirmware& fw, TTreeNode* root, const Slots& slots, const ModuleHook& onModule) {
  DirLayout d;
  d.bigEndian = true;
  d.entries = fw.DirPos + 4ull;
  d.countWords = d.entries + 32ull * fw.DirEntryCount;
  d.list = fw.FileTableListPos;
  d.mapAddress = [&fw](std::uint32_t a) { return static_cast<std::int64_t>(MapAddress(fw, a)); };
  auto onFile = [&slots](const WalkedModule& m, std::uint64_t end) {
    const auto size = static_cast<std::uint64_t>(m.node->GetLastChild()->Data()->Size);
    RequireFound(slots, end - size, end);
  };
  return WalkModules(fw, root, d, onFile, [&](const WalkedModule& m) {
    if (m.tableOffset >= 0)
      RequireFound(slots, static_cast<std::uint64_t>(m.tableOffset),
                   static_cast<std::uint64_t>(m.tableOffset) + 20 * std::uint64_t{m.fileCount});
    if (onModule) onModule(m);
  });
}

void NoteFoundExtraSlots(TFirmware& fw, const Slots& slots) {
  for (std::uint32_t b = 0; b < kExtraSlots; ++b)
    if (slots.found[slots.main + b]) NoteOldData(fw, (slots.main + b) * kBlock, (slots.main + b + 1) * kBlock);
}

}  // namespace

bool TFirmware::LoadStrongDump(std::uint32_t MainCount, std::uint32_t SecondCount, std::uint32_t S) {
  if (!ReadImageFile(*this, Raw) || !WholeRecords(*this)) return false;
  const Slots slots = AssembleSlots(*this, MainCount, SecondCount);
  const bool strong8000 = FwType == 36 || FwType == 37;
  Mhw2End = strong8000 ? kBlock * slots.ExtraFound() : 0;
  MhwEnd = 0;
  if (!ReadDumpDirectory(*this, S)) return false;
  if (strong8000) ForceExternalFonts = slots.AnySecondMissing(SecondCount);

  // The blocks from the directory's up to the first file table's must all be there.
  const std::uint32_t firstTable = BytesToIntBE(Data.data() + FileTableListPos, 4) - BaseAddr;
  if (firstTable >= DirPos) {
    const std::uint32_t last = std::min(firstTable / kBlock, MainCount ? MainCount - 1 : 0);
    for (std::uint32_t slot = DirPos / kBlock; slot <= last && slot < MainCount; ++slot)
      if (!slots.found[slot]) {
        ShowError(kMsgBlocksMissing);
        return false;
      }
  }

  return BuildTree(*this, [&](TTreeNode* root) {
    FileTablePos = firstTable;
    if (FileTablePos < DirPos) throw BadImage{};
    std::uint64_t mhw2Table = 0, mhw2Files = 0, before = 0;
    bool inMhw2 = false;
    const WalkResult w = WalkDumpModules(*this, root, slots, [&](const WalkedModule& m) {
      const std::uint64_t d = static_cast<std::uint64_t>(m.dataOffset), h = static_cast<std::uint64_t>(m.tableOffset);
      const std::uint32_t c = m.fileCount;
      if (!strong8000) {
        if (Mhw2Start == 0 && d > FileTablePos) {
          Mhw2Start = ClampToImage(*this, d);
          MhwEnd = SkipFill(*this, FileTablePos + 20 * before);
          mhw2Table = h;
          inMhw2 = true;
        }
        if (inMhw2) mhw2Files += c;
      } else if (MhwEnd == 0 && h > static_cast<std::uint64_t>(MainCount) * kBlock) {
        MhwEnd = ClampToImage(*this, FileTablePos + 20 * (before + c));
      }
      before += c;
    });
    if (Mhw2Start != 0) {
      NoteOldData(*this, MhwStart, MhwEnd);
      Mhw2End = SkipFill(*this, mhw2Table + 20 * mhw2Files);
      NoteOldData(*this, Mhw2Start, Mhw2End);
    } else {
      if (MhwEnd == 0) MhwEnd = SkipFill(*this, FileTablePos + 20 * w.FilesFrom(0));
      NoteOldData(*this, MhwStart, MhwEnd);
      if (!strong8000) {
        const std::uint32_t run = FreeRunDistance(*this, MhwEnd, 0x10000);
        if (run != 0 || HasFreeRunAt(*this, MhwEnd, 0x10000)) {
          Mhw2Start = MhwEnd + run;
          Mhw2End = SkipFill(*this, Mhw2Start);
          NoteOldData(*this, Mhw2Start, Mhw2End);
        }
      } else {
        NoteFoundExtraSlots(*this, slots);
      }
    }
  });
}

bool TFirmware::LoadStrongNdsDump(std::uint32_t MainCount, std::uint32_t SecondCount, std::uint32_t S) {
  if (!ReadImageFile(*this, Raw) || !WholeRecords(*this)) return false;
  const Slots slots = AssembleSlots(*this, MainCount, SecondCount);
  Mhw2End = 0;
  MhwEnd = 0;
  if (!ReadDumpDirectory(*this, S)) return false;
  if (FwType == 38) ForceExternalFonts = slots.AnySecondMissing(SecondCount);

  return BuildTree(*this, [&](TTreeNode* root) {
    ImageView img = ViewOf(*this, true);
    const std::uint32_t table0 = img.Word(FileTableListPos);
    FileTablePos = table0 - BaseAddr;
    // The file entries of this family follow each module's own data.
    if (FwType == 38 && FileTablePos > DirPos) throw BadImage{};
    const std::uint32_t count0 = img.Word(DirPos + 4 + 32ull * DirEntryCount);
    if (img.Word(FileTableListPos + 4) == table0 + 20 * count0) throw BadImage{};

    MhwEnd = DirPos;
    if (MhwStart > DirPos) MhwEnd = SkipFill(*this, MhwStart + static_cast<std::uint64_t>(FreeRunDistance(*this, MhwStart, 256)));
    WalkDumpModules(*this, root, slots, [&](const WalkedModule& m) {
      const std::uint64_t d = static_cast<std::uint64_t>(m.dataOffset);
      if (FwType == 41 && Mhw2Start == 0 && d > MhwEnd) Mhw2Start = ClampToImage(*this, d);
    });
    if (Mhw2Start != 0) {
      Mhw2End = SkipFill(*this, Mhw2Start + static_cast<std::uint64_t>(FreeRunDistance(*this, Mhw2Start, 256)));
      NoteOldData(*this, MhwStart, MhwEnd);
      NoteOldData(*this, Mhw2Start, Mhw2End);
    } else {
      NoteOldData(*this, MhwStart, MhwEnd);
      if (FwType == 41) {
        Mhw2Start = MhwEnd + FreeRunDistance(*this, MhwEnd, 0x10000);
        Mhw2End = SkipFill(*this, Mhw2Start + 0x10000ull);
      } else {
        NoteFoundExtraSlots(*this, slots);
      }
    }
  });
}

}  // namespace vespera
