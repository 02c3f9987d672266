// printf-style formatting into a std::string, for the console and listing
// lines that are written as printf formats.
#pragma once
#include <string>

namespace zetra {

// printf-style formatting into a string (the console and listing lines are printf formats).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zetra
