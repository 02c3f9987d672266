// What a statement line of Zetra's source means, read apart from Zetra's compiler: the line as
// its words, numbers, texts and operators, so that two lines that C reads alike compare equal
// however they are spelled. The check of a rebuilt script lines the user's text up with the
// decompile by it: a statement the user wrote in decimal above the decompile's same statement in
// hexadecimal is the same statement, not an edit.
//
// The reading, token by token (blanks between tokens do not count):
//  - an integer by its value as a 32-bit word: "5", "0x5" and "0X05" alike, a minus before an
//    integer where it is no subtraction ("-1", "- 0x1") the word's two's complement, so "-1" is
//    "0xFFFFFFFF"; a decimal number led by a zero (an octal one to C) and one past 32 bits stay
//    as written; a "$" constant by the number it names ("$TraceMessCat_03" is "3");
//  - a real by its value ("1.5", "1.50", "15e-1"), never equal to an integer;
//  - a text ("...") and a comment as they stand: the caller hands them in one form;
//  - parentheses that group nothing C would group otherwise dropped: around one operand
//    ("(0xFFFFFFFE)", "(x)"), around a whole expression where it stands alone (an assignment's
//    value, an argument, a condition already in its own parentheses, a "case" label, a returned
//    value), and around an operation whose neighbours bind less tightly (C's precedence), so
//    "((a + b) + c)" reads as "a + b + c" but "a - (b - c)" keeps them.
// Lines that are no statement ("#" header lines, "Default", "Private" and "Public" lines) stand as
// they are.
#pragma once

#include <string>
#include <string_view>

namespace vespera {

// `line` (its texts and comment in one form, without the note Zetra writes after a statement) as
// its meaning; its leading blanks and tabs are kept as they stand.
std::string ZetraLineMeaning(std::string_view line);

}  // namespace vespera
