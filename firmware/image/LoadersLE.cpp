// Loaders of the little-endian image families: LoadLE32, LoadLE16,
// LoadPhilipsNds, LoadModuleAddFlash and LoadPioneer.
#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

using namespace image_detail;

namespace {

// Chooses by kind which file lengths ParseLE32 accepts, and any kind not listed is refused. For
// example, kind 27 with 0x150000 bytes passes because 0x140002 <= 0x150000 <= 0x180000, while kind
// 26 passes only at exactly 0x180000.
bool LE32SizeAccepted(std::uint8_t type, std::uint32_t size) {
  switch (type) {
    case 26: return size == 0x180000;
    case 27: return size >= 0x140002 && size <= 0x180000;
    case 28: return size == 0x200000;
    case 29: return size >= 0x11FC80 && size <= 0x180000;
    case 11: return size == 0x100000;
    case 30: return size >= 0x130000 && size <= 0x180000;
    case 2: return size == 0x200000 || size == 0x180000;
    case 8: return size == 0x200000 || size == 0x170000;
    case 9: case 10: case 15: case 18: case 20: return size == 0x200000;
    default: return false;
  }
}

// The walk over a directory read by ReadDirectory.
DirLayout LELayout(const Directory& dir, std::uint32_t entrySize, std::uint64_t list, std::int64_t addrBias,
                   std::int64_t tableBias) {
  // Copies the directory's entry and count-word positions and adds the entry size, the list
  // position and the two biases that WalkModules receives.
  DirLayout d;
  d.entries = dir.entries;
  d.entrySize = entrySize;
  d.countWords = dir.counts;
  d.list = list;
  d.addrBias = addrBias;
  d.tableBias = tableBias;
  return d;
}

// The LE32 layout once the file is in Data.
bool ParseLE32(TFirmware& fw, std::uint32_t S) {
  // The length is checked before any search, so a file of the wrong length goes to RefuseLength
  // without a directory scan.
  if (!LE32SizeAccepted(fw.FwType, fw.FileSize)) return RefuseLength(fw);
  // "/TS6/" is looked for in the pass that finds the directory. With the
  // option "Delete old data when saving" the old data does not count: a
  // text that pass found is then looked for again outside the old-data
  // ranges.
  const DirectoryAndText found = FindDirectoryAndText(fw, S, 4, "/TS6/");
  // Without a directory position the load ends here and returns false.
  if (!FoundDirectory(fw, found.dirPos)) return false;
  // Everything below runs in BuildTree's callback on the tree root, and the checks at its end
  // throw BadImage to reject the image.
  return BuildTree(fw, [&](TTreeNode* root) {
    ImageView img = ViewOf(fw, false);
    const std::uint32_t len = img.Length();
    const std::uint8_t* data = fw.Data.data();
    const Directory dir = ReadDirectory(fw, img, 4, 32);
    // f is the position just behind the directory's count words, and the file-table list is looked
    // for behind the run that follows it.
    const std::uint64_t f = dir.countsEnd;
    fw.FileTableListPos = ListBehindRun(fw, f, false, false);
    const std::uint32_t list0 = img.Word(fw.FileTableListPos);
    // For these kinds BaseAddr is derived so that the first list word maps onto f. For example,
    // list0 0x40512340 and f 0x12340 give BaseAddr 0x40500000, so FileTablePos becomes f.
    if (fw.FwType == 8 || fw.FwType == 10 || fw.FwType == 20)
      fw.BaseAddr = list0 - static_cast<std::uint32_t>(f);
    // The word 16 bytes into the directory (4-byte header plus 12) is an address, and subtracting
    // BaseAddr turns it into a file offset.
    fw.MhwStart = img.Word(fw.DirPos + 4 + 12) - fw.BaseAddr;
    fw.FileTablePos = list0 - fw.BaseAddr;

    // The 32-byte entries, and the addresses in both directory and file table, are rebased by
    // BaseAddr.
    WalkResult w = WalkModules(fw, root, LELayout(dir, 32, fw.FileTableListPos, fw.BaseAddr, fw.BaseAddr));

    // A negative result means no module lies above the directory. It decides how the second area
    // is found and which old-data ranges are noted below.
    const int above = FirstModuleAboveDir(fw, w);
    if (above >= 0) {
      SecondAreaAbove(fw, w, above, len);
    } else {
      SecondAreaFromFreeRun(fw, 0x10000);
    }
    // These fixed bounds come after the area calls above and replace what those calls set for
    // kinds 8, 9, 15 and 18.
    switch (fw.FwType) {
      case 8: fw.Mhw2Start = 0x4C1A0; fw.Mhw2End = 0x59FF0; break;
      case 9: fw.MhwEnd = 0x10CEF4; break;
      case 15: fw.Mhw2Start = 0x18E480; fw.Mhw2End = 0x1DFC00; break;
      case 18: fw.Mhw2Start = 0x193018; fw.Mhw2End = 0x1DFE0E; break;
      default: break;
    }
    // For kind 9 with no module above the directory, the file table's end is the free run
    // FindFreeRun finds from FileTablePos on, moved past fill. The bound check keeps the pointer
    // and length inside the image.
    if (fw.FwType == 9 && above < 0 && fw.FileTablePos < len) {
      std::uint32_t run = TFirmware::FindFreeRun(data + fw.FileTablePos, len - fw.FileTablePos, 20);
      fw.FileTableEnd = SkipFill(fw, static_cast<std::uint64_t>(fw.FileTablePos) + run);
    }

    // Kind 9 uses its fixed MhwEnd as the end of this range, and the other kinds end it at the
    // directory.
    NoteOldData(fw, fw.MhwStart, fw.FwType == 9 ? fw.MhwEnd : fw.DirPos);
    if (above >= 0) {
      if (fw.FwType == 15 || fw.FwType == 18)
        NoteOldData(fw, fw.FileTablePos, fw.DirPos);
      else
        NoteOldData(fw, fw.Mhw2Start, fw.Mhw2End);
    } else {
      NoteOldData(fw, fw.FileTablePos, fw.FwType == 9 ? fw.FileTableEnd : fw.FileTableListPos);
      NoteOldData(fw, fw.Mhw2Start, fw.Mhw2End);
    }

    // Acceptance: files were found, and "/TS6/" marks the BCT-16xx images only.
    if (w.modulesWithFiles == 0) throw BadImage{};
    // Without a text anywhere there is none outside the old data either.
    const bool ts6 = (fw.DeleteOldData && found.textPos >= 0 ? FindOutsideOldData(fw, "/TS6/") : found.textPos) > 0;
    if (fw.FwType != 29 && ts6) throw BadImage{};
    // A kind-29 image of exactly 0x180000 bytes must carry the text, while other kind-29 lengths
    // pass either way.
    if (fw.FwType == 29 && fw.FileSize == 0x180000 && !ts6) throw BadImage{};
  });
}

}  // namespace

