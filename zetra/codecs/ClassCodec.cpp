#include "zetra/codecs/ClassCodec.h"

#include <array>
#include <span>

#include "zetra/codecs/ListingText.h"
#include "zetra/codecs/ReadBack.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ObjectCursor.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// clang-format off
constexpr std::array<const char*, 32> kTypeWords = {
    "ALPHA", "ALPHANU", "INTEGER", "REAL", "Type4", "Type5", "FORMAT", "Type7", "TEXT", "MEMORY",
    "TypeA", "TypeB", "TypeC", "TypeD", "TypeE", "TypeF", "Type10", "Type11", "Type10", "Type12",
    "Type13", "Type14", "Type15", "Type16", "Type17", "MEMORY*", "Type19", "Type1A", "Type1B", "Type1C",
    "Type1D", "Type1E"};
// clang-format on

constexpr std::uint16_t kConstWord1 = 0x0101;
constexpr std::uint16_t kConstWord2 = 0x0000;
// What a class may be before its listing reports it: a file of at most 4,094 bytes (E0016) and
// at most 498 variables (E0015).
constexpr std::size_t kLargestClass = 4094;
constexpr std::size_t kMostVariables = 498;

// One variable as stored: the descriptor's bytes and words and the name.
struct Variable {
  std::uint8_t Byte0 = 0;
  std::uint8_t Byte1 = 0;
  std::vector<std::uint16_t> Words;   // k words, k = bits 6-7 of byte 0
  std::optional<std::uint8_t> Extra;  // the byte bit 5 adds
  std::string Name;

  int Type() const { return Byte0 & 0x1F; }
  int K() const { return Byte0 >> 6; }
  unsigned Length() const { return K() == 1 || K() == 3 ? Words[0] : 1; }
  unsigned Dim1() const { return K() == 2 ? Words[0] : K() == 3 ? Words[1] : 1; }
  unsigned Dim2() const { return K() == 2 ? Words[1] : K() == 3 ? Words[2] : 1; }
};

