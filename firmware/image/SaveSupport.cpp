#include "firmware/image/SaveSupport.h"
#include "base/messages/MessageIds.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/text/TextCodec.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/crc/Crc32.h"
#include "base/text/HexText.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::image_detail {

namespace {

bool IsNdsChecksumKind(std::uint8_t type) { return type == 13 || type == 14 || type == 16 || type == 17; }

// The bytes the kind's checksum step writes; empty when it has none.
Range ChecksumBytes(const TFirmware& fw) {
  if (fw.CrcTablePos <= 0 || fw.CrcBlockCount == 0) return {};
  const std::uint64_t pos = static_cast<std::uint64_t>(fw.CrcTablePos);
  return {pos, pos + (IsNdsChecksumKind(fw.FwType) ? 6u : 4u * fw.CrcBlockCount)};
}

// The save's font table holds fonts read from this image.
bool FontsFromThisImage(const TFirmware& fw) {
  const TMHWFont* fonts = fw.SaveFonts();
  return fonts && fonts->FromImage && fonts->LoadedFonts() > 0;
}

bool RefuseFont(const FontStep& step, const TFuente& font) {
  if (step.shortMessage)
    ShowError(kMsgFontsTooBig);
  else
    ShowError(kMsgCharactersTooBigStart, TMHWFont::TooBigMessage(font));
  return false;
}

// The font check of the saver: which font failed, or none.
const TFuente* FontThatDoesNotFit(const TMHWFont& t, FontCheck check) {
  const int count = t.LoadedFonts();
  auto relaid = [&](const TFuente& f) {
    return f.Name == "fudemi" || ((check == FontCheck::EachFontBE || check == FontCheck::ContiguousBE) &&
                                  f.Name == "eurost");
  };
  if (check == FontCheck::EachFontLE || check == FontCheck::EachFontBE) {
    for (int i = 0; i < count; ++i) {
      const TFuente& f = t.Fonts[static_cast<std::size_t>(i)];
      if (!relaid(f)) continue;
      const std::int64_t end = static_cast<std::int64_t>(f.Chars[0].GlyphPos) + t.GlyphBytes(i, 32, true);
      if (end > f.HeaderPos) return &f;
    }
    return nullptr;
  }
  std::int64_t end = t.Fonts[0].Chars[0].GlyphPos;
  for (int i = 0; i < count; ++i)
    end += t.GlyphBytes(i, relaid(t.Fonts[static_cast<std::size_t>(i)]) ? 32 : 0, true);
  // The glyphs must end strictly below the end of the glyph area.
  if (end < static_cast<std::int64_t>(t.GlyphAreaEnd)) return nullptr;
  return &t.Fonts[static_cast<std::size_t>(count - 1)];
}

}  // namespace

std::uint64_t SaveTree::Total(std::uint32_t mask, std::size_t from) const {
  std::uint64_t sum = 0;
  for (std::size_t k = from; k < modules.size(); ++k) sum += modules[k].Aligned(mask);
  return sum;
}

std::uint64_t SaveTree::FilesFrom(std::size_t from) const {
  std::uint64_t sum = 0;
  for (std::size_t k = from; k < modules.size(); ++k) sum += modules[k].FileCount();
  return sum;
}

SaveTree ReadSaveTree(const TFirmware& fw) {
  SaveTree t;
  if (!fw.Tree || fw.Tree->RootCount() == 0) return t;
  const TTreeNode* root = fw.Tree->Root(0);
  for (const TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling()) {
    SaveModule mod;
    mod.name = m->Text();
    mod.files.reserve(static_cast<std::size_t>(m->Count()));
    for (const TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling()) {
      SaveFile file;
      file.name = f->Text();
      if (const TNodeData* d = f->Data(); d && d->IsDir == 0 && d->Size > 0) {
        file.size = static_cast<std::uint32_t>(std::min<std::size_t>(static_cast<std::size_t>(d->Size), d->Buffer.size()));
        file.bytes = d->data();
      }
      mod.bytes += file.size;
      mod.files.push_back(std::move(file));
    }
    t.files += mod.files.size();
    t.modules.push_back(std::move(mod));
  }
  return t;
}

