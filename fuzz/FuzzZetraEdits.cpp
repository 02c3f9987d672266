// Fuzz target: one word of a Zetra listing edited by hand. The input is a
// recipe: byte 0 picks the object's extension (and so its family, as in
// fuzz_zetra_codecs), bytes 1-2 the line of the listing (counted modulo its
// lines), byte 3 the word of that line (modulo its words), byte 4 the
// length n of the new word and the next n bytes the word; the rest is the
// object, unpacked. The object is listed, the word replaced, and the listing
// compiled with the family's capital letter. Properties:
//   - a run that reports an error refusing the block writes nothing (one
//     object, one block);
//   - an object written comes back byte for byte from its own listing;
//   - when its listing has the lines of the edited one, the word edited
//     stands there as its field's reader takes it: the same text, byte for
//     byte, or the same number, however many zeros lead it: a value is never
//     cut, wrapped or read as far as it goes.
// Links only Zetra's libraries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/ZetraRun.h"
#include "zetra/core/Packer.h"

namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* extension;
  char family;
  const char* listing;
};

// clang-format off
constexpr Kind kKinds[] = {
    {"pan", 'p', "vol.pas"}, {"cla", 'v', "vol.var"}, {"app", 'a', "vol.aps"}, {"ico", 'd', "vol.dat"},
    {"im4", 'd', "vol.dat"}, {"lut", 'd', "vol.dat"}, {"mp4", 'd', "vol.dat"}, {"txt", 'd', "vol.dat"},
    {"sat", 'd', "vol.dat"}, {"dat", 'd', "vol.dat"},
};
// clang-format on

const zetra::CodecSet& Codecs() {
  static const zetra::CodecSet* codecs = [] {
    auto* set = new zetra::CodecSet;
    fuzz::InstallObjectCodecs(*set);
    return set;
  }();
  return *codecs;
}

