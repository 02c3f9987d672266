/*
 * Checks the name tables behind ResolveConstant: how many entries of each are empty, a sample of
 * entries at known indices, and that every non-empty name resolves. A name that resolves to a
 * number other than the first index holding it, offset by the table's first number, counts as
 * owned by an earlier family, and only one such name is allowed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zetra/constants/ConstantNames.h"
#include "zetra/constants/ConstantVocabulary.h"

namespace {

// Counts the entries whose text is empty, that is, whose first character is the terminating NUL;
// `count` must not exceed the table's length.
int EmptyEntries(const char* const* table, int count) {
  int empty = 0;
  for (int k = 0; k < count; ++k) empty += table[k][0] == '\0' ? 1 : 0;
  return empty;
}

TEST(ConstantNames, TablesHoldTheirEntries) {
  EXPECT_EQ(EmptyEntries(zetra::kDeviceNames, zetra::kDeviceNameCount), 4);   // 0, 29, 30, 35
  EXPECT_EQ(EmptyEntries(zetra::kEventNames, zetra::kEventNameCount), 109);
  EXPECT_EQ(EmptyEntries(zetra::kCommandNames, zetra::kCommandNameCount), 408);
  EXPECT_EQ(EmptyEntries(zetra::kReportCodeNames, zetra::kReportCodeNameCount), 0);
  EXPECT_EQ(EmptyEntries(zetra::kSmallReportCodeNames, zetra::kSmallReportCodeNameCount), 0);
  for (int device : {0, 29, 30, 35}) EXPECT_STREQ(zetra::kDeviceNames[device], "") << device;
  EXPECT_STREQ(zetra::kDeviceNames[18], "$MODEM_BIS_DEVICE_ID");
  EXPECT_STREQ(zetra::kDeviceNames[24], "$dev_bus1394");
  EXPECT_STREQ(zetra::kDeviceNames[61], "$PROXY_DEVICE_ID");
  for (int event = 0xB0; event <= 0xBF; ++event) EXPECT_STREQ(zetra::kEventNames[event], "$EV_PROXYrange");
  EXPECT_STREQ(zetra::kEventNames[0xFF], "$EV_AUDIO_TYPE");
  EXPECT_STREQ(zetra::kCommandNames[0x071], "$modem_pulse_dial");
  EXPECT_STREQ(zetra::kCommandNames[0x11C], "$SERCICE_set_mode");
  EXPECT_STREQ(zetra::kCommandNames[0x455], "$PROXY_DLI_EVENT");
  EXPECT_STREQ(zetra::kReportCodeNames[0x2019 - 0x2000], "$E_IO/CALL_Report_unknown");
  EXPECT_STREQ(zetra::kReportCodeNames[0x211D - 0x2000], "$W_NOT_ENOUGH_FRAGMENT");
  EXPECT_STREQ(zetra::kSmallReportCodeNames[0x061], "IO/CALL_Report_unknown");
  EXPECT_STREQ(zetra::kSmallReportCodeNames[0x07F], "$No error (errno = 0)");
  EXPECT_STREQ(zetra::kSmallReportCodeNames[0x120], "$E_OVERLAP");
  EXPECT_STREQ(zetra::kKeyNames[620 - zetra::kFirstKey], "$KEY_Opt");
  EXPECT_STREQ(zetra::kElementTypeNames[17], "$SLIDER");
}

// Every name of every table reads back as the first number that holds it, unless an earlier
// family owns the name.
TEST(ConstantNames, EveryTableNameReadsBack) {
  // Each table with its length and the number its index 0 stands for; the report code and key
  // tables start above zero, so the name at index k means First plus k.
  struct Table {
    const char* const* Names;
    int Count;
    int First;
  } tables[] = {
      {zetra::kEventNames, zetra::kEventNameCount, 0},
      {zetra::kDeviceNames, zetra::kDeviceNameCount, 0},
      {zetra::kCommandNames, zetra::kCommandNameCount, 0},
      {zetra::kReportCodeNames, zetra::kReportCodeNameCount, zetra::kFirstReportCode},
      {zetra::kSmallReportCodeNames, zetra::kSmallReportCodeNameCount, 0},
      {zetra::kKeyNames, zetra::kKeyNameCount, zetra::kFirstKey},
      {zetra::kPanelPositionNames, zetra::kPanelPositionNameCount, 0},
  };
  std::vector<std::string> owned;
  for (const Table& table : tables)
    for (int k = 0; k < table.Count; ++k) {
      const std::string name = table.Names[k];
      if (name.empty()) continue;
      // Finds the first index holding this name, so a name repeated over a range (sixteen event
      // entries share one) is measured against the lowest number of that range; the loop stops at
      // k at the latest.
      int first = 0;
      while (table.Names[first] != name) ++first;
      const std::int32_t value = zetra::ResolveConstant(name);
      ASSERT_NE(value, zetra::kUnknownConstant) << name;
      // A name that resolves elsewhere is collected instead of failing at once, so the final
      // comparison lists every such name in table order.
      if (value != table.First + first) owned.push_back(name);
    }
  // Names an earlier family holds: the fixed event name of 678.
  EXPECT_EQ(owned, std::vector<std::string>{"$EV_LCARD_RESET"});
  EXPECT_EQ(zetra::ResolveConstant("$EV_LCARD_RESET"), 678);
}

}  // namespace