DirectoryFormat LoadedDirectory(const TFirmware& fw, bool bigEndian, std::uint32_t entrySize) {
  DirectoryFormat d;
  d.bigEndian = bigEndian;
  d.countWord = fw.DirPos;
  d.headerBytes = fw.DirHeaderSize;
  d.entries = static_cast<std::uint64_t>(fw.DirPos) + fw.DirHeaderSize;
  d.entrySize = entrySize;
  d.nameField = entrySize == 30 ? 10 : 12;
  d.addressOffset = entrySize == 30 ? 10 : 12;
  d.counts = d.entries + static_cast<std::uint64_t>(entrySize) * fw.DirEntryCount;
  d.list = fw.FileTableListPos;
  return d;
}

namespace {

// The directory words, every module's data and its file entries as the plan puts them.
std::vector<Range> PlannedWrites(const SaveTree& tree, const std::vector<ModulePlace>& places,
                                 const DirectoryFormat& dir) {
  const std::uint64_t n = tree.modules.size();
  std::vector<Range> used;
  used.push_back({dir.countWord, dir.countWord + dir.headerBytes});
  used.push_back({dir.entries, dir.entries + n * dir.entrySize});
  used.push_back({dir.counts, dir.counts + 4 * n});
  used.push_back({dir.list, dir.list + 4 * n});
  for (std::size_t k = 0; k < n && k < places.size(); ++k) {
    used.push_back({places[k].data, places[k].data + tree.modules[k].bytes});
    used.push_back({places[k].table, places[k].table + kFileEntryBytes * tree.modules[k].FileCount()});
  }
  std::erase_if(used, [](const Range& r) { return r.end <= r.start; });
  return used;
}

// A part of the image that no saver writes but that the image holds beside
// its files: the HDL procedure table, the fonts.
struct HeldArea {
  Range range;
  std::string name;
};

std::vector<HeldArea> HeldAreas(const TFirmware& fw) {
  std::vector<HeldArea> held;
  auto add = [&](std::uint64_t start, std::uint64_t length, const std::string& name) {
    if (length > 0) held.push_back({{start, start + length}, name});
  };
  const std::span<const std::uint8_t> image(fw.ImageBytes(), fw.ImageLength());
  if (fw.HdlTablePos >= kHdlTableOffset) {
    const std::uint32_t signature = fw.HdlTablePos - kHdlTableOffset;
    if (const auto table = ReadHdlTable(image, fw.BaseAddr, signature)) {
      // The count word, a reserved word and the 20-byte entries.
      add(signature, kHdlTableOffset + 6 + std::uint64_t{kHdlEntryBytes} * table->Count, Msg(kMsgHdlTableArea));
      // The procedures' code as the branch measures it: the base firmware's
      // up to the next procedure or the end of its code area, the code added
      // behind it up to the next procedure or the end of the image. Neither
      // lies where the modules are packed, so a save that reaches it was
      // planned from a damaged address.
      for (const THdlEntry& e : table->Entries)
        if (!e.NoCode && e.CodeLength > 0)
          add(e.Address, static_cast<std::uint64_t>(e.CodeLength),
              Msg(kMsgHdlTableArea) + ", proc_0" + e.Name);
    }
  }
  if (FontsFromThisImage(fw) && !fw.UseExternalFonts) {
    const TMHWFont& fonts = *fw.SaveFonts();
    for (int i = 0; i < fonts.LoadedFonts(); ++i) {
      const TFuente& f = fonts.Fonts[static_cast<std::size_t>(i)];
      const std::string name = Msg(kMsgFontTableArea) + " " + NameForMessage(f.Name);
      if (f.HeaderPos > 0) add(static_cast<std::uint64_t>(f.HeaderPos), 11, name);
      if (f.WidthTablePos > 0) add(static_cast<std::uint64_t>(f.WidthTablePos), 256, name);
      if (!f.CharsRead) continue;
      for (const TFontChar& c : f.Chars) {
        if (c.PointerPos > 0) add(static_cast<std::uint64_t>(c.PointerPos), 4, name);
        if (c.GlyphPos > 0) add(static_cast<std::uint64_t>(c.GlyphPos), c.Room, name);
      }
    }
  }
  return held;
}

}  // namespace