// The whole file is read into Data, and a failed read returns false before the length check.
bool TFirmware::LoadLE32(std::uint32_t S) {
  if (!ReadImageFile(*this, Data)) return false;
  return ParseLE32(*this, S);
}

// The file must be Size or Size + 2 bytes long. A 0x200000-byte file is instead parsed as LE32
// with BaseAddr 0x40500000 and search start 0x10000, and S is not used for it.
bool TFirmware::LoadLE16(std::uint32_t Size, std::uint32_t S) {
  if (!ReadImageFile(*this, Data)) return false;
  if (FileSize != Size && FileSize != Size + 2) {
    if (FileSize == 0x200000) {
      BaseAddr = 0x40500000;
      return ParseLE32(*this, 0x10000);
    }
    return RefuseLength(*this);
  }
  // A missing directory ends the load with false.
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    ImageView img = ViewOf(*this, false);
    const Directory dir = ReadDirectory(*this, img, 4, 16);
    // Each entry is 16 bytes, so 40 entries give 640. That amount is added to MhwStart and taken
    // off the address bias below.
    ModuleEntryBytes = 16 * DirEntryCount;
    const std::uint64_t f = dir.countsEnd;
    std::uint32_t tableBase;
    // Kind 4 uses fixed positions and rebases the file table by BaseAddr2 instead of BaseAddr.
    if (FwType == 4) {
      FileTableListPos = 0x1016B0;
      BaseAddr = 0xC03000F8;
      BaseAddr2 = 0xC0167FB0;
      FileTablePos = 0x130050;
      FileTableEnd = 0x134254;
      tableBase = BaseAddr2;
    } else {
      FileTableListPos = ListBehindRun(*this, f, false, false);
      // BaseAddr is derived so that the first list word maps onto f, which makes the file table
      // start at f.
      BaseAddr = img.Word(FileTableListPos) - static_cast<std::uint32_t>(f);
      FileTablePos = static_cast<std::uint32_t>(f);
      tableBase = BaseAddr;
    }
    // For example, a word 0xC0301000 with BaseAddr 0xC03000F8 gives 0xF08, and 640 entry bytes
    // make MhwStart 0x1188.
    MhwStart = img.Word(DirPos + 4 + 12) - BaseAddr + ModuleEntryBytes;

    WalkModules(*this, root,
                LELayout(dir, 16, FileTableListPos, static_cast<std::int64_t>(BaseAddr) - ModuleEntryBytes, tableBase));
  });
}

