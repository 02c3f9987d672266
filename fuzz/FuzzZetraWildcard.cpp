// Fuzz target: Zetra's folder-listing wildcards (zetra/core/Wildcard);
// links only Zetra. The input is a pattern, a zero byte and a name.
//   - case is ignored on both sides;
//   - a pattern without "*" and "?" takes exactly its own name (ignoring case).
// Patterns and names are cut at 64 characters; the matcher's time grows with
// the product of the two lengths only, so any number of stars is taken.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "zetra/core/Wildcard.h"

namespace {

constexpr std::size_t kMaxName = 64;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = all.find('\0');
  const std::string pattern = all.substr(0, zero);
  std::string name = zero == std::string::npos ? std::string() : all.substr(zero + 1);
  name = name.substr(0, std::min(name.find('\0'), kMaxName));
  if (pattern.size() > kMaxName) return 0;

  const bool match = zetra::MatchesPattern(pattern, name);
  FUZZ_CHECK(zetra::MatchesPattern(Upper(pattern), name) == match, "the pattern's case changed the match");
  FUZZ_CHECK(zetra::MatchesPattern(pattern, Upper(name)) == match, "the name's case changed the match");
  if (pattern.find_first_of("*?") == std::string::npos)
    FUZZ_CHECK(match == SameIgnoringCase(pattern, name), "a pattern without wildcards took another name");
  FUZZ_CHECK(zetra::MatchesPattern(name.find_first_of("*?") == std::string::npos ? name : "*", name),
             "a name does not match itself");
  return 0;
}
