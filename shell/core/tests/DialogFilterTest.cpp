/*
 * Checks that a dialog filter string of description and pattern pairs, split by '|', becomes a
 * list of "description (patterns)" name filters.
 */
#include "shell/core/DialogFilter.h"

#include <gtest/gtest.h>

namespace vespera::shell {
namespace {

TEST(DialogFilter, RowsBecomeNameFilters) {
  // A description with no pattern yields nothing, an empty description takes its pattern as name,
  // and ';' between patterns becomes a space.
  const struct {
    const char* filter;
    std::vector<std::string> expected;
  } cases[] = {
      {"All files (*.*)|*.*", {"All files (*.*) (*.*)"}},
      {"Firmware (BIN)|*.bin|Images|*.bin;*.img", {"Firmware (BIN) (*.bin)", "Images (*.bin *.img)"}},
      {"Dangling description", {}},
      {"", {}},
      {"|*.txt", {"*.txt (*.txt)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(NameFilters(c.filter), c.expected) << c.filter;
}

}  // namespace
}  // namespace vespera::shell
