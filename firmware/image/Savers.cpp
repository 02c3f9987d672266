// Savers of the directory-based image families: each rebuilds the module
// directory, the file tables and the file data of its layout in a copy of
// the loaded image, writes the fonts and checksums back and writes the copy.
#include <algorithm>
#include <cstring>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/SaveSupport.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

using namespace image_detail;

namespace {

std::uint64_t AlignUp(std::uint64_t v, std::uint32_t mask) { return (v + mask) & ~std::uint64_t{mask}; }

// The second data area, empty when the loader found none.
Range SecondArea(const TFirmware& fw) {
  if (fw.Mhw2Start == 0 || fw.Mhw2End <= fw.Mhw2Start) return {fw.Mhw2Start, fw.Mhw2Start};
  return {fw.Mhw2Start, fw.Mhw2End};
}

std::uint64_t SecondRoom(const TFirmware& fw) {
  const Range r = SecondArea(fw);
  return r.end - r.start;
}

std::uint64_t Room(std::uint64_t start, std::uint64_t end) { return end > start ? end - start : 0; }

// The image as loaded, its old data cleared when the option says so, in the
// buffer an earlier image or save left behind when there is one (copied
// over, not zero-filled first); Finish gives it back.
ImageBuffer WorkingCopy(const TFirmware& fw, std::uint64_t length) {
  length = std::min<std::uint64_t>(length, fw.ImageLength());
  ImageBuffer image = TakeImageBuffer();
  image.assign(fw.Data.begin(), fw.Data.begin() + static_cast<std::ptrdiff_t>(length));
  ClearOldData(fw, image);
  return image;
}

// The data area below the directory, or up to the end of the image for data
// that lies above it.
Range DataBelowDirectory(const TFirmware& fw, std::uint64_t imageLen) {
  return {fw.MhwStart, fw.MhwStart < fw.DirPos ? fw.DirPos : imageLen};
}

// The "in place" layout: data from MhwStart one module behind the other,
// every file entry from FileTablePos on.
std::vector<ModulePlace> PlaceInPlace(const TFirmware& fw, const SaveTree& tree, std::uint32_t mask,
                                      std::int64_t dataBias, std::uint32_t tableBase, Range dataArea,
                                      Range tableArea) {
  std::vector<ModulePlace> places;
  std::uint64_t pos = fw.MhwStart, files = 0;
  for (const SaveModule& m : tree.modules) {
    ModulePlace p;
    p.data = pos;
    p.table = fw.FileTablePos + kFileEntryBytes * files;
    p.dataAddress = static_cast<std::uint32_t>(static_cast<std::int64_t>(pos) + dataBias);
    p.tableAddress = static_cast<std::uint32_t>(p.table + tableBase);
    p.dataArea = dataArea;
    p.tableArea = tableArea;
    places.push_back(p);
    pos = AlignUp(pos + m.bytes, mask);
    files += m.FileCount();
  }
  return places;
}

// The "spill" layout of the 32-byte directories: modules go into the main
// area, their file entries into the main tables, until one does not fit;
// from that module on everything goes into the second area, the data from
// Mhw2Start and the file entries behind all of it.
struct SpillRule {
  std::uint64_t mainEnd;     // the main data area ends here
  std::uint64_t tableEnd;    // the main file tables end here
  std::uint64_t testWhileBelow;  // the spill is tested while pos lies below this
  bool tablesStay = false;   // types 15 and 18: the file entries never move
};

std::vector<ModulePlace> PlaceWithSpill(const TFirmware& fw, const SaveTree& tree, const SpillRule& rule) {
  std::vector<ModulePlace> places;
  const Range second = SecondArea(fw);
  const Range mainData{fw.MhwStart, rule.mainEnd}, mainTables{fw.FileTablePos, rule.tableEnd};
  std::uint64_t pos = fw.MhwStart, tpos = fw.FileTablePos, i = 0;
  bool spilled = false;
  for (std::size_t k = 0; k < tree.modules.size(); ++k) {
    const SaveModule& m = tree.modules[k];
    const std::uint64_t a = m.Aligned(3);
    if (!spilled && pos < rule.testWhileBelow) {
      const bool tablesFull = !rule.tablesStay && tpos + kFileEntryBytes * (i + m.FileCount()) > rule.tableEnd;
      if (tablesFull || pos + a > rule.mainEnd) {
        spilled = true;
        pos = second.start;
        if (!rule.tablesStay) {
          tpos = second.start + tree.Total(3, k);
          i = 0;
        }
      }
    }
    ModulePlace p;
    p.data = pos;
    p.table = tpos + kFileEntryBytes * i;
    p.dataAddress = static_cast<std::uint32_t>(pos + fw.BaseAddr);
    p.tableAddress = static_cast<std::uint32_t>(p.table + fw.BaseAddr);
    p.dataArea = spilled ? second : mainData;
    p.tableArea = spilled && !rule.tablesStay ? second : mainTables;
    places.push_back(p);
    pos = AlignUp(pos + m.bytes, 3);
    i += m.FileCount();
  }
  return places;
}

// The spill rule of SaveLE32, SaveSonyTs1a and SaveSonyTs3 for every type
// but 9, 15 and 18.
SpillRule CommonSpill(const TFirmware& fw) {
  return {fw.DirPos, fw.FileTableListPos, fw.FileTableListPos, false};
}

// The end of the main file tables in the capacity count.
std::uint64_t MainTableEnd(const TFirmware& fw, int type) {
  return type == 9 ? fw.FileTableEnd : fw.FileTableListPos;
}

// The files of the first module that overflows the main data area or the
// main file tables, and of every later module.
std::uint32_t CountBeyond(const TFirmware& fw, const SaveTree& tree, int type) {
  const std::uint64_t room = Room(fw.MhwStart, fw.DirPos), tableEnd = MainTableEnd(fw, type);
  std::uint64_t data = 0, files = 0;
  for (std::size_t k = 0; k < tree.modules.size(); ++k) {
    data += tree.modules[k].Aligned(3);
    files += tree.modules[k].FileCount();
    if (data > room || fw.FileTablePos + kFileEntryBytes * files > tableEnd)
      return static_cast<std::uint32_t>(tree.FilesFrom(k));
  }
  return 0;
}

bool TooManyModules(const TFirmware& fw, const SaveTree& tree) { return tree.modules.size() > fw.DirEntryCount; }

// Checksums, then the file; the working copy's buffer is kept for the next one.
bool Finish(const TFirmware& fw, ImageBuffer& image) {
  WriteChecksums(fw, image);
  const bool written = WriteSavedImage(fw, image, image.size());
  KeepImageBuffer(std::move(image));
  return written;
}

// The six clean-up ranges of SaveLE16 and SavePhilips30 (ends exclusive).
void CleanSixRanges(const TFirmware& fw, std::span<std::uint8_t> image, const SaveTree& tree,
                    std::uint64_t dataTotal, std::uint32_t entrySize) {
  const std::uint64_t n = tree.modules.size(), q = fw.DirEntryCount, f = tree.files;
  const std::uint64_t entries = fw.DirPos + 4ull;
  FillRange(image, fw.MhwStart, fw.MhwStart + dataTotal, 0x00);
  FillRange(image, fw.MhwStart + dataTotal, fw.DirPos, 0xFF);
  FillRange(image, entries + entrySize * n, entries + entrySize * q, 0xFF);
  FillRange(image, entries + entrySize * q + 4 * n, fw.FileTablePos, 0xFF);
  FillRange(image, fw.FileTablePos + kFileEntryBytes * f, fw.FileTableListPos, 0xFF);
  FillRange(image, fw.FileTableListPos + 4 * n, fw.FileTableListPos + 4 * q, 0xFF);
}

// The saver of the in-place big-endian 30-byte families (SonyTs, Thomson,
// Philips30): align 2, data below the directory, entries from FileTablePos.
bool SaveInPlace30(TFirmware& fw, const SaveTree& tree, std::uint64_t tableEnd, bool cleanSix) {
  const std::uint64_t len = fw.FileSize;
  const std::uint64_t t2 = tree.Total(1);
  if (TooManyModules(fw, tree) || fw.FileTablePos + kFileEntryBytes * tree.files > tableEnd ||
      fw.MhwStart + t2 > fw.DirPos)
    return RefuseTooManyFiles();
  const DirectoryFormat dir = LoadedDirectory(fw, true, 30);
  const auto places = PlaceInPlace(fw, tree, 1, fw.BaseAddr, fw.BaseAddr, {fw.MhwStart, fw.DirPos},
                                   {fw.FileTablePos, tableEnd});
  if (!PlanFits(fw, tree, places, dir, len)) return RefuseTooManyFiles();
  if (RefuseOverHeldAreas(fw, tree, places, dir)) return false;
  ImageBuffer image = WorkingCopy(fw, len);
  if (cleanSix && fw.DeleteOldData) CleanSixRanges(fw, image, tree, t2, 30);
  WriteDirectoryAndFiles(image, tree, places, dir);
  return Finish(fw, image);
}

// SaveLE32 and the big-endian families that share its placement.
enum class SpillFamily { LE32, SonyTs1a, SonyTs3 };

bool SaveSpillFamily(TFirmware& fw, SpillFamily family) {
  const SaveTree tree = ReadSaveTree(fw);
  const std::uint64_t len = fw.FileSize;
  const std::uint8_t type = fw.FwType;
  const bool le32 = family == SpillFamily::LE32;
  if (TooManyModules(fw, tree)) return le32 ? RefuseNoFreeSpace() : RefuseTooManyFiles();

  SpillRule rule = CommonSpill(fw);
  const std::uint64_t t = tree.Total(3);
  if (le32 && type == 9) {
    if (t > Room(fw.MhwStart, fw.MhwEnd)) return RefuseNoFreeSpace();
    rule = {fw.MhwEnd, fw.FileTableEnd, fw.MhwEnd, false};
  } else if (le32 && (type == 15 || type == 18)) {
    const std::uint64_t most = type == 15 ? 1200 : 1000;
    if (tree.files > most || t > Room(fw.MhwStart, fw.FileTablePos) + SecondRoom(fw)) return RefuseNoFreeSpace();
    // The main data area ends at the file tables, and never past the directory.
    std::uint64_t mainEnd = fw.FileTablePos;
    if (fw.MhwStart < fw.DirPos) mainEnd = std::min<std::uint64_t>(mainEnd, fw.DirPos);
    const std::uint64_t tableEnd = fw.FileTableListPos > fw.FileTablePos ? fw.FileTableListPos : fw.DirPos;
    rule = {mainEnd, tableEnd, fw.FileTablePos, true};
  } else if (le32) {
    if (t + kFileEntryBytes * CountBeyond(fw, tree, type) > Room(fw.MhwStart, fw.DirPos) + SecondRoom(fw))
      return RefuseNoFreeSpace();
  }

  const bool be = !le32;
  DirectoryFormat dir = LoadedDirectory(fw, be, 32);
  const auto places = PlaceWithSpill(fw, tree, rule);
  if (!PlanFits(fw, tree, places, dir, len)) return le32 ? RefuseNoFreeSpace() : RefuseTooManyFiles();
  if (RefuseOverHeldAreas(fw, tree, places, dir)) return false;

  ImageBuffer image = WorkingCopy(fw, len);
  WriteDirectoryAndFiles(image, tree, places, dir);
  if (family == SpillFamily::SonyTs1a && fw.DirHeaderSize == 8) StrToFixedBytes(image.data() + fw.DirPos + 4, "NqNq", 4);

  switch (family) {
    case SpillFamily::LE32: {
      if (!fw.HasFonts) {
        RestoreGlyphArea(fw, image);
        break;
      }
      const bool contiguous = type == 8 || type == 10 || type == 20;
      if (!RunFontStep(fw, image, {contiguous ? FontCheck::ContiguousLE : FontCheck::EachFontLE, false, false}))
        return false;
      break;
    }
    case SpillFamily::SonyTs1a:
      if (!RunFontStep(fw, image, {FontCheck::EachFontBE, true, false})) return false;
      break;
    case SpillFamily::SonyTs3: {
      if (!RunFontStep(fw, image, {FontCheck::ContiguousBE, true, false})) return false;
      // The blocks go into Raw, which keeps them only once the file is written.
      ImageBuffer before = fw.Raw;
      fw.WrapMagicBlocks(image.data());
      if (WriteSavedImage(fw, fw.Raw, fw.FileSize)) return true;
      fw.Raw = std::move(before);
      return false;
    }
  }
  return Finish(fw, image);
}

}  // namespace

