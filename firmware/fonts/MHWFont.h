// The bitmap fonts of the opened image: up to four fonts, each a header,
// a 256-byte width table and one glyph per character code, found through a
// table of glyph addresses. Held as glyph text ("o" ink, "." paper, row
// after row) while the user edits them, written back by the image savers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/raster/Blend.h"
#include "firmware/raster/Raster24.h"

namespace vespera {

constexpr int kMaxFontSlots = 4;
constexpr char kInkPixel = 'o';
constexpr char kPaperPixel = '.';
// The names the readers find the first font's header by.
constexpr const char* kFontKeyFudemi = "fudemi";
constexpr const char* kFontKeyEurost = "eurost";
constexpr const char* kFontKeyLittleEndian = "fudem";

// Bytes of one glyph row: one bit per pixel, the leftmost pixel in the most
// significant bit of the first byte.
constexpr int GlyphRowBytes(int width) { return (width + 7) / 8; }
// Bytes a glyph takes in the image: height × row bytes, rounded up to a
// multiple of 4 when round4; 4 for a glyph of width 0.
std::uint32_t GlyphStoredLength(int width, int height, bool round4);

struct TFontChar {
  std::int32_t GlyphPos = 0;    // image offset of the glyph bytes
  std::int32_t PointerPos = 0;  // image offset of the 4-byte slot holding the glyph's address
  std::uint8_t Width = 0;       // pixels
  // Height rows of Width characters; absent until the character is read.
  std::optional<std::string> Glyph;
  // Bytes the glyph had at GlyphPos when it was read from the image (0 when
  // it did not come from an image): what an in-place write may fill.
  std::uint32_t Room = 0;
};

struct TFuente {
  std::int32_t HeaderPos = 0;      // image offset of the 11-byte header
  std::int32_t WidthTablePos = 0;  // image offset of the 256-byte width table
  std::string Name;                // at most 8 characters
  std::uint8_t Size = 0;
  std::uint8_t Height = 0;         // a stored 0 is read as 12
  std::uint8_t HeaderByte8 = 0;    // kept as read
  std::array<TFontChar, 256> Chars{};
  // The characters were read from the image (a font whose name reads empty
  // gets none); only then are its glyphs and slots written back.
  bool CharsRead = false;
  // End of the font's glyphs as read (offset behind the last glyph byte):
  // the room a font laid out from its first glyph on may fill.
  std::uint32_t GlyphRunEnd = 0;
  // The header's 11 bytes as read (HeaderRead), and the characters as read:
  // widths and stored bits (GlyphsAsRead, empty when the characters were
  // not read from an image). What still equals them is not written back:
  // the image keeps the bytes it came with.
  bool HeaderRead = false;
  std::array<std::uint8_t, 11> HeaderAsRead{};
  std::vector<std::uint8_t> GlyphsAsRead;

  // "fudemi" and "eurost": characters 0..31 share one glyph.
  bool SharesLowGlyphs() const { return Name == "fudemi" || Name == "eurost"; }
  // True for an ink pixel; false outside the glyph or its text.
  bool Ink(int charCode, int row, int column) const;
};

// What the loaders and writers need of the opened image.
struct FontImage {
  std::uint8_t* Data = nullptr;   // the flat image
  std::uint32_t Length = 0;       // bytes readable at Data
  std::uint32_t FileSize = 0;
  std::uint32_t ImageSize = 0;
  std::uint32_t BaseAddr = 0;     // receiver address of image byte 0
  std::uint8_t FwType = 0;
  std::uint32_t ModuleCount = 0;
  std::uint32_t FileTableListPos = 0;
};

enum class GlyphImportResult {
  Imported,
  NotMonochromeOrWrongHeight,  // not 1 bit per pixel, or not the font's height
  TooWide,                     // wider than 255 pixels
  Unreadable,                  // cannot be opened, or no valid bitmap
  NoSuchFont,
};

class TMHWFont {
 public:
  std::array<TFuente, kMaxFontSlots> Fonts{};
  std::uint32_t GlyphAreaEnd = 0;
  std::int32_t FontCount = 0;
  // The fonts were read from the image (not from the external files); only
  // such fonts have places in the image to be written back to.
  bool FromImage = false;
  // The glyph area that LoadFromImageBE cleared in the image, as it was
  // before (empty when nothing was cleared).
  std::uint32_t ClearedGlyphPos = 0;
  std::vector<std::uint8_t> ClearedGlyphBytes;

