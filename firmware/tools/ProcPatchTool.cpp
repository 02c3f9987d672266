/*
 * Edits the loaded image's bytes for the HDL procedure window: it rewrites procedure table
 * entries, applies patch-address files, adds patch files at an address, cuts the image back to its
 * base part and pads it on close. All of these work on the shared fw_.Data, FileSize and
 * Generation. Each edit checks its input first and shows an error through ShowError before
 * anything is changed; on success it logs its lines through AddLog and ends with Modified. Insert
 * grows the buffer for code and patches, and Close pads the image, drops the HDL root and reloads
 * the table.
 */
#include "firmware/tools/ProcPatchTool.h"
#include "base/messages/MessageIds.h"

#include <algorithm>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/text/HexText.h"
#include "base/text/TextLines.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

namespace {


// Removes only spaces; tabs and other blanks stay and later fail the hexadecimal checks.
std::string WithoutBlanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return r;
}

// A field of the window read as an upper-case hexadecimal number; shows a
// message naming the field when it is not one.
std::optional<std::uint32_t> HexField(const std::string& text, const std::string& what) {
  const auto v = UpperHexValue(WithoutBlanks(text));
  if (!v) ShowError(kMsgNotHexNumber, FormatMsg(kMsgNotHexNumber, {what, text}));
  return v;
}

// Lower-case 'a' to 'f' are rejected, in line with UpperHexValue.
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Rounds up to a multiple of 4: 0x1001 gives 0x1004, and 0x1000 stays as it is.
std::uint32_t RoundUp4(std::uint32_t v) { return (v + 3) & ~3u; }

// The file's bytes; nullopt with the reason in `error` when it can not be read.
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text, &error)) return std::nullopt;
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// "The file can not be opened!" behind `head`, with the path and the reason.
void ShowCannotOpen(int messageId, const std::string& head, const std::string& path, const std::string& reason) {
  ShowError(messageId, head + FileMessage(kMsgCannotOpenImage, path, reason));
}

}  // namespace

// Reads fixed columns, 1-based and inclusive: the offset in columns 5 to 10 and the byte values in
// 12 to 19, both with spaces removed. Lines starting with "*" or "[no]" are skipped. Any bad line
// returns nullopt for the whole file, so a caller writes nothing. A blank line passes every check
// and gives an entry that writes no bytes.
std::optional<std::vector<PatchAddressLine>> ParsePatchAddressFile(const std::string& text, std::uint32_t imageSize,
                                                                   std::string& error) {
  std::vector<PatchAddressLine> out;
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.starts_with("*") || l.starts_with("[no]")) continue;
    const std::string where = "Line " + std::to_string(i + 1) + " of the patch address file";
    auto columns = [&l](std::size_t from, std::size_t to) {
      // Returns the part of the range the line actually holds: on a 15-character line,
      // columns(12,19) gives characters 12 to 15, and a line shorter than `from` gives an empty
      // string.
      return l.size() < from ? std::string() : l.substr(from - 1, std::min(l.size(), to) - (from - 1));
    };
    const std::string offsetText = WithoutBlanks(columns(5, 10));
    std::string valueText = WithoutBlanks(columns(12, 19));
    for (char c : offsetText + valueText)
      if (!IsUpperHex(c)) {
        error = where + " holds a character that is not an upper-case hexadecimal digit.";
        return std::nullopt;
      }
    // An odd digit count loses its last digit, so "ABC" writes the single byte 0xAB.
    if (valueText.size() % 2) valueText.pop_back();
    PatchAddressLine p;
    p.Offset = offsetText.empty() ? 0 : *UpperHexValue(offsetText);
    for (std::size_t k = 0; k < valueText.size(); k += 2)
      p.Bytes.push_back(static_cast<std::uint8_t>(*UpperHexValue(valueText.substr(k, 2))));
    // The sum is taken in 64 bits so it cannot wrap: offset 0xFFFE with 4 bytes in a 0x10000-byte
    // image gives 0x10002 and is refused.
    if (static_cast<std::uint64_t>(p.Offset) + p.Bytes.size() > imageSize) {
      error = where + " writes outside the image.";
      return std::nullopt;
    }
    // On a line shorter than 20 characters, this takes the whole line.
    p.LogText = l.substr(0, 20);
    out.push_back(std::move(p));
  }
  return out;
}

