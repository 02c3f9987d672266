// Colour words (base/colour/ColourWord.h) as QColor and back.
#pragma once

#include <QColor>
#include <cstdint>

#include "base/colour/ColourWord.h"

namespace vespera::ui {

// The alpha is Qt's default of fully opaque; only the three channel bytes carry over.
inline QColor QColorOf(ColourBytes c) { return QColor(c.R, c.G, c.B); }
// The casts lose nothing, since red(), green() and blue() each return 0..255.
inline ColourBytes BytesOf(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue())};
}
// 0x00RRGGBB.
inline QColor QColorOfRgbWord(std::uint32_t word) { return QColorOf(BytesOfRgbWord(word)); }
inline std::uint32_t RgbWordOf(const QColor& c) { return RgbWord(BytesOf(c)); }
// 0x00BBGGRR.
inline QColor QColorOfBgrWord(std::uint32_t word) { return QColorOf(BytesOfBgrWord(word)); }
// For example QColor(0x12, 0x34, 0x56) gives 0x00563412 here and 0x00123456 from RgbWordOf.
inline std::uint32_t BgrWordOf(const QColor& c) { return BgrWord(BytesOf(c)); }

}  // namespace vespera::ui