  // Number of slots that hold a font (FontCount capped at the four slots).
  int LoadedFonts() const;
  bool ValidFont(int fontIndex) const { return fontIndex >= 0 && fontIndex < LoadedFonts(); }

  // Reading. An image whose font table cannot be found or read whole gives
  // no fonts (FontCount 0) and false; nothing is read outside the image.
  bool LoadFromImageLE(const FontImage& image);
  // Also clears the glyph area of types 1, 36, 37, 38, 39 and 41 in the image.
  bool LoadFromImageBE(const FontImage& image);
  // The three files "fuente1.font" .. "fuente3.font" in `folder`. False when
  // one cannot be opened or read; FontCount is then 3 with empty fonts.
  bool LoadFromFontFiles(const std::string& folder, bool widthTableFirst);

  // Writing into the saver's copy of the image. Before anything is written
  // every font is checked to fit the room it had in the image (fonts laid
  // out one behind the other must end below GlyphAreaEnd); a font that grew
  // is refused and the image is left untouched (result false). The refusal
  // shows `refusalMessage`: 330 gives "The characters in NAME-SIZE are too
  // big!", 329 "The font characters are too big!". Fonts not read from an
  // image are not written (result true).
  bool WriteToImageLE(std::span<std::uint8_t> image, std::uint32_t baseAddr, int refusalMessage = 330);
  bool WriteToImageBE(std::span<std::uint8_t> image, std::uint32_t baseAddr, std::uint8_t fwType,
                      int refusalMessage = 330);
  // Writes one glyph at its GlyphPos and returns its laid-out length (4 for
  // width 0, nothing written). Bytes outside the image are not written.
  int PackGlyph(std::span<std::uint8_t> image, int fontIndex, bool round4, int charCode) const;
  // Height, widths and stored bits of every character of a font: what
  // GlyphsAsRead holds for a font as it was read.
  std::vector<std::uint8_t> GlyphState(int fontIndex) const;
  // The font's characters are still as read from the image.
  bool GlyphsUnchanged(int fontIndex) const;
  // The bytes the writers lay out for characters firstChar..255 of a font.
  std::uint32_t GlyphBytes(int fontIndex, int firstChar, bool round4) const;
  // The glyph as stored: Height rows of GlyphRowBytes(Width) bytes, the bits
  // right of Width clear.
  std::vector<std::uint8_t> GlyphBits(int fontIndex, int charCode) const;
  // kMsgCharactersTooBigStart, a blank, name "-" size, kMsgCharactersTooBigEnd.
  static std::string TooBigMessage(const TFuente& font);

  // Measuring and drawing.
  int TextWidth(std::string_view text, int fontIndex) const;
  void DrawText(Raster24& picture, std::string_view text, const PaletteEntries& palette, int colourIndex, int x,
                int y, int fontIndex, const PixelRect& clip) const;
  void DrawCharBlended(Raster24& picture, std::uint8_t charCode, const PaletteEntries& palette, int colourIndex,
                       int x, int y, int fontIndex) const;
  void DrawGlyphZoomed(Raster24& picture, int fontIndex, int charCode, int zoom) const;
  static void FillBlack(Raster24& picture, const PixelRect& rect);

  // Glyph files: 1-bit BMP, ink black.
  bool ExportGlyphBitmap(const std::string& fileName, int fontIndex, int charCode) const;
  GlyphImportResult ImportGlyphBitmap(const std::string& fileName, int fontIndex, int charCode);

  // First offset from pos on, in steps of 4, whose 4 bytes are not all 0x00
  // or 0xFF, or the first with pos + 3 > limit; never looks past the buffer.
  static std::uint32_t SkipFillWords(std::span<const std::uint8_t> buffer, std::uint32_t pos, std::uint32_t limit);

  // An independent copy of `source` (the font editor's working copy); a
  // character of a loaded font without glyph text gets an empty one.
  void Assign(const TMHWFont& source);
};

// The font table of the opened image: made and filled by the open command
// (LoadFontTable), freed and made again at the next open and at exit; nil
// before the first open. The font editor replaces it as a whole.
extern TMHWFont* FontTable;

// Glyph text of a stored glyph: `bits` holds height rows of
// GlyphRowBytes(width) bytes (missing bytes read as paper).
std::string GlyphTextFromBits(std::span<const std::uint8_t> bits, int width, int height);

}  // namespace vespera
