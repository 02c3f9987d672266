/*
 * Tests the five area addresses: shown as hexadecimal without leading zeros, stored back from
 * edited text, and edit text cleaned to upper-case hex digits with the caret moved.
 */
#include <gtest/gtest.h>

#include "firmware/image/TFirmware.h"
#include "firmware/tools/AreaAddresses.h"

using namespace vespera;

TEST(AreaAddresses, ShownWithoutLeadingZerosAndStoredBack) {
  TFirmware fw;
  fw.MhwStart = 0x40000;
  fw.MhwEnd = 0x1FFFF0;
  fw.DirPos = 0xA;
  fw.Mhw2Start = 0;
  fw.Mhw2End = 0xFFFFFFFF;
  EXPECT_EQ(ReadAreaAddresses(fw), (AreaAddressTexts{"40000", "1FFFF0", "A", "0", "FFFFFFFF"}));

  StoreAreaAddresses(fw, {"", "1A2", "123456789", "00F", "abc"});
  EXPECT_EQ(fw.MhwStart, 0u) << "an empty edit stores 0";
  EXPECT_EQ(fw.MhwEnd, 0x1A2u);
  EXPECT_EQ(fw.DirPos, 0x23456789u) << "the low 32 bits are kept";
  EXPECT_EQ(fw.Mhw2Start, 0xFu);
  EXPECT_EQ(fw.Mhw2End, 0xABCu);
}

TEST(AreaAddresses, EditsKeepOnlyUpperCaseHexDigits) {
  // Caret 4 sits after "1a2g"; dropping g leaves three characters before it, so the caret becomes
  // 3.
  int caret = 4;
  EXPECT_EQ(CleanHexEditText("1a2g", caret), "1A2");
  EXPECT_EQ(caret, 3);
  caret = 1;
  EXPECT_EQ(CleanHexEditText("x-ff", caret), "FF");
  EXPECT_EQ(caret, 0);
}
