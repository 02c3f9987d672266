/*
 * Finds an HDL table in a firmware image, parses its entries, and turns them into tree nodes. The
 * signature search gives a position, and the table sits at a fixed offset after it. ReadHdlTable
 * reads the entries, converts their stored addresses to image offsets, sorts them by address, and
 * assigns code lengths bounded by the code-area end from HdlCodeAreaEnd. AddHdlBranch then adds an
 * HDL root whose nodes each hold a procedure's code followed by a record from HdlEntryRecord. Node
 * names come from one process-wide lookup that can be replaced and that defaults to
 * InstructionTableName.
 */
#include "firmware/hdl/HdlTable.h"

#include <algorithm>

#include "base/tables/InstructionTable.h"
#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

namespace {

// Offset of the first occurrence of `pattern` at or after `from`; -1 if none.
std::int64_t Find(std::span<const std::uint8_t> b, std::span<const std::uint8_t> pattern, std::uint32_t from) {
  // A start at or past the end finds nothing; otherwise the match offset, relative to from, is
  // shifted back to an image offset.
  if (from >= b.size()) return -1;
  const std::int64_t at =
      FindBytes(std::string_view(reinterpret_cast<const char*>(pattern.data()), pattern.size()), b.data() + from,
                static_cast<std::uint32_t>(b.size() - from), false);
  return at < 0 ? -1 : at + from;
}

InstructionNameLookup& InstalledNames() {
  // The lookup is built once, on first use. Setting and reading the names both go through this one
  // object.
  static InstructionNameLookup names = InstructionTableName;
  return names;
}

// Code lengths along the sorted list: the base firmware's procedures end at
// the next one or at the code-area end; those placed behind it end at the
// next one, the last at the end of the image.
void AssignCodeLengths(std::vector<THdlEntry>& list, std::int64_t end, std::int64_t imageSize) {
  // The list must already be sorted by address. For example, take addresses 0, C, C+0x40, C+0x40
  // and B with end E, where C+0x40 < E < B. The lengths come out as 0, 0x40, 0, E-C-0x40, and the
  // image size minus B.
  bool baseFirmware = true;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const bool last = j + 1 == list.size();
    const std::int64_t here = list[j].Address;
    const std::int64_t next = last ? 0 : static_cast<std::int64_t>(list[j + 1].Address);
    if (!baseFirmware) {
      list[j].CodeLength = (last ? imageSize : next) - here;
    } else if (last) {
      // If the last base procedure lies past end, this goes negative, and ReadHdlTable then marks
      // the entry as having no code.
      list[j].CodeLength = end - here;
    } else if (next > end) {
      // The first procedure whose successor lies past end closes the base firmware; every later
      // entry runs up to the next address instead.
      list[j].CodeLength = here == 0 ? 0 : end - here;
      baseFirmware = false;
    } else {
      list[j].CodeLength = here == 0 ? 0 : next - here;
    }
  }
}

}  // namespace

std::string DefaultInstructionName(int number) {
  // The number is padded to four hex digits, so 0x133 gives "func0133".
  return "func" + UpperHexNumber(static_cast<std::uint32_t>(number), 4);
}

std::string InstructionTableName(int number) {
  if (number < 0 || number >= kInstructionCount) return DefaultInstructionName(number);
  const std::string& name = InstructionTable[static_cast<std::size_t>(number)].name;
  return name.empty() ? DefaultInstructionName(number) : name;
}

void SetHdlInstructionNames(InstructionNameLookup lookup) {
  // An empty lookup restores the default table names rather than leaving no names at all.
  InstalledNames() = lookup ? std::move(lookup) : InstructionNameLookup(InstructionTableName);
}

const InstructionNameLookup& HdlInstructionNames() { return InstalledNames(); }

std::uint32_t HdlCodeAreaEnd(std::span<const std::uint8_t> image, std::uint32_t baseAddr) {
  const std::uint32_t imageSize = static_cast<std::uint32_t>(image.size());
  static const std::uint8_t kFontName[] = {'f', 'u', 'd', 'e', 'm', 'i'};
  // Any failed step returns the image size, so code lengths are then bounded only by the image.
  const std::int64_t font = Find(image, kFontName, 0);
  if (font < 0) return imageSize;
  const std::uint32_t a = baseAddr + static_cast<std::uint32_t>(font);
  std::uint8_t key[4];
  TFirmware::WriteBE(key, a, 4);
  // The font table is found by searching for the name's address as a four-byte big-endian value.
  const std::int64_t q = Find(image, key, 0);
  // The count is read as four little-endian bytes just before the match, so a match in the first
  // four bytes is rejected.
  if (q < 4) return imageSize;
  const std::uint64_t count = static_cast<std::uint32_t>(BytesToIntLE(image.data() + q - 4, 4));
  // The width pointer follows count four-byte words after the match; with the match at 0x100 and a
  // count of 3, it sits at 0x10C.
  const std::uint64_t widthPointer = static_cast<std::uint64_t>(q) + 4 * count;
  if (widthPointer + 4 > image.size()) return imageSize;
  // If the pointer is below baseAddr, the unsigned subtraction wraps to a value past the image,
  // which also falls back to the image size.
  const std::uint32_t end = BytesToIntBE(image.data() + widthPointer, 4) - baseAddr;
  return end == 0 || end > imageSize ? imageSize : end;
}

std::optional<std::uint32_t> FindHdlSignature(std::span<const std::uint8_t> image, std::uint32_t startPos) {
  const std::int64_t at = Find(image, kHdlSignature, startPos);
  if (at < 0) return std::nullopt;
  return static_cast<std::uint32_t>(at);
}

