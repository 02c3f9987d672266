// Fuzz target: Zetra's listing readers, as a user's hand edit reaches them.
// Byte 0 picks the listing (".dat", ".var", ".pas", ".aps" or the assembly
// listing ".cod"), the rest is its text. Links only Zetra.
//   - the reader of words and header lines (zetra/core ListingReader,
//     TakeBlockHeader): it ends at the end of the text, its words hold no
//     blank or control byte, it counts no more lines than the text has;
//   - the listing is compiled with the family's capital letter (every block
//     built is written, unpacked, into "Nuevo"); then:
//       * an object listing's block with an error that refuses it (a number
//         or a name its field cannot hold, a line of no form, a block left
//         open, a size past its field) writes nothing;
//       * a run that reports no error wrote every closed block's object;
//       * every object written comes back byte for byte from its own
//         listing (decompiled and compiled again), but for one whose block
//         says it does not hold all of the object's bytes (W0040): so an
//         object holds what its listing says, or nothing was written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/ZetraRun.h"
#include "zetra/codecs/ListingBlocks.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/ObjectWriter.h"
#include "zetra/script/ScriptFamily.h"

namespace {

namespace fs = std::filesystem;

struct Family {
  char letter;
  const char* extension;
  const char* opener;  // the first word of a block ("" for the assembly listing)
};

// clang-format off
constexpr Family kFamilies[] = {
    {'d', ".dat", "File"}, {'v', ".var", "Clas"}, {'p', ".pas", "PanF"}, {'a', ".aps", "App"}, {'c', ".cod", ""},
};
// clang-format on

const zetra::CodecSet& Codecs() {
  static const zetra::CodecSet* codecs = [] {
    auto* set = new zetra::CodecSet;
    fuzz::InstallObjectCodecs(*set);
    set->Install(std::make_unique<zetra::ScriptFamily>());
    return set;
  }();
  return *codecs;
}

bool HasBlankOrControl(const std::string& word) {
  for (char c : word)
    if (static_cast<unsigned char>(c) <= ' ') return true;
  return false;
}

// The reader of words and header lines over the whole text.
void CheckReader(const std::string& text) {
  using namespace zetra;
  std::string copy = text;
  std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
  FUZZ_CHECK(file != nullptr, "cannot open the listing text");
  std::size_t lineEnds = 0;
  for (char c : text) lineEnds += c == '\n';
  int line = 0;
  ListingReader reader(file, line);
  RebuiltBlock block;
  std::string word, rest;
  std::size_t steps = 0;
  while (!std::feof(file)) {
    FUZZ_CHECK(++steps <= 2 * text.size() + 2, "the reader does not move on");
    if (reader.ReadToken(word) == 0) continue;
    FUZZ_CHECK(!HasBlankOrControl(word), "a word with a blank or control character");
    if (word[0] == '#') {
      reader.ReadRestOfLine(rest);
      std::string problem;
      if (TakeBlockHeader(word, rest, block, &problem) == HeaderLine::Bad)
        FUZZ_CHECK(!problem.empty(), "a header line refused without saying why");
      HeaderValue(word + rest, word);
    } else if (word[0] == ';') {
      reader.SkipLine();
    }
  }
  std::fclose(file);
  FUZZ_CHECK(line >= 0 && static_cast<std::size_t>(line) <= lineEnds, "more lines counted than the text holds");
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::abort();
  }
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Run(const std::string& volume, const std::string& options) {
  return fuzz::RunZetraChecked(Codecs(), volume, options);
}

// The objects under `folder`, as "module/file".
std::set<std::string> ObjectsIn(const fs::path& folder) {
  std::set<std::string> objects;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return objects;
  for (const auto& module : fs::directory_iterator(folder, ec))
    for (const auto& file : fs::directory_iterator(module.path(), ec))
      objects.insert(module.path().filename().string() + "/" + file.path().filename().string());
  return objects;
}

// The line numbers of the errors of `output` against `listing` that refuse a block.
std::vector<int> RefusalLines(const std::string& output, const std::string& listing) {
  std::vector<int> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Error    E", 0) != 0 || line.size() < 36) continue;
    const int code = std::atoi(line.c_str() + 10);
    if (!fuzz::RefusesABlock(code)) continue;
    if (line.compare(15, listing.size(), listing) != 0) continue;
    lines.push_back(std::atoi(line.c_str() + 29));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const Family& family = kFamilies[data[0] % (sizeof kFamilies / sizeof kFamilies[0])];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckReader(text);

  fuzz::InScratchFolder inside("zetra-listing-fuzz");
  fs::create_directories("vol");
  const std::string listing = std::string("vol") + family.extension;
  WriteText(listing, text);
  const std::string small(1, family.letter);
  const std::string capital(1, static_cast<char>(family.letter - 'a' + 'A'));
  // The objects are written where their blocks' names say, under "Nuevo": a name that is no
  // plain file name is refused by the writer.
  const std::string compiled = Run("vol", small + "s" + capital + "u");
  const std::set<std::string> written = ObjectsIn("Nuevo");
  const bool errors = compiled.find("\n  0 Errors\n") == std::string::npos;

  if (*family.opener != '\0') {
    const std::string opener = family.opener;
    auto opens = [&opener](const std::string& word) {
      return opener == "App" ? word == "App" : word.compare(0, 4, opener) == 0;
    };
    const std::vector<zetra::ListingBlock> blocks = zetra::SplitBlocks(zetra::SplitListingLines(text), opens);
    const std::vector<int> refused = RefusalLines(compiled, listing);
    // An object named by two blocks is left out: either may stand in "Nuevo".
    std::multiset<std::string> named;
    for (const zetra::ListingBlock& block : blocks) named.insert(block.Header.Module + "/" + block.Header.File);
    for (const zetra::ListingBlock& block : blocks) {
      if (!block.Closed || block.Header.File.empty() || !zetra::IsPlainComponent(block.Header.File) ||
          block.Header.Module.empty() || !zetra::IsPlainComponent(block.Header.Module))
        continue;
      const std::string object = block.Header.Module + "/" + block.Header.File;
      if (named.count(object) > 1) continue;
      bool blockRefused = false;
      for (int line : refused) blockRefused = blockRefused || (line >= block.Start.Number && line <= block.EndLine);
      if (blockRefused) FUZZ_CHECK(!written.count(object), "a block refused with an error wrote its object");
      if (!errors && !fuzz::HasWarning(compiled, zetra::warning::kListingIncomplete))
        FUZZ_CHECK(written.count(object), "a run without an error left a block's object unwritten");
    }
  }
  if (written.empty()) return 0;

  // What was written is what its listing says: its own listing gives it back.
  fs::rename("Nuevo", "back");
  fs::remove(listing);
  const std::string listed = Run("back", small + "U");
  const std::string again = Run("back", small + "s" + capital + "uU");
  for (const std::string& object : written) {
    const fs::path rebuilt = fs::path("Nuevo") / object;
    if (fs::exists(rebuilt)) {
      FUZZ_CHECK(ReadFile(rebuilt) == ReadFile(fs::path("back") / object),
                 "an object written from a listing does not come back from its own listing");
    } else {
      // Not rebuilt: its listing holds less than its bytes, and says so.
      FUZZ_CHECK(fuzz::HasWarning(again, zetra::warning::kListingIncomplete) ||
                     again.find("Error") != std::string::npos || listed.find("Error") != std::string::npos,
                 "an object written from a listing is not rebuilt from its own listing without a message");
    }
  }
  return 0;
}
