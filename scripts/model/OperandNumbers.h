// The numbers the built-in compiler writes into a script's operands, one
// rule for both passes: pass 1 checks the numbers of the source against the
// operand its instruction gives them, pass 2 those of a code listing. A
// number its operand cannot hold is refused, never cut or wrapped: the code
// would hold another number than the text wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vespera {

// Whether an integer operand of `bytes` bytes holds `value`: from the lowest
// signed number of its width to the highest unsigned one (-0x80000000 to
// 0xFFFFFFFF for 4 bytes, -0x8000 to 0xFFFF for 2), its bits read either
// way. One narrower than 32 bits also takes such a negative number written
// as its 32 bits (0xFFFF8000 for -0x8000), as a code listing writes a
// negative short. An operand of 8 bytes or more holds every value.
bool IntegerOperandHolds(std::int64_t value, int bytes);

// "Number Too Large: `written` is not a number from -0x80000000 to
// 0xFFFFFFFF", the message of a number an operand of `bytes` bytes does not
// hold.
std::string IntegerOperandProblem(std::string_view written, int bytes);

// Where a real lies against the double's range.
enum class RealRange { Within, TooLarge, TooSmall };

// A real as a script or a code listing writes it, read from the start of a
// text: a sign ("-" or "+") where the caller takes one, digits with at most
// one point and a digit at least (2.5, .5, 5.), then an exponent where "e"
// or "E" is followed by digits, a sign before them allowed (2.5e3, 1E-300).
// Its value is the double nearest the number written, whatever the
// program's locale; a number past the double's range is too large or too
// small (its value then 0), and a zero written as zero (0.0, -0.000, 0e-999)
// is zero, its sign kept.
struct WrittenReal {
  std::size_t Length = 0;  // the characters read; 0: no real starts the text
  double Value = 0;
  RealRange Range = RealRange::Within;
};
WrittenReal ReadReal(std::string_view text, bool sign);

// "Number Too Large: 1e400 is past the range of a double" or "Number Too
// Small: 1e-400 ...", the message of a real past the double's range.
std::string RealRangeProblem(std::string_view written, RealRange range);

}  // namespace vespera
