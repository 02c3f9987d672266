// The five area bounds of the open image that the area-address window
// shows and stores (first file area start and end, directory position,
// second file area start and end), as upper-case hexadecimal texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vespera {

class TFirmware;

constexpr int kAreaAddressCount = 5;
using AreaAddressTexts = std::array<std::string, kAreaAddressCount>;

// MhwStart, MhwEnd, DirPos, Mhw2Start, Mhw2End, each in upper-case
// hexadecimal without leading zeros (at least one digit).
AreaAddressTexts ReadAreaAddresses(const TFirmware& firmware);

// Stores the five texts in the same order: each read as hexadecimal, an
// empty text as 0, the low 32 bits kept (characters other than hexadecimal
// digits are passed over).
void StoreAreaAddresses(TFirmware& firmware, const AreaAddressTexts& texts);

// What an edit keeps of a typed text: letters upper-cased, every character
// other than 0-9 and A-F removed. `caret` (a position in `text`) moves to the
// same place in the result.
std::string CleanHexEditText(std::string_view text, int& caret);

}  // namespace vespera
