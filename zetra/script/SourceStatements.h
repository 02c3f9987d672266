// A block of the source listing (".ccc") read as its user wrote it, line by line, apart from the
// compiler: its header, its classes and its statements, each with its line and its place (the
// if, else, loop or switch that holds it). A build compares the block with the block its code
// lists back as (SourceReadBack.h), so that a statement the compiler took into another place, or
// joined with another, refuses the block.
//
// A statement stands on its own line, as the decompile writes it: it ends on its line with ";",
// "{" (an if, else, while, for, switch or do), or ":" (a case); a "}" stands on its own or before
// an "else {" or the "while(...);" that ends a do. More than one statement may share a line. A
// statement that runs on into the next line or into a "}" is a fault of the block, and so is an
// "else" that does not follow its if's "}" at once. A comment in the body ("// text", not "//#")
// is a statement: the compiler writes its text into the script where it stands (one under a case
// label after the label's test). Texts (a comment's, a statement's strings) are read as the bytes
// their escapes stand for, once, as the block is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zetra {

struct SourceStatement {
  enum class Kind {
    Header,   // the "#Script" line: the script's name and parameters
    Simple,   // "...;"
    Opener,   // "if(...) {", "while(...) {", "for(...) {", "switch(...) {", "do {"
    Else,     // "else {", right after its if's "}"
    DoEnd,    // "while(...);" right after the "}" of a do
    Case,     // "case ...:" or "default:"
    Comment,  // "// text": Text is the text after "//" as written
  };
  Kind Form = Kind::Simple;
  int Line = 0;        // its line in the listing
  std::string Text;    // its words as written, blanks folded to one (no comment)
  std::string Word;    // its first word ("if", "while", "case", ...)
  int Parent = -1;     // the index of the opener that holds it; -1: the script's body
  // Its texts by their bytes (TextEscapes.h), however they are written: a comment's text, or the
  // strings of a statement in their order (none for the header).
  std::vector<std::string> Texts;
  // Text with every string emptied to "": the same Shape and the same Texts are the same statement.
  std::string Shape;
};

struct SourceBlockReading {
  std::vector<SourceStatement> Statements;  // the "#Script" line first
  std::vector<std::string> Classes;         // "Default X", "Public Y", "Private Z", in order
  std::string Ends;                         // the "#ENDS" value as written ("" without one)
  int ErrorLine = 0;                        // the first fault of the block's shape; 0: none
  std::string Error;
};

// Reads the block `text` (from its "#Script" line to the "}" that closes the script) whose first
// line is `firstLine` of the listing.
SourceBlockReading ReadSourceBlock(std::string_view text, int firstLine);

// `text` with its runs of blanks outside texts folded to one blank, and none at its ends.
std::string FoldBlanks(std::string_view text);

}  // namespace zetra
