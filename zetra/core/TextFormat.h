// printf-style formatting into a std::string, for the console and listing
// lines that are written as printf formats.
#pragma once
#include <string>
#include <string_view>

namespace zetra {

// printf-style formatting into a string (the console and listing lines are printf formats).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The conversions the listings use most, appended in place: `value` as "%0<width>d" writes it
// (width 0: as "%d"), and as "%0<width>X".
void AppendDecimal(std::string& out, long long value, int width = 0);
void AppendHex(std::string& out, unsigned long long value, int width = 0);

// The value of a hexadecimal digit of either case, -1 for any other byte.
int HexDigit(char c);

// A name or word as a message shows it: control bytes as "\xHH", every other byte as it stands,
// so that no name from a volume or a listing drives the terminal.
std::string Shown(std::string_view text);
// Shown between "<" and ">", as messages quote what a listing holds.
std::string InAngles(std::string_view text);
// As Shown, but line ends and tabs stand as they are: the lines of the console.
std::string ShownLines(std::string_view text);

}  // namespace zetra
