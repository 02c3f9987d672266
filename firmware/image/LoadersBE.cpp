// Loaders of the big-endian image families: LoadNokia, LoadPhilips30,
// LoadThomson, LoadAsscom, LoadSonyTs1a, LoadSonyTs3 and LoadSonyTs.
#include <algorithm>
#include <cstring>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

using namespace image_detail;

namespace {


// Fills a big-endian DirLayout for entries of `entrySize` bytes. 30-byte entries get a 10-byte
// name with the address word at offset 10, and any other size gets 12 and 12. The list comes from
// FileTableListPos, so callers set that before this runs. Both biases are BaseAddr, so an address
// word minus BaseAddr gives the offset in the image.
DirLayout BELayout(const TFirmware& fw, const Directory& dir, std::uint32_t entrySize) {
  DirLayout d;
  d.bigEndian = true;
  d.entries = dir.entries;
  d.entrySize = entrySize;
  d.nameLen = entrySize == 30 ? 10 : 12;
  d.addrOffset = entrySize == 30 ? 10 : 12;
  d.countWords = dir.counts;
  d.list = fw.FileTableListPos;
  d.addrBias = fw.BaseAddr;
  d.tableBias = fw.BaseAddr;
  return d;
}

// Second area of the Nokia and Philips30 families: the first module above
// the directory and its own table, or the free-run rule (40960 bytes).
// Notes the old-data ranges.
void SecondAreaOwnTable(TFirmware& fw, const WalkResult& w) {
  const int above = FirstModuleAboveDir(fw, w);
  if (above >= 0) {
    const WalkedModule& m = w.modules[static_cast<std::size_t>(above)];
    fw.Mhw2Start = static_cast<std::uint32_t>(m.dataOffset);
    // Tables are 20 bytes per file, counted for this module and all later ones, then advanced over
    // fill words. A negative table offset is taken as 0. For example, a table at 0x1000 with 3
    // files from here on gives 0x103C before SkipFill.
    fw.Mhw2End = SkipFill(fw, static_cast<std::uint64_t>(std::max<std::int64_t>(m.tableOffset, 0)) +
                                  20 * w.FilesFrom(static_cast<std::size_t>(above)));
    NoteOldData(fw, fw.Mhw2Start, fw.Mhw2End);
  } else {
    // No module's data lies above DirPos, so the second area comes from the first run of 40960
    // 0xFF bytes. Only in this case are the file tables, FileTablePos up to the list, noted as old
    // data.
    SecondAreaFromFreeRun(fw, 40960);
    NoteOldData(fw, fw.FileTablePos, fw.FileTableListPos);
    NoteOldData(fw, fw.Mhw2Start, fw.Mhw2End);
  }
}

// Second area of the Sony TS1A and TS3 families: the first module above the
// directory and the first later table above it, or the free-run rule; then
// the old-data ranges.
void SecondAreaSony(TFirmware& fw, const WalkResult& w) {
  const int above = FirstModuleAboveDir(fw, w);
  if (above >= 0) {
    // No table limit is passed, so any later table above Mhw2Start may end the area.
    SecondAreaAbove(fw, w, above);
  } else {
    SecondAreaFromFreeRun(fw, 0x10000);
  }
  // The three ranges are noted whichever rule set the second area; a range whose end does not lie
  // above its start is not noted.
  NoteOldData(fw, fw.MhwStart, fw.DirPos);
  NoteOldData(fw, fw.FileTablePos, fw.FileTableListPos);
  NoteOldData(fw, fw.Mhw2Start, fw.Mhw2End);
}

// The 32-byte entry layout with the file-entry run and list behind the
// count words (Nokia, TS1A, TS3).
WalkResult WalkRunLayout(TFirmware& fw, TTreeNode* root, std::uint32_t headerSize, bool markers,
                         bool baseFromList) {
  ImageView img = ViewOf(fw, true);
  Directory dir = ReadDirectory(fw, img, headerSize, 32);
  // The list lies behind the run of file entries that starts at the end of the count words;
  // `markers` chooses whether the "NqNq" and fill-byte skips are used.
  fw.FileTableListPos = ListBehindRun(fw, dir.countsEnd, markers, true);
  const std::uint32_t list0 = img.Word(fw.FileTableListPos);
  // BaseAddr is chosen so that the first list word maps to the end of the count words. For
  // example, list0 0x80012340 with countsEnd 0x2340 gives BaseAddr 0x80010000.
  if (baseFromList) fw.BaseAddr = list0 - static_cast<std::uint32_t>(dir.countsEnd);
  fw.FileTablePos = list0 - fw.BaseAddr;
  // MhwStart is module 0's data offset, from the address word at byte 12 of the first entry.
  fw.MhwStart = img.Word(dir.entries + 12) - fw.BaseAddr;
  return WalkModules(fw, root, BELayout(fw, dir, 32));
}

// The 30-byte entry layout with the file-entry run and list behind the
// count words (Philips30, Thomson).
WalkResult Walk30Layout(TFirmware& fw, TTreeNode* root) {
  ImageView img = ViewOf(fw, true);
  Directory dir = ReadDirectory(fw, img, 4, 30);
  fw.FileTableListPos = ListBehindRun(fw, dir.countsEnd, false, true);
  fw.FileTablePos = img.Word(fw.FileTableListPos) - fw.BaseAddr;
  // Here module 0's address word sits at byte 10 of its 30-byte entry; BaseAddr is kept as it was
  // before the walk.
  fw.MhwStart = img.Word(dir.entries + 10) - fw.BaseAddr;
  return WalkModules(fw, root, BELayout(fw, dir, 30));
}

}  // namespace