std::uint32_t TFirmware::CountFilesBeyondCapacity() const { return CountBeyond(*this, ReadSaveTree(*this), FwType); }

std::uint32_t CountFilesBeyondCapacity(int FwType) {
  return CurrentFirmware ? CountBeyond(*CurrentFirmware, ReadSaveTree(*CurrentFirmware), FwType) : 0;
}

std::uint32_t TFirmware::FontGlyphBytes(const TMHWFont* Fonts, int FontIndex, int FirstChar, bool Round4) {
  return Fonts ? Fonts->GlyphBytes(FontIndex, FirstChar, Round4) : 0;
}

// A save that is refused or fails leaves the image as it was: loaded, and
// saveable again once the user has made room.
bool TFirmware::SaveAsscom() {
  const SaveTree tree = ReadSaveTree(*this);
  const std::uint64_t len = FileSize;
  if (TooManyModules(*this, tree) || FileTablePos + kFileEntryBytes * tree.files > Mhw2End)
    return RefuseTooManyFiles();
  const DirectoryFormat dir = LoadedDirectory(*this, true, 32);
  const auto places = PlaceInPlace(*this, tree, 3, BaseAddr, BaseAddr, DataBelowDirectory(*this, len),
                                   {FileTablePos, Mhw2End});
  if (!PlanFits(*this, tree, places, dir, len)) return RefuseTooManyFiles();
  if (RefuseOverHeldAreas(*this, tree, places, dir)) return false;
  ImageBuffer image = WorkingCopy(*this, len);
  WriteDirectoryAndFiles(image, tree, places, dir);
  if (!RunFontStep(*this, image, {FontCheck::ContiguousBE, true, true})) return false;
  return Finish(*this, image);
}

