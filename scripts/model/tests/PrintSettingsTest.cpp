// The print settings without a printer: margins in every unit, header
// rows and the macros of header and footer lines.
#include <gtest/gtest.h>

#include "scripts/model/PrintSettings.h"

namespace vespera {
namespace {

// The default left margin of 25 mm must read as 2.5 cm, 25/25.4 inches and 25000/25.4 thousandths
// of an inch.
TEST(PrintSettings, MarginsShowInTheChosenUnitAndComeBackUnchanged) {
  PrintMargins m;
  EXPECT_DOUBLE_EQ(m.InUnit(PrintMargins::Left), 25);
  const struct {
    MarginUnit unit;
    double left;
  } cases[] = {{MarginUnit::Centimetres, 2.5}, {MarginUnit::Inches, 25 / 25.4}, {MarginUnit::ThousandthsOfInches, 25000 / 25.4}};
  for (const auto& c : cases) {
    m.Unit = c.unit;
    EXPECT_DOUBLE_EQ(m.InUnit(PrintMargins::Left), c.left);
    // Writing each unit's own reading back must not drift the stored millimetres, so the left
    // margin still reads 25 in millimetres after the loop.
    m.SetInUnit(PrintMargins::Left, m.InUnit(PrintMargins::Left));
  }
  m.Unit = MarginUnit::Millimetres;
  EXPECT_DOUBLE_EQ(m.InUnit(PrintMargins::Left), 25);
  m.Unit = MarginUnit::Centimetres;
  m.SetInUnit(PrintMargins::HFInternalMargin, 0.1);
  // Setting 0.1 in centimetres stores 1.0 in Mm.
  EXPECT_DOUBLE_EQ(m.Mm[PrintMargins::HFInternalMargin], 1.0);
}

TEST(PrintSettings, MacrosAreFilledInAndOtherTextStays) {
  const PrintMacroValues v{3, 12, "10:05", "01/02/2024", "MENUS:main.cpi"};
  EXPECT_EQ(ExpandPrintMacros("Page $PAGENUM$ of $PAGECOUNT$", v), "Page 3 of 12");
  EXPECT_EQ(ExpandPrintMacros("$TITLE$ $DATE$ $TIME$", v), "MENUS:main.cpi 01/02/2024 10:05");
  // Lone dollars and unknown names such as $PAGE$ stay as written; in $$PAGENUM$$ only the inner
  // macro is filled, so its outer dollars remain.
  EXPECT_EQ(ExpandPrintMacros("$ 5 $PAGE$ $$PAGENUM$$", v), "$ 5 $PAGE$ $3$");
}

TEST(PrintSettings, HeaderRowsAreNumberedWithoutGaps) {
  HeaderFooter h;
  h.Lines = {{"a", {}, 3, kAlignLeft}, {"b", {}, 7, kAlignRight}, {"c", {}, 3, kAlignCenter}};
  // The numbers 3, 7, 3 become rows 1, 2, 1: lines with the same number share a row, and the
  // distinct numbers are renumbered in order from 1.
  h.FixLines();
  EXPECT_EQ(h.Lines[0].LineNumber, 1);
  EXPECT_EQ(h.Lines[1].LineNumber, 2);
  EXPECT_EQ(h.Lines[2].LineNumber, 1);
  EXPECT_EQ(h.RowCount(), 2);
}

}  // namespace
}  // namespace vespera
