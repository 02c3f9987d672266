// The constant vocabulary of script source: the mappers that turn a decoded argument's number
// into its "$" name, ResolveConstant that turns a "$" name back into its number, and TypeNameOf
// for the type keyword of a script parameter.
//
// A mapper works on the text of one argument as the decoder wrote it ("0x1A" for a positive value,
// "0" and "-3" for the others, "0x0" for a 32-bit zero; anything else is no number) and rewrites it
// in place. A name is written only when ResolveConstant reads it back as the very number the text
// holds; otherwise the number stays, so that decompiled source always compiles back to the same
// value. Forms that are no "$" name ("SEEK_0x05", "0x09_UNKNOW_ATTRIB", "0x03_ERROR_", decimal
// times) are markers of values the family does not know and are written as they are.
//
// The mappers return the value they read: -1 for a text that is no number (-2 for NameEventCode);
// the prefix mappers (NameCurrent, NameSliderMethod, NameForwBack, NameChannelFree, NameChannelFav,
// NameReadWrite) return 0. The two-argument mappers also rewrite the argument that follows in the
// call; NameBool returns -1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zetra {

// What ResolveConstant gives for a name it does not know.
inline constexpr std::int32_t kUnknownConstant = -2;

// The value a mapper reads: a text beginning with the digit "0" read as hexadecimal (an optional
// "0x", then hexadecimal digits up to the first other character) into 32 bits taken as signed;
// any other text -1.
std::int32_t ReadOperandValue(std::string_view text);

// The number a whole operand text stands for ("0x1A", "0", "-3"); nullopt when the text is not
// one number from its first character to its last.
std::optional<std::int32_t> OperandNumber(std::string_view text);

// The value of a "$" name, or kUnknownConstant. The fixed names come first, then the tables
// (events, devices, commands, report codes, small report codes, timer modes, keys), then the forms
// with a hexadecimal tail ("$Dev_1D", "$ev_030A", "$cmde_0456", ...), then the panel element types
// and the slider groups. Case matters.
std::int32_t ResolveConstant(std::string_view name);

// The type keyword of a parameter's type word (bits 8 to 11): "alpha ", "string ", "int ",
// "real ", "format ", "char *", "void *", or "" for the other types.
const char* TypeNameOf(std::uint16_t word);

// One-argument mappers.
std::int32_t HexTextToDecimal(std::string& text);
std::int32_t NameSeekMode(std::string& text);
std::int32_t NameCommand(std::string& text);
std::int32_t NameDevice(std::string& text);
std::int32_t NameLock(std::string& text);
std::int32_t NameKey(std::string& text);
std::int32_t NameColor(std::string& text);
std::int32_t NameChannelFav(std::string& text);
std::int32_t NameWindowAttrib(std::string& text);
std::int32_t NameForwBack(std::string& text);
std::int32_t NameReadWrite(std::string& text);
std::int32_t NameChannelFree(std::string& text);
std::int32_t NameCurrent(std::string& text);
std::int32_t NameEvent(std::string& text);
std::int32_t NameSliderMethod(std::string& text);
std::int32_t NamePriority(std::string& text);
std::int32_t NameMultiple(std::string& text);
std::int32_t NameOpenMode(std::string& text);
std::int32_t NameTraceCat(std::string& text);
std::int32_t NameOff(std::string& text);
std::int32_t NameOutput(std::string& text);
std::int32_t NameObjScope(std::string& text);
std::int32_t NameTraceLevel(std::string& text);
std::int32_t NameEventCode(std::string& text);
std::int32_t NameEnable(std::string& text);
std::int32_t NamePanelPos(std::string& text);
std::int32_t NameQuitPanel(std::string& text);
std::int32_t NameLnb(std::string& text);
std::int32_t Name22Khz(std::string& text);
std::int32_t NameJustification(std::string& text);
std::int32_t NameSymbolChar(std::string& text);
std::int32_t NameErrorCode(std::string& text);

// Two-argument mappers: `text` is the argument, `next` the one after it in the call. The two that
// report a value they do not name (error "argument") put the text of that value into `unnamed`
// (left untouched otherwise; may be null).
std::int32_t NameKeyPanel(std::string& text, std::string& next);
std::int32_t NamePoAttrib(std::string& text, std::string& next, std::string* unnamed);
std::int32_t NameWidgetOption(std::string& text, std::string& next, std::string* unnamed);
std::int32_t NameMemAttrib(std::string& text, std::string& next);
std::int32_t NameBool(std::string& text, std::string& next);

// How many arguments the mapper of a parameter's constant row reads: 0 (no vocabulary), 1 or 2.
int ConstantRowArity(int constantRow);

// Applies the mapper of `constantRow` to an argument; `next` is the following argument for a
// two-argument mapper (null when the argument is the last one: the second part is then skipped).
// Returns true when error "argument" is due, with its detail in `unnamed`.
bool NameArgument(int constantRow, std::string& text, std::string* next, std::string& unnamed);

}  // namespace zetra