bool TFirmware::SaveSonyTs() { return SaveInPlace30(*this, ReadSaveTree(*this), Mhw2End, false); }

bool TFirmware::SaveThomson() { return SaveInPlace30(*this, ReadSaveTree(*this), FileTableListPos, false); }

bool TFirmware::SavePhilips30() {
  const SaveTree tree = ReadSaveTree(*this);
  if (TooManyModules(*this, tree) || FileTablePos + kFileEntryBytes * tree.files > FileTableListPos ||
      MhwStart + tree.Total(1) > DirPos)
    return RefuseTooManyFiles();
  if (tree.modules.empty() || tree.modules[0].name != "boot") {
    ShowError(kMsgBootFirst);
    return false;
  }
  return SaveInPlace30(*this, tree, FileTableListPos, true);
}

bool TFirmware::SaveLE16() {
  if (FwType == 28 && BaseAddr == 0x40500000) return SaveLE32();
  const SaveTree tree = ReadSaveTree(*this);
  const std::uint64_t len = FileSize;
  const std::uint64_t t = tree.Total(3);
  const std::uint64_t tableEnd = FwType == 4 ? FileTableEnd : FileTableListPos;
  if (TooManyModules(*this, tree) || MhwStart + t > DirPos || FileTablePos + kFileEntryBytes * tree.files > tableEnd)
    return RefuseTooManyFiles();
  const DirectoryFormat dir = LoadedDirectory(*this, false, 16);
  const std::uint32_t tableBase = FwType == 4 ? BaseAddr2 : BaseAddr;
  const auto places = PlaceInPlace(*this, tree, 3, static_cast<std::int64_t>(BaseAddr) - ModuleEntryBytes, tableBase,
                                   {MhwStart, DirPos}, {FileTablePos, tableEnd});
  if (!PlanFits(*this, tree, places, dir, len)) return RefuseTooManyFiles();
  if (RefuseOverHeldAreas(*this, tree, places, dir)) return false;
  ImageBuffer image = WorkingCopy(*this, len);
  if (DeleteOldData) CleanSixRanges(*this, image, tree, t, 16);
  WriteDirectoryAndFiles(image, tree, places, dir);
  return Finish(*this, image);
}