// Holds references, so the tool must not outlive the firmware or the tree.
ProcPatchTool::ProcPatchTool(TFirmware& firmware, TTreeModel& tree) : fw_(firmware), tree_(tree) {}

void ProcPatchTool::AddLog(const std::string& line) {
  log_.push_back(line);
  if (OnLog) OnLog(line);
}

// Insert also bumps Generation, so an edit that inserts raises it twice.
void ProcPatchTool::Modified() {
  ++fw_.Generation;
  if (OnModified) OnModified();
}

// Reads the second tree root, when there is one. A text such as "proc_0012 (NAME)" gives Name
// "proc_0012" and Instruction "NAME". The trailer fields are filled only when ReadHdlTrailer
// succeeds; otherwise they keep ProcChoice's defaults.
std::vector<ProcChoice> ProcPatchTool::Procedures() const {
  std::vector<ProcChoice> out;
  const TTreeNode* hdl = tree_.RootCount() >= 2 ? tree_.Root(1) : nullptr;
  if (!hdl) return out;
  for (const TTreeNode* n = hdl->GetFirstChild(); n; n = n->GetNextSibling()) {
    ProcChoice c;
    const std::string& text = n->Text();
    c.Name = text.substr(0, 9);
    if (text.size() > 12) c.Instruction = text.substr(11, text.size() - 12);
    if (const TNodeData* d = n->Data())
      if (const auto trailer = ReadHdlTrailer(*d)) {
        c.ParamCount = static_cast<std::uint8_t>(trailer->ParamTypes.size());
        c.ParamTypes = trailer->ParamTypes;
        c.AddressDigits = trailer->AddressDigits;
        c.Thumb = trailer->Mode != 0;
      }
    out.push_back(std::move(c));
  }
  return out;
}

std::string ProcPatchTool::ProposedPatchAddress() const { return UpperHexNumber(fw_.FileSize, 6); }
// The procedure address is the file end rounded up to 4 bytes, while the patch address is the
// plain end; both are shown as six hex digits.
std::string ProcPatchTool::ProposedProcAddress() const { return UpperHexNumber(RoundUp4(fw_.FileSize), 6); }

// The table starts with a big-endian 4-byte count at HdlTablePos, and its entries start 6 bytes
// later, kHdlEntryBytes each, with the Id in each entry's first 2 bytes. It gives nullopt when
// there is no table or when it runs past the smaller of FileSize and ImageLength; the 64-bit sums
// keep a large count from wrapping.
std::optional<std::vector<ProcPatchTool::TableEntry>> ProcPatchTool::TableEntries() const {
  const std::uint32_t size = std::min(fw_.FileSize, fw_.ImageLength());
  const std::uint64_t pos = fw_.HdlTablePos;
  if (pos == 0 || pos + 6 > size) return std::nullopt;
  const std::uint32_t count = BytesToIntBE(fw_.ImageBytes() + pos, 4);
  if (pos + 6 + static_cast<std::uint64_t>(count) * kHdlEntryBytes > size) return std::nullopt;
  std::vector<TableEntry> entries;
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t at = static_cast<std::uint32_t>(pos + 6 + static_cast<std::uint64_t>(k) * kHdlEntryBytes);
    entries.push_back({at, static_cast<std::uint16_t>(BytesToIntBE(fw_.ImageBytes() + at, 2))});
  }
  return entries;
}

