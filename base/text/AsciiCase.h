// Case changes of 8-bit names that touch only the letters A-Z and a-z:
// bytes from 0x80 up (names shown through Latin-1) stay as they are,
// whatever the program's locale.
#pragma once

#include <string>
#include <string_view>

namespace vespera {

// `text` with A-Z turned into a-z.
std::string AsciiLower(std::string_view text);
// `text` with a-z turned into A-Z.
std::string AsciiUpper(std::string_view text);
// Whether AsciiUpper(a) == AsciiUpper(b), without making either.
bool AsciiEqualNoCase(std::string_view a, std::string_view b);

}  // namespace vespera