bool TFirmware::SaveLE32() { return SaveSpillFamily(*this, SpillFamily::LE32); }
bool TFirmware::SaveSonyTs1a() { return SaveSpillFamily(*this, SpillFamily::SonyTs1a); }
bool TFirmware::SaveSonyTs3() { return SaveSpillFamily(*this, SpillFamily::SonyTs3); }

bool TFirmware::SaveModuleAddFlash() {
  const SaveTree tree = ReadSaveTree(*this);
  const std::uint64_t len = FileSize;
  if (TooManyModules(*this, tree)) return RefuseTooManyFiles();
  // The second data area starts right behind the file entries.
  const std::uint64_t tablesEnd = FileTablePos + kFileEntryBytes * tree.files;
  if (tablesEnd > len) return RefuseTooManyFiles();
  // Taken into Mhw2Start once the image is written: a refused save leaves it.
  const std::uint32_t mhw2Start = static_cast<std::uint32_t>(tablesEnd);
  const Range second{mhw2Start, std::max<std::uint64_t>(mhw2Start, Mhw2End)};
  const Range mainArea{MhwStart, std::max(MhwStart, MhwEnd)};
  if (tree.Total(3) > (mainArea.end - mainArea.start) + (second.end - second.start)) return RefuseTooManyFiles();

  DirectoryFormat dir = LoadedDirectory(*this, false, 32);
  dir.counts = static_cast<std::uint64_t>(FileTableListPos) - 4ull * DirEntryCount;
  std::vector<ModulePlace> places;
  std::uint64_t pos = MhwStart, files = 0;
  for (const SaveModule& m : tree.modules) {
    if (pos > mhw2Start && pos + m.Aligned(3) > MhwEnd) pos = mhw2Start;
    ModulePlace p;
    p.data = pos;
    p.table = FileTablePos + kFileEntryBytes * files;
    p.dataAddress = static_cast<std::uint32_t>(pos + BaseAddr);
    p.tableAddress = static_cast<std::uint32_t>(p.table + BaseAddr2);
    p.dataArea = pos >= mainArea.start ? mainArea : second;
    p.tableArea = {FileTablePos, tablesEnd};
    places.push_back(p);
    pos = AlignUp(pos + m.bytes, 3);
    files += m.FileCount();
  }
  if (!PlanFits(*this, tree, places, dir, len)) return RefuseTooManyFiles();
  if (RefuseOverHeldAreas(*this, tree, places, dir)) return false;
  // The areas keep the bytes the image held where no file goes.
  ImageBuffer image = WorkingCopy(*this, len);
  WriteDirectoryAndFiles(image, tree, places, dir);
  if (!Finish(*this, image)) return false;
  Mhw2Start = mhw2Start;
  return true;
}