bool RefuseOverHeldAreas(const TFirmware& fw, const SaveTree& tree, const std::vector<ModulePlace>& places,
                         const DirectoryFormat& dir) {
  const std::vector<HeldArea> held = HeldAreas(fw);
  if (held.empty()) return false;
  // Not only the bytes written: an area the saver packs files into holds
  // nothing else, so one that reaches over such a part was taken from a
  // damaged address (the data of every later save would land there).
  std::vector<Range> writes = PlannedWrites(tree, places, dir);
  for (std::size_t k = 0; k < places.size() && k < tree.modules.size(); ++k)
    if (tree.modules[k].bytes > 0 && places[k].dataArea.end > places[k].dataArea.start)
      writes.push_back(places[k].dataArea);
  for (const Range& w : writes)
    for (const HeldArea& h : held) {
      if (w.start >= h.range.end || h.range.start >= w.end) continue;
      const std::uint64_t at = std::max(w.start, h.range.start);
      ShowError(kMsgOverHeldArea, Msg(kMsgOverHeldArea) + "\r\n" + h.name + " (0x" +
                                      UpperHexNumber(static_cast<std::uint32_t>(at), 6) + ")");
      return true;
    }
  return false;
}

void ClearOldData(const TFirmware& fw, std::span<std::uint8_t> image) {
  if (!fw.DeleteOldData || fw.OldDataRanges.empty()) return;
  std::vector<Range> kept;
  for (const HeldArea& h : HeldAreas(fw)) kept.push_back(h.range);
  std::sort(kept.begin(), kept.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
  // The bytes of [start, end) that still read as in the image as opened.
  const std::span<const std::uint8_t> opened = fw.ImageAsOpened();
  auto clear = [&](std::uint64_t start, std::uint64_t end) {
    end = std::min<std::uint64_t>({end, image.size(), opened.size()});
    for (std::uint64_t i = start; i < end; ++i)
      if (image[i] == opened[i]) image[i] = 0xFF;
  };
  for (const TFirmware::ByteRange& r : fw.OldDataRanges) {
    std::uint64_t from = r.Start;
    for (const Range& k : kept) {
      if (k.end <= from || k.start >= r.End) continue;
      clear(from, std::min<std::uint64_t>(k.start, r.End));
      from = std::max(from, k.end);
    }
    clear(from, r.End);
  }
}

bool PlanFits(const TFirmware& fw, const SaveTree& tree, const std::vector<ModulePlace>& places,
              const DirectoryFormat& dir, std::uint64_t imageLen) {
  const std::uint64_t n = tree.modules.size();
  if (places.size() != n) return false;
  for (std::size_t k = 0; k < n; ++k) {
    const ModulePlace& p = places[k];
    const SaveModule& m = tree.modules[k];
    const std::uint64_t tableBytes = kFileEntryBytes * m.FileCount();
    if (!p.dataArea.Holds(p.data, m.bytes) || !p.tableArea.Holds(p.table, tableBytes)) return false;
  }
  std::vector<Range> used = PlannedWrites(tree, places, dir);
  const Range crc = ChecksumBytes(fw);
  if (crc.end > crc.start) used.push_back(crc);
  std::erase_if(used, [](const Range& r) { return r.end <= r.start; });
  std::sort(used.begin(), used.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
  std::uint64_t reached = 0;
  for (const Range& r : used) {
    if (r.end > imageLen || r.start < reached) return false;
    reached = r.end;
  }
  return true;
}

void PutWord(std::span<std::uint8_t> image, std::uint64_t pos, std::uint32_t value, bool bigEndian) {
  if (pos + 4 > image.size()) return;
  if (bigEndian)
    TFirmware::WriteBE(image.data() + pos, value, 4);
  else
    IntToBytesLE(image.data() + pos, value, 4);
}

void FillRange(std::span<std::uint8_t> image, std::uint64_t start, std::uint64_t end, std::uint8_t byte) {
  end = std::min<std::uint64_t>(end, image.size());
  if (end <= start) return;
  std::memset(image.data() + start, byte, static_cast<std::size_t>(end - start));
}

void WriteDirectoryAndFiles(std::span<std::uint8_t> image, const SaveTree& tree,
                            const std::vector<ModulePlace>& places, const DirectoryFormat& dir) {
  const bool be = dir.bigEndian;
  PutWord(image, dir.countWord, static_cast<std::uint32_t>(tree.modules.size()), be);
  for (std::size_t k = 0; k < tree.modules.size(); ++k) {
    const SaveModule& m = tree.modules[k];
    const ModulePlace& p = places[k];
    const std::uint64_t entry = dir.entries + static_cast<std::uint64_t>(dir.entrySize) * k;
    StrToFixedBytes(image.data() + entry, m.name, dir.nameField);
    PutWord(image, entry + dir.addressOffset, p.dataAddress, be);
    PutWord(image, dir.counts + 4 * k, static_cast<std::uint32_t>(m.FileCount()), be);
    PutWord(image, dir.list + 4 * k, p.tableAddress, be);
    std::uint64_t offset = 0;
    for (std::size_t j = 0; j < m.files.size(); ++j) {
      const SaveFile& f = m.files[j];
      if (f.size) std::memcpy(image.data() + p.data + offset, f.bytes, f.size);
      const std::uint64_t e = p.table + kFileEntryBytes * j;
      StrToFixedBytes(image.data() + e, f.name, 12);
      PutWord(image, e + 12, static_cast<std::uint32_t>(offset), be);
      PutWord(image, e + 16, f.size, be);
      offset += f.size;
    }
  }
}

void RestoreGlyphArea(const TFirmware& fw, std::span<std::uint8_t> image) {
  if (fw.GlyphAreaAsRead.empty() || fw.GlyphAreaPos >= image.size()) return;
  const std::size_t n = std::min<std::size_t>(fw.GlyphAreaAsRead.size(), image.size() - fw.GlyphAreaPos);
  std::memcpy(image.data() + fw.GlyphAreaPos, fw.GlyphAreaAsRead.data(), n);
}

bool RunFontStep(TFirmware& fw, std::span<std::uint8_t> image, const FontStep& step) {
  if (fw.UseExternalFonts || !FontsFromThisImage(fw)) {
    RestoreGlyphArea(fw, image);
    return true;
  }
  TMHWFont& fonts = *fw.SaveFonts();
  if (const TFuente* failed = FontThatDoesNotFit(fonts, step.check)) return RefuseFont(step, *failed);
  const int message = step.shortMessage ? kMsgFontsTooBig : 330;
  return step.bigEndian ? fonts.WriteToImageBE(image, fw.BaseAddr, fw.FwType, message)
                        : fonts.WriteToImageLE(image, fw.BaseAddr, message);
}

namespace {

// The checksum bytes of the kind computed over `image` (`len` bytes); empty
// when the kind has none or the image is too short for them.
std::vector<std::uint8_t> ComputedChecksums(const TFirmware& fw, const std::uint8_t* image, std::size_t len) {
  const Range at = ChecksumBytes(fw);
  if (at.end <= at.start || at.end > len) return {};
  std::uint8_t out[kCrcOutSize];
  const bool built = IsNdsChecksumKind(fw.FwType) ? BuildNdsHeaderCrc(image, len, fw.CrcBlockCount, out)
                                                  : BuildBlockCrcTable(image, len, fw.CrcBlockCount, out);
  if (!built) return {};
  return {out, out + (at.end - at.start)};
}

// The bytes of one checksum entry: the NDS header's six as one, the block
// table's four.
std::size_t ChecksumUnit(const TFirmware& fw) { return IsNdsChecksumKind(fw.FwType) ? 6 : 4; }

// Entry `i` (its first byte) of two runs of a kind's checksum bytes is the same in both.
bool SameEntry(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t i,
               std::size_t unit) {
  return a.size() == b.size() && i + unit <= a.size() && std::memcmp(a.data() + i, b.data() + i, unit) == 0;
}

}  // namespace

void WriteChecksums(const TFirmware& fw, std::span<std::uint8_t> image) {
  const std::vector<std::uint8_t> now = ComputedChecksums(fw, image.data(), image.size());
  if (now.empty()) return;
  const Range at = ChecksumBytes(fw);
  const std::vector<std::uint8_t> held(image.begin() + static_cast<std::ptrdiff_t>(at.start),
                                       image.begin() + static_cast<std::ptrdiff_t>(at.end));
  // An entry keeps the bytes the file holds, right or wrong, while neither
  // they nor what it covers changed: nothing the user did not change
  // changes. A clean-up over the checksum's place, an edit of it or of what
  // it covers gets the computed value.
  const std::size_t unit = ChecksumUnit(fw);
  const TFirmware::ChecksumNote& opened = fw.ChecksumsAsOpened();
  for (std::size_t i = 0; i + unit <= now.size(); i += unit) {
    if (SameEntry(now, opened.computed, i, unit) && SameEntry(held, opened.held, i, unit)) continue;
    std::memcpy(image.data() + at.start + i, now.data() + i, unit);
  }
}

std::string ChecksumDifference(const TFirmware& fw, const TFirmware& again) {
  const std::size_t unit = ChecksumUnit(fw);
  const TFirmware::ChecksumNote& before = fw.ChecksumsAsOpened();
  const TFirmware::ChecksumNote& after = again.ChecksumsAsOpened();
  for (std::size_t i = 0; i + unit <= after.computed.size(); i += unit) {
    const bool wrongNow = !SameEntry(after.computed, after.held, i, unit);
    const bool rightBefore = SameEntry(before.computed, before.held, i, unit);
    if (wrongNow && rightBefore)
      return "checksum at 0x" + UpperHexNumber(static_cast<std::uint32_t>(ChecksumBytes(fw).start + i), 6) +
             ": wrong after reading back";
  }
  return {};
}

namespace {

// The first difference between the children of `a` and of `b`, named by the
// path below `prefix`.
std::string FirstDifference(const TTreeNode* a, const TTreeNode* b, const std::string& prefix,
                            bool withBytes = true) {
  const TTreeNode* x = a ? a->GetFirstChild() : nullptr;
  const TTreeNode* y = b ? b->GetFirstChild() : nullptr;
  for (; x || y; x = x ? x->GetNextSibling() : nullptr, y = y ? y->GetNextSibling() : nullptr) {
    // The path is spelt out only where it is needed: a difference, or a
    // level below (every file of the image passes here on every save).
    const TTreeNode* named = x ? x : y;
    auto path = [&] { return prefix + NameForMessage(named->Text()); };
    if (!x || !y) return path() + (x ? ": missing after reading back" : ": more after reading back");
    if (x->Text() != y->Text()) return path() + ": read back as " + NameForMessage(y->Text());
    const TNodeData* dx = x->Data();
    const TNodeData* dy = y->Data();
    const std::int32_t sx = dx && !x->IsDirectory() ? std::max(0, dx->Size) : 0;
    const std::int32_t sy = dy && !y->IsDirectory() ? std::max(0, dy->Size) : 0;
    if (withBytes && sx != sy)
      return path() + ": " + std::to_string(sx) + " bytes read back as " + std::to_string(sy);
    if (withBytes && sx > 0 && std::memcmp(dx->data(), dy->data(), static_cast<std::size_t>(sx)) != 0)
      return path() + ": other bytes read back";
    if (!x->HasChildren() && !y->HasChildren()) continue;
    if (std::string inner = FirstDifference(x, y, path() + "/", withBytes); !inner.empty()) return inner;
  }
  return {};
}

}  // namespace

namespace {

// `path` spells out the node's path; it runs only for a name that does not fit.
template <class Path>
bool NameFits(const std::string& name, std::size_t field, const Path& path) {
  if (name.size() <= field) return true;
  ShowError(kMsgNameTooLong, Msg(kMsgNameTooLong) + "\r\n" + NameForMessage(path()) + " (" + std::to_string(field) + ")");
  return false;
}

// The modules under `parent` and their files.
bool ModuleNamesFit(const TTreeNode* parent, std::size_t moduleField, const std::string& prefix) {
  constexpr std::size_t kFileField = 12;
  for (const TTreeNode* m = parent->GetFirstChild(); m; m = m->GetNextSibling()) {
    if (!m->IsDirectory()) continue;  // a section's remote-control table is stored without its name
    if (!NameFits(m->Text(), moduleField, [&] { return prefix + m->Text(); })) return false;
    for (const TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling())
      if (!NameFits(f->Text(), kFileField, [&] { return prefix + m->Text() + "/" + f->Text(); })) return false;
  }
  return true;
}

// The loader finds the directory by the text "boot" of the first module
// entry (all but the kinds that search the image's own first name, the
// marker of kind 12 and the patch files).
bool FoundByBoot(const FirmwareKind& kind) {
  switch (kind.Loader) {
    case LoaderFamily::LE32: return kind.Arg1 != 0;
    case LoaderFamily::ModuleAddFlash:
    case LoaderFamily::PhilipsPatch:
    case LoaderFamily::PioneerPatch:
    case LoaderFamily::SonyPatch:
    case LoaderFamily::StrongPatch: return false;
    default: return true;
  }
}

}  // namespace

bool TreeFitsTheImage(const TFirmware& fw) {
  const FirmwareKind* kind = FindFirmwareKind(fw.FwType);
  const TTreeNode* root = fw.Tree && fw.Tree->RootCount() > 0 ? fw.Tree->Root(0) : nullptr;
  if (!kind || !root) return true;
  if (kind->IsPatch()) {
    for (const TTreeNode* section = root->GetFirstChild(); section; section = section->GetNextSibling())
      if (!ModuleNamesFit(section, 10, section->Text() + "/")) return false;
    return true;
  }
  const bool shortNames = kind->Loader == LoaderFamily::Philips30 || kind->Loader == LoaderFamily::Thomson ||
                          kind->Loader == LoaderFamily::SonyTs;
  if (!ModuleNamesFit(root, shortNames ? 10 : 12, "")) return false;
  const TTreeNode* first = root->GetFirstChild();
  if (FoundByBoot(*kind) && (!first || first->Text() != "boot")) {
    ShowError(kMsgBootFirst);
    return false;
  }
  return true;
}

namespace {

// The first difference between the font table the image was saved with and
// the one read back from `again` ("" when they agree, or when the fonts do
// not come from the image).
std::string FontDifference(const TFirmware& fw, TFirmware& again, const TMHWFont* fonts) {
  if (!fonts || !fonts->FromImage || fonts->LoadedFonts() == 0 || fw.UseExternalFonts) return {};
  TMHWFont back;
  ScriptedPrompter quiet;
  bool read = false;
  {
    const ScopedPrompter scope(&quiet);
    read = LoadFontTable(back, again, false, std::string(), false);
  }
  const std::string difference = read ? FirstFontDifference(*fonts, back) : "it does not read back";
  return difference.empty() ? std::string() : Msg(kMsgFontTableArea) + ", " + difference;
}

}  // namespace

namespace {

// The first difference between the HDL procedure tables of the image as
// loaded and of `again`: the table's place, its entries, and the first
// bytes of every procedure's code ("" when they agree or there is none).
std::string HdlDifference(const TFirmware& fw, const TFirmware& again) {
  if (fw.HdlTablePos < kHdlTableOffset) return {};
  const std::string what = Msg(kMsgHdlTableArea);
  if (again.HdlTablePos != fw.HdlTablePos) return what + ": read back elsewhere";
  const std::span<const std::uint8_t> before(fw.ImageBytes(), fw.ImageLength());
  const std::span<const std::uint8_t> after(again.ImageBytes(), again.ImageLength());
  const auto a = ReadHdlTable(before, fw.BaseAddr, fw.HdlTablePos - kHdlTableOffset);
  const auto b = ReadHdlTable(after, again.BaseAddr, again.HdlTablePos - kHdlTableOffset);
  if (!a || !b) return a || b ? what + ": does not read back" : std::string();
  if (a->Count != b->Count || a->Entries.size() != b->Entries.size()) return what + ": other entries read back";
  for (std::size_t i = 0; i < a->Entries.size(); ++i) {
    const THdlEntry& x = a->Entries[i];
    const THdlEntry& y = b->Entries[i];
    const std::string name = "HDL/proc_0" + x.Name;
    if (x.Address != y.Address || x.Name != y.Name || x.Mode != y.Mode || x.ParamCount != y.ParamCount ||
        x.ParamTypes != y.ParamTypes || x.NoCode != y.NoCode)
      return name + ": other entry read back";
    // The code's first bytes, as far as the next procedure leaves them.
    constexpr std::uint64_t kCodeHead = 16;
    if (x.NoCode || x.CodeLength <= 0) continue;
    const std::uint64_t n = std::min<std::uint64_t>(kCodeHead, static_cast<std::uint64_t>(x.CodeLength));
    if (x.Address + n > before.size() || x.Address + n > after.size() ||
        std::memcmp(before.data() + x.Address, after.data() + x.Address, static_cast<std::size_t>(n)) != 0)
      return name + ": other code read back";
  }
  return {};
}

}  // namespace

std::string DifferenceOnReadBack(const TFirmware& fw, const std::filesystem::path& written, const TMHWFont* fonts) {
  TTreeModel tree;
  tree.KeepsStillList = false;
  // The HDL branch is read again when the image showed one.
  const bool hdl = fw.HdlTablePos != 0;
  // The load's own boxes are this check's findings, not the user's.
  ScriptedPrompter quiet;
  std::optional<ScopedPrompter> scope(std::in_place, &quiet);
  TFirmware again(written.string(), fw.FwType, tree, hdl, false);
  scope.reset();
  // Procedures whose code lies outside the image are told on every load of
  // it; whether they read back as before is the HDL branch's comparison.
  std::erase_if(quiet.asked, [](const auto& a) { return a.messageId == kMsgHdlCodeOutside; });
  if (!again.Loaded || tree.RootCount() == 0)
    return quiet.asked.empty() ? std::string("it does not load") : quiet.asked.front().text;
  if (!quiet.asked.empty()) return quiet.asked.front().text;
  const int roots = fw.Tree ? fw.Tree->RootCount() : 0;
  for (int r = 0; r < std::max(roots, tree.RootCount()); ++r) {
    const TTreeNode* a = r < roots ? fw.Tree->Root(r) : nullptr;
    const TTreeNode* b = r < tree.RootCount() ? tree.Root(r) : nullptr;
    const TTreeNode* named = a ? a : b;
    // The first root is the file's name, which the written file does not share.
    if (r > 0 && (!a || !b || a->Text() != b->Text()))
      return NameForMessage(named->Text()) + (a && b ? ": read back as " + NameForMessage(b->Text())
                                                     : a ? ": missing after reading back" : ": more after reading back");
    // Below the first root (the HDL branch) the names are compared here and
    // the procedures' entries below: a procedure's bytes are its code up to
    // the next one, which may take in files that the save moved.
    if (std::string inner = FirstDifference(a, b, r > 0 ? NameForMessage(named->Text()) + "/" : std::string(), r == 0);
        !inner.empty())
      return inner;
  }
  if (std::string hdl = HdlDifference(fw, again); !hdl.empty()) return hdl;
  if (std::string checksum = ChecksumDifference(fw, again); !checksum.empty()) return checksum;
  return FontDifference(fw, again, fonts);
}

bool WriteSavedImage(const TFirmware& fw, std::span<const std::uint8_t> bytes, std::uint64_t length) {
  length = std::min<std::uint64_t>(length, bytes.size());
  std::string error, difference;
  ReplaceOptions options;
  options.followLinks = true;
  options.check = [&](const std::filesystem::path& written, std::string& why) {
    difference = DifferenceOnReadBack(fw, written, fw.SaveFonts());
    why = difference;
    return difference.empty();
  };
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length));
  if (!fw.SavePath.empty() && WriteFileReplacing(fw.SavePath, view, &error, options)) return true;
  if (!difference.empty())
    ShowError(kMsgSavedImageDiffers, Msg(kMsgSavedImageDiffers) + "\r\n" + fw.SavePath + "\r\n" + difference);
  else
    ShowError(kMsgUnableToWrite,
              FormatMsg(kMsgUnableToWrite, {fw.SavePath}) + (error.empty() ? std::string() : ": " + error));
  return false;
}

