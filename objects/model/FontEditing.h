// The work of the font editor on its private copy of the image's font
// table: choosing a font and a character, flipping pixels, changing a
// character's width or a font's height, name and size, and putting the
// copy back into the table the image uses.
//
// A width or height change must leave the fonts room in the image's font
// area. The test is made on the fonts as the change would leave them (the
// real new width, 4 bytes for a glyph of width 0, as the savers lay them
// out), with the rules of the image's kind; a change that does not fit is
// refused and changes nothing.
#pragma once

#include <optional>
#include <string>

#include "firmware/fonts/MHWFont.h"

namespace vespera {

// Which controls of the editor may be used for a font and a character:
// "videotex" fonts are not edited in width nor imported or exported; the
// shared characters 0..31 of "fudemi" and "eurost" keep their width.
struct FontControls {
  bool WidthList = true;
  bool ImportExport = true;
};
FontControls UsableControls(const std::string& fontName, int charCode);

// Whether the glyphs of `fonts` fit the font area of an image of kind
// `fwType` (fonts other than `currentFont` count as they are).
bool FontsFitImage(const TMHWFont& fonts, int fwType, int currentFont);

// Why the glyph map of a font slot cannot be drawn (it would divide by a
// cell of no size): no such font, a height of 0, or every width 0, or the
// external font files that stand in for a firmware without fonts could not
// be read; nullopt when it can. The message number and its text.
struct MapProblem {
  int Message = 0;
  std::string Text;
};
std::optional<MapProblem> GlyphMapProblem(const TMHWFont* fonts, int slot);
// The widest character of a font slot (0 for a slot that holds no font).
int WidestGlyph(const TMHWFont& fonts, int slot);

class FontEditSession {
 public:
  // A private copy of `table`; changes are tested against kind `fwType`.
  FontEditSession(const TMHWFont& table, int fwType);

  const TMHWFont& Fonts() const { return edited_; }
  int FontCount() const { return edited_.LoadedFonts(); }
  int CurrentFont() const { return font_; }
  int CurrentChar() const { return char_; }
  const TFuente& Font() const { return edited_.Fonts[static_cast<std::size_t>(font_)]; }
  int Width() const { return Font().Chars[static_cast<std::size_t>(char_)].Width; }
  int Height() const { return Font().Height; }
  int MaxWidth() const { return WidestGlyph(edited_, font_); }
  FontControls Controls() const { return UsableControls(Font().Name, char_); }
  bool Modified() const { return modified_; }
  void ClearModified() { modified_ = false; }
  // "NAME - SIZE": the font list's item of a font.
  std::string FontItem(int font) const;

  void SelectFont(int font);  // ignored outside the loaded fonts
  void SelectChar(int code);  // 0..255, else ignored

  // Flips the pixel at column x, row y of the current character; false
  // outside the glyph.
  bool TogglePixel(int x, int y);
  // The current character's width (0..255); every row keeps its pixels from
  // the left, new columns are paper. False (nothing changed) when the fonts
  // would not fit or the width may not change.
  bool SetWidth(int width);
  // True when a height change would wipe a character of the current font
  // (it makes every width 0).
  bool HeightChangeWipesWidths() const;
  // The current font's height (0..255): every character becomes 0 pixels
  // wide and empty. False when the fonts would not fit.
  bool SetHeight(int height);
  // The size typed in the size field: 1 to 255 in decimal digits; false
  // (nothing changed) for 0, an empty text or anything else.
  bool SetSize(const std::string& text);
  // Why the current font cannot take `name`: the image's font table is
  // found by the name of its first font, which must keep the name it is
  // found by and which no other font may take. nullopt when it can.
  std::optional<std::string> NameProblem(const std::string& name) const;
  // The name (1 to 8 characters); false for an empty or longer name and
  // for one NameProblem refuses.
  bool SetName(const std::string& name);
  // Replaces the glyph and width of the current character from a 1-bit BMP.
  GlyphImportResult ImportGlyph(const std::string& fileName);
  bool ExportGlyph(const std::string& fileName) const;

  // Puts the edited fonts into `table` (the table the image uses stays the
  // same object, so whatever points into it stays valid).
  void CommitInto(TMHWFont& table) const { table.Assign(edited_); }

 private:
  TFuente& MutableFont() { return edited_.Fonts[static_cast<std::size_t>(font_)]; }

  TMHWFont edited_;
  int fwType_ = 0;
  int font_ = 0;
  int char_ = 0x21;
  bool modified_ = false;
};

}  // namespace vespera
