#include "HdlTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "InstructionTable.h"
#include "tree/TreeHelpers.h"
#include "tree/TreeModel.h"

namespace vespera {

namespace {

std::uint32_t BE32(std::span<const std::uint8_t> b, std::uint64_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

std::int64_t Find(std::span<const std::uint8_t> b, std::span<const std::uint8_t> pattern, std::uint64_t from) {
  if (from >= b.size()) return -1;
  auto at = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), pattern.begin(), pattern.end());
  return at == b.end() ? -1 : at - b.begin();
}

std::string Hex(std::uint32_t value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

InstructionNameLookup& InstalledNames() {
  static InstructionNameLookup names = InstructionTableName;
  return names;
}

// Code lengths along the sorted list: the base firmware's procedures end at
// the next one or at the code-area end; those placed behind it end at the
// next one, the last at the end of the image.
void AssignCodeLengths(std::vector<THdlEntry>& list, std::int64_t end, std::int64_t imageSize) {
  bool baseFirmware = true;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const bool last = j + 1 == list.size();
    const std::int64_t here = list[j].Address;
    const std::int64_t next = last ? 0 : static_cast<std::int64_t>(list[j + 1].Address);
    if (!baseFirmware) {
      list[j].CodeLength = (last ? imageSize : next) - here;
    } else if (last) {
      list[j].CodeLength = end - here;
    } else if (next > end) {
      list[j].CodeLength = here == 0 ? 0 : end - here;
      baseFirmware = false;
    } else {
      list[j].CodeLength = here == 0 ? 0 : next - here;
    }
  }
}

}  // namespace

std::string DefaultInstructionName(int number) { return "func" + Hex(static_cast<std::uint32_t>(number), 4); }

std::string InstructionTableName(int number) {
  if (number < 0 || number >= kInstructionCount) return DefaultInstructionName(number);
  const std::string& name = InstructionTable[static_cast<std::size_t>(number)].name;
  return name.empty() ? DefaultInstructionName(number) : name;
}

void SetHdlInstructionNames(InstructionNameLookup lookup) {
  InstalledNames() = lookup ? std::move(lookup) : InstructionNameLookup(InstructionTableName);
}

const InstructionNameLookup& HdlInstructionNames() { return InstalledNames(); }

std::uint32_t HdlCodeAreaEnd(std::span<const std::uint8_t> image, std::uint32_t baseAddr) {
  const std::uint32_t imageSize = static_cast<std::uint32_t>(image.size());
  static const std::uint8_t kFontName[] = {'f', 'u', 'd', 'e', 'm', 'i'};
  const std::int64_t font = Find(image, kFontName, 0);
  if (font < 0) return imageSize;
  const std::uint32_t a = baseAddr + static_cast<std::uint32_t>(font);
  const std::uint8_t key[4] = {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
                               static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
  const std::int64_t q = Find(image, key, 0);
  if (q < 4) return imageSize;
  const std::uint64_t count = image[q - 4] | (image[q - 3] << 8) | (image[q - 2] << 16) |
                              (static_cast<std::uint32_t>(image[q - 1]) << 24);
  const std::uint64_t widthPointer = static_cast<std::uint64_t>(q) + 4 * count;
  if (widthPointer + 4 > image.size()) return imageSize;
  const std::uint32_t end = BE32(image, widthPointer) - baseAddr;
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
  if (tablePos + 6 > image.size()) return std::nullopt;
  t.TablePos = static_cast<std::uint32_t>(tablePos);
  t.Count = BE32(image, tablePos);
  if (tablePos + 6 + static_cast<std::uint64_t>(t.Count) * kHdlEntryBytes > image.size()) return std::nullopt;

  std::vector<THdlEntry>& list = t.Entries;
  list.reserve(t.Count);
  for (std::uint32_t k = 0; k < t.Count; ++k) {
    const std::uint64_t e = tablePos + 6 + static_cast<std::uint64_t>(k) * kHdlEntryBytes;
    THdlEntry entry;
    const int id = (image[e] << 8) | image[e + 1];
    entry.Number = id + kHdlFirstNumber;
    if (entry.Number > kHighestInstruction) return std::nullopt;
    entry.Name = Hex(static_cast<std::uint32_t>(entry.Number), 3);
    const std::uint32_t stored = BE32(image, e + 4);
    entry.Address = stored == 0 ? 0 : stored - baseAddr;
    if (entry.Address & 1) {
      entry.Address -= 1;
      entry.Mode = 1;
    }
    // The trailer holds the address in six hexadecimal digits.
    if (entry.Address >= image.size() || entry.Address > 0xFFFFFF) return std::nullopt;
    entry.ParamCount = image[e + 8];
    if (entry.ParamCount > kHdlMaxParams) return std::nullopt;
    for (int i = 0; i < entry.ParamCount && image[e + 9 + i] != 0; ++i)
      entry.ParamTypes.push_back(static_cast<char>(image[e + 9 + i]));
    list.push_back(std::move(entry));
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const THdlEntry& a, const THdlEntry& b) { return a.Address < b.Address; });

  t.CodeAreaEnd = HdlCodeAreaEnd(image, baseAddr);
  AssignCodeLengths(list, t.CodeAreaEnd, static_cast<std::int64_t>(image.size()));
  for (const THdlEntry& entry : list)
    if (entry.CodeLength < 0 || entry.Address + entry.CodeLength > static_cast<std::int64_t>(image.size()))
      return std::nullopt;
  return t;
}

std::string HdlNodeText(const THdlEntry& entry, const InstructionNameLookup& names) {
  return "proc_0" + entry.Name + " (" + (names ? names(entry.Number) : DefaultInstructionName(entry.Number)) + ")";
}

std::vector<std::uint8_t> HdlEntryRecord(const THdlEntry& entry) {
  std::vector<std::uint8_t> r(kHdlEntryFixed + entry.ParamCount, 0);
  std::memcpy(r.data(), entry.Name.data(), std::min<std::size_t>(entry.Name.size(), 3));
  const std::string address = Hex(entry.Address, 6);
  std::memcpy(r.data() + 3, address.data(), std::min<std::size_t>(address.size(), 6));
  r[9] = entry.Mode;
  r[10] = entry.ParamCount;
  std::memcpy(r.data() + 11, entry.ParamTypes.data(), std::min<std::size_t>(entry.ParamTypes.size(), entry.ParamCount));
  return r;
}

void AddHdlBranch(TTreeModel& tree, std::span<const std::uint8_t> image, const HdlTableContents& contents,
                  const InstructionNameLookup& names) {
  TTreeNode* hdl = AddFileNode(nullptr, 0, "HDL", nullptr, tree);
  for (const THdlEntry& entry : contents.Entries) {
    const std::vector<std::uint8_t> record = HdlEntryRecord(entry);
    const std::int32_t size = static_cast<std::int32_t>(entry.CodeLength) + entry.ParamCount + kHdlTrailerFixed;
    AddFileNodeFromEntry(image.subspan(entry.Address, static_cast<std::size_t>(entry.CodeLength)), record, size,
                         HdlNodeText(entry, names), hdl, tree);
  }
  if (TTreeNode* first = tree.GetFirstNode()) {
    first->Expanded = true;
    tree.NotifyChanged(first);
  }
}

}  // namespace vespera