bool TFirmware::LoadNokia(std::uint32_t S, bool ParseHdl) {
  if (!ReadImageFile(*this, Data)) return false;
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  bool ok = BuildTree(*this, [&](TTreeNode* root) {
    WalkResult w = WalkRunLayout(*this, root, 4, false, false);
    SecondAreaOwnTable(*this, w);
  });
  // The HDL table is parsed only when the tree was built and ParseHdl is set.
  if (ok && ParseHdl) LoadHdlTable(kHdlSearchStart);
  return ok;
}

bool TFirmware::LoadPhilips30(std::uint32_t Size, std::uint32_t S) {
  // The file must be exactly Size bytes long.
  if (!ReadImageOfSize(*this, Size)) return false;
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  return BuildTree(*this, [&](TTreeNode* root) { SecondAreaOwnTable(*this, Walk30Layout(*this, root)); });
}

bool TFirmware::LoadThomson(std::uint32_t S) {
  if (!ReadImageFile(*this, Data)) return false;
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    Walk30Layout(*this, root);
    // This family has no second area, so only the first area and the file tables are noted.
    NoteOldData(*this, MhwStart, DirPos);
    NoteOldData(*this, FileTablePos, FileTableListPos);
  });
}

bool TFirmware::LoadAsscom() {
  if (!ReadImageFile(*this, Data)) return false;
  // The file must be longer than 0x100000 bytes. This also keeps the 4-byte compare at 0xE1250
  // inside the file.
  if (FileSize <= 0x100000) {
    ShowError(kMsgNoDirectory);
    return false;
  }
  // The directory search starts at 0xE1250 when "boot" sits exactly there, else at 0x100000.
  const std::uint32_t S = std::memcmp(Data.data() + 0xE1250, "boot", 4) == 0 ? 0xE1250 : 0x100000;
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    ImageView img = ViewOf(*this, true);
    Directory dir = ReadDirectory(*this, img, 4, 32);
    // The list lies directly behind the count words; no run of file entries is measured.
    FileTableListPos = static_cast<std::uint32_t>(dir.countsEnd);
    FileTablePos = img.Word(FileTableListPos) - BaseAddr;
    MhwStart = img.Word(dir.entries + 12) - BaseAddr;
    WalkResult w = WalkModules(*this, root, BELayout(*this, dir, 32));
    // The tables of all modules, 20 bytes per file, end the single old-data range that starts at
    // MhwStart.
    Mhw2End = SkipFill(*this, FileTablePos + 20 * w.FilesFrom(0));
    NoteOldData(*this, MhwStart, Mhw2End);
  });
}

