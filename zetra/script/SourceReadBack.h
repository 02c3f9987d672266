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

// The first statement of `user` that `back` does not give back as it stands; nullopt when every
// statement comes back in its place and meaning.
std::optional<SourceDifference> CompareSourceBlocks(const SourceBlockReading& user, const SourceBlockReading& back,
                                                    const BodyCode& code);

}  // namespace zetra