// The data size of a class as Zetra's compiler computes it; no value when the header's 16-bit
// field cannot hold it.
std::optional<std::uint16_t> ZetraDataSize(const std::vector<Variable>& variables) {
  std::uint64_t total = 0;
  for (const Variable& v : variables) {
    const std::uint64_t length = v.Length(), cells = std::uint64_t{v.Dim1()} * v.Dim2();
    switch (v.Type()) {
      case 0:
      case 1:
      case 6:
      case 7:
      case 8: total += ((length + 2) & ~std::uint64_t{1}) * cells; break;
      case 2:
      case 4:
      case 5: total += length * cells * 4; break;
      case 3: total += ((v.Byte1 >> 4) + (v.Byte1 & 0x0F) >= 20) ? 12 : 8; break;
      case 9: total += ((length + 4 + 3) & ~std::uint64_t{3}) * cells; break;
      default: break;
    }
    if (v.K() >= 2) total += 4;
    total = (total + 3) & ~std::uint64_t{3};
  }
  total = (total + 7) & ~std::uint64_t{7};
  if (total > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(total);
}

// The data size as the IDE's class editor computes it; no value when the 16-bit field cannot hold it.
std::optional<std::uint16_t> IdeDataSize(const std::vector<Variable>& variables) {
  std::uint64_t total = 0;
  for (const Variable& v : variables) {
    const int type = v.Type() & 0x0F;
    const std::uint64_t length = v.Length();
    std::uint64_t size = 4;
    switch (type) {
      case 0:
      case 1:
      case 4:
      case 6:
      case 7:
      case 8: size = (length & 0xFFFE) + 2; break;
      case 3:
      case 10: size = 8; break;
      case 9: size = length + 4; break;
      default: break;
    }
    if (v.K() >= 2 && (v.Dim1() > 1 || v.Dim2() > 1)) size = std::uint64_t{v.Dim1()} * v.Dim2() * size + 4;
    total += (size + 3) & ~std::uint64_t{3};
  }
  total = (total + 7) & ~std::uint64_t{7};
  if (total > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(total);
}

bool IsTextType(int type) { return type == 0 || type == 1 || type == 8; }

// An ALPHA or ALPHANU variable whose length is below 2 (E0010 "Variable dimension").
bool TooShortText(const Variable& v) { return (v.Type() == 0 || v.Type() == 1) && v.K() % 2 == 1 && v.Length() < 2; }

// The type word with its suffix, or no value when the descriptor needs the raw form.
std::optional<std::string> TypeWordOf(const Variable& v) {
  if (v.Extra || (v.Byte0 & 0x20) || v.Type() > 15) return std::nullopt;
  const int type = v.Type();
  const std::uint8_t attribute = v.Byte1;
  std::string word = kTypeWords[static_cast<std::size_t>(type)];
  if (IsTextType(type)) {
    if (attribute == 0)
      word += "_UPPER";
    else if (attribute != 1)
      word += Format("_ATTRIB_%02X", attribute);
  } else if (type == 2 || type == 4 || type == 5) {
    if (attribute != 10) word += Format("_%02d", attribute);
  } else if (type == 3) {
    word += Format("_%02d_%02d ", attribute >> 4, attribute & 0x0F);
  } else if (type == 6 || type == 7) {
    word += Format("_TYPE_%02X", attribute);
  } else if (attribute != 0) {
    word += Format("_ATTRIB_%02X", attribute);
  }
  return word;
}

std::string NameForm(const std::string& name) {
  if (name.empty()) return "@";
  if (name == "@" || name.front() == '*' || !IsPlainWord(name) || name.find('[') != std::string::npos)
    return QuoteText(name);
  return name;
}

std::string VariablePart(const Variable& v, bool raw) {
  const std::string name = NameForm(v.Name);
  if (raw) {
    std::string text = name;
    for (std::uint16_t w : v.Words) text += Format("[%u]", w);
    return text;
  }
  const auto& w = v.Words;
  switch (v.K()) {
    case 1: return w[0] == 0 ? "*" + name : name + Format("[%u]", w[0]);
    case 2: return w[0] == 0 ? "*" + name + Format("[%u]", w[1]) : name + Format("[%u][%u]", w[0], w[1]);
    case 3:
      return w[0] == 0 ? "*" + name + Format("[%u][%u]", w[1], w[2]) : name + Format("[%u][%u][%u]", w[0], w[1], w[2]);
    default: return name;
  }
}

bool ReadZeroString(ObjectCursor& cursor, std::string& text) {
  text.clear();
  std::uint8_t c = 0;
  while (cursor.ReadU8(c)) {
    if (c == 0) return true;
    text += static_cast<char>(c);
  }
  return false;
}

struct ClassFile {
  std::array<std::uint16_t, 7> Header{};
  std::vector<Variable> Variables;
  std::string Name;
  std::uint16_t EndWord = 0;
  std::size_t DescriptorBytes = 0, ClassNameBytes = 0, NameBytes = 0;
  std::size_t BytesRead = 0;
};

// Reads a class file; false when it runs past its end (what was read is kept).
bool ReadClassFile(std::span<const std::uint8_t> bytes, ClassFile& file) {
  ObjectCursor cursor(bytes.data(), bytes.size());
  for (std::uint16_t& word : file.Header)
    if (!cursor.ReadU16(word)) return false;
  for (unsigned k = 0; k < file.Header[0]; ++k) {
    Variable v;
    if (!cursor.ReadU8(v.Byte0) || !cursor.ReadU8(v.Byte1)) return false;
    v.Words.resize(static_cast<std::size_t>(v.K()));
    for (std::uint16_t& word : v.Words)
      if (!cursor.ReadU16(word)) return false;
    if (v.Byte0 & 0x20) {
      std::uint8_t extra = 0;
      if (!cursor.ReadU8(extra)) return false;
      v.Extra = extra;
    }
    file.DescriptorBytes += static_cast<std::size_t>((v.Byte0 >> 5) + 2);
    file.Variables.push_back(std::move(v));
  }
  if (!ReadZeroString(cursor, file.Name)) return false;
  file.ClassNameBytes = file.Name.size() + 1;
  for (Variable& v : file.Variables) {
    if (!ReadZeroString(cursor, v.Name)) return false;
    file.NameBytes += v.Name.size() + 1;
  }
  if (!cursor.ReadU16(file.EndWord)) return false;
  file.BytesRead = cursor.Position();
  return true;
}

std::uint16_t DescriptorWord(const Variable& v) { return static_cast<std::uint16_t>(v.Byte0 << 8 | v.Byte1); }

// What a type word was: none of the type words, one with a suffix its field cannot hold, or one
// read into the variable.
enum class TypeWord { None, Bad, Read };

// Parses "<word><suffix>" into type and attribute byte; `problem` says what a Bad word holds.
TypeWord ParseTypeWord(const std::string& word, Variable& v, std::vector<std::uint16_t>& rawWordsExpected, bool& raw,
                       std::string& problem) {
  raw = false;
  if (word.rfind("RAW_", 0) == 0) {
    std::vector<std::int64_t> values;
    std::size_t start = 4;
    while (start <= word.size() && values.size() < 4) {
      const std::size_t end = word.find('_', start);
      const std::string part = word.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const std::optional<std::int64_t> value = ReadNumber(part, kHexByte);
      if (!value) {
        problem = NumberProblem(part, kHexByte) + " in " + Shown(word);
        return TypeWord::Bad;
      }
      values.push_back(*value);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (values.size() < 2 || values.size() > 3) {
      problem = Shown(word) + ": RAW_ takes two or three bytes";
      return TypeWord::Bad;
    }
    v.Byte0 = static_cast<std::uint8_t>(values[0]);
    v.Byte1 = static_cast<std::uint8_t>(values[1]);
    if (values.size() == 3) v.Extra = static_cast<std::uint8_t>(values[2]);
    raw = true;
    rawWordsExpected.resize(static_cast<std::size_t>(v.Byte0 >> 6));
    return TypeWord::Read;
  }
  int type = -1;
  std::size_t wordLength = 0;
  auto tryType = [&](int code) {
    const std::string name = kTypeWords[static_cast<std::size_t>(code)];
    if (type < 0 && word.compare(0, name.size(), name) == 0) {
      type = code;
      wordLength = name.size();
    }
  };
  tryType(1);
  tryType(0);
  for (int code = 2; code <= 15; ++code) tryType(code);
  if (type < 0) return TypeWord::None;
  // The suffix is one of the forms the type takes, its numbers within their fields.
  const std::string suffix = word.substr(wordLength);
  std::optional<std::int64_t> attribute;
  auto after = [&suffix](const char* prefix, const NumberField& field) -> std::optional<std::int64_t> {
    const std::string p = prefix;
    if (suffix.rfind(p, 0) != 0) return std::nullopt;
    return ReadNumber(suffix.substr(p.size()), field);
  };
  constexpr NumberField kDecimalByte{NumberForm::Decimal, 0, 0xFF};
  constexpr NumberField kDigits{NumberForm::Decimal, 0, 15};
  if (IsTextType(type)) {
    attribute = suffix.empty() ? 1 : suffix == "_UPPER" ? std::optional<std::int64_t>(0) : after("_ATTRIB_", kHexByte);
  } else if (type == 2 || type == 4 || type == 5) {
    attribute = suffix.empty() ? 10 : after("_", kDecimalByte);
  } else if (type == 3) {
    if (suffix.empty()) {
      attribute = 0xA9;  // a bare REAL: 10 digits, 9 decimals
    } else if (const std::size_t second = suffix.find('_', 1); suffix[0] == '_' && second != std::string::npos) {
      const auto digits = ReadNumber(suffix.substr(1, second - 1), kDigits);
      const auto decimals = ReadNumber(suffix.substr(second + 1), kDigits);
      if (digits && decimals) attribute = *digits << 4 | *decimals;
    }
  } else if (type == 6 || type == 7) {
    attribute = suffix.empty() ? 0 : after("_TYPE_", kHexByte);
  } else {
    attribute = suffix.empty() ? 0 : after("_ATTRIB_", kHexByte);
  }
  if (!attribute) {
    problem = Shown(word) + ": the suffix is none that " + kTypeWords[static_cast<std::size_t>(type)] + " takes";
    return TypeWord::Bad;
  }
  v.Byte0 = static_cast<std::uint8_t>(type);
  v.Byte1 = static_cast<std::uint8_t>(*attribute);
  return TypeWord::Read;
}

// Parses the variable part: "*", the name (plain up to "[", or quoted) and up to three "[n]", then
// nothing but a ";" and what follows it. False with `problem` when the part holds anything else.
bool ParseVariablePart(std::string_view text, std::string& name, std::vector<std::uint16_t>& brackets, bool& unnamed,
                       std::string& problem, bool& badNumber) {
  badNumber = false;
  std::size_t position = 0;
  while (position < text.size() && static_cast<unsigned char>(text[position]) <= ' ') ++position;
  if (position >= text.size()) {
    problem = "no variable after the type word";
    return false;
  }
  brackets.clear();
  unnamed = false;
  if (text[position] == '*') {
    brackets.push_back(0);
    ++position;
  }
  if (position < text.size() && text[position] == '"') {
    if (!ReadQuoted(text, position, name)) {
      problem = "a quoted name without its closing quote";
      return false;
    }
  } else {
    const std::size_t start = position;
    while (position < text.size() && text[position] != '[' && static_cast<unsigned char>(text[position]) > ' ')
      ++position;
    name.assign(text.substr(start, position - start));
    if (name.empty() || name.front() == ';' || name.rfind("//", 0) == 0) {
      // The ";" that ends the declaration, or a comment: the name was left out (a name that
      // begins so is written quoted).
      problem = "no variable after the type word";
      return false;
    }
    if (name == "@") {
      name.clear();
      unnamed = true;
    }
  }
  constexpr NumberField kDimension{NumberForm::Decimal, 0, 0xFFFF};
  while (position < text.size() && text[position] == '[') {
    const std::size_t close = text.find(']', position);
    const std::string_view inside =
        text.substr(position + 1, (close == std::string_view::npos ? text.size() : close) - position - 1);
    const std::optional<std::int64_t> value =
        close == std::string_view::npos ? std::nullopt : ReadNumber(inside, kDimension);
    if (!value) {
      problem = NumberProblem(name + "[" + std::string(inside) + "]", kDimension);
      badNumber = true;
      return false;
    }
    brackets.push_back(static_cast<std::uint16_t>(*value));
    position = close + 1;
  }
  while (position < text.size() && static_cast<unsigned char>(text[position]) <= ' ') ++position;
  if (position < text.size() && text[position] != ';' && text.substr(position, 2) != "//") {
    problem = InAngles(text.substr(position)) + " after the variable";
    return false;
  }
  // After the ";" that ends the declaration a comment may follow, never a second declaration:
  // one line declares one variable.
  if (position < text.size() && text[position] == ';') {
    std::string_view after = text.substr(position + 1);
    while (!after.empty() && static_cast<unsigned char>(after.front()) <= ' ') after.remove_prefix(1);
    const std::string next(after.substr(0, after.find_first_of(" \t")));
    Variable other;
    std::vector<std::uint16_t> words;
    bool raw = false;
    std::string why;
    if (!next.empty() && ParseTypeWord(next, other, words, raw, why) != TypeWord::None) {
      problem = "a second declaration on the line: <" + Shown(after) + ">";
      return false;
    }
  }
  if (name.find('\0') != std::string::npos) {
    problem = "a name with a 0 byte, which ends a name in a class";
    return false;
  }
  if (brackets.size() > 3) {
    problem = "more than three dimensions";
    return false;
  }
  return true;
}

// One variable line read: the variable, or the error that refuses it (error::kSyntax for a line of
// no form, with `Problem` saying why; error::kUnknownType or error::kBadNumber with `Problem` the
// message's detail).
struct VariableLine {
  Variable V;
  bool Raw = false;                   // a "RAW_" descriptor
  bool Unnamed = false;               // "@"
  std::string Word;                   // the type word
  std::vector<std::uint16_t> Prefix;  // the descriptor words before the type word (option h)
  std::optional<int> Error;           // none when the line was read
  std::string Problem;
};

VariableLine ParseVariableLine(std::string_view text) {
  VariableLine result;
  LineScanner scanner(text);
  std::string& word = result.Word;
  scanner.Word(word);
  // A listing written with option h starts each variable line with the descriptor in
  // hexadecimal words; the type word follows them.
  while (word.size() == 4 && ReadNumber(word, kHexWord)) {
    result.Prefix.push_back(static_cast<std::uint16_t>(*ReadNumber(word, kHexWord)));
    if (!scanner.Word(word)) break;
  }
  Variable& v = result.V;
  std::vector<std::uint16_t> rawWords;
  const TypeWord type = ParseTypeWord(word, v, rawWords, result.Raw, result.Problem);
  if (type == TypeWord::None) {
    result.Error = error::kSyntax;
    result.Problem = "no type word";
    return result;
  }
  if (type == TypeWord::Bad) {
    result.Error = result.Problem.find(": not ") != std::string::npos ? error::kBadNumber : error::kUnknownType;
    return result;
  }
  std::vector<std::uint16_t> brackets;
  bool badNumber = false;
  if (!ParseVariablePart(scanner.Rest(), v.Name, brackets, result.Unnamed, result.Problem, badNumber)) {
    result.Error = badNumber ? error::kBadNumber : error::kSyntax;
    return result;
  }
  if (result.Raw && brackets.size() != rawWords.size()) {
    result.Error = error::kSyntax;
    result.Problem = Format("%s takes %zu dimensions", word.c_str(), rawWords.size());
    return result;
  }
  if (!result.Raw) v.Byte0 = static_cast<std::uint8_t>(brackets.size() << 6 | v.Byte0);
  v.Words = brackets;
  return result;
}

// The lines of a class's block after its "#CRC32" line, up to its closing "}": the header words
// no rule gives, an empty line and a line per variable (with option `h`, its descriptor first).
std::string ClassBody(const ClassFile& file, bool hex) {
  std::string text;
  if (file.Header[1] != kConstWord1 || file.Header[2] != kConstWord2)
    text += Format("#Const  %04X %04X\n", file.Header[1], file.Header[2]);
  const std::optional<std::uint16_t> zetraSize = ZetraDataSize(file.Variables);
  if (file.Header[3] != zetraSize) {
    if (file.Header[3] == IdeDataSize(file.Variables))
      text += "#Rule   IDE\n";
    else
      text += Format("#Size   %04X\n", file.Header[3]);
  }
  // The word after the names is 0 in the classes the compiler writes; any
  // other value is listed so that the class rebuilds with it.
  if (file.EndWord != 0) text += Format("#EndWord %04X\n", file.EndWord);
  text += "\n";
  for (const Variable& v : file.Variables) {
    const std::optional<std::string> typeWord = TypeWordOf(v);
    std::string word;
    if (typeWord) {
      word = *typeWord;
    } else {
      word = Format("RAW_%02X_%02X", v.Byte0, v.Byte1);
      if (v.Extra) word += Format("_%02X", *v.Extra);
    }
    std::string hexPart;
    if (hex) {
      hexPart = Format("%04X", DescriptorWord(v));
      for (std::uint16_t w : v.Words) hexPart += Format("  %04X", w);
      hexPart.resize(std::max<std::size_t>(hexPart.size(), 24), ' ');
    }
    std::string entry = Format("%s%-20s  %s", hexPart.c_str(), word.c_str(), VariablePart(v, !typeWord).c_str());
    entry.resize(std::max<std::size_t>(entry.size(), hex ? 74 : 50), ' ');
    text += entry + ";\n";
  }
  return text;
}

// The fields of a class block as its read-back compares them: the class name; the header words
// of "#Const" and "#EndWord" as numbers, left out at their defaults ("#Rule" and "#Size" say how
// the data size is worked out, not what the listing holds); and each variable as its type word and
// variable part as the listing writes them (INTEGER and INTEGER_10 are one type word, x[0] and *x
// one variable).
std::vector<BlockField> ClassFields(const std::string& className, int nameLine,
                                    const std::vector<ListingLineText>& lines) {
  std::vector<BlockField> fields = {{nameLine, "Class", {className}}};
  for (const ListingLineText& line : lines) {
    BlockField f = FieldOfLine(line);
    if (f.Key.empty() || f.Key == "#Rule" || f.Key == "#Size") continue;
    if (f.Key == "#Const" || f.Key == "#EndWord") {
      AsNumbers(f);
      if (f.Values == std::vector<std::string>{"101", "0"} || f.Values == std::vector<std::string>{"0"}) continue;
      fields.push_back(f);
      continue;
    }
    const VariableLine parsed = ParseVariableLine(line.Text);
    if (!parsed.Error) {
      std::string word = TypeWordOf(parsed.V).value_or(Format("RAW_%02X_%02X", parsed.V.Byte0, parsed.V.Byte1));
      if (!TypeWordOf(parsed.V) && parsed.V.Extra) word += Format("_%02X", *parsed.V.Extra);
      while (!word.empty() && word.back() == ' ') word.pop_back();
      f = {line.Number, word, {VariablePart(parsed.V, !TypeWordOf(parsed.V))}};
    }
    fields.push_back(f);
  }
  return fields;
}

bool OpensClassBlock(const std::string& word) { return word == "Class"; }

std::string ClassNameOfBlock(const ListingBlock& block) {
  LineScanner scanner(block.Start.Text);
  std::string word, name;
  scanner.Word(word);
  scanner.Word(name);
  return name == "{" ? std::string() : name;
}

// The descriptor of a variable as option h lists it: its first word, then its words.
std::vector<std::uint16_t> DescriptorWords(const Variable& v) {
  std::vector<std::uint16_t> words = {DescriptorWord(v)};
  words.insert(words.end(), v.Words.begin(), v.Words.end());
  return words;
}

bool SameDescriptor(const std::vector<std::uint16_t>& listed, const Variable& v) {
  return listed == DescriptorWords(v);
}

std::string HexWords(const std::vector<std::uint16_t>& words) {
  std::string text;
  for (std::uint16_t w : words) {
    if (!text.empty()) text += ' ';
    text += Format("%04X", w);
  }
  return text;
}

// Refuses what the listing of the class a block built would report as an error: a text variable
// shorter than 2 characters, more variables or more bytes than a class holds.
bool ListsWithoutError(const BuildReporter& reporter, const ListingBlock& block, const std::string& className,
                       const std::vector<Variable>& variables, const std::vector<int>& variableLines,
                       std::size_t size) {
  for (std::size_t k = 0; k < variables.size(); ++k)
    if (TooShortText(variables[k]))
      reporter.RefuseListed(variableLines[k], error::kVariableDimension,
                            Format("%s: an %s variable holds at least 2 characters", Shown(variables[k].Name).c_str(),
                                   kTypeWords[static_cast<std::size_t>(variables[k].Type())]));
  if (variables.size() > kMostVariables)
    reporter.RefuseListed(variableLines[kMostVariables], error::kVarCount,
                          Format("%s: a class holds at most %zu variables", Shown(className).c_str(), kMostVariables));
  if (size > kLargestClass)
    reporter.RefuseListed(
        block.EndLine, error::kSizeClass,
        Format("%s: the class takes %zu bytes, more than %zu", Shown(className).c_str(), size, kLargestClass));
  return !reporter.Refused;
}

// What the lines of a class block give: its header keys and its variables, each with its line.
struct ClassBlock {
  std::string Name;
  std::vector<Variable> Variables;
  std::vector<int> VariableLines;
  std::uint16_t Const1 = kConstWord1, Const2 = kConstWord2;
  std::optional<std::uint16_t> ListedSize;
  std::uint16_t EndWord = 0;
  bool IdeRule = false;
  std::vector<std::pair<std::string, int>> Met;  // #Const, #Size, #EndWord and #Rule met, with their lines
};

bool IsClassKey(const std::string& word) {
  return word == "#Const" || word == "#Size" || word == "#EndWord" || word == "#Rule";
}

// A key of the class itself: #Const, #Size, #EndWord or #Rule, each at most once.
void TakeClassKey(const ListingLineText& line, LineScanner& scanner, const std::string& word, ClassBlock& c,
                  const BuildReporter& reporter) {
  for (const auto& [key, at] : c.Met)
    if (key == word) return reporter.RefuseLine(line.Number, line.Text, "(" + word + " is given twice)");
  c.Met.emplace_back(word, line.Number);
  std::string first, second;
  auto hexWord = [&](std::string& value) {
    scanner.Word(value);
    return CheckedNumber(reporter, line.Number, word, value, kHexWord);
  };
  if (word == "#Const") {
    const auto a = hexWord(first), b = hexWord(second);
    if (a && b) {
      c.Const1 = static_cast<std::uint16_t>(*a);
      c.Const2 = static_cast<std::uint16_t>(*b);
    }
  } else if (word == "#Size") {
    if (const auto a = hexWord(first)) c.ListedSize = static_cast<std::uint16_t>(*a);
  } else if (word == "#EndWord") {
    if (const auto a = hexWord(first)) c.EndWord = static_cast<std::uint16_t>(*a);
  } else {
    scanner.Word(first);
    if (first == "IDE")
      c.IdeRule = true;
    else
      reporter.RefuseLine(line.Number, line.Text, "(the rule is IDE)");
  }
}

// A variable line of the block.
void TakeVariableLine(const ListingLineText& line, ClassBlock& c, const BuildReporter& reporter) {
  const VariableLine parsed = ParseVariableLine(line.Text);
  if (parsed.Error == error::kSyntax) return reporter.RefuseLine(line.Number, line.Text, "(" + parsed.Problem + ")");
  if (parsed.Error) return reporter.Refuse(line.Number, *parsed.Error, parsed.Problem);
  Variable v = parsed.V;
  const std::string& word = parsed.Word;
  if (parsed.Unnamed) reporter.Report(line.Number, MessageKind::Warning, warning::kVarNoName, word);
  // A variable named as an earlier one of the class: scripts would reach only one of the two.
  for (std::size_t k = 0; k < c.Variables.size(); ++k)
    if (c.Variables[k].Name == v.Name && !parsed.Unnamed) {
      reporter.RefuseListed(line.Number, error::kDuplicateName,
                            Format("%s is declared at line %d too: a class names each of its variables once",
                                   Shown(v.Name).c_str(), c.VariableLines[k]));
      break;
    }
  if (!parsed.Prefix.empty() && !SameDescriptor(parsed.Prefix, v))
    reporter.Refuse(
        line.Number, error::kNotReadBack,
        Format("the descriptor words %s say another variable than %s (%s): change them with it, or "
               "leave them out",
               HexWords(parsed.Prefix).c_str(), InAngles(Shown(word + " " + VariablePart(v, parsed.Raw))).c_str(),
               HexWords(DescriptorWords(v)).c_str()));
  c.Variables.push_back(std::move(v));
  c.VariableLines.push_back(line.Number);
}

ClassBlock ReadClassBlock(const ListingBlock& block, const BuildReporter& reporter) {
  ClassBlock c;
  c.Name = ClassNameOfBlock(block);
  if (c.Name.find('\0') != std::string::npos)
    reporter.RefuseLine(block.Start.Number, block.Start.Text,
                        "a class name with a 0 byte, which ends a name in a class");
  for (const ListingLineText& line : block.Lines) {
    LineScanner scanner(line.Text);
    std::string word;
    if (!scanner.Word(word) || word.rfind(";", 0) == 0 || word == "//") continue;
    if (IsClassKey(word))
      TakeClassKey(line, scanner, word, c, reporter);
    else
      TakeVariableLine(line, c, reporter);
  }
  return c;
}

// The class's data size: its #Size line, else by the rule it names. No value, refused at the
// variable that takes it past FFFF, when the header's 16-bit data size cannot hold the variables.
std::optional<std::uint16_t> ClassDataSize(const ClassBlock& c, const BuildReporter& reporter) {
  const std::optional<std::uint16_t> dataSize = c.ListedSize ? c.ListedSize
                                                : c.IdeRule  ? IdeDataSize(c.Variables)
                                                             : ZetraDataSize(c.Variables);
  if (dataSize) return dataSize;
  std::vector<Variable> first;
  std::size_t k = 0;
  while (k + 1 < c.Variables.size()) {
    first.push_back(c.Variables[k]);
    if (!(c.IdeRule ? IdeDataSize(first) : ZetraDataSize(first))) break;
    ++k;
  }
  reporter.Refuse(c.VariableLines[k], error::kBadNumber,
                  Shown(c.Name) + "." + Shown(c.Variables[k].Name) + ": the data size of the class passes FFFF");
  return std::nullopt;
}

// The bytes of the class file; no value, reported, when its counts or sizes pass their fields.
std::optional<std::vector<std::uint8_t>> ClassBytes(const ClassBlock& c, const ListingBlock& block,
                                                    const BuildReporter& reporter) {
  if (c.Variables.size() > 0xFFFF) {
    reporter.Report(block.EndLine, MessageKind::Error, error::kVarCount, c.Name);
    return std::nullopt;
  }
  std::vector<std::uint8_t> descriptors, names;
  for (const Variable& v : c.Variables) {
    descriptors.push_back(v.Byte0);
    descriptors.push_back(v.Byte1);
    for (std::uint16_t w : v.Words) AppendU16(descriptors, w);
    if (v.Extra) descriptors.push_back(*v.Extra);
  }
  names.insert(names.end(), c.Name.begin(), c.Name.end());
  names.push_back(0);
  std::size_t namesSize = 0;
  for (const Variable& v : c.Variables) {
    names.insert(names.end(), v.Name.begin(), v.Name.end());
    names.push_back(0);
    namesSize += v.Name.size() + 1;
  }
  if (descriptors.size() > 0xFFFF || namesSize > 0xFFFF || c.Name.size() + 1 > 0xFFFF) {
    reporter.Report(block.EndLine, MessageKind::Error, error::kSizeClass, c.Name);
    return std::nullopt;
  }
  const std::optional<std::uint16_t> dataSize = ClassDataSize(c, reporter);
  if (!dataSize) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::uint16_t word : {static_cast<std::uint16_t>(c.Variables.size()), c.Const1, c.Const2, *dataSize,
                             static_cast<std::uint16_t>(descriptors.size()),
                             static_cast<std::uint16_t>(c.Name.size() + 1), static_cast<std::uint16_t>(namesSize)})
    AppendU16(out, word);
  out.insert(out.end(), descriptors.begin(), descriptors.end());
  out.insert(out.end(), names.begin(), names.end());
  AppendU16(out, c.EndWord);
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildClassBlock(const ListingBlock& block, const BuildReporter& reporter) {
  const ClassBlock c = ReadClassBlock(block, reporter);
  std::optional<std::vector<std::uint8_t>> out = ClassBytes(c, block, reporter);
  if (!out || reporter.Refused) return out;  // refused already: not written, nothing to read back
  // Read back: the class listed again is the block, or the block is refused.
  ClassFile built;
  if (!ReadClassFile(*out, built) || built.BytesRead != out->size()) {
    reporter.Refuse(block.EndLine, error::kNotReadBack, "its class does not read back");
    return std::nullopt;
  }
  if (!SameFields(reporter, block, ClassFields(c.Name, block.Start.Number, block.Lines),
                  ClassFields(built.Name, 0, BodyLines(ClassBody(built, false)))))
    return std::nullopt;
  if (!ListsWithoutError(reporter, block, c.Name, c.Variables, c.VariableLines, out->size())) return std::nullopt;
  return out;
}

void ClassCodec::DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) {
  const std::string listingName = listing.Name();
  std::span<const std::uint8_t> bytes;
  if (!ReadObject(run, object.Path, listingName, bytes)) return;
  const char* path = object.Path.c_str();
  auto report = [&](MessageKind kind, int code, const char* detail) {
    run.Diag.Report(listingName, run.ListingLine, kind, code, detail);
  };
  if (bytes.size() > kLargestClass) report(MessageKind::Error, error::kSizeClass, path);
  ClassFile file;
  if (!ReadClassFile(bytes, file)) {
    report(MessageKind::Error, error::kSize, path);
    return;
  }
  const std::vector<std::uint8_t> original(bytes.begin(), bytes.end());
  const std::uint32_t crc = Crc32(original.data(), original.size());
  if (file.Header[0] > kMostVariables) report(MessageKind::Error, error::kVarCount, path);
  if (file.NameBytes != file.Header[6]) report(MessageKind::Error, error::kSizeNames, path);
  if (file.DescriptorBytes != file.Header[4]) report(MessageKind::Error, error::kSizeTypes, path);
  if (file.ClassNameBytes != file.Header[5]) report(MessageKind::Error, error::kSizeClassNames, path);

  std::string text = Format("Class   %s {\n", ListWord(file.Name).c_str());
  text += Format("#Volume %s\n#Module %s\n#File   %s\n#CRC32  %08X\n", run.Volume.c_str(),
                 ListWord(object.Module).c_str(), ListWord(object.FileName).c_str(), crc);
  const std::string body = ClassBody(file, run.Opt.Has('h'));
  text += body;
  const std::optional<std::uint16_t> zetraSize = ZetraDataSize(file.Variables);
  PendingReports pending;
  // The line of the first variable, then of each in turn.
  int line = run.ListingLine - static_cast<int>(file.Variables.size());
  for (char c : text) line += c == '\n';
  for (std::size_t k = 0; k < file.Variables.size(); ++k) {
    const Variable& v = file.Variables[k];
    if (v.Byte0 & 0x20) pending.Add(line, MessageKind::Warning, warning::kBitUnknown);
    if (v.Name.empty()) pending.Add(line, MessageKind::Warning, warning::kVarNoName);
    if (TooShortText(v)) pending.Add(line, MessageKind::Error, error::kVariableDimension);
    // A variable named as an earlier one: its compile is refused alike.
    for (std::size_t j = 0; j < k && !v.Name.empty(); ++j)
      if (file.Variables[j].Name == v.Name) {
        pending.Add(line, MessageKind::Error, error::kDuplicateName);
        break;
      }
    ++line;
  }
  if (file.Header[3] != zetraSize) pending.Add(line, MessageKind::Warning, warning::kRamVarSize);
  text += "}\n\n";
  if (file.EndWord != 0) pending.Add(line, MessageKind::Warning, warning::kShortUnknown);
  if (file.BytesRead != original.size()) pending.Add(line, MessageKind::Error, error::kSize);

  const std::string canon = CanonicalLine(run, text, OpensClassBlock, BuildClassBlock, original);
  if (!canon.empty()) text.insert(text.find("\n\n"), "\n" + canon.substr(0, canon.size() - 1));
  // A block that does not build back its object says so, if nothing else it reported does.
  if (!canon.empty() && pending.Empty()) pending.Add(line, MessageKind::Warning, warning::kListingIncomplete);
  pending.Emit(run, listingName, object.Path, canon.empty() ? 0 : 1);
  listing.Write(text);
  for (char c : text) run.ListingLine += c == '\n';

  std::vector<std::pair<std::string, std::uint16_t>> variables;
  for (const Variable& v : file.Variables) variables.emplace_back(v.Name, DescriptorWord(v));
  ClassEntry entry;
  entry.Name = file.Name;
  entry.FileName = object.FileName;
  entry.Module = object.Module;
  entry.Crc = crc;
  run.Classes.Enter(run, std::move(entry), variables);
}

namespace {

// Enters the class of a block once its listing is settled: the class it built when it was taken,
// else the volume's own (a refused block changes nothing, neither the volume nor the class the
// scripts of the run are assembled against).
void EnterSettledClass(RunContext& run, const ListingBlock& block, const std::vector<std::uint8_t>* taken) {
  std::optional<std::vector<std::uint8_t>> volume;
  if (!taken) {
    if (block.Header.File.empty() || run.Classes.Entries().size() >= ClassTable::kCapacity) return;
    volume = ReadVolumeObject(run, block.Header.Module, block.Header.File);
    if (!volume) return;
    taken = &*volume;
  }
  ClassFile file;
  if (!ReadClassFile(*taken, file)) return;
  std::vector<std::pair<std::string, std::uint16_t>> variables;
  for (const Variable& v : file.Variables) variables.emplace_back(v.Name, DescriptorWord(v));
  ClassEntry entry;
  entry.Name = file.Name;
  entry.FileName = block.Header.File;
  entry.Module = block.Header.Module;
  entry.Crc = Crc32(taken->data(), taken->size());
  run.BlockLine = block.Start.Number;
  run.Classes.Enter(run, std::move(entry), variables, true);
}

}  // namespace

void ClassCodec::CompileListing(RunContext& run, std::FILE* listing) {
  const std::string listingName = run.ListingName(".var");
  // The classes the blocks built so far, by name and CRC-32, as the class pass enters them.
  std::vector<std::pair<std::string, std::uint32_t>> classes;
  std::vector<int> classLines;
  BlockBuilder build = [&](const ListingBlock& block,
                           const BuildReporter& reporter) -> std::optional<std::vector<std::uint8_t>> {
    std::optional<std::vector<std::uint8_t>> bytes = BuildClassBlock(block, reporter);
    if (!bytes || reporter.Refused) return bytes;
    // What the class pass would report listing these classes is an error here too: a class of a
    // name met before with other variables, a class past the table's 300.
    const std::string name = ClassNameOfBlock(block);
    const std::uint32_t crc = Crc32(bytes->data(), bytes->size());
    for (std::size_t k = 0; k < classes.size(); ++k)
      if (classes[k].first == name) {
        if (classes[k].second == crc) return bytes;
        reporter.Refuse(block.Start.Number, error::kDuplicateName,
                        Format("class %s is given at line %d too, with other variables: a class name names one class",
                               Shown(name).c_str(), classLines[k]));
        return std::nullopt;
      }
    if (classes.size() >= ClassTable::kCapacity) {
      reporter.Refuse(block.Start.Number, error::kClassCount,
                      Format("class %s: a run holds at most %zu classes", Shown(name).c_str(), ClassTable::kCapacity));
      return std::nullopt;
    }
    classes.emplace_back(name, crc);
    classLines.push_back(block.Start.Number);
    return bytes;
  };
  ObjectListingHooks hooks;
  hooks.Settled = [&run](const ListingBlock& block, const std::vector<std::uint8_t>* taken) {
    EnterSettledClass(run, block, taken);
  };
  CompileObjectListing(run, listing, listingName, 'v', OpensClassBlock, build, run.Opt.Has('V'), hooks);
}

}  // namespace zetra
