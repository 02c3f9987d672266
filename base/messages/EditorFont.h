// The script editor's font as the configuration keeps it.
#pragma once

#include <cstdint>
#include <string>

namespace vespera {

// Screen resolution that turns a point size into a pixel height.
constexpr int kFontPixelsPerInch = 96;

struct TEditorFont {
  enum Style : int { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

  std::string Name = "Courier";
  std::int32_t Height = -12;         // pixels; negative: character height without leading
  std::uint8_t Charset = 0;
  std::int32_t Color = -16777208;    // 0xFF000008, the system colour for window text
  int StyleFlags = 0;                // never saved

  // The point size that belongs to Height, and setting it (which sets Height).
  std::int32_t Size() const;
  void SetSize(std::int32_t points);
  void SetHeight(std::int32_t pixels) { Height = pixels; }

  bool operator==(const TEditorFont&) const = default;
};

}  // namespace vespera
