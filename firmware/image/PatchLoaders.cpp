// Loaders of the patch files (kinds 43 to 47): 64 KB sections holding
// module blocks or the file "CANAL_P.RCU".
#include <algorithm>
#include <cstring>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/CountedWords.h"
#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

using namespace image_detail;

namespace {

constexpr std::uint32_t kSection = 0x10000;
constexpr std::uint32_t kStrongSections = 7;

// Bytes at or past Len read as 0, so scans near the end of the data never leave it.
inline std::uint8_t At(const std::uint8_t* P, std::uint32_t Len, std::uint64_t i) { return i < Len ? P[i] : 0; }

// A text that would run past Len fails, because the zeros read there never match a text character.
bool TextAt(const std::uint8_t* P, std::uint32_t Len, std::uint32_t at, const char* text) {
  for (std::uint32_t i = 0; text[i]; ++i)
    if (At(P, Len, at + i) != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

// Every start from 0 to 255 is tried, and a match starting at 255 may reach past byte 256.
bool TextInFirst256(const std::uint8_t* P, std::uint32_t Len, const char* text) {
  for (std::uint32_t at = 0; at < 256; ++at)
    if (TextAt(P, Len, at, text)) return true;
  return false;
}

// The name is the section message, a dash and UpperHexText of the number with width 2.
// SaveStrongPatch reads the number back as hex from behind the dash.
std::string SectionName(std::uint32_t number) { return Msg(kMsgSection) + "-" + UpperHexText(number, 2); }

// Reads sections out of the `len` bytes at the start of Data.
class SectionReader {
 public:
  SectionReader(TFirmware& fw, std::uint32_t len, bool bigEndian)
      : fw_(fw), img_(fw.Data.data(), len, bigEndian), be_(bigEndian), len_(len) {}

  // The module blocks listed in the section's offset table.
  void Modules(std::uint64_t P, TTreeNode* section) {
    // Up to 16 halfword offsets at the section's start are read, and an offset of 0 or 0xFFFF ends
    // the table.
    for (std::uint32_t slot = 0; slot < 16; ++slot) {
      const std::uint32_t o = Half(P + 2 * slot);
      if (o == 0 || o >= 0xFFFF) break;
      const std::uint64_t block = P + o;
      TTreeNode* module = AddFileNode(nullptr, 0, img_.Name(block, 10), section, *fw_.Tree);
      // The file count is a big-endian halfword at +14 or a little-endian word at +12.
      const std::uint32_t n = be_ ? Half(block + 14) : img_.Word(block + 12);
      // All n 20-byte entries from block+16 must lie inside the view before any of them is read.
      if (!img_.Holds(block + 16, 20ull * n)) throw BadImage{};
      for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint64_t e = block + 16 + 20ull * k;
        const std::string name = img_.Name(e, 12);
        const std::uint32_t offset = be_ ? Half(e + 14) : img_.Word(e + 12);
        const std::uint32_t size = be_ ? Half(e + 18) : img_.Word(e + 16);
        // Data offsets count from block+12, so a block at 0x10040 with offset 0x100 starts at
        // 0x1014C.
        const std::uint64_t start = block + 12 + offset;
        if (!img_.Holds(start, size) || size > 0x7FFFFFFF) throw BadImage{};
        // The total copied over every section this reader handles is capped. For len_ 0x80000 the
        // limit is 0x300000 bytes, and beyond it BadImage is thrown.
        copied_ += size;
        if (copied_ > 4ull * len_ + 0x100000) throw BadImage{};
        AddFileNodeOfImage(fw_.Data.data() + start, static_cast<std::int32_t>(size), name, module, *fw_.Tree);
      }
    }
  }

  // "CANAL_P.RCU": from the section's start up to and including the zero
  // byte behind "patch.dbg", or the whole section.
  void Rcu(std::uint64_t P, TTreeNode* section) {
    if (P >= len_) throw BadImage{};
    const std::int64_t hit =
        FindBytes("patch.dbg", fw_.Data.data() + P, static_cast<std::uint32_t>(len_ - P), true);
    // The size counts the 9 text bytes plus the zero byte behind them, so a hit at 0x1F0 gives
    // 0x1FA. Without the text the whole 64 KB is taken.
    const std::uint64_t size = hit >= 0 ? static_cast<std::uint64_t>(hit) + 10 : kSection;
    // The zero byte behind a text that ends the area is the one behind Data.
    if (P + size > static_cast<std::uint64_t>(len_) + 1) throw BadImage{};
    AddFileNode(fw_.Data.data() + P, static_cast<std::int32_t>(size), "CANAL_P.RCU", section, *fw_.Tree);
  }

  // rest is the number of bytes from P to len_, and 0 past the end. A section that is neither kind
  // keeps an empty node.
  void Section(std::uint64_t P, TTreeNode* section) {
    const std::uint8_t* p = fw_.Data.data() + P;
    const std::uint32_t rest = static_cast<std::uint32_t>(len_ - std::min<std::uint64_t>(P, len_));
    if (TFirmware::IsModuleSection(p, rest))
      Modules(P, section);
    else if (TFirmware::IsRcuSection(p, rest))
      Rcu(P, section);
  }

  // The read is bounds-checked, and the byte order follows the reader.
  std::uint32_t Half(std::uint64_t pos) const {
    if (!img_.Holds(pos, 2)) throw BadImage{};
    const std::uint8_t* p = fw_.Data.data() + pos;
    return be_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
  }

 private:
  TFirmware& fw_;
  ImageView img_;
  bool be_;
  std::uint32_t len_;
  // The running total of file bytes copied, checked against the cap in Modules.
  std::uint64_t copied_ = 0;
};

// Kinds 43 to 45: `count` sections from `first` on, numbered from `firstNumber`.
bool LoadSectionFile(TFirmware& fw, std::uint64_t first, std::uint32_t count, std::uint32_t firstNumber, bool be) {
  // One reader serves every section so that its copy cap covers the whole file. Each section node
  // is added before its content is read.
  return BuildTree(fw, [&](TTreeNode* root) {
    SectionReader reader(fw, fw.FileSize, be);
    for (std::uint32_t k = 0; k < count; ++k)
      reader.Section(first + static_cast<std::uint64_t>(kSection) * k,
                     AddFileNode(nullptr, 0, SectionName(firstNumber + k), root, *fw.Tree));
  });
}

// `len`: the patch area's length (the file's but for a whole Sony flash).
bool PatchLengthAccepted(const TFirmware& fw, std::uint32_t len) {
  // The length must be a nonzero multiple of 64 KB up to 512 KB. For example, 0x30000 passes,
  // while 0x38000 is refused with a message naming the file's size.
  if (len != 0 && len % kSection == 0 && len <= 0x80000) return true;
  ShowError(kMsgPatchLengthIncorrect,
            FileMessage(kMsgPatchLengthIncorrect, fw.FilePath, Counted(fw.FileSize, "byte", "bytes")) + "\n" +
                Msg(kMsgPatchLengthMultipleOf64K) + "\n" + Msg(kMsgPatchLengthAtMost512K));
  return false;
}

}  // namespace

bool TFirmware::IsRcuSection(const std::uint8_t* P, std::uint32_t Len) { return TextInFirst256(P, Len, "ucr"); }

// Because Section tests this first, a section containing "UCR" but not "ucr" is read as neither
// kind. Alternating 32 and 0 or all-0xFF first 32 bytes also rule out modules.
bool TFirmware::IsModuleSection(const std::uint8_t* P, std::uint32_t Len) {
  if (TextInFirst256(P, Len, "ucr") || TextInFirst256(P, Len, "UCR")) return false;
  bool all32 = true, allFF = true;
  for (std::uint32_t i = 0; i < 32; ++i) {
    const std::uint8_t c = At(P, Len, i);
    all32 = all32 && c == (i % 2 == 0 ? 32 : 0);
    allFF = allFF && c == 0xFF;
  }
  return !all32 && !allFF;
}

// Bytes past Len count as zero.
bool TFirmware::IsBlockEmpty(const std::uint8_t* P, std::uint32_t Len) {
  for (std::uint32_t i = 0; i < kSection; ++i)
    if (At(P, Len, i) != 0) return false;
  return true;
}

bool TFirmware::LoadPhilipsPatch() {
  if (!ReadImageFile(*this, Data, kMsgCannotOpenFile)) return false;
  if (FileSize != 0x200000) return RefuseLength(*this);
  // Exactly 2 MB, seven little-endian sections from 64 KB on, numbered from 1.
  return LoadSectionFile(*this, kSection, 7, 1, false);
}

bool TFirmware::LoadPioneerPatch() {
  if (!ReadImageFile(*this, Data, kMsgCannotOpenFile)) return false;
  if (!PatchLengthAccepted(*this, FileSize)) return false;
  // Every 64 KB section of the file is read, numbered from 0.
  return LoadSectionFile(*this, 0, FileSize / kSection, 0, false);
}

bool TFirmware::LoadSonyPatch() {
  if (!ReadImageFile(*this, Data, kMsgCannotOpenFile)) return false;
  // A whole flash of 0x1F0000 bytes carries the patch area in its last 512 KB.
  const bool wholeFlash = FileSize == 0x1F0000;
  const std::uint32_t start = wholeFlash ? 0x170000 : 0;
  const std::uint32_t len = wholeFlash ? 0x80000 : FileSize;
  if (!PatchLengthAccepted(*this, len)) return false;
  // At most seven big-endian sections are read.
  return LoadSectionFile(*this, start, std::min<std::uint32_t>(len / kSection, 7), 0, true);
}

bool TFirmware::LoadStrongPatch() {
  if (!ReadImageFile(*this, Raw, kMsgCannotOpenFile)) {
    // On a failed read Data still holds one zero byte.
    Data.assign(1, 0);
    return false;
  }
  // Data is sized to seven sections plus one byte.
  ImageSize = kStrongSections * kSection;
  Data.assign(ImageSize + 1, 0);
  bool present[kStrongSections] = {};
  // Only records lying wholly in the file count.
  const std::uint32_t records = FileSize / kFlashRecord;
  for (std::uint32_t i = 0; i < kStrongSections; ++i) {
    // Section i is looked up by the address BaseAddr + 0x20000000 + i × 64 KB, and its 64 KB is
    // copied from 8 bytes into the record.
    const std::int64_t rec = FindFlashRecord(*this, records, BaseAddr + 0x20000000 + kSection * i);
    if (rec < 0) continue;
    std::memcpy(Data.data() + kSection * i, Raw.data() + rec + 8, kSection);
    present[i] = true;
  }
  bool ok = std::any_of(std::begin(present), std::end(present), [](bool b) { return b; });
  // If no section's record is found, the error is shown and false is returned.
  if (!ok) {
    ShowError(kMsgBlocksMissing);
  } else {
    ok = BuildTree(*this, [&](TTreeNode* root) {
      SectionReader reader(*this, ImageSize, true);
      for (std::uint32_t i = 0; i < kStrongSections; ++i) {
        if (!present[i]) continue;
        TTreeNode* section = AddFileNode(nullptr, 0, SectionName(i), root, *Tree);
        const std::uint64_t P = static_cast<std::uint64_t>(kSection) * i;
        // Only sections whose first big-endian halfword is 32 are read; the others stay as empty
        // nodes.
        if (reader.Half(P) == 32) reader.Section(P, section);
      }
    });
  }
  // The nodes hold copies; the flat sections are not kept (an empty image).
  Data.assign(1, 0);
  return ok;
}

}  // namespace vespera
