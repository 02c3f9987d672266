/*
 * Tests the hex text an element becomes on the clipboard: the fixed text of a fresh Button, round
 * trips of extreme values, refusal of strings too long for their length field, rejection of
 * malformed texts without touching the target, and the style helpers.
 */
#include <gtest/gtest.h>

#include <string>

#include "objects/model/ElementClipboard.h"
#include "objects/model/Panel.h"

using namespace vespera;

namespace {

const std::string kNewButton =
    "CF_ELEMENTO" "00000000" "00000000" "00000032" "00000032" "00000000" "0000FFFF" "00000001"
    "02" "00" "00" "00" "00" "01" "00" "02" "11" "01" "000001000000" "03NEW" "00" "00" "00" "00" "00" "00" "00";

TElemento NewButton() {
  TElemento e;
  TMHWPanel::InitElement(e, 0, kButton);
  return e;
}

// 118 = 11 prefix + 8 fields of 8 digits + 10 of 2 + one 12-digit style + "03NEW" + 7 empty
// lengths.
TEST(ElementClipboard, NewElementGivesTheKnownText) {
  std::string text;
  ASSERT_TRUE(ElementToHex(NewButton(), text, nullptr));
  EXPECT_EQ(text.size(), 118u);
  EXPECT_EQ(text, kNewButton);
  TElemento back;
  ASSERT_TRUE(HexToElement(text, back, nullptr));
  EXPECT_EQ(back, NewButton());
}

TEST(ElementClipboard, EveryFieldSurvivesTheRoundTrip) {
  TElemento e = NewButton();
  e.X1 = -1;
  e.Y1 = 0x7FFFFFFF;
  e.Key = 630;
  e.Screens = 0xFFFFFFFFu;
  e.Status = 0xFF;
  e.Styles = {{1, 2, 3, 4, 5, 6}, {15, 14, 13, 12, 11, 10}};
  e.Name.assign(255, 'n');
  // Embedded LF, a zero byte and bytes above 127 must survive, so lengths count bytes, not
  // characters.
  e.Texts = {"A\nB\n", "", std::string("\xe9\0z", 3), "x", std::string(255, '\n')};
  std::string text;
  ASSERT_TRUE(ElementToHex(e, text, nullptr));
  // X1 of -1 is written as its 32-bit two's complement.
  EXPECT_EQ(text.substr(11, 8), "FFFFFFFF");
  // 630 is 0x276.
  EXPECT_EQ(text.substr(43, 8), "00000276");
  EXPECT_EQ(text.substr(59, 8), "FFFFFFFF");
  // After two 12-digit styles the name's length of 255 starts at 111.
  EXPECT_EQ(text.substr(87 + 24, 2), "FF");
  TElemento back;
  ASSERT_TRUE(HexToElement(text, back, nullptr));
  EXPECT_EQ(back, e);

  TElemento none = NewButton();
  none.Styles.clear();
  ASSERT_TRUE(ElementToHex(none, text, nullptr));
  EXPECT_EQ(text.substr(85, 4), "0003");  // count 00, then the name's length
  ASSERT_TRUE(HexToElement(text, back, nullptr));
  EXPECT_TRUE(back.Styles.empty());
}

TEST(ElementClipboard, StringsLongerThanTheirLengthFieldAreNotCopied) {
  TElemento e = NewButton();
  // 256 does not fit the two hex digits of a length; the 255 LFs above did.
  e.Texts[3].assign(256, 'x');
  std::string text = "unchanged", error;
  EXPECT_FALSE(ElementToHex(e, text, &error));
  EXPECT_EQ(text, "unchanged");
  EXPECT_NE(error.find("language 3"), std::string::npos) << error;
}

TEST(ElementClipboard, TextsThatDoNotMatchLeaveTheElementUntouched) {
  const std::string valid = kNewButton;
  const std::pair<std::string, std::string> cases[] = {
      {"ends after the coordinates", valid.substr(0, 43)},
      {"ends inside the last length", valid.substr(0, valid.size() - 1)},
      {"lower-case digit", valid.substr(0, 55) + "ffff" + valid.substr(59)},
      {"blank in a number", valid.substr(0, 11) + " " + valid.substr(12)},
      {"bad style count", valid.substr(0, 85) + "0G" + valid.substr(87)},
      {"style count above the styles", valid.substr(0, 85) + "02" + valid.substr(87)},
      {"name shorter than its length", valid.substr(0, 99) + "09NEW"},
      {"lengths that run into the next string", valid.substr(0, 99) + "09NEW00000000000000"},
      {"characters after the texts", valid + "\n"},
      {"no prefix", "CF_ELEMENT0" + valid.substr(11)},
      {"prefix only", "CF_ELEMENTO"},
  };
  // Name and Kept are set away from the fresh Button's values, so any partial write before a
  // failure would show in the comparison.
  for (const auto& [what, text] : cases) {
    TElemento e = NewButton();
    e.Name = "KEEP";
    e.Kept.SecondIndex = 7;
    const TElemento before = e;
    std::string error;
    EXPECT_FALSE(HexToElement(text, e, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_EQ(e, before) << what;
  }
}

TEST(ElementClipboard, StyleDigitsAndPrefix) {
  TMHWElementStyle s{1, 1, 1, 1, 1, 1};
  EXPECT_TRUE(HexToStyle("0A0B0C0D0E0F", s));
  EXPECT_EQ(s, (TMHWElementStyle{10, 11, 12, 13, 14, 15}));
  EXPECT_FALSE(HexToStyle("0A0B0C0D0E", s));
  EXPECT_FALSE(HexToStyle("0A0B0C0D0E0x", s));
  EXPECT_EQ(s, (TMHWElementStyle{10, 11, 12, 13, 14, 15}));
  std::string text;
  StyleToHex(s, text);
  EXPECT_EQ(text, "0A0B0C0D0E0F");
  EXPECT_TRUE(IsElementText(kNewButton));
  EXPECT_FALSE(IsElementText("cf_elemento"));
}

}  // namespace