// The image must have exactly Size bytes. BaseAddr is fixed by kind, and the file table lies a
// fixed distance below the directory.
bool TFirmware::LoadPhilipsNds(std::uint32_t Size, std::uint32_t S) {
  if (!ReadImageOfSize(*this, Size)) return false;
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    ImageView img = ViewOf(*this, false);
    const Directory dir = ReadDirectory(*this, img, 4, 16);
    FileTableListPos = ListBehindRun(*this, dir.countsEnd, false, false);
    BaseAddr = (FwType == 13 || FwType == 14) ? 0x401FFED0 : 0xC057FE28;
    FileTablePos = DirPos - 0x40E98;
    MhwStart = img.Word(DirPos + 4 + 12) - BaseAddr;

    WalkModules(*this, root, LELayout(dir, 16, FileTableListPos, BaseAddr, BaseAddr));

    // Only kinds 14 and 17 set a second area here; other kinds leave Mhw2Start and Mhw2End as they
    // were.
    if (FwType == 14 || FwType == 17) {
      Mhw2Start = FwType == 14 ? 0x18E250 : 0x192C00;
      Mhw2End = 0x1B07E0;
    }
  });
}

// The directory starts 16 bytes after the found text, which is the length of "MODULE ADD.FLASH".
bool TFirmware::LoadModuleAddFlash(std::uint32_t Size, std::uint32_t S) {
  if (!ReadImageOfSize(*this, Size)) return false;
  std::int64_t hit = FindInImage(*this, "MODULE ADD.FLASH", S, false);
  if (hit < 0) {
    ShowError(kMsgNoDirectory);
    return false;
  }
  DirPos = static_cast<std::uint32_t>(hit + 16);
  return BuildTree(*this, [&](TTreeNode* root) {
    ImageView img = ViewOf(*this, false);
    const std::uint32_t len = img.Length();
    const std::uint8_t* data = Data.data();
    ModuleCount = img.Word(DirPos);
    if (!img.Holds(DirPos + 16, 0)) throw BadImage{};
    // DirEntryCount is counted twice. The first count over 32-byte entries places g behind them.
    // The second count, over 4-byte words at g, is kept and sizes the count words, the list and
    // the file table.
    DirEntryCount = CountByAddress(data + DirPos + 16, len - (DirPos + 16), BaseAddr, 32, false);
    const std::uint32_t g = SkipFill(*this, DirPos + 4 + 32ull * DirEntryCount);
    // A g beyond the image throws before anything at g is read.
    if (g > len) throw BadImage{};
    DirEntryCount = CountByAddress(data + g, len - g, 0x10000, 4, true);
    FileTableListPos = ClampToImage(*this, g + 4ull * DirEntryCount);
    FileTablePos = SkipFill(*this, FileTableListPos + 4ull * DirEntryCount);
    // BaseAddr2 makes the first list word map onto FileTablePos.
    BaseAddr2 = img.Word(FileTableListPos) - FileTablePos;
    MhwStart = img.Word(DirPos + 4 + 12) - BaseAddr;

    DirLayout d;
    d.entries = DirPos + 4;
    d.countWords = g;
    d.list = FileTableListPos;
    d.addrBias = BaseAddr;
    d.tableBias = BaseAddr2;
    // Files whose data lies above MhwStart widen MhwEnd, those below widen Mhw2End, and a file
    // exactly at MhwStart widens neither.
    const std::int64_t firstArea = MhwStart;
    auto onFile = [&](const WalkedModule& m, std::uint64_t end) {
      std::uint32_t e = ClampToImage(*this, end);
      if (m.dataOffset > firstArea) MhwEnd = std::max(MhwEnd, e);
      if (m.dataOffset < firstArea) Mhw2End = std::max(Mhw2End, e);
    };
    // After each module both ends are rounded up to 4, so 0x1235 becomes 0x1238.
    auto onModule = [&](const WalkedModule&) {
      MhwEnd = ClampToImage(*this, (static_cast<std::uint64_t>(MhwEnd) + 3) & ~3ull);
      Mhw2End = ClampToImage(*this, (static_cast<std::uint64_t>(Mhw2End) + 3) & ~3ull);
    };
    WalkResult w = WalkModules(*this, root, d, onFile, onModule);

    MhwEnd = SkipFill(*this, MhwEnd);
    // The file table has 20 bytes per file, so 50 files from 0x8000 put Mhw2Start at 0x83E8.
    Mhw2Start = ClampToImage(*this, FileTablePos + 20 * w.FilesFrom(0));
    // If Mhw2End is still 0 here, the second area is empty and starts and ends at Mhw2Start.
    if (Mhw2End == 0) Mhw2End = Mhw2Start;
    Mhw2End = SkipFill(*this, Mhw2End);
  });
}

