/*
 * Holds the rules of the font editor and its editing session. The free functions decide which
 * controls a character allows, whether a font table still fits the room the firmware image gives
 * its kind, and why a font cannot be mapped. FontEditSession edits its own table with a selected
 * font and character. SetWidth and SetHeight change that table, run FontsFitImage and restore the
 * saved state when it fails.
 */
#include "objects/model/FontEditing.h"

#include <algorithm>
#include <initializer_list>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "firmware/fonts/FirmwareFonts.h"

namespace vespera {
namespace {

bool OneOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Positions pass through uint32 before widening, so a negative field reads as a large unsigned
// address instead of a negative one.
std::uint64_t FirstGlyphPos(const TFuente& f) { return static_cast<std::uint32_t>(f.Chars[0].GlyphPos); }
std::uint64_t Unsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace

FontControls UsableControls(const std::string& fontName, int charCode) {
  if (fontName == "videotex") return {false, false};
  // Below 0x20 these two fonts keep only the second control.
  if ((fontName == "fudemi" || fontName == "eurost") && charCode < 0x20) return {false, true};
  return {true, true};
}

bool FontsFitImage(const TMHWFont& fonts, int fwType, int currentFont) {
  // Fonts that do not come from the image are never written into it.
  if (!fonts.FromImage || !fonts.ValidFont(currentFont)) return true;
  const auto fontAt = [&](int i) -> const TFuente& { return fonts.Fonts[static_cast<std::size_t>(i)]; };
  // Example: font 0's first glyph is at 0x100 and the read fonts take 0x80 and 0x40 glyph bytes.
  // The total is 0x1C0 and must stay below GlyphAreaEnd. Fonts that share the low glyphs are
  // counted from character 32.
  if (OneOf(fwType, {1, 36, 37, 39, 41})) {
    // The fonts lie one behind the other from the first glyph of font 0.
    std::uint64_t total = FirstGlyphPos(fontAt(0));
    for (int i = 0; i < fonts.LoadedFonts(); ++i) {
      if (!fontAt(i).CharsRead) continue;
      total += fonts.GlyphBytes(i, fontAt(i).SharesLowGlyphs() ? 32 : 0, true);
    }
    return total < fonts.GlyphAreaEnd;
  }
  if (OneOf(fwType, {2, 8, 10, 11, 20, 25, 26, 27, 29, 30})) {
    const TFuente& f = fontAt(currentFont);
    // Only the current font is checked: its glyphs from character 32 must end at or before its own
    // header.
    return FirstGlyphPos(f) + fonts.GlyphBytes(currentFont, 32, true) <= Unsigned(f.HeaderPos);
  }
  if (OneOf(fwType, {5, 6, 32, 34, 35})) {
    // Kinds 5 and 32 pass true as the third argument of GlyphBytes and are bounded by the header;
    // the other kinds are bounded by the width table.
    const bool round4 = fwType == 5 || fwType == 32;
    for (int i = 0; i < fonts.LoadedFonts(); ++i) {
      const TFuente& f = fontAt(i);
      if (!f.SharesLowGlyphs() || !f.CharsRead) continue;
      const std::uint64_t limit = Unsigned(round4 ? f.HeaderPos : f.WidthTablePos);
      if (FirstGlyphPos(f) + fonts.GlyphBytes(i, 32, round4) > limit) return false;
    }
    return true;
  }
  return true;
}

int WidestGlyph(const TMHWFont& fonts, int slot) {
  if (!fonts.ValidFont(slot)) return 0;
  int widest = 0;
  for (const TFontChar& c : fonts.Fonts[static_cast<std::size_t>(slot)].Chars) widest = std::max<int>(widest, c.Width);
  return widest;
}

// The checks run in this order, so a font with zero height and zero width reports the height. An
// empty font from the external files reports that the image holds no fonts.
std::optional<MapProblem> GlyphMapProblem(const TMHWFont* fonts, int slot) {
  if (!fonts || !fonts->ValidFont(slot))
    return MapProblem{kMsgNoFontToMap, FormatMsg(kMsgNoFontToMap, {std::to_string(slot)})};
  const TFuente& f = fonts->Fonts[static_cast<std::size_t>(slot)];
  // The external font files stand in for the fonts of a firmware without
  // any; when they could not be read, their fonts are empty.
  if (!fonts->FromImage && f.Height == 0 && WidestGlyph(*fonts, slot) == 0)
    return MapProblem{kMsgNoFontsInImage, Msg(kMsgNoFontsInImage)};
  if (f.Height == 0) return MapProblem{kMsgFontZeroHigh, FormatMsg(kMsgFontZeroHigh, {f.Name})};
  if (WidestGlyph(*fonts, slot) == 0) return MapProblem{kMsgFontZeroWide, FormatMsg(kMsgFontZeroWide, {f.Name})};
  return std::nullopt;
}

FontEditSession::FontEditSession(const TMHWFont& table, int fwType) : fwType_(fwType) { edited_.Assign(table); }

// Empty for an invalid font; otherwise the name and size, e.g. "sys - 8".
std::string FontEditSession::FontItem(int font) const {
  if (!edited_.ValidFont(font)) return "";
  const TFuente& f = edited_.Fonts[static_cast<std::size_t>(font)];
  return f.Name + " - " + std::to_string(f.Size);
}

void FontEditSession::SelectFont(int font) {
  if (edited_.ValidFont(font)) font_ = font;
}

// Ignoring other codes keeps char_ within 0..255 for the indexing in TogglePixel and SetWidth.
void FontEditSession::SelectChar(int code) {
  if (code >= 0 && code <= 255) char_ = code;
}

bool FontEditSession::TogglePixel(int x, int y) {
  TFontChar& c = MutableFont().Chars[static_cast<std::size_t>(char_)];
  if (x < 0 || y < 0 || x >= c.Width || y >= Height()) return false;
  // A glyph not yet stored starts empty and is padded with paper to width × height. Pixel (x, y)
  // sits at y × width + x, so in a 5-wide glyph (2, 3) is byte 17.
  std::string& glyph = c.Glyph.emplace(c.Glyph.value_or(std::string()));
  const std::size_t need = static_cast<std::size_t>(c.Width) * static_cast<std::size_t>(Height());
  if (glyph.size() < need) glyph.resize(need, kPaperPixel);
  char& pixel = glyph[static_cast<std::size_t>(y) * c.Width + static_cast<std::size_t>(x)];
  pixel = pixel == kInkPixel ? kPaperPixel : kInkPixel;
  modified_ = true;
  return true;
}

bool FontEditSession::SetWidth(int width) {
  if (width < 0 || width > 255) return false;
  TFontChar& c = MutableFont().Chars[static_cast<std::size_t>(char_)];
  if (width == c.Width) return true;
  // The new glyph is read through Ink while the old width and glyph are still in place; `before`
  // is restored whole when the table no longer fits.
  const TFontChar before = c;
  std::string glyph;
  glyph.reserve(static_cast<std::size_t>(width) * Height());
  for (int row = 0; row < Height(); ++row)
    for (int x = 0; x < width; ++x) glyph += Font().Ink(char_, row, x) ? kInkPixel : kPaperPixel;
  c.Glyph = std::move(glyph);
  c.Width = static_cast<std::uint8_t>(width);
  if (!FontsFitImage(edited_, fwType_, font_)) {
    c = before;
    return false;
  }
  modified_ = true;
  return true;
}

// SetHeight clears every width, so this tells whether that change would lose any.
bool FontEditSession::HeightChangeWipesWidths() const {
  return std::any_of(Font().Chars.begin(), Font().Chars.end(), [](const TFontChar& c) { return c.Width != 0; });
}

bool FontEditSession::SetHeight(int height) {
  if (height < 0 || height > 255) return false;
  if (height == Height()) return true;
  const TFuente before = Font();
  TFuente& f = MutableFont();
  f.Height = static_cast<std::uint8_t>(height);
  for (TFontChar& c : f.Chars) {
    c.Width = 0;
    c.Glyph = std::string();
  }
  if (!FontsFitImage(edited_, fwType_, font_)) {
    MutableFont() = before;
    return false;
  }
  modified_ = true;
  return true;
}

bool FontEditSession::SetSize(const std::string& text) {
  // Three digits at most keep stoi within int range; 0 and values above 255 are refused next.
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  const int size = std::stoi(text);
  if (size < 1 || size > 255) return false;
  MutableFont().Size = static_cast<std::uint8_t>(size);
  modified_ = true;
  return true;
}

std::optional<std::string> FontEditSession::NameProblem(const std::string& name) const {
  // Fonts from the external files are found by no name.
  if (!edited_.FromImage) return std::nullopt;
  const std::string key = FontTableKeyName(fwType_);
  if (key.empty()) return std::nullopt;
  // Font 0 must start with the key and every other font must not contain it. With key K, font 0
  // may be called Kx, but font 1 may not be called aK.
  const bool findable = font_ == 0 ? name.starts_with(key) : name.find(key) == std::string::npos;
  if (findable) return std::nullopt;
  return FormatMsg(kMsgFontTableKeyName, {name, key});
}

bool FontEditSession::SetName(const std::string& name) {
  if (name.empty() || name.size() > 8 || NameProblem(name)) return false;
  MutableFont().Name = name;
  modified_ = true;
  return true;
}

GlyphImportResult FontEditSession::ImportGlyph(const std::string& fileName) {
  const GlyphImportResult r = edited_.ImportGlyphBitmap(fileName, font_, char_);
  // Only a successful import counts as a change.
  if (r == GlyphImportResult::Imported) modified_ = true;
  return r;
}

bool FontEditSession::ExportGlyph(const std::string& fileName) const {
  return edited_.ExportGlyphBitmap(fileName, font_, char_);
}

}  // namespace vespera
