// Fuzz target: Zetra's option word and command-line names (zetra/core
// Options); links only Zetra. The input is the option word; its lines are
// also the words of a command line.
//   - a family is never both compiled and decompiled, and a capital family
//     letter implies the lower-case one;
//   - the volume path keeps a bare root and ends in no separator otherwise;
//   - the base name holds no folder separator.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "zetra/core/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zetra;
  if (size > 4096) return 0;
  const std::string word(reinterpret_cast<const char*>(data), size);
  const Options o = Options::Parse(word);
  for (char f : {'d', 'v', 'p', 'a', 'c'}) {
    FUZZ_CHECK(!(o.Compiles(f) && o.Decompiles(f)), "a family both compiled and decompiled");
    const char capital = static_cast<char>(f - 'a' + 'A');
    FUZZ_CHECK(!o.Has(capital) || o.Has(f), "a capital family letter without its lower-case one");
  }
  for (int c = 0; c < 128; ++c) o.Has(static_cast<char>(c));

  std::vector<std::string> words;
  std::string current;
  for (char c : word) {
    if (c == '\n') {
      words.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  words.push_back(current);
  const std::string base = BaseName(words);
  FUZZ_CHECK(base.find_first_of("/\\") == std::string::npos, "a base name with a folder separator");
  for (const std::string& w : words) {
    const std::string v = VolumePath(w);
    FUZZ_CHECK(v.size() <= w.size() && w.compare(0, v.size(), v) == 0, "the volume path is not a prefix of its argument");
    FUZZ_CHECK(v.size() <= 1 || (v.back() != '/' && v.back() != '\\'), "the volume path ends in a separator");
  }
  return 0;
}