std::optional<ProcPatchTool::TableEntry> ProcPatchTool::FindEntry(const std::string& procName) const {
  if (procName.size() < 9) return std::nullopt;
  // Characters 5 to 8 of the name are the procedure number in hex, which is matched against Id
  // plus kHdlFirstNumber.
  const auto number = UpperHexValue(procName.substr(5, 4));
  const auto entries = TableEntries();
  if (!number || !entries) return std::nullopt;
  for (const TableEntry& e : *entries)
    if (e.Id + static_cast<std::uint32_t>(kHdlFirstNumber) == *number) return e;
  return std::nullopt;
}

// The new buffer is max(old size, offset + length) plus one trailing zero byte. A gap past the old
// end is filled with zeros: with an old size of 0x100, 8 bytes at 0x104 give size 0x10C, with
// bytes 0x100 to 0x103 zero. Bytes that land inside the image overwrite it.
void ProcPatchTool::Insert(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
  const std::uint32_t oldSize = std::min(fw_.FileSize, fw_.ImageLength());
  const std::uint32_t newSize = std::max<std::uint32_t>(oldSize, offset + static_cast<std::uint32_t>(bytes.size()));
  ImageBuffer image(static_cast<std::size_t>(newSize) + 1, 0);
  fw_.OwnImageBytes();
  std::copy(fw_.Data.begin(), fw_.Data.begin() + oldSize, image.begin());
  std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
  fw_.Data = std::move(image);
  fw_.FileSize = newSize;
  ++fw_.Generation;
}

bool ProcPatchTool::ModifyProc(const ProcEditRequest& r) {
  // The entry is looked up first: a name that matches none changes nothing.
  const std::optional<TableEntry> entry = FindEntry(r.ProcName);
  if (!entry) {
    ShowError(kMsgProcNotPresent);
    return false;
  }
  const auto address = HexField(r.NewAddress, Msg(kMsgNewAddress));
  if (!address) return false;
  if (*address >= kProcToolImageLimit) {
    ShowError(kMsgProcBeyondLimit);
    return false;
  }
  // An empty count means 0; otherwise the count must be exactly one hex digit no greater than
  // kHdlMaxParams.
  const std::string countText = r.ParamCount.empty() ? "0" : r.ParamCount;
  const auto count = UpperHexValue(countText);
  if (!count || countText.size() != 1 || *count > static_cast<std::uint32_t>(kHdlMaxParams)) {
    ShowError(kMsgParamCountNotDigit, FormatMsg(kMsgParamCountNotDigit, {r.ParamCount}));
    return false;
  }
  const std::string types = WithoutBlanks(r.ParamTypes);
  // Two hex digits per parameter, so a count of 2 needs four digits once the blanks are removed.
  if (types.size() != 2 * *count) {
    ShowError(kMsgParamsWrong, Msg(kMsgParamsWrong) + "\r\n" + Msg(kMsgParamsHint));
    return false;
  }
  if (!std::all_of(types.begin(), types.end(), IsUpperHex)) {
    ShowError(kMsgParamTypesNotHex, FormatMsg(kMsgParamTypesNotHex, {r.ParamTypes}));
    return false;
  }
  // With EditTable the code goes to the new address; without it, the code goes to the current one.
  std::uint32_t offset = *address;
  if (!r.EditTable) {
    const auto current = HexField(r.CurrentAddress, Msg(kMsgCurrentAddress1) + " " + Msg(kMsgCurrentAddress2));
    if (!current) return false;
    // Address 0 means the procedure has no code in the image: its code
    // would land on the first bytes of the image.
    if (*current == 0 && r.ReplaceCode) {
      ShowError(kMsgProcWithoutCode, FormatMsg(kMsgProcWithoutCode, {r.ProcName}));
      return false;
    }
    offset = *current;
  }
  std::optional<std::vector<std::uint8_t>> code;
  if (r.ReplaceCode) {
    std::string error;
    code = ReadBytes(r.CodeFile, error);
    if (!code) {
      ShowCannotOpen(kMsgProcFile, Msg(kMsgProcFile), r.CodeFile, error);
      return false;
    }
    // The check uses >= on purpose: the code must end below kProcToolImageLimit.
    if (static_cast<std::uint64_t>(offset) + code->size() >= kProcToolImageLimit) {
      ShowError(kMsgProcTooBig);
      return false;
    }
  }
  // Every check passed: change the image.
  fw_.OwnImageBytes();
  if (code) Insert(offset, *code);
  AddLog(kProcToolSeparator);
  AddLog(Msg(kMsgEditHdl) + ": " + r.ProcName + " (" + r.InstructionName + ")");
  if (r.EditTable) {
    // The pointer is taken only after Insert, because Insert replaces fw_.Data and a pointer taken
    // earlier would point into the old buffer.
    std::uint8_t* e = fw_.Data.data() + entry->Pos;
    AddLog(Msg(kMsgNewAddress) + " " + r.NewAddress);
    // The stored address is the base plus the offset, plus 1 for Thumb code: base 0x1000, offset
    // 0x200 and Thumb give 0x1201.
    TFirmware::WriteBE(e + 4, fw_.BaseAddr + offset + (r.Thumb ? 1 : 0), 4);
    AddLog(Msg(kMsgParamCount) + " " + Msg(kMsgInHex) + " " + r.ParamCount);
    e[8] = static_cast<std::uint8_t>(*count);
    // The type bytes are cleared before the new ones are written, so types from a longer old list
    // do not remain.
    std::fill(e + 9, e + 9 + kHdlMaxParams, 0);
    for (std::uint32_t k = 0; k < *count; ++k) e[9 + k] = static_cast<std::uint8_t>(*UpperHexValue(types.substr(2 * k, 2)));
    AddLog(Msg(kMsgParamTypes) + " " + Msg(kMsgInHex2) + " " + r.ParamTypes);
  }
  AddLog(Msg(kMsgCompleted));
  Modified();
  return true;
}

