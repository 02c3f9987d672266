// Zetra's name and version, the date text of a run and the banner and
// trailer lines built from them that open the console output and close every
// listing.
#pragma once
#include <string>

namespace zetra {

constexpr const char* kBannerText = "Zetra 3.0";

// The date as the 24-character standard text with its line break ("Mon Dec 14 13:42:34 2026\n").
// SOURCE_DATE_EPOCH, when set to a number, fixes the time (taken as UTC) so that listings repeat.
std::string DateText();

// "Zetra 3.0 <date>\n": the banner line, followed by an empty line.
std::string BannerLine(const std::string& date);

// "// Zetra 3.0 <date>\n": the last line of every listing and inventory.
std::string TrailerLine(const std::string& date);

}  // namespace zetra