void WriteBytes(const fs::path& path, const void* bytes, std::size_t size) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::abort();
  }
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Run(const std::string& volume, const std::string& options) {
  return fuzz::RunZetraChecked(Codecs(), volume, options);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The blank-separated words of a line and where each begins.
std::vector<std::pair<std::size_t, std::string>> Words(const std::string& line) {
  std::vector<std::pair<std::size_t, std::string>> words;
  for (std::size_t at = 0; at < line.size();) {
    while (at < line.size() && static_cast<unsigned char>(line[at]) <= ' ') ++at;
    const std::size_t start = at;
    while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ') ++at;
    if (at > start) words.emplace_back(start, line.substr(start, at - start));
  }
  return words;
}

// How a listing's reader takes a word: a text by its bytes, a number by its value (in the base
// of its field, however many zeros lead it), an "Origen" as two such numbers, a class
// variable as its name's bytes and the values of its dimensions.
enum class Field { Text, Hex, Decimal, HexPair, Variable };

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// The field of word `index` (1 on) of a line whose first word is `key`, in `family`'s listing.
Field FieldOf(char family, const std::string& key, std::size_t index) {
  switch (family) {
    case 'p':
      if (key == "Origen") return Field::HexPair;
      if (key == "Widget" || key == "FONTS" || IsOneOf(key, {"Text", "PanN", "ImaN", "IcoN"}))
        return index == 1 ? Field::Hex : Field::Text;
      if (key == "ColorSt") return index == 5 ? Field::Text : Field::Hex;
      if (IsOneOf(key, {"MetInit", "MetRefr", "MetEnd", "NumLang", "Mask", "DefLang", "SizeAdj", "Width", "Higth",
                        "FntId", "FIdf", "Group", "Priority", "State", "MultiLang", "QuitPanel", "Bitmap",
                        "InVisible", "Not_Draw", "B_80", "FntNum", "FntSize", "Pad", "Pags", "Screens", "Methode",
                        "Idx0", "Idx1", "JPage"}))
        return Field::Hex;
      return Field::Text;  // names: Name, Variable, JmpPanel, Class, IcoLibFile, the "$" names
    case 'a': return key == "Coment" ? Field::Hex : Field::Text;
    case 'v': return Field::Variable;
    default:
      if (IsOneOf(key, {"HEX", "ACTIVA", "SWNUM", "SATPOS", "POLAR", "TONO", "SRATE", "FEC", "BANDA", "DUP", "CHK"}))
        return Field::Hex;
      if (IsOneOf(key, {"Size", "SHORT", "RATE", "FRECABS", "FRECLNB", "NSYM", "SYMB"})) return Field::Decimal;
      return Field::Text;
  }
}

// A number written in `base` as its value's digits: no leading zeros, upper case, no "+"
// (decimal fields take a sign); nothing when the word is no number of the base.
std::optional<std::string> NumberDigits(std::string word, int base) {
  bool negative = false;
  if (base == 10 && !word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.erase(0, 1);
  }
  if (word.empty()) return std::nullopt;
  for (char& c : word) {
    const bool digit = c >= '0' && c <= '9';
    const bool hex = base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!digit && !hex) return std::nullopt;
    if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::size_t first = word.find_first_not_of('0');
  const std::string digits = first == std::string::npos ? "0" : word.substr(first);
  return negative && digits != "0" ? "-" + digits : digits;
}

bool SameNumber(const std::string& a, const std::string& b, int base) {
  const auto x = NumberDigits(a, base), y = NumberDigits(b, base);
  return x && y && *x == *y;
}

// A class variable "[*]name[d]..." as its name and its dimensions.
struct Variable {
  std::string name;
  std::vector<std::string> dimensions;
};
Variable VariableOf(const std::string& word) {
  Variable v;
  const std::size_t open = word.find('[');
  v.name = word.substr(0, open);
  for (std::size_t at = open; at != std::string::npos && at < word.size(); at = word.find('[', at + 1)) {
    const std::size_t close = word.find(']', at);
    v.dimensions.push_back(word.substr(at + 1, close == std::string::npos ? close : close - at - 1));
  }
  return v;
}

// Whether the word listed back (`a`) says what the edited word (`b`) said, as the reader of its
// field takes it: texts by their bytes, numbers by their value. A "$" name is taken by its first
// four characters, which is how the panel listing reads its names.
bool SameValue(Field field, const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.size() >= 4 && b.size() >= 4 && a[0] == '$' && a.compare(0, 4, b, 0, 4) == 0) return true;
  switch (field) {
    case Field::Text: return false;
    case Field::Hex: return SameNumber(a, b, 16);
    case Field::Decimal: return SameNumber(a, b, 10);
    case Field::HexPair: {
      const std::size_t ca = a.find(','), cb = b.find(',');
      return ca != std::string::npos && cb != std::string::npos && SameNumber(a.substr(0, ca), b.substr(0, cb), 16) &&
             SameNumber(a.substr(ca + 1), b.substr(cb + 1), 16);
    }
    case Field::Variable: {
      const Variable x = VariableOf(a), y = VariableOf(b);
      if (x.name != y.name || x.dimensions.size() != y.dimensions.size()) return false;
      for (std::size_t k = 0; k < x.dimensions.size(); ++k)
        if (!SameNumber(x.dimensions[k], y.dimensions[k], 10)) return false;
      return true;
    }
  }
  return false;
}