bool TFirmware::LoadPioneer(std::uint32_t S) {
  if (!ReadImageFile(*this, Data)) return false;
  bool sizeOk = (FwType == 22 && FileSize == 0x100000) || (FwType == 24 && FileSize == 0x200000) ||
                (FwType == 25 && (FileSize == 0x100000 || FileSize == 0x200000));
  if (!sizeOk) {
    return RefuseLength(*this);
  }
  // A 2 MB kind-25 image uses base 0x7FE00000, and the directory search starts 1 MB higher.
  if (FwType == 25 && FileSize == 0x200000) {
    BaseAddr = 0x7FE00000;
    S += 0x100000;
  }
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    ImageView img = ViewOf(*this, false);
    const Directory dir = ReadDirectory(*this, img, 4, 32);
    // The list lies directly behind the count words, not behind a run as in the other loaders.
    FileTableListPos = static_cast<std::uint32_t>(dir.countsEnd);
    FileTablePos = img.Word(FileTableListPos) - BaseAddr;
    MhwStart = img.Word(DirPos + 4 + 12) - BaseAddr;

    WalkResult w = WalkModules(*this, root, LELayout(dir, 32, FileTableListPos, BaseAddr, BaseAddr));

    const int above = FirstModuleAboveDir(*this, w);
    if (above >= 0) {
      SecondAreaAbove(*this, w, above);
    } else {
      // With no module above the directory, the second area runs from offset 16 to the end of the
      // file table, past fill.
      Mhw2Start = 16;
      Mhw2End = SkipFill(*this, FileTablePos + 20 * w.FilesFrom(0));
    }
    NoteOldData(*this, MhwStart, DirPos);
    NoteOldData(*this, Mhw2Start, Mhw2End);
    if (w.modulesWithFiles == 0) throw BadImage{};
  });
}

}  // namespace vespera
