// Fuzz target: reading Zetra's listings (zetra/core ListingReader, the block
// header lines of ObjectWriter); links only Zetra. The input is a listing
// read the way the codecs do: words, the header lines with their values,
// and whole lines skipped.
//   - reading ends at the end of the text;
//   - words hold no blank or control character;
//   - the line count never passes the number of line ends in the text.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/ObjectWriter.h"

namespace {

bool HasBlankOrControl(const std::string& word) {
  for (char c : word)
    if (static_cast<unsigned char>(c) <= ' ') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zetra;
  if (size == 0 || size > 1 << 16) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::FILE* file = fmemopen(text.data(), text.size(), "rb");
  FUZZ_CHECK(file != nullptr, "cannot open the listing text");
  std::size_t lineEnds = 0;
  for (char c : text)
    if (c == '\n') ++lineEnds;

  int line = 0;
  ListingReader reader(file, line);
  RebuiltBlock block;
  std::string word, rest;
  std::size_t steps = 0;
  while (!std::feof(file)) {
    FUZZ_CHECK(++steps <= 2 * size + 2, "the reader does not move on");
    if (reader.ReadToken(word) == 0) continue;
    FUZZ_CHECK(!HasBlankOrControl(word), "a word with a blank or control character");
    if (word[0] == '#') {
      reader.ReadRestOfLine(rest);
      if (TakeBlockHeader(word, rest, block) == HeaderLine::Taken) {
        IsPlainComponent(block.Module);
        IsPlainComponent(block.File);
      }
      HeaderValue(word + rest, word);
    } else if (word[0] == ';') {
      reader.SkipLine();
    } else if (word[0] == '{') {
      reader.ReadWord(word);
      FUZZ_CHECK(!HasBlankOrControl(word), "a word with a blank or control character");
    }
  }
  std::fclose(file);
  FUZZ_CHECK(line >= 0 && static_cast<std::size_t>(line) <= lineEnds, "more lines counted than the text holds");
  return 0;
}
