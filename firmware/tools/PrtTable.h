// Procedure-table files (".prt"): the native procedures of the receiver by
// number, their names stored as a tree of shared prefixes, a division of
// the numbers into named sections and a block of parameter-type codes per
// procedure. Reading checks the whole layout (tree depth, offsets, numbers,
// type codes) and refuses a file that breaks it; the fixed-column text form
// is written from a table and read back into the bytes of a new file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

constexpr int kPrtMaxLevels = 10;             // levels 0..9 below the root
constexpr std::uint16_t kPrtNoBlock = 0xFFFF;
constexpr std::size_t kPrtNameColumns = 34;   // level dots and name in columns 11-44

struct PrtSection {
  std::string Name;
  std::uint16_t Bound = 0;
};

// One node of the name tree below the root, in tree order.
struct PrtNameEntry {
  int Level = 0;
  char Kind = 'E';             // 'E' a procedure, 'G' a group (shared prefix)
  std::string Name;            // full name: the labels from the root down
  std::string Id;              // procedure number as 4 hexadecimal digits; "FFFF" for a group
  std::uint16_t Number = 0;    // the procedure number (procedures only)
};

struct PrtBlock {
  std::vector<std::uint8_t> Types;  // Count = Types.size()
};

struct PrtTable {
  std::vector<std::uint8_t> Bytes;  // the file as read
  std::uint16_t NumSections = 0, NumProcs = 0, TreeLen = 0, BlocksLen = 0, End = 0;
  std::vector<PrtSection> Sections;           // NumSections of them
  std::vector<PrtNameEntry> Entries;          // tree order
  std::vector<PrtBlock> Blocks;               // ascending order of their offsets
  std::vector<int> BlockOfProc;               // per procedure number: block number from 1; 0 for none
  std::vector<std::uint16_t> BlockOffsetOfProc;  // per procedure number; kPrtNoBlock for none
};

// Reads a whole file. nullopt, with `error` saying what is wrong, when the
// bytes break the layout: a header, name, bound, tree node, offset or block
// outside the file, fewer section names than sections, a tree deeper than
// ten levels, a procedure number not below NumProcs, a type code without a
// name or a block offset outside the block area.
std::optional<PrtTable> ReadPrt(std::span<const std::uint8_t> bytes, std::string& error);

// One row of the listing.
struct PrtRow {
  std::uint16_t Number = 0;
  std::string Section;    // empty when no section bound exceeds the number
  std::string Name;
  std::string Function;   // Name + "(" + type names separated by blanks + ")"
};
// One row per procedure, in tree order.
std::vector<PrtRow> PrtRows(const PrtTable& table);
// Stable sort of the rows: column 0 ("Index") and 1 ("Section") by number,
// column 2 ("Function") by name, byte by byte.
void SortPrtRows(std::vector<PrtRow>& rows, int column);

// The fixed-column text form of the table, lines ended by CR LF.
std::string ExportPrtText(const PrtTable& table);

// The bytes of a new file built from the text form. A section line's bound
// follows " > Dim = " in columns 34-42, else its first " > Dim = "; its name
// stands in columns 14-33, before the bound (none when the bound comes
// first), so the text a built file exports builds that file again. nullopt, with `error`,
// for a text that breaks the layout: missing or non-numeric header or
// section lines, no sections, a section name holding a zero byte (the
// file's end of a name), an entry line with another kind, a name that with
// its level dots does not fit columns 11-44, type codes that do not fit
// columns 55-90 as the export writes them, a level that
// is not one below a group, a name that does not continue its group's, a
// group without procedures or without a label of its own, procedure numbers
// that are not 0 .. n - 1 each once, a type code without a name, or a tree or
// block area beyond what 15-bit and 16-bit offsets reach.
std::optional<std::vector<std::uint8_t>> BuildPrtFromText(std::string_view text, std::string& error);

}  // namespace vespera
