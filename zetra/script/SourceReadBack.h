// A built source block judged by its user's text: the block as the user wrote it, and the block
// its code lists back as (the code assembled and decompiled in memory), read apart from the
// compiler (SourceStatements.h) and compared statement by statement. Two statements are the same
// when they stand in the same place (held by the same if, else, loop or switch) and mean the same:
// written alike (blanks aside), or, written otherwise, compiled alone in the block's header they
// give the same code ("x += 1" and "x = x + 1", "5" and "0x5", parentheses and blanks). Their
// texts (a comment's, a statement's strings) must hold the same bytes whatever escapes write them
// ("\0x22" and a quote in a comment, "\f" and ">"): compared by those bytes, never by the code
// alone, so that the compiler's reading of an escape is held to the listings' rule. The header's
// classes and ENDS value count too; the notes and places of the header do not.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zetra/script/SourceStatements.h"

namespace zetra {

struct SourceDifference {
  int Line = 0;      // the line of the user's block that does not come back
  std::string What;  // why, in the user's words
};

// The code a source block's body compiles to alone, in the header of `block` (its classes):
// `firstLine` is the script's "#Script" line as the mini block's own, `body` its statements.
// Empty when it does not compile.
using BodyCode = std::function<std::vector<std::uint8_t>(const std::string& scriptLine, const std::string& body,
                                                         const SourceBlockReading& block)>;

// The script's own listing, which says where a value statement may stand: a statement whose code
// leaves a value on the expression stack that nothing takes ("(x == 5);"), which the decompile
// writes for code that does so. `SameCode`: the block builds the very script the volume holds, so
// every statement stands where that script's decompile writes it. Else `Block` gives the block the
// volume's script decompiles to (null, or a null result: the volume holds no such script).
struct OwnListing {
  bool SameCode = false;
  std::function<const SourceBlockReading*()> Block;
};

// The first statement of `user` that `back` does not give back as it stands; nullopt when every
// statement comes back in its place and meaning. A statement is also judged by what its code does
// to the expression stack, summed from the tables (StackBalance.h) apart from the compiler: one
// that leaves a value nothing takes, or takes one it did not push, does not come back as written
// (the value goes to whatever takes the stack next), unless it stands unedited where the script's
// own listing (`own`) writes it.
// The first statement of `user` whose code, compiled alone and summed from the tables, leaves or
// takes a value (unless it stands unedited where `own` writes it); nullopt when none does. What
// a block whose code does not list back at all is named by, where one of its statements is so.
std::optional<SourceDifference> FirstUnevenStatement(const SourceBlockReading& user, const BodyCode& code,
                                                     const OwnListing& own = {});

// The first for loop of `user`, edited or new (not standing unedited where `own` has it), whose
// step is a number that counts down: its code, as both compilers write it, enters the loop only
// when the start is not above the limit (CBLT), so that "for(V = 5; V > 1; V -= 2)" never runs
// its body; nullopt when none is. Such a loop stored by another compiler stands as it is.
std::optional<SourceDifference> FirstCountingDownLoop(const SourceBlockReading& user, const OwnListing& own = {});

std::optional<SourceDifference> CompareSourceBlocks(const SourceBlockReading& user, const SourceBlockReading& back,
                                                    const BodyCode& code, const OwnListing& own = {});

}  // namespace zetra