std::optional<HdlTableContents> ReadHdlTable(std::span<const std::uint8_t> image, std::uint32_t baseAddr,
                                             std::uint32_t signaturePos) {
  HdlTableContents t;
  const std::uint64_t tablePos = static_cast<std::uint64_t>(signaturePos) + kHdlTableOffset;
  // The table head is six bytes: a big-endian count, then two more bytes before the first entry.
  // The 64-bit sums cannot overflow.
  if (tablePos + 6 > image.size()) return std::nullopt;
  t.TablePos = static_cast<std::uint32_t>(tablePos);
  t.Count = BytesToIntBE(image.data() + tablePos, 4);
  // The whole table must fit before any entry is read, so the loop reads without further bounds
  // checks.
  if (tablePos + 6 + static_cast<std::uint64_t>(t.Count) * kHdlEntryBytes > image.size()) return std::nullopt;

  std::vector<THdlEntry>& list = t.Entries;
  list.reserve(t.Count);
  for (std::uint32_t k = 0; k < t.Count; ++k) {
    const std::uint64_t e = tablePos + 6 + static_cast<std::uint64_t>(k) * kHdlEntryBytes;
    THdlEntry entry;
    const int id = static_cast<int>(BytesToIntBE(image.data() + e, 2));
    entry.Number = id + kHdlFirstNumber;
    entry.TableIndex = k;
    if (entry.Number > kHighestInstruction) return std::nullopt;
    entry.Name = UpperHexNumber(static_cast<std::uint32_t>(entry.Number), 3);
    const std::uint32_t stored = BytesToIntBE(image.data() + e + 4, 4);
    // A stored 0 stays 0; a stored value below baseAddr wraps and is then caught by the range
    // check below.
    entry.Address = stored == 0 ? 0 : stored - baseAddr;
    // An odd address is rounded down, and the odd bit is kept as Mode 1.
    if (entry.Address & 1) {
      entry.Address -= 1;
      entry.Mode = 1;
    }
    // The trailer holds the address in six hexadecimal digits.
    if (entry.Address >= image.size() || entry.Address > 0xFFFFFF) {
      entry.Address = 0;
      entry.NoCode = true;
    }
    entry.ParamCount = image[e + 8];
    if (entry.ParamCount > kHdlMaxParams) return std::nullopt;
    entry.ParamTypes = BytesToStr(image.data() + e + 9, entry.ParamCount);
    list.push_back(std::move(entry));
  }
  // The stable sort keeps table order among equal addresses; the earlier of two entries sharing an
  // address therefore gets length 0.
  std::stable_sort(list.begin(), list.end(),
                   [](const THdlEntry& a, const THdlEntry& b) { return a.Address < b.Address; });

  t.CodeAreaEnd = HdlCodeAreaEnd(image, baseAddr);
  AssignCodeLengths(list, t.CodeAreaEnd, static_cast<std::int64_t>(image.size()));
  for (THdlEntry& entry : list) {
    // Entries whose length is negative or runs past the image lose their code, which keeps every
    // later subspan inside the image.
    if (entry.CodeLength < 0 || entry.Address + entry.CodeLength > static_cast<std::int64_t>(image.size()))
      entry.NoCode = true;
    if (entry.NoCode) entry.CodeLength = 0;
  }
  std::vector<const THdlEntry*> without;
  for (const THdlEntry& entry : list)
    if (entry.NoCode) without.push_back(&entry);
  // Entries without code are reported in their original table order, not in address order.
  std::sort(without.begin(), without.end(),
            [](const THdlEntry* a, const THdlEntry* b) { return a->TableIndex < b->TableIndex; });
  for (const THdlEntry* entry : without) t.EntriesWithoutCode.push_back("proc_0" + entry->Name);
  return t;
}

std::string HdlNodeText(const THdlEntry& entry, const InstructionNameLookup& names) {
  // For example, "proc_0133 (func0133)"; an empty lookup falls back to the default name.
  return "proc_0" + entry.Name + " (" + (names ? names(entry.Number) : DefaultInstructionName(entry.Number)) + ")";
}

std::vector<std::uint8_t> HdlEntryRecord(const THdlEntry& entry) {
  // The record starts zeroed. Bytes 0 to 2 hold the name, 3 to 8 the address in six hex digits, 9
  // the mode and 10 the parameter count, with the parameter types after that.
  std::vector<std::uint8_t> r(kHdlEntryFixed + entry.ParamCount, 0);
  StrToFixedBytes(r.data(), entry.Name, 3);
  StrToFixedBytes(r.data() + 3, UpperHexNumber(entry.Address, 6), 6);
  r[9] = entry.Mode;
  r[10] = entry.ParamCount;
  StrToFixedBytes(r.data() + 11, entry.ParamTypes, entry.ParamCount);
  return r;
}

void AddHdlBranch(TTreeModel& tree, std::span<const std::uint8_t> image, const HdlTableContents& contents,
                  const InstructionNameLookup& names) {
  TTreeNode* hdl = AddFileNode(nullptr, 0, "HDL", nullptr, tree);
  // Nodes follow the sorted address order. Entries without code have address 0 and length 0, so
  // they get an empty code span.
  for (const THdlEntry& entry : contents.Entries) {
    const std::vector<std::uint8_t> record = HdlEntryRecord(entry);
    const std::int32_t size = static_cast<std::int32_t>(entry.CodeLength) + entry.ParamCount + kHdlTrailerFixed;
    AddFileNodeFromEntry(image.subspan(entry.Address, static_cast<std::size_t>(entry.CodeLength)), record, size,
                         HdlNodeText(entry, names), hdl, tree);
  }
  // After the branch is added, the tree's first node is expanded and the change is announced.
  if (TTreeNode* first = tree.GetFirstNode()) {
    first->Expanded = true;
    tree.NotifyChanged(first);
  }
}

}  // namespace vespera