bool ProcPatchTool::ApplyPatchFile(const ProcEditRequest& r) {
  std::string text, reason;
  if (!ReadWholeFile(r.PatchAddressFile, text, &reason)) {
    ShowCannotOpen(kMsgPatchAddressFile, Msg(kMsgPatchAddressFile), r.PatchAddressFile, reason);
    return false;
  }
  std::string error;
  // The whole file is parsed before any byte is written. Lines are then copied in file order, so a
  // later line overwrites an earlier one where they overlap.
  const auto lines = ParsePatchAddressFile(text, std::min(fw_.FileSize, fw_.ImageLength()), error);
  if (!lines) {
    ShowError(kMsgNothingWritten, FormatMsg(kMsgNothingWritten, {error}));
    return false;
  }
  AddLog(kProcToolSeparator);
  AddLog(Msg(kMsgFile) + " " + r.PatchAddressFile);
  AddLog(kPatchAddressRuler);
  fw_.OwnImageBytes();
  for (const PatchAddressLine& line : *lines) {
    std::copy(line.Bytes.begin(), line.Bytes.end(), fw_.Data.begin() + line.Offset);
    AddLog(line.LogText);
  }
  AddLog(Msg(kMsgCompleted));
  Modified();
  return true;
}

bool ProcPatchTool::Modify(const ProcEditRequest& request) {
  bool logged = false;
  // The call comes before `|| logged`, so the patch file runs even when the procedure edit failed;
  // the result is true if either one succeeded.
  if (request.EditHdl) logged = ModifyProc(request) || logged;
  if (request.UsePatchFile) logged = ApplyPatchFile(request) || logged;
  return logged;
}

