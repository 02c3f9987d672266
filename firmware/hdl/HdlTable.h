// The table of HDL procedures in type-5 images: native routines that the
// bytecode reaches as system calls 300 and upwards. Each becomes a file node
// of the top-level "HDL" directory holding its code and the proc trailer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vespera {

class TTreeModel;

inline constexpr std::array<std::uint8_t, 16> kHdlSignature = {0xF5, 0xEF, 0xD7, 0x01, 0xF6, 0x1A, 0x22, 0x01,
                                                              0x1D, 0xA9, 0x1C, 0x01, 0x2E, 0x73, 0xB6, 0x01};
// The table begins this many bytes after the first byte of the signature.
inline constexpr std::uint32_t kHdlTableOffset = 66;
inline constexpr std::uint32_t kHdlEntryBytes = 20;
inline constexpr std::uint32_t kHdlSearchStart = 0xC0000;
inline constexpr int kHdlFirstNumber = 300;   // procedure id 0 is instruction 300
inline constexpr int kHighestInstruction = 832;
inline constexpr int kHdlMaxParams = 11;

// One procedure of the table, as the branch shows it.
struct THdlEntry {
  std::uint32_t Address = 0;     // image offset of the code, bit 0 cleared; 0 = no code
  std::string Name;              // id + 300 as three upper-case hexadecimal digits
  std::uint8_t ParamCount = 0;   // n
  std::uint8_t Mode = 0;         // 0 ARM, 1 THUMB
  std::string ParamTypes;        // at most n type codes, up to the first zero
  int Number = 0;                // id + 300
  std::uint32_t TableIndex = 0;  // k: the entry's place in the table
  std::int64_t CodeLength = 0;   // bytes of code from Address
  // The stored code address lies outside the image (below the base address,
  // past the end, beyond six hexadecimal digits) or its code cannot be
  // measured: the entry is shown with Address 0 (or its own) and no code.
  bool NoCode = false;
};

struct HdlTableContents {
  std::uint32_t TablePos = 0;        // offset of the count word
  std::uint32_t Count = 0;
  std::uint32_t CodeAreaEnd = 0;     // where the base firmware's code ends
  std::vector<THdlEntry> Entries;    // in ascending order of Address, with their code lengths
  // Names ("proc_0" + Name) of the entries marked NoCode, in table order.
  std::vector<std::string> EntriesWithoutCode;
};

// The end of the base firmware's code: the width table of the image's first
// font, found through the font header pointer list. FileSize when the font
// pointers cannot be found or point outside the image.
std::uint32_t HdlCodeAreaEnd(std::span<const std::uint8_t> image, std::uint32_t baseAddr);

// Offset of the signature at or after startPos; nullopt when absent.
std::optional<std::uint32_t> FindHdlSignature(std::span<const std::uint8_t> image, std::uint32_t startPos);

// Reads the table whose signature lies at `signaturePos`. nullopt when the
// table does not hold together: entries reaching past the image, a
// procedure number without an instruction entry (above 832) or more than 11
// parameters. An entry whose code lies outside the image (or above what six
// hexadecimal digits hold) keeps its place with Address 0 and no code; one
// whose code length comes out negative keeps its address and gets no code;
// both are listed in EntriesWithoutCode.
std::optional<HdlTableContents> ReadHdlTable(std::span<const std::uint8_t> image, std::uint32_t baseAddr,
                                             std::uint32_t signaturePos);

// The instruction name of a number of the instruction table.
using InstructionNameLookup = std::function<std::string(int number)>;
// "func" and the number as four upper-case hexadecimal digits: an entry's
// name until the instruction table is loaded.
std::string DefaultInstructionName(int number);
// The name of `number` in InstructionTable; the default name while that
// entry has none (before the table is loaded) or for a number outside it.
std::string InstructionTableName(int number);
// The lookup LoadHdlTable uses: InstructionTableName unless another one is
// installed (an empty lookup restores it).
void SetHdlInstructionNames(InstructionNameLookup lookup);
const InstructionNameLookup& HdlInstructionNames();

// "proc_0" + Name + " (" + instruction name + ")".
std::string HdlNodeText(const THdlEntry& entry, const InstructionNameLookup& names);
// The entry record a proc node's trailer is built from: three number digits,
// six address digits, the mode, n, the n type codes (zero-padded).
std::vector<std::uint8_t> HdlEntryRecord(const THdlEntry& entry);

// Adds the directory "HDL" as the last top-level node with one proc node
// per entry, in the order of `contents`, and expands the first top-level node.
void AddHdlBranch(TTreeModel& tree, std::span<const std::uint8_t> image, const HdlTableContents& contents,
                  const InstructionNameLookup& names);

}  // namespace vespera
