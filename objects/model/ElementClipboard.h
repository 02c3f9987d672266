// The element clipboard: one panel element carried between panel editors
// (and through any program that keeps clipboard text) as a plain text that
// starts with "CF_ELEMENTO" and holds every field in upper-case
// hexadecimal of fixed width, followed by the strings, each with a
// two-digit length:
//
//   CF_ELEMENTO, X1 Y1 X2 Y2 key method screens (8 digits each), type group
//   font-index alignment array-index priority status position font-size (2
//   digits each), the style count n (2) and n styles of six 2-digit values,
//   then name, variable, next panel and the five texts, each as a 2-digit
//   length and its bytes unchanged (line feeds included).
//
// The system clipboard itself is the window's business; these routines
// only build and read the text.
#pragma once

#include <string>
#include <string_view>

#include "objects/model/PanelElement.h"

namespace vespera {

// The element the copy command fills and the paste command reads into.
extern TElemento ElementClipboard;

constexpr std::string_view kElementTextPrefix = "CF_ELEMENTO";

// True when text starts with "CF_ELEMENTO" (exact, upper case).
bool IsElementText(std::string_view text);

// Appends the six style values, two digits each.
void StyleToHex(const TMHWElementStyle& style, std::string& text);
// The text of an element. A name or text longer than 255 bytes cannot be
// carried by its two-digit length: false, the reason in `error`, `text`
// unchanged.
bool ElementToHex(const TElemento& element, std::string& text, std::string* error);

// Six values from the first 12 characters; false (style unchanged) unless
// they are 12 hexadecimal digits.
bool HexToStyle(std::string_view text, TMHWElementStyle& style);
// Reads an element text. A text that is not exactly one element (a missing
// or extra character, a character that is not an upper-case hexadecimal
// digit where a digit belongs, a string shorter than its length) gives
// false with the reason in `error` and leaves `element` untouched. The
// fields the text does not carry (TElemento::Kept) get their defaults.
bool HexToElement(std::string_view text, TElemento& element, std::string* error);

}  // namespace vespera
