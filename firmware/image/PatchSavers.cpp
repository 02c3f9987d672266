// Savers of the patch files (kinds 43 to 47): every section node of the tree
// is written back into its 64 KB section as an offset table and module
// blocks, or as the file "CANAL_P.RCU" from the section's first byte.
//
// Every write stays inside its section and inside the file: a section whose
// content does not fit its 64 KB (or holds more than sixteen modules) refuses
// the save with "There's no room left in that section!" and nothing is
// written; so does a section that holds both modules and the remote-control
// table, or any other file directly, and a section beyond the file's. A
// module removed from a section does not come back on reload: the
// offset table ends behind the modules written (slot value 0), a section
// that held the remote-control table and no longer does is erased, and a
// Strong section that the tree shows emptied is written even when it is all
// zero.
#include <algorithm>
#include <cstring>

#include "base/messages/MessageIds.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/SaveSupport.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

using namespace image_detail;

namespace {

constexpr std::uint32_t kSection = 0x10000;
constexpr std::uint32_t kTableSlots = 16;
constexpr std::uint32_t kStrongSections = 7;

void Put16(std::uint8_t* at, std::uint32_t value, bool bigEndian) {
  if (bigEndian)
    TFirmware::WriteBE(at, value, 2);
  else
    IntToBytesLE(at, value, 2);
}

bool IsRcuNode(const TTreeNode* node) { return !node->IsDirectory() && IsRemoteControlName(node->Text()); }

bool HoldsRcu(const TTreeNode* section) {
  for (const TTreeNode* c = section->GetFirstChild(); c; c = c->GetNextSibling())
    if (IsRcuNode(c)) return true;
  return false;
}

// How the loaders read the 64 KB at `sec`: as modules, as the remote-control
// table, or as nothing. `strong`: a Strong section counts only when its first
// big-endian word is 32.
enum class SectionContent { Nothing, Modules, Rcu };
SectionContent ContentOf(const std::uint8_t* sec, bool strong) {
  if (strong && (sec[0] << 8 | sec[1]) != 32) return SectionContent::Nothing;
  if (TFirmware::IsModuleSection(sec, kSection)) return SectionContent::Modules;
  if (TFirmware::IsRcuSection(sec, kSection)) return SectionContent::Rcu;
  return SectionContent::Nothing;
}

bool RefuseSection(const TTreeNode* section) {
  ShowError(kMsgNoRoomInSection, Msg(kMsgNoRoomInSection) + "\r\n" + section->Text());
  return false;
}

// A section node beyond the sections of the file (a folder imported beside
// the sections) has no place to go.
bool RefuseExtraSection(const TTreeNode* section) {
  ShowError(kMsgTooMuchSections, Msg(kMsgTooMuchSections) + "\r\n" + section->Text());
  return false;
}

// The section rules the edits apply, checked again: a child the section can
// not hold is refused before anything is written.
bool SectionHoldsWhatItMay(const TTreeNode* section) {
  bool modules = false, table = false;
  for (const TTreeNode* c = section->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (c->IsDirectory()) {
      modules = true;
    } else if (IsRemoteControlName(c->Text())) {
      table = true;
    } else {
      ShowSectionRefusal(kMsgLooseFileInSection, section, c->Text());
      return false;
    }
  }
  return !(modules && table) || RefuseSection(section);
}

// Writes the section node's children into the 64 KB at `sec`, whose old
// content the loader reads as `old`. False (and nothing sensible in `sec`)
// when they do not fit.
bool WriteSection(const TTreeNode* section, std::uint8_t* sec, bool bigEndian, SectionContent old,
                  std::uint8_t eraseByte) {
  if (!SectionHoldsWhatItMay(section)) return false;
  if (old == SectionContent::Rcu && !HoldsRcu(section)) std::memset(sec, eraseByte, kSection);
  std::uint32_t next = 32, slot = 0;
  std::vector<std::uint8_t> block;
  for (const TTreeNode* c = section->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (IsRcuNode(c)) {
      const std::int32_t size = c->Data()->Size;
      if (size < 0 || static_cast<std::uint32_t>(size) > kSection) return RefuseSection(section);
      if (size > 0) std::memcpy(sec, c->Data()->data(), static_cast<std::size_t>(size));
      continue;
    }
    if (slot == kTableSlots) return RefuseSection(section);
    const std::uint32_t len = bigEndian ? TFirmware::BuildModuleBE(c, block) : TFirmware::BuildModuleLE(c, block);
    const std::uint64_t written = std::max<std::uint64_t>(len, block.size());
    if (next + written > kSection) return RefuseSection(section);
    std::memcpy(sec + next, block.data(), block.size());
    Put16(sec + 2 * slot, next, bigEndian);
    ++slot;
    next += len;
  }
  // The table ends behind the modules written, so that a module removed
  // since the load is not read again from its old slot (a section holding
  // only the remote-control table has no table).
  if (slot < kTableSlots && (slot > 0 || (old == SectionContent::Modules && !HoldsRcu(section))))
    Put16(sec + 2 * slot, 0, bigEndian);
  return true;
}

TTreeNode* RootOf(const TFirmware& fw) { return fw.Tree ? fw.Tree->GetFirstNode() : nullptr; }

// Kinds 43 to 45: `count` sections from `first` on; `clean` is the range the
// option "Delete old data when saving" zeroes.
bool SaveSectionFile(const TFirmware& fw, std::uint32_t first, std::uint32_t count, std::uint32_t cleanFrom,
                     std::uint32_t cleanTo, bool bigEndian) {
  const std::uint32_t len = std::min<std::uint32_t>(fw.FileSize, static_cast<std::uint32_t>(fw.Data.size()));
  std::vector<std::uint8_t> copy(fw.Data.begin(), fw.Data.begin() + len);
  if (fw.DeleteOldData) {
    cleanTo = std::min(cleanTo, len);
    if (cleanFrom < cleanTo) std::fill(copy.begin() + cleanFrom, copy.begin() + cleanTo, 0);
  }
  std::uint32_t k = 0;
  if (const TTreeNode* root = RootOf(fw)) {
    for (const TTreeNode* section = root->GetFirstChild(); section; section = section->GetNextSibling(), ++k) {
      const std::uint64_t at = first + static_cast<std::uint64_t>(kSection) * k;
      if (k >= count || at + kSection > len) return RefuseExtraSection(section);
      std::uint8_t* sec = copy.data() + at;
      if (!WriteSection(section, sec, bigEndian, ContentOf(sec, false), 0xFF)) return false;
    }
  }
  return WriteSavedImage(fw, copy, copy.size());
}

}  // namespace

