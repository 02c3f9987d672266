// The check before a script that Zetra rebuilt from its source listing (the script editor with
// compiler Zetra, the jobs' take-back from "Nuevo") replaces the one stored in a node.
//
// Zetra's decompile checks every source block it writes: a block whose code does not come back
// from it ends with a "//#Refused" line. The check here takes three texts of the script's block:
// the decompile the user began from (D), the text that was compiled (C, D with the user's edits)
// and the decompile of the rebuilt script (R). The rebuilt script is taken back only when
//  - D carries no refusal: a script whose source Zetra refused is never taken back from it;
//  - R carries none either, so that R tells faithfully what the rebuilt code does, as D tells
//    what the stored code does;
//  - every line in which R differs from D is a line the user edited in C (both compared with D,
//    line by line, the "#CRC32" line aside, and a line without the "//#" note Zetra writes after
//    a statement, which compiles to nothing; texts and comments by their bytes, ZetraTextBytes,
//    a comment's blanks at its end included; and indented by its depth in the block's braces, so
//    that a statement the user put into a new block counts as edited however they indented it,
//    and one the code holds in another block than before as changed): the rebuilt script then
//    differs from the stored one only in the edited statements, whatever the compiler made of
//    them. The lines of C and R line up with D's by what they mean (ZetraLineMeaning.h: numbers
//    by value, parentheses that group nothing aside, read apart from Zetra's compiler), so that
//    a statement the user wrote in another spelling than the decompile's, above lines like it, is
//    the edit it is wherever it stands, and one only spelled otherwise is no edit; a statement of
//    D nobody edited must come back in R as D writes it, byte for byte;
//    blocks whose differing middles are too long to line up are refused, not taken as all edited;
//  - with the classes kept as they were, an unedited block (C is D) comes back byte-exact or not
//    at all.
// The same code in an equivalent form (CompareCompiledScripts) is nothing to take back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scripts/model/ScriptStoreCheck.h"

namespace vespera {

struct ZetraSourceBlocks {
  std::vector<std::string> Decompiled;  // D: empty when there is none
  std::vector<std::string> Compiled;    // C
  std::vector<std::string> Rebuilt;     // R: empty when the rebuilt script was not decompiled
  // The classes are those D was decompiled with: an unedited block must then give the same bytes.
  // A job that rebuilds scripts to changed classes clears it; R must still read as D there.
  bool ClassesKept = true;
};

// The block of script `file` (module `module`, or any when empty) in a Zetra source listing: its
// "#Script" line to its "} // End" line; empty when the listing has none. The names are read as
// Zetra writes them in the block's header: a name that is no plain word (a blank in it) quoted,
// in "#Script" as a string of the source, in "#Module" as a listing word with its escapes.
std::vector<std::string> ZetraSourceBlock(const std::vector<std::string>& listing, const std::string& module,
                                          const std::string& file);

// Reads the quoted listing word whose opening quote is at `at` (the "#Module" name of a block
// header that is no plain word): the bytes up to the closing quote, with the escapes "\\", "\"",
// "\n", "\r", "\t" and "\xHH" read back ("\x" without two hex digits stays as it stands). `at`
// ends after the closing quote; nullopt when there is none. Zetra reads its listing words by the
// same rule (its ReadQuoted); a test that links both holds the two to the same cases.
std::optional<std::string> ReadQuotedListingWord(std::string_view line, std::size_t& at);

// The bytes a text of Zetra's script listings stands for (a string of its source, a comment's
// text): "\n" a line feed, "\f" a ">", "\0xHH" the byte HH (either case), and a backslash before
// anything else itself, with the character after it. The check compares the lines of D, C and R
// with their texts by these bytes, so that a text written with other escapes (or as its bytes) is
// no edit, and one whose bytes changed is one. Zetra reads its texts by the same rule (its
// TextBytes); a test that links both holds the two to the same cases.
std::string ZetraTextBytes(std::string_view written);

// The text the script editor gives Zetra for one script (`compiled`), against the decompile it
// was edited from: it must hold the script's block, and around it nothing but the lines the
// decompile holds around its own (blank lines and Zetra's closing stamp aside): no second script,
// no text after the end, no text without the block (an empty text has none). Empty when so;
// otherwise why, naming the line, which goes to `atLine` too (1 when no one line is at fault).
std::string CheckCompiledText(const std::vector<std::string>& decompiled, const std::vector<std::string>& compiled,
                              const std::string& module, const std::string& file, int* atLine = nullptr);

// The reason a block carries after its "//#Refused" mark; empty when it has none.
std::string ZetraRefusal(const std::vector<std::string>& block);

// Checks `fresh` before it replaces `stored` as above. Ok with Match Same or Equivalent: nothing
// to take back; Ok with Different: take it back; not Ok: refused, Message says why and where.
StoreCheck CheckRebuiltScript(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> fresh,
                              const ZetraSourceBlocks& blocks);

}  // namespace vespera
