/*
 * Builds the date text of a run and the banner and trailer lines that carry it. DateText uses
 * local time unless SOURCE_DATE_EPOCH parses as a non-negative decimal number; then that instant
 * is formatted in UTC, so repeated runs print the same date.
 */
#include "zetra/core/Banner.h"

#include <cstdlib>
#include <ctime>

#include "zetra/core/TextFormat.h"

namespace zetra {

std::string DateText() {
  std::time_t now = std::time(nullptr);
  bool fixed = false;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    const long long value = std::strtoll(epoch, &end, 10);
    // strtoll must consume the whole text and give a non-negative value, so "12x" or "-5" fall
    // back to the current local time.
    if (end && *end == '\0' && value >= 0) {
      now = static_cast<std::time_t>(value);
      fixed = true;
    }
  }
  std::tm parts{};
  if (fixed)
    gmtime_r(&now, &parts);
  else
    localtime_r(&now, &parts);
  static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // "%3d" pads the day to three characters, so the 5th prints as "Dec  5"; the modulo keeps both
  // indices inside their arrays.
  return Format("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", Days[parts.tm_wday % 7], Months[parts.tm_mon % 12],
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, 1900 + parts.tm_year);
}

std::string BannerLine(const std::string& date) { return Format("%s %s\n", kBannerText, date.c_str()); }

std::string TrailerLine(const std::string& date) { return Format("// %s %s", kBannerText, date.c_str()); }

}  // namespace zetra