// Errors that refuse a block: a number or a name its field cannot hold, a line of no form, a
// block left open, a size past its field. (A panel's window error and an icon's order are
// reported and written, as they always were.)
bool Refuses(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Error    E", 0) != 0) continue;
    const int code = std::atoi(line.c_str() + 10);
    if (fuzz::RefusesABlock(code)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5 || size > (1 << 16)) return 0;
  const Kind& kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  const unsigned lineChoice = data[1] << 8 | data[2];
  const unsigned wordChoice = data[3];
  const std::size_t wordLength = data[4];
  if (size < 5 + wordLength) return 0;
  std::string word(reinterpret_cast<const char*>(data + 5), wordLength);
  // One word: a blank, a control byte or a quote would make it more or other than one.
  for (char c : word)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == ';') return 0;
  if (word.empty() || word.rfind("//", 0) == 0) return 0;
  const std::vector<std::uint8_t> object(data + 5 + wordLength, data + size);

  fuzz::InScratchFolder inside("zetra-edits-fuzz");
  std::vector<std::uint8_t> packed(zetra::PackCapacity(object.size()));
  packed.resize(zetra::PackStream(object.data(), packed.data(), object.size(), zetra::PackAll));
  const std::string name = std::string("o.") + kind.extension;
  WriteBytes(fs::path("vol") / "m" / name, packed.data(), packed.size());
  const std::string small(1, kind.family);
  const std::string capital(1, static_cast<char>(kind.family - 'a' + 'A'));
  const std::string listed = Run("vol", small);
  if (Refuses(listed)) return 0;  // the object has no block of its own to edit

  // The edit: a word of the body (the header lines name the object, its keyword opens the block).
  std::vector<std::string> lines = Lines(ReadText(kind.listing));
  std::vector<std::size_t> body;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto words = Words(lines[k]);
    if (words.size() < 2 || words[0].second[0] == '#' || words[0].second.rfind("//", 0) == 0 ||
        words[0].second[0] == ';' || k == 0)
      continue;
    body.push_back(k);
  }
  if (body.empty()) return 0;
  const std::size_t lineIndex = body[lineChoice % body.size()];
  const auto words = Words(lines[lineIndex]);
  // Not the keyword, not the element's number of a "Widget" line (a label the compiler passes
  // over), not a word inside a text or after a comment.
  std::size_t wordIndex = 1 + wordChoice % (words.size() - 1);
  if (words[0].second == "Widget" && wordIndex == 1) return 0;
  // A key or a position is listed by its name when it has one, whatever the edit wrote.
  if (words[0].second == "KeyCode" || words[0].second == "JPos") return 0;
  for (std::size_t k = 1; k <= wordIndex; ++k) {
    const std::string& w = words[k].second;
    if (w[0] == ';' || w.rfind("//", 0) == 0 || w.find('<') != std::string::npos || w.find('"') != std::string::npos)
      return 0;
  }
  const std::string old = words[wordIndex].second;
  lines[lineIndex].replace(words[wordIndex].first, old.size(), word);
  std::string edited;
  for (const std::string& line : lines) edited += line + "\n";
  WriteBytes(kind.listing, edited.data(), edited.size());

  const std::string compiled = Run("vol", small + "s" + capital + "u");
  const fs::path written = fs::path("Nuevo") / "m" / name;
  if (Refuses(compiled)) {
    FUZZ_CHECK(!fs::exists(written), "a run that refused the edited block wrote its object");
    return 0;
  }
  if (!fs::exists(written)) return 0;  // an untouched block that holds less than its object (W0040)

  // The object comes back from its own listing, and that listing holds the edited word.
  fs::rename("Nuevo", "back");
  const std::string relisted = Run("back", small + "U");
  const std::vector<std::string> again = Lines(ReadText("back" + std::string(kind.listing).substr(3)));
  const std::string rebuilt = Run("back", small + "s" + capital + "uU");
  if (fs::exists(fs::path("Nuevo") / "m" / name))
    FUZZ_CHECK(ReadText(fs::path("Nuevo") / "m" / name) == ReadText(fs::path("back") / "m" / name),
               "an object written from an edited listing does not come back from its own listing");
  if (again.size() != lines.size()) return 0;  // a default left out or a line added: not comparable
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto before = Words(lines[k]), after = Words(again[k]);
    if (before.empty() != after.empty() || (!before.empty() && before[0].second != after[0].second)) return 0;
  }
  const auto after = Words(again[lineIndex]);
  if (after.size() != words.size()) return 0;
  if (!SameValue(FieldOf(kind.family, words[0].second, wordIndex), after[wordIndex].second, word)) {
    std::fprintf(stderr, "edited: %s\nlisted: %s\n", lines[lineIndex].c_str(), again[lineIndex].c_str());
    FUZZ_CHECK(false, "a word of a listing was taken as another value without an error");
  }
  return 0;
}
