// How the bytes of a text are written in the script listings: the one rule by which every reader
// of them turns a text into its bytes, and every writer its bytes into a text. A text is a STR
// operand of the assembly listing (".cod", between "<" and ">"), a string of the source listing
// (".ccc", between double quotes) or a comment of a script's body (after "//", to the line's end).
//
// A character stands for its own byte, except for a backslash that begins one of the escapes:
//   "\n"     a line feed (0x0A)
//   "\f"     ">" (0x3E)
//   "\0xHH"  the byte of the two hexadecimal digits HH (either case; any byte, 0 included)
// A backslash followed by anything else stands for itself, and so does the character after it:
// "\t" is a backslash and a "t", "\\" two backslashes, and a backslash at the text's end one.
//
// The writers write a line feed as "\n", ">" as "\f", every other byte below the blank as
// "\0xHH", and a backslash as "\0x5C" where a reader would take it with what follows for an
// escape or for the text's end; the source listing writes a double quote as "\0x22" too, since
// its strings end at one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zetra {

struct TextEscape {
  char Byte;           // the byte it stands for
  std::size_t Length;  // its characters, the backslash included
};

// The escape `text` begins with (its first character a backslash), or nullopt when that backslash
// stands for itself.
std::optional<TextEscape> EscapeAt(std::string_view text);

// The bytes a text written with the escapes stands for.
std::string TextBytes(std::string_view written);

// The bytes of a text as the listings write them (above). Stops once the text is longer than
// `limit`.
std::string EscapedText(std::string_view bytes, std::size_t limit = std::string::npos);

// A text of the source listing, as written, as the assembly listing writes it for the same bytes:
// as written, with ">" as "\f", and a backslash as "\0x5C" where the assembly listing would read
// it otherwise (before a ">" or at the text's end).
std::string AssemblyText(std::string_view written);

}  // namespace zetra
