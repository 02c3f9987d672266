// The work of the proc_ HDL and patch window on the open type-5 image: it
// replaces a procedure's code by the bytes of a file and rewrites its entry
// of the HDL procedure table, writes binary patches, applies patch-address
// files, cuts the image back to the end of its base firmware, keeps a log,
// and on closing pads the image and rebuilds the "HDL" branch of the tree.
//
// Every input is checked before the image changes: a refused request shows
// its message through the Prompter and leaves the image as it was. Every
// change of the image calls OnModified.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vespera {

class TFirmware;
class TTreeModel;

// The end of the base firmware: the last byte of the first occurrence of
// these 24 bytes.
inline constexpr std::array<std::uint8_t, 24> kEndOfBaseMarker = {0, 0, 0, 0x11, 0, 0, 0, 0x14, 0, 0, 0, 1,
                                                                  0, 0, 0, 1,    0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF};
// An image grown by the tool holds fewer bytes than this.
inline constexpr std::uint32_t kProcToolImageLimit = 0x200000;
inline constexpr const char* kProcToolSeparator = "*****************************";
inline constexpr const char* kPatchAddressRuler = "*--+--adr-,-value--+";

// One procedure of the "HDL" branch as the window lists it.
struct ProcChoice {
  std::string Name;             // characters 1-9 of the node text: "proc_0" + three digits
  std::string Instruction;      // the instruction name between the parentheses
  std::uint8_t ParamCount = 0;
  std::vector<std::uint8_t> ParamTypes;
  std::string AddressDigits;    // six hexadecimal digits
  bool Thumb = false;
};

// The window's fields when "Modifica" is pressed.
struct ProcEditRequest {
  bool EditHdl = true;          // "Modifica HDL"
  std::string ProcName;         // the procedure list's text
  std::string InstructionName;  // the instruction list's text
  bool EditTable = true;        // "Modifica Table"
  std::string NewAddress;       // hexadecimal
  std::string ParamCount;       // one hexadecimal digit 0-B
  std::string ParamTypes;       // hexadecimal pairs, blanks between
  bool Thumb = true;
  std::string CurrentAddress;   // hexadecimal
  bool ReplaceCode = true;      // "Sostituisci la parte binaria"
  std::string CodeFile;
  bool UsePatchFile = false;    // "Usa Patch File:"
  std::string PatchAddressFile;
};

// One checked line of a patch-address file.
struct PatchAddressLine {
  std::uint32_t Offset = 0;
  std::vector<std::uint8_t> Bytes;
  std::string LogText;          // the line's first 20 characters
};
// The lines of a patch-address file that write bytes, checked against an
// image of `imageSize` bytes: lines beginning with "*" or "[no]" are
// skipped; columns 5-10 hold the offset and columns 12-19 up to four bytes,
// both in upper-case hexadecimal with blanks dropped (a single digit left at
// the end is ignored). nullopt, with `error` naming the line, for any other
// character or for bytes that would lie outside the image.
std::optional<std::vector<PatchAddressLine>> ParsePatchAddressFile(const std::string& text, std::uint32_t imageSize,
                                                                   std::string& error);

class ProcPatchTool {
 public:
  ProcPatchTool(TFirmware& firmware, TTreeModel& tree);

  // The procedures of the "HDL" branch (the second top-level node), in tree order.
  std::vector<ProcChoice> Procedures() const;
  // FileSize, and FileSize rounded up to a multiple of 4, as six hexadecimal
  // digits: the proposed patch address and new code address.
  std::string ProposedPatchAddress() const;
  std::string ProposedProcAddress() const;

  // "Modifica": the procedure edit, then the patch-address file. True when
  // either part completed and wrote the log.
  bool Modify(const ProcEditRequest& request);
  // "Aggiungi Patch": the bytes of `file` at the hexadecimal `address`.
  bool AddPatch(const std::string& address, const std::string& file);
  // "Reset Firmware": clears the table addresses behind the end of the base
  // firmware and cuts the image there. Without the end marker nothing changes.
  bool ResetFirmware();
  // Closing the window: pads the image to a multiple of 4 bytes and rebuilds
  // the "HDL" branch from the edited table.
  void Close();

  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // Told about every line added to the log and every change of the image.
  std::function<void(const std::string&)> OnLog;
  std::function<void()> OnModified;

 private:
  struct TableEntry {
    std::uint32_t Pos = 0;   // image offset of the 20-byte entry
    std::uint16_t Id = 0;
  };
  std::optional<std::vector<TableEntry>> TableEntries() const;
  std::optional<TableEntry> FindEntry(const std::string& procName) const;
  void Insert(std::uint32_t offset, const std::vector<std::uint8_t>& bytes);
  void AddLog(const std::string& line);
  void Modified();
  bool ModifyProc(const ProcEditRequest& r);
  bool ApplyPatchFile(const ProcEditRequest& r);

  TFirmware& fw_;
  TTreeModel& tree_;
  std::vector<std::string> log_;
};

}  // namespace vespera
