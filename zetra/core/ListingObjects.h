// The objects the blocks of one listing name, the rule every family's compile follows: a block
// names one object by its module and file name; the module is given (an object at the volume's
// root is listed by no pass) and the file's name is one the family's pass lists (a panel block
// names a ".pa?" file, not ".pazz", a data block no class, application, panel or script, and no
// name begins with a dot); with option `x` the block gives its volume; and an object named by two
// blocks of the listing is refused for both. The objects the blocks build are held until the
// listing has been read to its end, so that neither block of such a pair is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zetra/core/ObjectWriter.h"
#include "zetra/core/RunContext.h"

namespace zetra {

// A rebuilt object waiting for the end of its listing.
struct HeldObject {
  RebuiltBlock Block;
  std::vector<std::uint8_t> Bytes;
  int Line = 0;         // the line of its block (the messages of its writing name it)
  bool Always = false;  // written whatever its CRC-32: its block lists none to compare with
};

// What is said of a block of `file` without its "#Module" line: it names no place for its object.
std::string NoModuleProblem(const std::string& file);

class ListingObjects {
 public:
  // `family`: 'd', 'v', 'p', 'a' or 'c'.
  ListingObjects(RunContext& run, std::string listingName, char family);

  // The object of the block at `line`. False, reported at `line`, when its file name is of another
  // family or no pass lists it, it names no module or one no pass lists, or with option `x` it
  // names no volume (E0019); or when an earlier block of the listing names the same object (E0027:
  // both blocks are refused). A block without a file name passes (its writing reports it).
  bool Name(const RebuiltBlock& block, int line);

  // An object a block built, written by the caller once Release hands it back.
  void Hold(RebuiltBlock block, std::vector<std::uint8_t> bytes, int line, bool always = false);
  // The held objects whose name no other block gives, in the order they were held.
  std::vector<HeldObject> Release();

 private:
  struct Named {
    std::string Module, File;
    int Line = 0;
    int Blocks = 0;
  };
  Named* Find(const RebuiltBlock& block);
  // Why the block's names place no object a listing shows; empty when they do.
  std::string PlaceProblem(const RebuiltBlock& block) const;

  RunContext& run_;
  std::string listingName_;
  char family_;
  std::vector<Named> named_;
  std::vector<HeldObject> held_;
};

}  // namespace zetra