bool ProcPatchTool::AddPatch(const std::string& address, const std::string& file) {
  const auto offset = HexField(address, Msg(kMsgPatchAddress));
  if (!offset) return false;
  if (*offset >= kProcToolImageLimit) {
    ShowError(kMsgPatchBeyondLimit);
    return false;
  }
  std::string reason;
  const auto bytes = ReadBytes(file, reason);
  if (!bytes) {
    ShowCannotOpen(kMsgPatch, Msg(kMsgPatch) + ": ", file, reason);
    return false;
  }
  if (static_cast<std::uint64_t>(*offset) + bytes->size() >= kProcToolImageLimit) {
    ShowError(kMsgPatchTooBig);
    return false;
  }
  // The offset may lie past the image end, in which case Insert fills the gap with zeros.
  Insert(*offset, *bytes);
  AddLog(kProcToolSeparator);
  AddLog(Msg(kMsgAddPatch) + " " + Msg(kMsgCompleted));
  Modified();
  return true;
}

bool ProcPatchTool::ResetFirmware() {
  const std::uint32_t size = std::min(fw_.FileSize, fw_.ImageLength());
  // The base part ends just after the first marker found within the smaller of FileSize and
  // ImageLength.
  const std::int64_t marker =
      FindBytes(std::string_view(reinterpret_cast<const char*>(kEndOfBaseMarker.data()), kEndOfBaseMarker.size()),
                fw_.ImageBytes(), size, false);
  if (marker < 0) {
    ShowError(kMsgBaseEndNotFound);
    return false;
  }
  const std::uint32_t end = static_cast<std::uint32_t>(marker) + static_cast<std::uint32_t>(kEndOfBaseMarker.size());
  std::vector<TableEntry> entries;
  if (fw_.HdlTablePos != 0) {
    const auto table = TableEntries();
    // The table must lie wholly inside the base part, or nothing is changed.
    if (!table || (!table->empty() && table->back().Pos + kHdlEntryBytes > end)) {
      ShowError(kMsgHdlTableOutsideBase);
      return false;
    }
    entries = *table;
  }
  AddLog(kProcToolSeparator);
  fw_.OwnImageBytes();
  for (const TableEntry& e : entries) {
    std::uint8_t* p = fw_.Data.data() + e.Pos;
    const std::uint32_t stored = BytesToIntBE(p + 4, 4);
    // Addresses inside the base part are kept: with base 0x1000 and end 0x800, a stored 0x1400
    // (0x400) stays, while 0x1900 (0x900) is logged and set to 0. An address below BaseAddr wraps
    // to a large value and is cleared as well.
    if (stored - fw_.BaseAddr < end) continue;
    const int number = e.Id + kHdlFirstNumber;
    AddLog(Msg(kMsgRememberAddress) + " proc_" + UpperHexNumber(static_cast<std::uint32_t>(number), 4) + " (" +
           HdlInstructionNames()(number) + ")");
    TFirmware::WriteBE(p + 4, 0, 4);
  }
  if (end < size) {
    // The image is cut to the end of the base part, keeping one trailing zero byte as Insert does.
    fw_.Data.resize(static_cast<std::size_t>(end) + 1);
    fw_.Data.back() = 0;
    fw_.FileSize = end;
  }
  AddLog(Msg(kMsgDeletingHdl) + " " + Msg(kMsgCompleted));
  Modified();
  return true;
}

void ProcPatchTool::Close() {
  const std::uint32_t size = std::min(fw_.FileSize, fw_.ImageLength());
  // Pads the image with zeros to a multiple of 4: a size of 0x1002 gets 2 bytes.
  if (size % 4) Insert(size, std::vector<std::uint8_t>(RoundUp4(size) - size, 0));
  if (tree_.RootCount() >= 2 && tree_.Root(1)->Text() == "HDL") DeleteSubtree(tree_.Root(1));
  // The table is reloaded from the edited bytes, which refreshes HdlTablePos for the next use.
  fw_.LoadHdlTable(kHdlSearchStart);
}

}  // namespace vespera