bool TFirmware::LoadSonyTs1a() {
  if (!ReadImageOfSize(*this, 0x200000)) return false;
  std::int64_t hit = FindInImage(*this, "boot", 0x100000, true);
  // The header is 8 bytes when "NqNq" sits right before "boot", else 4. For example, hit 0x100010
  // with "NqNq" at 0x10000C gives DirPos 0x100008. A hit closer to 0 than the header counts as not
  // found.
  DirHeaderSize = (hit >= 4 && std::memcmp(Data.data() + hit - 4, "NqNq", 4) == 0) ? 8 : 4;
  if (!FoundDirectory(*this, hit < DirHeaderSize ? -1 : hit - DirHeaderSize)) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    WalkResult w = WalkRunLayout(*this, root, DirHeaderSize, true, false);
    SecondAreaSony(*this, w);
  });
}

bool TFirmware::LoadSonyTs3(std::uint32_t S) {
  if (!ReadImageFile(*this, Raw)) return false;
  if (FileSize > 0x200000) {
    // Raw is emptied before the refusal for a file longer than 0x200000 bytes.
    Raw.clear();
    return RefuseLength(*this);
  }
  UnwrapMagicBlocks();
  // The directory is searched only after UnwrapMagicBlocks has run.
  if (!FoundDirectory(*this, FindDirectory(*this, S, 4))) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    // This family takes BaseAddr from the first list word rather than keeping the one set before.
    WalkResult w = WalkRunLayout(*this, root, 4, false, true);
    SecondAreaSony(*this, w);
  });
}

bool TFirmware::LoadSonyTs() {
  if (!ReadImageOfSize(*this, 0x100000)) return false;
  std::int64_t hit = FindInImage(*this, "boot", 0, true);
  if (!FoundDirectory(*this, hit < 4 ? -1 : hit - 4)) return false;
  return BuildTree(*this, [&](TTreeNode* root) {
    ImageView img = ViewOf(*this, true);
    Directory dir = ReadDirectory(*this, img, 4, 30);
    // The first file table starts right behind the count words.
    FileTablePos = static_cast<std::uint32_t>(dir.countsEnd);
    // The list of file-table addresses: the first place the first table's address is stored.
    std::uint8_t address[4];
    // The table's address is written big-endian so the byte search matches it as stored in the
    // image; when it is not found, BadImage ends the load.
    WriteBE(address, FileTablePos + BaseAddr, 4);
    std::int64_t list = FindInImage(*this, std::string_view(reinterpret_cast<const char*>(address), 4), 0, false);
    if (list < 0) throw BadImage{};
    FileTableListPos = static_cast<std::uint32_t>(list);
    MhwStart = img.Word(dir.entries + 10) - BaseAddr;
    WalkResult w = WalkModules(*this, root, BELayout(*this, dir, 30));
    const std::uint64_t p = FileTablePos + 20 * w.FilesFrom(0);
    const std::uint32_t len = img.Length();
    // When p lies inside the image, Mhw2End is p plus the run MeasureEntryRun measures from there,
    // bounded by the bytes left; otherwise it is p clamped into the image.
    Mhw2End = p < len ? static_cast<std::uint32_t>(p) +
                            MeasureEntryRun(Data.data() + p, static_cast<std::uint32_t>(len - p))
                      : ClampToImage(*this, p);
    NoteOldData(*this, MhwStart, DirPos);
  });
}

}  // namespace vespera
