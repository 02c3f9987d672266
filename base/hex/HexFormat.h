// The texts of the hex editor: bytes as clipboard text and back, the
// hexadecimal search field, the go-to answer, the offsets of the rows and
// the values of a selection.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

// Two upper-case hexadecimal digits per byte, high digit first, nothing
// between bytes: "0A1B".
std::string BytesToHexText(std::span<const std::uint8_t> bytes);
// Bytes from pairs of hexadecimal digits (either case); every other
// character is skipped and a last unpaired digit dropped.
std::vector<std::uint8_t> HexTextToBytes(std::string_view text);
// `text` without every character that is not 0-9, A-F or a-f.
std::string KeepHexDigits(std::string_view text);
// The bytes a hexadecimal search looks for: the digits upper-cased, a "0"
// put in front of an odd count, each pair one byte ("A" is 0x0A). Other
// characters are skipped.
std::vector<std::uint8_t> HexSearchPattern(std::string_view text);

// A go-to answer: decimal digits, or "0x" (or "0X") followed by hexadecimal
// digits of either case. nullopt for anything else, an empty number or one
// past 64 bits.
std::optional<std::uint64_t> ParseGoToPosition(std::string_view text);

// A row's offset: "0x" and at least 8 upper-case hexadecimal digits.
std::string OffsetText(std::uint64_t offset);

// The status values of a selection: its last four bytes (fewer when shorter)
// read most significant first as a signed 32-bit number, and its first four
// bytes read least significant first, unsigned.
std::int32_t SelectionValueBE(std::span<const std::uint8_t> bytes);
std::uint32_t SelectionValueLE(std::span<const std::uint8_t> bytes);

// The search settings and histories shared by every hex editor window for
// the whole run.
struct HexSearchState {
  std::string LastText;
  std::vector<std::string> TextHistory;
  std::string LastHex;
  std::vector<std::string> HexHistory;
  bool CaseSensitive = false;
  bool FromCursor = false;
  bool SelectedOnly = false;
};
// A history after a search for `text`: the text, then at most the first 10
// entries of the list the dialog showed.
std::vector<std::string> NextSearchHistory(const std::string& text, const std::vector<std::string>& shown);

// Where a search starts and which bytes it may look at.
struct HexSearchRange {
  std::uint64_t First = 0;
  std::uint64_t Last = 0;  // inclusive
};
struct HexSearchPlace {
  std::uint64_t Size = 0;    // bytes in the document
  std::uint64_t Cursor = 0;  // the caret's byte
  bool HasSelection = false;
  std::uint64_t SelectionStart = 0;  // where the selection was begun
  std::uint64_t SelectionEnd = 0;    // where it ends (may lie before the start)
};
// From the cursor: the byte after the selection's end when that is before
// the last byte, else the cursor; otherwise from 0. Only the selection:
// from its lower to its higher end. nullopt for an empty document.
std::optional<HexSearchRange> SearchRange(const HexSearchPlace& place, bool fromCursor, bool selectedOnly);

}  // namespace vespera