bool TFirmware::SavePhilipsNds() {
  const SaveTree tree = ReadSaveTree(*this);
  const std::uint64_t len = FileSize;
  const Range mainArea{MhwStart, std::max(MhwStart, DirPos)};
  const Range second = Mhw2Start != 0 ? SecondArea(*this) : Range{0, 0};
  const std::uint64_t mainRoom = mainArea.end - mainArea.start, secondRoom = second.end - second.start;
  if (TooManyModules(*this, tree) || tree.modules.size() > 39 ||
      tree.Total(3) + kFileEntryBytes * tree.files > mainRoom + secondRoom)
    return RefuseTooManyFiles();

  const DirectoryFormat dir = LoadedDirectory(*this, false, 16);
  std::vector<ModulePlace> places;
  std::uint64_t pos = MhwStart, remainder = mainRoom;
  bool inSecond = false;
  for (const SaveModule& m : tree.modules) {
    const std::uint64_t need = m.Aligned(3) + kFileEntryBytes * m.FileCount();
    if (!inSecond && remainder < need) {
      inSecond = true;
      pos = second.start;
      remainder = secondRoom;
    }
    ModulePlace p;
    p.data = pos;
    p.table = pos + m.Aligned(3);
    p.dataAddress = static_cast<std::uint32_t>(pos + BaseAddr);
    p.tableAddress = static_cast<std::uint32_t>(p.table + BaseAddr);
    p.dataArea = p.tableArea = inSecond ? second : mainArea;
    places.push_back(p);
    pos += need;
    remainder = remainder > need ? remainder - need : 0;
  }
  if (!PlanFits(*this, tree, places, dir, len)) return RefuseTooManyFiles();
  if (RefuseOverHeldAreas(*this, tree, places, dir)) return false;

  ImageBuffer image = WorkingCopy(*this, len);
  if (DeleteOldData) {
    FillRange(image, MhwStart, DirPos, 0xFF);
    FillRange(image, Mhw2Start, Mhw2End, 0xFF);
  }
  // The bytes between a module's data and its file entries keep what the
  // image held there.
  WriteDirectoryAndFiles(image, tree, places, dir);
  if (HasFonts && !RunFontStep(*this, image, {FontCheck::EachFontLE, false, false})) return false;
  if (!HasFonts) RestoreGlyphArea(*this, image);
  return Finish(*this, image);
}

