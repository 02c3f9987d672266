// The one reader of the numbers a listing holds. Every number a compiler
// takes from a listing (a class dimension, a panel's width, an assembler
// operand, a header's CRC-32) is read here against the field it goes into:
// a word that is not wholly one number of the field's form, or a number the
// field cannot hold, is refused, never cut, wrapped or read as far as it
// goes. The caller reports it (error E0039 with `NumberProblem`) and leaves
// the object it belongs to unwritten.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zetra/core/Diagnostics.h"

namespace zetra {

// How a field's number is written.
enum class NumberForm {
  Decimal,  // decimal digits, a "-" or "+" before them
  Hex,      // hexadecimal digits (either case)
  CStyle,   // "0x" and hexadecimal digits (a "-" before it), or else decimal
};

// What one field holds: the form of its numbers and the lowest and highest of them.
struct NumberField {
  NumberForm Form;
  std::int64_t Low;
  std::int64_t High;
};

// clang-format off
inline constexpr NumberField kHexNibble{NumberForm::Hex, 0, 0xF};
inline constexpr NumberField kHexByte  {NumberForm::Hex, 0, 0xFF};
inline constexpr NumberField kHexWord  {NumberForm::Hex, 0, 0xFFFF};
inline constexpr NumberField kHexLong  {NumberForm::Hex, 0, 0xFFFFFFFF};
inline constexpr NumberField kDecimalWord{NumberForm::Decimal, 0, 0xFFFF};
// The assembler's operands: a 16-bit and a 32-bit word, either signed or not.
inline constexpr NumberField kShortOperand{NumberForm::CStyle, -0x8000, 0xFFFF};
inline constexpr NumberField kIntOperand  {NumberForm::CStyle, -0x80000000LL, 0xFFFFFFFFLL};
// clang-format on

// The value of `word` when the whole word is one number of the field's form within its range.
[[nodiscard]] std::optional<std::int64_t> ReadNumber(std::string_view word, const NumberField& field);

// What a refused word should have been, for the message: "<word>: not a hexadecimal number from 0
// to FF".
[[nodiscard]] std::string NumberProblem(std::string_view word, const NumberField& field);

// The real of a listing's word: the whole word read as a real number. A real past the double's
// range is refused, never taken as the infinity or the zero it would read as: digits that read as
// an infinity, or as zero though a digit before the exponent is not 0 (a zero written as zero,
// "0.0", "0e5", "0e-999", is zero). The words of no digits that spell an infinity or a NaN are
// read as they spell.
[[nodiscard]] std::optional<double> ReadReal(std::string_view word);

// What a refused real should have been, for the message: "1e-400: not a real number within the
// range of a double", or "1.5.2: not a real number".
[[nodiscard]] std::string RealProblem(std::string_view word);

// A script's number without the marker the decompiler writes after a value its constant family
// does not know ("0x09_UNKNOW_ATTRIB", "0x03_ERROR_"): the number is read, the marker is kept in
// the source only. A word without a marker is given back whole.
[[nodiscard]] std::string_view WithoutValueMarker(std::string_view word);

// The code of the message that refuses a number (error::kBadNumber).
inline constexpr int kBadNumberError = error::kBadNumber;

}  // namespace zetra
