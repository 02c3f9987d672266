/*
 * Tests the hex editor's text helpers. They cover turning clipboard text into bytes and back,
 * filtering search-field input and turning it into a byte pattern, parsing go-to positions,
 * reading a selection's values and offset text, trimming the search history, and choosing a search
 * range from the cursor and selection. Most tests run a table of cases and print the input text
 * with any failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/hex/HexFormat.h"

using namespace vespera;

namespace {
// Builds a byte vector from int literals so that cases can be written as brace lists; each value
// is cast to uint8_t, so values above 255 would wrap.
std::vector<std::uint8_t> B(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}
}  // namespace

TEST(HexFormat, ClipboardTextRoundTripsAndSkipsWhatIsNoDigit) {
  EXPECT_EQ(BytesToHexText(B({0x00, 0x0A, 0xFF, 0x41})), "000AFF41");
  EXPECT_EQ(BytesToHexText({}), "");
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  // Any character that is not a hex digit is dropped before the digits are paired, and an odd last
  // digit is dropped: "0a ff\r\n4" gives 0A FF, and "g1h2" pairs 1 and 2 into 0x12.
  for (const Case& c : {Case{"000AFF41", B({0x00, 0x0A, 0xFF, 0x41})}, Case{"0a ff\r\n4", B({0x0A, 0xFF})},
                        Case{"xyz", {}}, Case{"g1h2", B({0x12})}})
    EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << c.text;
}

TEST(HexFormat, SearchFieldKeepsDigitsAndPadsAnOddCount) {
  EXPECT_EQ(KeepHexDigits("1G2"), "12");
  EXPECT_EQ(KeepHexDigits("12G"), "12");
  EXPECT_EQ(KeepHexDigits("aF 0x9"), "aF09");
  EXPECT_EQ(HexSearchPattern("0041"), B({0x00, 0x41}));
  // An odd count of digits is padded with a leading zero: "A" becomes 0A, and "abc" becomes 0A BC.
  EXPECT_EQ(HexSearchPattern("A"), B({0x0A}));
  EXPECT_EQ(HexSearchPattern("abc"), B({0x0A, 0xBC}));
  EXPECT_TRUE(HexSearchPattern("").empty());
}

TEST(HexFormat, GoToTakesDecimalOrHexOfEitherCase) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  // Only plain decimal, or hex after a 0x or 0X prefix, is accepted. A leading space, a sign, hex
  // letters without the prefix, a bare prefix and values past UINT64_MAX all give nullopt.
  for (const Case& c :
       {Case{"26", 26}, Case{"0x1A", 26}, Case{"0x1a", 26}, Case{"0X1a", 26}, Case{"0", 0}, Case{"0x1G", std::nullopt},
        Case{"0x", std::nullopt}, Case{"", std::nullopt}, Case{"1A", std::nullopt}, Case{"-1", std::nullopt},
        Case{" 5", std::nullopt}, Case{"0xFFFFFFFFFFFFFFFF", UINT64_MAX}, Case{"0x10000000000000000", std::nullopt},
        Case{"18446744073709551616", std::nullopt}})
    EXPECT_EQ(ParseGoToPosition(c.text), c.value) << c.text;
}

TEST(HexFormat, SelectionValuesReadTheLastFourBigAndTheFirstFourLittle) {
  const auto five = B({1, 2, 3, 4, 5});
  // BE reads the last four bytes, 02 03 04 05, as a signed value; LE reads the first four, 01 to
  // 04, reversed as unsigned. Four FF bytes give -1 and 4294967295, and shorter selections use
  // every byte.
  EXPECT_EQ(SelectionValueBE(five), 0x02030405);
  EXPECT_EQ(SelectionValueLE(five), 0x04030201u);
  const auto ones = B({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(SelectionValueBE(ones), -1);
  EXPECT_EQ(SelectionValueLE(ones), 4294967295u);
  EXPECT_EQ(SelectionValueBE(B({0x12, 0x34})), 0x1234);
  EXPECT_EQ(SelectionValueLE(B({0x12, 0x34})), 0x3412u);
  // Offsets are padded to at least eight hex digits but widen when needed, so 0x123456789 keeps
  // all nine.
  EXPECT_EQ(OffsetText(0x1F), "0x0000001F");
  EXPECT_EQ(OffsetText(0x123456789ull), "0x123456789");
}

TEST(HexFormat, HistoryIsTheTextAndAtMostTenEarlierEntries) {
  std::vector<std::string> shown;
  for (int i = 0; i < 12; ++i) shown.push_back("t" + std::to_string(i));
  // Twelve shown entries t0..t11 plus "new" give eleven entries: "new" first, then t0 through t9.
  const auto next = NextSearchHistory("new", shown);
  ASSERT_EQ(next.size(), 11u);
  EXPECT_EQ(next.front(), "new");
  EXPECT_EQ(next.back(), "t9");
  EXPECT_EQ(NextSearchHistory("a", {}), std::vector<std::string>{"a"});
}

TEST(HexFormat, SearchRangeStartsAfterTheSelectionOrCoversOnlyIt) {
  struct Case {
    HexSearchPlace place;
    bool fromCursor;
    bool selectedOnly;
    std::uint64_t first;
    std::uint64_t last;
  };
  // clang-format off
  const Case cases[] = {
      {{100, 40, false, 0, 0},  false, false, 0, 99},
      {{100, 40, false, 0, 0},  true,  false, 40, 99},
      {{100, 13, true, 10, 13}, true,  false, 14, 99},   // after the selection's end
      {{100, 99, true, 97, 99}, true,  false, 99, 99},   // the end is the last byte: the cursor
      {{100, 10, true, 13, 10}, false, true,  10, 13},   // made from right to left: the same range
      {{100, 10, true, 10, 13}, false, true,  10, 13},
  };
  // clang-format on
  for (const Case& c : cases) {
    // From the cursor with a selection, the range starts one past the selection's end (13 gives
    // 14), except when that end is the last byte (99), where it stays. A selected-only search
    // covers the selection made in either direction.
    const auto r = SearchRange(c.place, c.fromCursor, c.selectedOnly);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->First, c.first);
    EXPECT_EQ(r->Last, c.last);
  }
  // A default place yields no range at all.
  EXPECT_FALSE(SearchRange({}, true, false));
}
