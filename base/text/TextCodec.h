// Text of our own files (INI and language files): UTF-8, with a fallback to
// Windows-1252 for files saved by older editors.
#pragma once

#include <cstddef>
#include <string>
#include <optional>
#include <string_view>

namespace vespera {

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsValidUtf8(std::string_view s);
// Windows-1252 bytes as UTF-8 (the five unassigned bytes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D read as U+0081, U+008D, U+008F, U+0090 and U+009D).
std::string Cp1252ToUtf8(std::string_view s);
// The bytes of a text file as UTF-8: a UTF-8 byte-order mark is dropped,
// anything that is not valid UTF-8 is read as Windows-1252.
std::string DecodeTextFile(std::string_view bytes);
// An 8-bit name as a message shows it: Latin-1 as UTF-8, control
// characters as "\xHH", so that a damaged name cannot break the message and
// the user sees which byte it holds.
std::string NameForMessage(std::string_view name);
// The first `maxChars` characters (code points) of the UTF-8 text `s`.
std::string Utf8Prefix(std::string_view s, std::size_t maxChars);
// Characters (code points) of the UTF-8 text `s`.
std::size_t Utf8Length(std::string_view s);
// Latin-1 bytes (8-bit names and texts) as UTF-8.
std::string Latin1ToUtf8(std::string_view s);
// UTF-8 text as Latin-1 bytes; nullopt when `s` is not UTF-8 or holds a
// character beyond U+00FF.
std::optional<std::string> Utf8ToLatin1(std::string_view s);
// The same for texts of ours shown among 8-bit bytes (a log): a character
// beyond U+00FF, or a byte that is no UTF-8, becomes "?".
std::string Utf8ToLatin1Lossy(std::string_view s);

}  // namespace vespera