bool RefuseTooManyFiles() {
  ShowError(kMsgTooManyFiles, Msg(kMsgTooManyFiles) + "\r\n" + Msg(kMsgEraseFiles));
  return false;
}

bool RefuseNoFreeSpace(const std::string& secondAreaEnd) {
  // The end of the second area goes on a line of its own, with its label,
  // behind the sentence (it used to stick to "residues from older files").
  ShowError(kMsgNoFreeSpace,
            Msg(kMsgNoFreeSpace) + "\r\n\r\n" + Msg(kMsgDeleteSomeFiles) + "\r\n" + Msg(kMsgOlderResidues) + "\r\n" +
                Msg(kMsgOtherProgramsUse) +
                (secondAreaEnd.empty() ? std::string() : "\r\n" + Msg(kMsgSecondAreaEnd) + " " + secondAreaEnd));
  return false;
}

}  // namespace vespera::image_detail

namespace vespera {

// Worked out here, beside the checksum step that uses it.
const TFirmware::ChecksumNote& TFirmware::ChecksumsAsOpened() const {
  if (checksumNote_) return *checksumNote_;
  using namespace image_detail;
  ChecksumNote note;
  const std::span<const std::uint8_t> opened = ImageAsOpened();
  note.computed = ComputedChecksums(*this, opened.data(), opened.size());
  if (!note.computed.empty()) {
    const Range at = ChecksumBytes(*this);
    note.held.assign(opened.begin() + static_cast<std::ptrdiff_t>(at.start),
                     opened.begin() + static_cast<std::ptrdiff_t>(at.end));
  }
  return checksumNote_.emplace(std::move(note));
}

}  // namespace vespera