bool TFirmware::SavePhilipsPatch() { return SaveSectionFile(*this, kSection, 7, kSection, 0x80000, false); }

bool TFirmware::SavePioneerPatch() {
  return SaveSectionFile(*this, 0, FileSize / kSection, 0, FileSize, false);
}

bool TFirmware::SaveSonyPatch() {
  // A whole flash of 0x1F0000 bytes carries the patch area in its last 512 KB.
  const std::uint32_t start = FileSize == 0x1F0000 ? 0x170000 : 0;
  const std::uint32_t area = FileSize - std::min(start, FileSize);
  return SaveSectionFile(*this, start, std::min<std::uint32_t>(area / kSection, kStrongSections), start,
                         start + kStrongSections * kSection, true);
}

bool TFirmware::SaveStrongPatch() {
  std::vector<std::uint8_t> area(kStrongSections * kSection, 0);
  bool shown[kStrongSections] = {};
  if (const TTreeNode* root = RootOf(*this)) {
    for (const TTreeNode* section = root->GetFirstChild(); section; section = section->GetNextSibling()) {
      const std::string& text = section->Text();
      const std::size_t dash = text.find('-');
      const std::int64_t i = dash == std::string::npos ? -1 : HexToInt(text.substr(dash + 1));
      if (i < 0 || i >= static_cast<std::int64_t>(kStrongSections)) return RefuseExtraSection(section);
      shown[i] = true;
      if (!WriteSection(section, area.data() + kSection * i, true, SectionContent::Nothing, 0)) return false;
    }
  }
  ImageBuffer raw(Raw.begin(), Raw.begin() + std::min<std::size_t>(FileSize, Raw.size()));
  const std::uint32_t records = static_cast<std::uint32_t>(raw.size() / kFlashRecord);
  for (std::uint32_t i = 0; i < kStrongSections; ++i) {
    const std::int64_t rec = FindFlashRecord(*this, records, BaseAddr + 0x20000000 + kSection * i);
    if (rec < 0) continue;
    const std::uint8_t* sec = area.data() + kSection * i;
    std::uint8_t* old = raw.data() + rec + 8;
    // A section the tree shows, whose old content the loader read as
    // modules or the remote-control table, is written even when emptied.
    const bool emptied = shown[i] && ContentOf(old, true) != SectionContent::Nothing;
    if (DeleteOldData || !IsBlockEmpty(sec, kSection) || emptied) std::memcpy(old, sec, kSection);
  }
  if (!WriteSavedImage(*this, raw, raw.size())) return false;
  raw.push_back(0);  // Raw keeps the zero byte behind the file
  Raw = std::move(raw);
  return true;
}

}  // namespace vespera
