// Hexadecimal text as our INI files write it: digits 0-9 and upper-case A-F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vespera {

// The value of one hexadecimal digit, upper or lower case; -1 for any other
// character.
int HexDigitValue(char c);

// The value of `text` (1 to 8 upper-case hexadecimal digits); nullopt for an
// empty or longer text or any other character.
std::optional<std::uint32_t> UpperHexValue(std::string_view text);

// The low 4 x `digits` bits of `value` as exactly `digits` (1 to 8)
// upper-case hexadecimal digits, leading zeros included.
std::string UpperHexText(std::uint32_t value, int digits);

// `value` as upper-case hexadecimal digits without leading zeros ("0" for
// 0), padded with zeros on the left to at least `minDigits`.
std::string UpperHexNumber(std::uint32_t value, std::size_t minDigits = 1);

}  // namespace vespera
