// The bookkeeping of the family passes: which data objects the data pass
// takes, its progress lines, and the class, application and panel tables
// with their limits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zetra {

struct RunContext;

// What the data pass does with a file, by the beginning of its extension (case ignored).
enum class DataKind { Satellite, IconLibrary, Palette, Image, NotData, Generic };
DataKind DataKindOfName(const std::string& fileName);

// The family whose pass takes a file, by its name as above: 'v' for ".cl", 'a' for ".ap", 'p' for
// ".pa", 'c' for ".cp", 'd' for every other name (the data pass takes it).
char FamilyOfName(const std::string& fileName);

// Whether the pass of `family` ('d', 'v', 'p', 'a' or 'c') lists a file of this name: the name
// does not begin with a dot and matches the family's pattern (".cl?", ".pa?", ".ap?", ".cp?",
// any other name for the data pass). An object of another name is listed by no pass.
bool FamilyListsName(char family, const std::string& fileName);

// The progress line of the data pass for one object; `count` is the icon count or the size.
std::string DataProgressLine(DataKind kind, const std::string& fileName, unsigned count);

// One class of the class symbol table.
struct ClassEntry {
  std::string Name;
  std::string FileName;
  std::string Module;
  std::uint32_t Crc = 0;
  std::vector<std::string> Variables;  // with option `t`, each followed by "(%04X)" of its descriptor
  std::vector<std::uint16_t> Descriptors;
};

// The classes met by the class pass, at most 300.
class ClassTable {
 public:
  static constexpr std::size_t kCapacity = 300;

  // Enters a decompiled class with its variables (name and descriptor word). A class of the same
  // name and bytes as an earlier one is not entered again; one of the same name and other bytes
  // gets E0027 and is entered; past the capacity E0006 is reported and the class replaces the last
  // entry. Prints the class's progress line. Returns whether the class was entered. (A variable
  // named twice is the class codec's E0027, at its line.)
  //
  // A class compiled from the class listing (`compiled`) is entered the same way, but a class name
  // met before is warning W0004 (the listing's compiler has refused one of other bytes already).
  bool Enter(RunContext& run, ClassEntry entry, const std::vector<std::pair<std::string, std::uint16_t>>& variables,
             bool compiled = false);

  const std::vector<ClassEntry>& Entries() const { return entries_; }

 private:
  std::vector<ClassEntry> entries_;
};

// One application of the application table.
struct ApplicationEntry {
  std::string PanInit;  // "<name>.pan"
  std::string CpiInit;  // "<name>.cpi"
  std::string CpiEnd;   // "<name>.cpi"
  std::string Module;
};

// The applications met by the application pass, at most 200; each text slot holds 13 characters.
class ApplicationTable {
 public:
  static constexpr std::size_t kCapacity = 200;
  static constexpr std::size_t kSlotLength = 13;

  // Enters an application by the names of its init panel and scripts (empty: none). A name that
  // does not fit its slot with its extension is refused with a message and the slot stays empty.
  void Enter(RunContext& run, const std::string& panInit, const std::string& cpiInit, const std::string& cpiEnd,
             const std::string& module);

  const std::vector<ApplicationEntry>& Entries() const { return entries_; }

 private:
  std::vector<ApplicationEntry> entries_;
};

// One method of a panel, as the panel pass lists it: the script of the panel's name names its
// methods after these entries.
struct PanelMethod {
  std::string Panel;    // the panel's name without extension
  std::string Module;
  int Method = 0;
  int ElementType = 0;
  std::string Element;  // the element's name, or "Panel_Init", "Panel_End", "Panel_Refresh"
};

// Counts the panels of a panel pass; past 1,000 every further panel gets E0006.
class PanelCounter {
 public:
  static constexpr int kLimit = 1000;
  void Count(RunContext& run);
  int Panels() const { return panels_; }

 private:
  int panels_ = 0;
};

}  // namespace zetra
