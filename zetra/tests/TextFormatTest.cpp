// Format writes what the C library's printf writes, for the conversions the
// listings use (which it writes itself) and for any other (which it leaves
// to the C library).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "zetra/core/TextFormat.h"

namespace {

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

TEST(TextFormat, WritesWhatPrintfWrites) {
  const int ints[] = {0, 1, -1, 7, -7, 42, 255, -255, 4095, 65535, -65536, INT_MAX, INT_MIN};
  for (const char* format : {"%d", "%04d", "%5d", "%-5d|", "%.2d", "%03d", "%3d", "%02d", "%.0d", "%-04d|", "%08d"})
    for (int v : ints) EXPECT_EQ(zetra::Format(format, v), Printf(format, v)) << format << ' ' << v;
  const unsigned uns[] = {0u, 1u, 10u, 0xABCu, 0xFFFFu, 0x10000u, 0xDEADBEEFu, UINT_MAX};
  for (const char* format : {"%X", "%04X", "%02X", "%08X", "%1X", "%03X", "%u", "%5u", "%x", "0x%X", "%-6X|", "%.3X"})
    for (unsigned v : uns) EXPECT_EQ(zetra::Format(format, v), Printf(format, v)) << format << ' ' << v;
  for (long v : {0L, -3L, 123456789012L, LONG_MIN}) {
    EXPECT_EQ(zetra::Format("%ld", v), Printf("%ld", v));
    EXPECT_EQ(zetra::Format("%lX", static_cast<unsigned long>(v)), Printf("%lX", static_cast<unsigned long>(v)));
  }
  EXPECT_EQ(zetra::Format("%zu", std::size_t{123}), Printf("%zu", std::size_t{123}));
  for (const char* s : {"", "a", "abc", "a longer text than the width"})
    for (const char* format : {"%s", "%13s", "%-13s|", "%-20s|", "%.3s", "%8s", "<%s.%s>"})
      EXPECT_EQ(zetra::Format(format, s, s), Printf(format, s, s)) << format << " '" << s << "'";
  EXPECT_EQ(zetra::Format("%c%c|%3c|%-3c|", 'a', 'b', 'c', 'd'), Printf("%c%c|%3c|%-3c|", 'a', 'b', 'c', 'd'));
  EXPECT_EQ(zetra::Format("100%% %d%%", 5), "100% 5%");
  // Left to the C library.
  EXPECT_EQ(zetra::Format("%f %lf %+d %#x % d", 1.5, -2.25, 3, 255, 4), Printf("%f %lf %+d %#x % d", 1.5, -2.25, 3, 255, 4));
  EXPECT_EQ(zetra::Format("%*d", 6, 42), Printf("%*d", 6, 42));
  const std::string wide(600, 'w');
  EXPECT_EQ(zetra::Format("[%s]", wide.c_str()), "[" + wide + "]");
  // Conversions written here before one left to the C library: the whole text comes from the library.
  EXPECT_EQ(zetra::Format("%5d|%-4s|%f|%X", 12, "ab", 0.5, 0xBEEFu), Printf("%5d|%-4s|%f|%X", 12, "ab", 0.5, 0xBEEFu));
  // A text that outgrows the formatter's own buffer part way.
  const std::string half(200, 'h');
  EXPECT_EQ(zetra::Format("%s-%08X-%s-%d", half.c_str(), 0xCAFEu, half.c_str(), -77),
            half + "-0000CAFE-" + half + "--77");
  // Numbers wider than any small buffer, padded with blanks or zeros.
  EXPECT_EQ(zetra::Format("%70d|%-70d|%070X|%.70x|%-3.0d|", -5, 6, 0xABCu, 0x1fu, 0),
            Printf("%70d|%-70d|%070X|%.70x|%-3.0d|", -5, 6, 0xABCu, 0x1fu, 0));
}

TEST(TextFormat, AppendsNumbersAsTheirConversions) {
  const long long values[] = {0, 1, -1, 9, 10, -10, 999, 1000, -4096, 65535, 2147483647LL, -2147483648LL};
  for (int width : {0, 1, 2, 3, 4, 8, 70}) {
    char format[16];
    std::snprintf(format, sizeof format, "%%0%dlld", width);
    for (long long v : values) {
      std::string text = "L";
      zetra::AppendDecimal(text, v, width);
      EXPECT_EQ(text, "L" + Printf(format, v)) << format << ' ' << v;
    }
    std::snprintf(format, sizeof format, "%%0%dllX", width);
    for (unsigned long long v : {0ull, 1ull, 0xAull, 0xFFull, 0x1234ull, 0xFFFFFFFFull, 0x123456789ABCull}) {
      std::string text = "0x";
      zetra::AppendHex(text, v, width);
      EXPECT_EQ(text, "0x" + Printf(format, v)) << format << ' ' << v;
    }
  }
}

}  // namespace
