// The print settings of one script editor window (kept while the window is
// open, never saved): margins with the unit the page setup shows them in,
// header and footer lines with their fonts, alignments and frames, and the
// options of the printed text; the expansion of the macros a header or
// footer line may hold ($PAGENUM$, $PAGECOUNT$, $TIME$, $DATE$, $TITLE$).
//
// Margins are held in millimetres and shown in the chosen unit (mm, cm,
// inches, thousandths of inches), so switching the unit converts what the
// page setup shows without changing the margins.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

enum class MarginUnit { Millimetres = 0, Centimetres = 1, Inches = 2, ThousandthsOfInches = 3 };
constexpr int kMarginUnitCount = 4;
double MillimetresPerUnit(MarginUnit unit);

struct PrintMargins {
  // The ten margins in the order the page setup reads them.
  enum Index {
    Left, Right, Top, Bottom, Gutter, Header, Footer, LeftHFTextIndent, RightHFTextIndent, HFInternalMargin, kCount
  };
  // In millimetres.
  std::array<double, kCount> Mm = {25, 15, 25, 25, 0, 15, 15, 2, 2, 0.5};
  MarginUnit Unit = MarginUnit::Millimetres;
  bool MirrorMargins = false;

  double InUnit(int index) const { return Mm[static_cast<std::size_t>(index)] / MillimetresPerUnit(Unit); }
  void SetInUnit(int index, double value) { Mm[static_cast<std::size_t>(index)] = value * MillimetresPerUnit(Unit); }
  bool operator==(const PrintMargins&) const = default;
};

struct PrintFont {
  std::string Name = "Arial";
  double PointSize = 10;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  std::uint32_t Rgb = 0x000000;  // 0xRRGGBB
  bool operator==(const PrintFont&) const = default;
};

// Frame bits of a header or footer.
constexpr int kFrameLine = 1;
constexpr int kFrameBox = 2;
constexpr int kFrameShadow = 4;

// Alignment of a header or footer line.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;
constexpr int kAlignCenter = 2;

struct HeaderFooterLine {
  std::string Text;
  PrintFont Font;
  int LineNumber = 1;  // the row of the header or footer, from 1
  int Alignment = kAlignLeft;
  bool operator==(const HeaderFooterLine&) const = default;
};

struct HeaderFooter {
  std::vector<HeaderFooterLine> Lines;
  PrintFont DefaultFont;
  int FrameTypes = 0;
  std::uint32_t LineColor = 0x000000;
  std::uint32_t ShadowColor = 0xC0C0C0;
  bool MirrorPosition = false;  // left and right swap on even pages

  // Numbers the rows 1, 2, ... in the order of their line numbers, without
  // gaps (lines that shared a number still share a row).
  void FixLines();
  // The number of rows (the highest line number; 0 without lines).
  int RowCount() const;
  bool operator==(const HeaderFooter&) const = default;
};

struct PrintSettings {
  int Copies = 1;
  HeaderFooter Header;
  HeaderFooter Footer;
  PrintMargins Margins;
  bool LineNumbers = false;
  bool LineNumbersInMargin = false;
  bool Highlight = true;
  bool Colors = true;
  bool Wrap = true;
  std::string Title;  // $TITLE$, set by each print command
  bool operator==(const PrintSettings&) const = default;
};

struct PrintMacroValues {
  int Page = 1;
  int PageCount = 1;
  std::string Time;
  std::string Date;
  std::string Title;
};

// `text` with every macro replaced by its value; other text, "$" included,
// stays as it is.
std::string ExpandPrintMacros(std::string_view text, const PrintMacroValues& values);

}  // namespace vespera