bool TFirmware::SavePioneer() {
  const SaveTree tree = ReadSaveTree(*this);
  const std::uint64_t len = FileSize;
  if (TooManyModules(*this, tree)) return RefuseTooManyFiles();
  const Range second = SecondArea(*this);
  if (tree.Total(3) + kFileEntryBytes * CountBeyond(*this, tree, FwType) > Room(MhwStart, DirPos) + SecondRoom(*this))
    return RefuseNoFreeSpace(UpperHexNumber(Mhw2End, 6));

  // The main file tables end at whatever follows them.
  std::uint64_t tableEnd = len;
  for (std::uint64_t bound : {std::uint64_t{MhwStart}, std::uint64_t{DirPos}})
    if (bound > FileTablePos) tableEnd = std::min(tableEnd, bound);

  std::vector<ModulePlace> places;
  std::uint64_t pos = MhwStart, i = 0, movedTables = 0, abandonedFrom = 0;
  bool moved = false;
  for (std::size_t k = 0; k < tree.modules.size(); ++k) {
    const SaveModule& m = tree.modules[k];
    if (!moved && pos > 0xFFFF && pos + m.Aligned(3) > DirPos) {
      const std::uint64_t r = tree.Total(3, k), g = tree.FilesFrom(k);
      if (second.start + r + kFileEntryBytes * (i + g) > second.end) return RefuseTooManyFiles();
      moved = true;
      abandonedFrom = pos;
      movedTables = second.start + r;
      pos = second.start;
    }
    ModulePlace p;
    p.data = pos;
    p.dataAddress = static_cast<std::uint32_t>(pos + BaseAddr);
    p.dataArea = moved ? second : Range{MhwStart, DirPos};
    p.table = FileTablePos + kFileEntryBytes * i;  // moved below when the tables move
    places.push_back(p);
    pos = AlignUp(pos + m.bytes, 3);
    i += m.FileCount();
  }
  // The whole file table follows the data of the second area once it moved.
  const std::uint64_t tableStart = moved ? movedTables : FileTablePos;
  const Range tableArea = moved ? second : Range{FileTablePos, tableEnd};
  std::uint64_t before = 0;
  for (std::size_t k = 0; k < places.size(); ++k) {
    places[k].table = tableStart + kFileEntryBytes * before;
    places[k].tableAddress = static_cast<std::uint32_t>(places[k].table + BaseAddr);
    places[k].tableArea = tableArea;
    before += tree.modules[k].FileCount();
  }
  const DirectoryFormat dir = LoadedDirectory(*this, false, 32);
  if (!PlanFits(*this, tree, places, dir, len)) return RefuseTooManyFiles();
  if (RefuseOverHeldAreas(*this, tree, places, dir)) return false;

  ImageBuffer image = WorkingCopy(*this, len);
  if (moved && DeleteOldData) FillRange(image, abandonedFrom, DirPos, 0xFF);
  WriteDirectoryAndFiles(image, tree, places, dir);
  if (HasFonts && !RunFontStep(*this, image, {FontCheck::EachFontLE, false, false})) return false;
  if (!HasFonts) RestoreGlyphArea(*this, image);
  return Finish(*this, image);
}

