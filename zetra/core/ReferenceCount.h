#pragma once
// The reference count of option `r`: every object of the volume is listed as "module:file" (the
// last character of a name with a "." dropped), and the passes count how often each is referred
// to by a panel, an application or a script; the table printed after the script pass shows the
// objects nobody refers to.
#include <cstdint>
#include <string>
#include <vector>

namespace zetra {

struct RunContext;

class ReferenceCount {
 public:
  static constexpr std::size_t kCapacity = 2000;

  // What a reference is (the codecs' and the decoder's kinds).
  enum Kind : int {
    kFromScript = 0,   // a text from script code (considered only in double quotes, but for classes)
    kName = 1,         // a name of an object file
    kMaybe = 2,        // a value that may name a file: a hit counts as possible, a miss says nothing
    kDottedName = 3,   // a name, considered only when it holds a "."
    kBeforeColon = 4,  // only the text before the first ":" is the name
    kMaybe5 = 5,
    kMaybe6 = 6,
    kMaybe7 = 7,
    kApplication = 10  // an application's own references
  };

  // Lists the objects of the volume (modules beginning with "." or "_" left out), every count 0,
  // then counts the application "boot" once as the root.
  void Build(RunContext& run);
  // Counts one reference; returns the index of the entry it matched, the list's length when none
  // matched, or 0 when the reference was not considered.
  int Track(RunContext& run, const std::string& reference, const std::string& extension, int kind);
  // The "Ref" table.
  void PrintReport(RunContext& run) const;

  const std::vector<std::string>& Entries() const { return entries_; }
  const std::vector<std::uint32_t>& Counts() const { return counts_; }

 private:
  std::vector<std::string> entries_;
  std::vector<std::uint32_t> counts_;
};

}  // namespace zetra
