// The "$" constant names of script source as the IDE writes and reads them:
// the formatters the built-in decompiler applies to call arguments (each
// turns an operand text "0x..." into a name in place), the reading of a name
// back into its number (for the compiler and the editor's hint), and the
// small operand helpers of the decompiler (number text, doubles, string
// escapes).
//
// A formatter writes a name only when reading that name back gives the same
// number; otherwise the operand keeps its number, so decompiled source
// always compiles to the script it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vespera {

// Operand text of a number: -1 as "-1", anything else "0x" and upper-case
// hexadecimal digits without leading zeros.
std::string NumberText(std::int32_t value);

// The value of an operand text that begins "0x"; nullopt for any other text.
std::optional<std::int32_t> OperandValue(std::string_view text);

// The value of constant name `name` (without "$", any case), or nullopt.
std::optional<std::int32_t> ConstantValue(std::string_view name);

// The value of `name` as decimal text, or "Unknown Costant Mnemonics " and the name.
std::string ConstantValueText(std::string_view name);

// Formatters (each rewrites its argument text in place).
void FormatAttribute(std::string& text);
void FormatPanelPos(std::string& text);
void FormatStringFormat(std::string& text);
void FormatWindowAttrib(std::string& text);
void FormatValueOption(std::string& text);
void FormatSeekMode(std::string& text);
void FormatKeyPanel(std::string& text);
void FormatSymbol(std::string& text);
void FormatEnable(std::string& text);
void FormatLock(std::string& text);
void FormatSlider(std::string& text);
void FormatJustification(std::string& text);
void FormatBlock(std::string& text);
void FormatQuitPanel(std::string& text);
void FormatOnOff(std::string& text);
void FormatTimer(std::string& text);
void FormatCode(std::string& text);
void FormatEventCode(std::string& text);
void FormatPriority(std::string& text);
void FormatEvent(std::string& text);
void FormatCommand(std::string& text);
void FormatDevice(std::string& text);
// "$" + `prefix` + the value in at least two hex digits, for a text
// beginning "0x" ("$TraceMessCat_", "$COL_").
void FormatHexName(std::string& text, std::string_view prefix);
// Replaces `text` by `name` when it equals `from`.
void FormatFixed(std::string& text, std::string_view from, std::string_view name);

// The source text of a real: "%.6f" when that reads back to the same bits,
// else the shortest text that does (an exponent allowed, ".0" added when
// the text has neither a point nor an exponent). Not for NaN or infinities.
std::string RealSourceText(double value);
// The same value as a listing operand, digits and a point only: "%.6f"
// when exact, else the shortest fixed text that reads back to the same bits.
std::string RealListingText(double value);
// The bytes of a string operand as source text between double quotes, its
// quotes left out: a line feed as "\n"; other bytes below 0x20, the double
// quote and the backslash as "\0x" and two hex digits; every other byte as
// it is.
std::string SourceStringText(std::string_view bytes);
// The bytes of a string operand as a code listing writes them after the
// mnemonic: a line feed as "\n", other bytes below 0x20 as "\0x" and two
// hex digits, a backslash that stands before an "n" or a "0" as "\0x5C";
// every other byte, a lone backslash too, as it is. So the line stays one
// line, and no escape is read back where none was written.
std::string ListingStringText(std::string_view bytes);
// The bytes of such a text: "\n" and "\0xHH" read back, any other
// backslash is itself.
std::string ListingStringBytes(std::string_view text);

}  // namespace vespera