bool TFirmware::SaveNokia() {
  const SaveTree tree = ReadSaveTree(*this);
  const std::uint64_t len = FileSize;
  if (tree.modules.empty() || tree.modules[0].name != "boot") {
    ShowError(kMsgBootFirst);
    return false;
  }
  // Every module holds its program: the module's name with ".APP", not empty.
  for (const SaveModule& m : tree.modules) {
    const std::string want = AsciiLower(m.name + ".APP");
    const bool found = std::any_of(m.files.begin(), m.files.end(),
                                   [&](const SaveFile& f) { return f.size > 0 && AsciiLower(f.name) == want; });
    if (!found) {
      ShowError(kMsgInModuleOpen,
                Msg(kMsgInModuleOpen) + m.name + Msg(kMsgAppFileNotPresent) + m.name + Msg(kMsgAppFileClose));
      return false;
    }
  }
  const std::uint64_t n = tree.modules.size(), f = tree.files;
  const std::uint64_t s = 4 + 36 * n + kFileEntryBytes * f;
  const std::uint64_t l = FileTableListPos + 4ull * ModuleCount;
  if (l > len || l < 4 * n + s || l - 4 * n - s < MhwStart) {
    ShowError(kMsgMhwTooBig);
    return false;
  }
  const std::uint64_t list = l - 4 * n, d = list - s;

  // The data, packed from MhwStart on.
  std::vector<ModulePlace> places;
  std::uint64_t pos = MhwStart, before = 0, sizes = 0;
  for (const SaveModule& m : tree.modules) {
    ModulePlace p;
    p.data = pos;
    p.dataAddress = static_cast<std::uint32_t>(pos + BaseAddr);
    p.table = d + 4 + 36 * n + kFileEntryBytes * before;
    p.tableAddress = static_cast<std::uint32_t>(p.table + BaseAddr);
    p.dataArea = {MhwStart, d};
    p.tableArea = {d, list};
    places.push_back(p);
    pos = AlignUp(pos + m.bytes, 3);
    before += m.FileCount();
    sizes += m.bytes;
  }
  if (pos > d) {
    ShowError(kMsgMhwTooBig);
    return false;
  }
  if (FileSize > 0x1E0000) {
    ShowError(kMsgFileTooBig);
    return false;
  }
  if (static_cast<std::int64_t>(FileSize) - MhwStart - static_cast<std::int64_t>(s) <=
      static_cast<std::int64_t>(sizes + 4 * n + s)) {
    ShowError(kMsgMhwTooBig);
    return false;
  }

  // The new image keeps the bytes the image held where no file and no
  // directory goes (free space may hold code, such as an HDL procedure).
  // Only what is left of the old directory in front of the new one is
  // cleared, so that the search for the directory cannot find it again.
  ImageBuffer image = WorkingCopy(*this, len);
  if (d > DirPos) FillRange(image, DirPos, d, 0x00);
  DirectoryFormat dir;
  dir.bigEndian = true;
  dir.countWord = d;
  dir.entries = d + 4;
  dir.entrySize = 32;
  dir.counts = d + 4 + 32 * n;
  dir.list = list;
  if (!PlanFits(*this, tree, places, dir, len)) {
    ShowError(kMsgMhwTooBig);
    return false;
  }
  if (RefuseOverHeldAreas(*this, tree, places, dir)) return false;
  WriteDirectoryAndFiles(image, tree, places, dir);

  // The root pointers: four words 8 bytes apart, found by the old address of
  // the first module entry.
  std::uint8_t key[4];
  WriteBE(key, BaseAddr + DirPos + 4, 4);
  const std::string_view keyText(reinterpret_cast<const char*>(key), 4);
  const std::int64_t root = FindBytes(keyText, image.data(), static_cast<std::uint32_t>(image.size()), false);
  if (root < 0 || static_cast<std::uint64_t>(root) + 28 > image.size()) {
    ShowError(kMsgNoDirectory);
    return false;
  }
  PutWord(image, root, static_cast<std::uint32_t>(BaseAddr + d + 4), true);
  PutWord(image, root + 8, static_cast<std::uint32_t>(BaseAddr + d), true);
  PutWord(image, root + 16, static_cast<std::uint32_t>(BaseAddr + list), true);
  PutWord(image, root + 24, static_cast<std::uint32_t>(BaseAddr + d + 4 + 32 * n), true);

  // The font table: its glyph-address slots lie in front of it.
  TMHWFont* fonts = SaveFonts();
  const bool writeFonts = !UseExternalFonts && fonts && fonts->FromImage && fonts->LoadedFonts() > 0;
  auto findFontTable = [&](const std::uint8_t* bytes, std::size_t length) -> std::int64_t {
    std::uint8_t h[4];
    WriteBE(h, BaseAddr + static_cast<std::uint32_t>(fonts->Fonts[0].HeaderPos), 4);
    return FindBytes(std::string_view(reinterpret_cast<const char*>(h), 4), bytes, static_cast<std::uint32_t>(length),
                     false);
  };
  if (writeFonts) {
    const std::int64_t b = findFontTable(image.data(), image.size());
    const std::int64_t slots = b - 4 - 1024 * static_cast<std::int64_t>(fonts->FontCount);
    if (b < 0 || slots < 0) {
      ShowError(kMsgNoDirectory);
      return false;
    }
    for (int slot = 0; slot < 3; ++slot)
      for (int c = 0; c < 256; ++c)
        fonts->Fonts[static_cast<std::size_t>(slot)].Chars[static_cast<std::size_t>(c)].PointerPos =
            static_cast<std::int32_t>(slots + 1024 * slot + 4 * c);
    if (!RunFontStep(*this, image, {FontCheck::EachFontBE, true, false})) return false;
    // The address of the glyph-address area at 0xDC: written when the font
    // table is found elsewhere than in the image as loaded; otherwise the
    // bytes there stay as they are, whatever they hold.
    const std::int64_t again = findFontTable(image.data(), image.size());
    if (again >= 0 && again != findFontTable(ImageBytes(), ImageLength()))
      PutWord(image, 0xDC,
              static_cast<std::uint32_t>(BaseAddr + again - 4 - 1024 * static_cast<std::int64_t>(fonts->FontCount)),
              true);
  }
  return Finish(*this, image);
}

}  // namespace vespera
