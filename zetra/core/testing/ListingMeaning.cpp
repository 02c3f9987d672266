#include "zetra/core/testing/ListingMeaning.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/ListingEncoding.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra_test {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Upper(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// The words that open a block.
bool OpensBlock(ListingFamily family, const std::string& line) {
  const std::string first = FirstWord(family, line);
  switch (family) {
    case ListingFamily::Data: return first == "File";
    case ListingFamily::Class: return first == "Class";
    case ListingFamily::Panel: return first == "PanF";
    case ListingFamily::App: return first == "App";
    case ListingFamily::Source:
    case ListingFamily::Assembly: return first == "#Script";
  }
  return false;
}

bool ClosesBlock(ListingFamily family, const std::string& line) {
  const auto tokens = TokensOf(ListingFamily::Assembly, line);
  std::vector<std::string> words;
  for (const Token& token : tokens) words.push_back(line.substr(token.Begin, token.End - token.Begin));
  if (family == ListingFamily::Assembly) {
    const std::size_t mnemonic = !words.empty() && IsLabelWord(words[0]) ? 1 : 0;
    return words.size() > mnemonic && words[mnemonic] == "ENDS";
  }
  if (family == ListingFamily::Source) return line.rfind("}", 0) == 0 && line.find("// End") != std::string::npos;
  return !words.empty() && words[0] == "}";
}

// A panel's header keys and its fonts, which stand anywhere in its block.
bool IsPanelHeaderKey(const std::string& key) {
  static const char* const kKeys[] = {"METINIT", "METREFR", "METEND",     "NUMLANG", "MASK",
                                      "DEFLANG", "CLASS",   "ICOLIBFILE", "SIZEADJ", "FONTS"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The bytes of a text: an angle text as it stands, a quoted one with its backslash pairs
// ("\xHH", "\n", "\r", "\t", and a character after a backslash as itself).
std::string TextBytes(const std::string& word) {
  const std::string inside = word.substr(1, word.size() - 2);
  if (word[0] == '<') return inside;
  std::string text;
  for (std::size_t k = 0; k < inside.size(); ++k) {
    if (inside[k] != '\\' || k + 1 == inside.size()) {
      text += inside[k];
      continue;
    }
    const char e = inside[++k];
    if (e == 'x' && k + 2 < inside.size() && IsHexWord(inside.substr(k + 1, 2))) {
      text += static_cast<char>(std::stoi(inside.substr(k + 1, 2), nullptr, 16));
      k += 2;
    } else {
      text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
  }
  return text;
}

// The bytes a text of the script listings stands for, whoever wrote it: "\\n" a line feed, "\\f"
// a ">", "\\0xHH" the byte of its two hexadecimal digits (either case); a backslash before anything
// else is itself, and so is the character after it; every other byte is itself.
std::string ScriptTextBytes(const std::string& written) {
  std::string bytes;
  for (std::size_t k = 0; k < written.size(); ++k) {
    const char c = written[k];
    if (c != '\\' || k + 1 == written.size()) {
      bytes += c;
      continue;
    }
    const char e = written[++k];
    if (e == 'n') {
      bytes += '\n';
    } else if (e == 'f') {
      bytes += '>';
    } else if (e == '0' && k + 3 < written.size() && written[k + 1] == 'x' &&
               IsHexWord(written.substr(k + 2, 2))) {
      bytes += static_cast<char>(std::stoi(written.substr(k + 2, 2), nullptr, 16));
      k += 3;
    } else {
      bytes += c;
      bytes += e;
    }
  }
  return bytes;
}

// Bytes in one spelling: the printable ones as themselves but a quote and a backslash, every other
// as "\\xHH".
std::string ShownBytes(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    }
  }
  return shown;
}

// The bytes a data block's lines give, as one "BYTES" line for each run of lines that give bytes
// (HEX, a string with its length, a C string and the texts); other lines as they stand.
std::vector<std::vector<std::string>> DataBytes(const std::vector<std::vector<std::string>>& lines) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> bytes;
  const auto add = [&](unsigned byte) {
    bytes.push_back(byte < 16 ? std::string(1, kDigits[byte]) : std::string{kDigits[byte >> 4], kDigits[byte & 15]});
  };
  const auto flush = [&]() {
    if (bytes.empty()) return;
    bytes.insert(bytes.begin(), "BYTES");
    out.push_back(bytes);
    bytes.clear();
  };
  for (const auto& line : lines) {
    const std::string& key = line[0];
    const bool closedText =
        line.size() >= 2 && line[1].size() >= 2 &&
        ((line[1][0] == '<' && line[1].back() == '>') || (line[1][0] == '"' && line[1].back() == '"'));
    const std::string text = closedText ? TextBytes(line[1]) : "";
    if (key[0] == '#') {
      out.push_back(line);
    } else if (key == "HEX" && std::all_of(line.begin() + 1, line.end(), [](const std::string& word) {
                 return word == ";" || (IsHexWord(word) && word.size() <= 2);
               })) {
      for (std::size_t k = 1; k < line.size(); ++k)
        if (line[k] != ";") add(static_cast<unsigned>(std::stoul(line[k], nullptr, 16)));
    } else if ((key.rfind("L1_STR", 0) == 0 || key.rfind("L2_STR", 0) == 0) && closedText && line.size() == 2) {
      if (key[1] == '2') add(static_cast<unsigned>(text.size() >> 8 & 0xFF));
      add(static_cast<unsigned>(text.size() & 0xFF));
      for (char c : text) add(static_cast<unsigned char>(c));
    } else if ((key == "C_STR" || key == "RAW_STR") && closedText && line.size() == 2) {
      for (char c : text) add(static_cast<unsigned char>(c));
      if (key == "C_STR") add(0);
    } else {
      flush();
      out.push_back(line);
    }
  }
  flush();
  return out;
}

// The lines of a panel's header or element group: a "Widget" line begins an element.
bool BeginsGroup(const std::string& key) { return key == "WIDGET"; }

// A text of the script listings by its bytes, read apart from Zetra's reading of it: "\n" stands
// for a line feed, "\f" for ">", "\0xHH" for the byte HH, and a backslash before anything else
// for itself with the character after it. Its one form: the bytes in hexadecimal.
std::string ScriptTextForm(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string form;
  const auto add = [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    form += kDigits[byte >> 4];
    form += kDigits[byte & 15];
  };
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\' || k + 1 == text.size()) {
      add(text[k]);
    } else if (text[k + 1] == 'n' || text[k + 1] == 'f') {
      add(text[++k] == 'n' ? '\n' : '>');
    } else if (text.compare(k + 1, 2, "0x") == 0 && k + 4 < text.size() && IsHexWord(text.substr(k + 3, 2))) {
      add(static_cast<char>(std::stoi(text.substr(k + 3, 2), nullptr, 16)));
      k += 4;
    } else {
      add(text[k]);
      add(text[++k]);
    }
  }
  return form;
}

// A text word of a script listing by its bytes: a string of the source, a STR operand's text.
std::string ScriptTextWord(ListingFamily family, const std::vector<std::string>& before, const std::string& word) {
  const bool string = family == ListingFamily::Source && word.size() >= 2 && word[0] == '"' && word.back() == '"';
  const bool operand = family == ListingFamily::Assembly && !before.empty() && before.back() == "STR" &&
                       word.size() >= 2 && word[0] == '<' && word.back() == '>';
  if (!string && !operand) return word;
  return word.front() + ScriptTextForm(word.substr(1, word.size() - 2)) + word.back();
}

// The comment of a source line as "//" and its text by its bytes ("" for none, or for a "//#" the
// compiler passes over).
std::string SourceComment(const std::string& line) {
  bool quoted = false;
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    if (line[k] == '"') quoted = !quoted;
    if (quoted || line[k] != '/' || line[k + 1] != '/') continue;
    if (k + 2 < line.size() && line[k + 2] == '#') return {};
    std::string text = line.substr(k + 2);
    while (!text.empty() && text.back() == '\r') text.pop_back();
    return "//" + ScriptTextForm(text);
  }
  return {};
}

// What a source line says before its comment, blanks at its ends dropped: a string stands between
// quotes wherever it begins ("Write(\"a {b\")" holds no brace), and a "//" inside it begins no
// comment.
std::string SourceCode(const std::string& line) {
  bool quoted = false;
  std::size_t end = 0;
  for (; end < line.size(); ++end) {
    if (line[end] == '"') quoted = !quoted;
    if (!quoted && line.compare(end, 2, "//") == 0) break;
  }
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || first >= end) return {};
  std::size_t last = end;
  while (last > first && IsBlank(line[last - 1])) --last;
  return line.substr(first, last - first);
}

// The tokens of a source statement: words, numbers, texts and operators.
std::vector<std::string> SourceTokens(const std::string& statement) {
  static const char* const kLong[] = {"<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>",
                                      "+=",  "-=",  "*=", ":=", "&=", "|=", "^="};
  std::vector<std::string> tokens;
  for (std::size_t at = 0; at < statement.size();) {
    const char c = statement[at];
    if (IsBlank(c)) {
      ++at;
    } else if (c == '"') {
      const std::size_t end = statement.find('"', at + 1);
      const std::size_t last = end == std::string::npos ? statement.size() : end + 1;
      tokens.push_back(statement.substr(at, last - at));
      at = last;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '#') {
      std::size_t end = at;
      const auto inWord = [&](std::size_t k) {
        const char w = statement[k];
        if (std::isalnum(static_cast<unsigned char>(w)) || w == '_' || w == '.' || w == '$' || w == '#') return true;
        // The sign of a real's exponent: "1e-07", ".5E+1".
        const bool number = std::isdigit(static_cast<unsigned char>(c)) ||
                            (c == '.' && at + 1 < statement.size() && std::isdigit(static_cast<unsigned char>(statement[at + 1])));
        return number && (w == '-' || w == '+') && (statement[k - 1] == 'e' || statement[k - 1] == 'E') &&
               statement.find_first_of("xX", at) >= k && k + 1 < statement.size() &&
               std::isdigit(static_cast<unsigned char>(statement[k + 1]));
      };
      while (end < statement.size() && inWord(end)) ++end;
      tokens.push_back(statement.substr(at, end - at));
      at = end;
    } else {
      std::string op(1, c);
      for (const char* longer : kLong)
        if (statement.compare(at, std::strlen(longer), longer) == 0) {
          op = longer;
          break;
        }
      tokens.push_back(op);
      at += op.size();
    }
  }
  return tokens;
}

// A number by its value ("0x1F", "31" and a "$" name of the script constants that stands for 31
// alike), any other token as it stands.
std::string NumberValue(const std::string& token) {
  if (!token.empty() && token[0] == '$') {
    const std::int32_t value = zetra::ResolveConstant(token);
    return value == zetra::kUnknownConstant ? token : std::to_string(static_cast<std::uint32_t>(value));
  }
  // A real may begin with its point (".5").
  const bool pointFirst = token.size() > 1 && token[0] == '.' && std::isdigit(static_cast<unsigned char>(token[1]));
  if (token.empty() || (!std::isdigit(static_cast<unsigned char>(token[0])) && !pointFirst)) return token;
  char* end = nullptr;
  if (token.find_first_of(".eE") != std::string::npos && token.find_first_of("xX") == std::string::npos) {
    const double value = std::strtod(token.c_str(), &end);
    if (*end != '\0') return token;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }
  const unsigned long long value = std::strtoull(token.c_str(), &end, 0);
  return *end == '\0' ? std::to_string(value) : token;
}

// The index of the ")" that closes the "(" at `open`, or tokens.size().
std::size_t Closing(const std::vector<std::string>& tokens, std::size_t open) {
  int depth = 0;
  for (std::size_t k = open; k < tokens.size(); ++k) {
    depth += tokens[k] == "(" ? 1 : tokens[k] == ")" ? -1 : 0;
    if (depth == 0) return k;
  }
  return tokens.size();
}

// Parentheses that group nothing dropped: around one token (not a call's), doubled, and around
// a whole right side.
bool DropParentheses(std::vector<std::string>& tokens) {
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k] != "(") continue;
    const std::size_t close = Closing(tokens, k);
    if (close == tokens.size()) continue;
    const bool call = k > 0 && (std::isalnum(static_cast<unsigned char>(tokens[k - 1][0])) || tokens[k - 1][0] == '_');
    const bool one = close == k + 2 && !call;
    const bool doubled = k + 1 < close && tokens[k + 1] == "(" && Closing(tokens, k + 1) == close - 1;
    const bool rightSide = k > 0 && tokens[k - 1] == "=" && close + 1 < tokens.size() && tokens[close + 1] == ";";
    if (!one && !doubled && !rightSide) continue;
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(close));
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
  }
  return false;
}

// A sign before an integer made one number with it, the 32-bit value an INT operand holds ("- 30"
// as 4294967266, as the decompile may list it): a minus where no operand stands before it.
void FoldNegativeNumbers(std::vector<std::string>& tokens) {
  const auto isNumber = [](const std::string& token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k] != "-" || !isNumber(tokens[k + 1])) continue;
    const std::string& before = k > 0 ? tokens[k - 1] : std::string();
    const bool operandBefore = !before.empty() && (std::isalnum(static_cast<unsigned char>(before[0])) ||
                                                   before[0] == '_' || before[0] == '"' || before == ")" ||
                                                   before == "]");
    if (operandBefore) continue;
    const auto magnitude = static_cast<std::uint32_t>(std::strtoull(tokens[k + 1].c_str(), nullptr, 10));
    tokens[k + 1] = std::to_string(static_cast<std::uint32_t>(0u - magnitude));
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

// A statement in one form: its tokens one blank apart, numbers by value, strings by their bytes,
// "a op= b;" as
// "a = a op (b);", parentheses that group nothing dropped.
std::string NormalStatement(const std::string& statement) {
  std::vector<std::string> tokens = SourceTokens(statement);
  for (std::string& token : tokens) {
    // A string by its bytes.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
      token = '"' + ShownBytes(ScriptTextBytes(token.substr(1, token.size() - 2))) + '"';
    token = NumberValue(token);
  }
  FoldNegativeNumbers(tokens);
  static const char* const kCompound[] = {"+=", "-=", "*=", ":=", "&=", "|=", "^=", "<<=", ">>="};
  for (std::size_t k = 1; k + 1 < tokens.size() && tokens.back() == ";"; ++k) {
    if (std::find(std::begin(kCompound), std::end(kCompound), tokens[k]) == std::end(kCompound)) continue;
    const std::vector<std::string> left(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(k));
    std::vector<std::string> right(tokens.begin() + static_cast<std::ptrdiff_t>(k) + 1, tokens.end() - 1);
    std::string op = tokens[k].substr(0, tokens[k].size() - 1);
    std::vector<std::string> out = left;
    out.push_back("=");
    out.insert(out.end(), left.begin(), left.end());
    out.push_back(op);
    out.push_back("(");
    out.insert(out.end(), right.begin(), right.end());
    out.push_back(")");
    out.push_back(";");
    tokens = out;
    break;
  }
  while (DropParentheses(tokens)) {
  }
  std::string normal;
  for (const std::string& token : tokens) normal += (normal.empty() ? "" : " ") + token;
  return normal;
}

// A source block's statements: its words one blank apart, cut after each ";",
// "{", "}" and a case label's ":" (a statement may go on over lines), texts kept whole; each in one form
// (NormalStatement).
std::vector<std::string> SourceStatements(const std::vector<std::vector<std::string>>& words) {
  std::vector<std::string> statements;
  std::string statement;
  for (const auto& line : words) {
    // The header's lines and the comments of the body, each one of its own.
    if (line[0][0] == '#' || line[0].starts_with("//") || line[0] == "Default" || line[0] == "Public" ||
        line[0] == "Private") {
      std::string header;
      for (const std::string& word : line) header += (header.empty() ? "" : " ") + word;
      statements.push_back(header);
      continue;
    }
    bool quoted = false;
    for (const std::string& word : line) {
      if (!statement.empty()) statement += ' ';
      for (char c : word) {
        statement += c;
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        // A case label ends at its ":": what follows it, a comment too, stands under it.
        const bool label = c == ':' && (statement.starts_with("case ") || statement.starts_with("default"));
        if (c == ';' || c == '{' || c == '}' || label) statements.push_back(statement), statement.clear();
      }
    }
  }
  if (!statement.empty()) statements.push_back(statement);
  // A for's step by the value it adds: "V -= 0x2) {", "V += -2) {" and "V += (0xFFFFFFFE)) {" alike.
  for (std::size_t k = 0; k + 2 < statements.size(); ++k) {
    if (!statements[k].starts_with("for")) continue;
    const std::optional<ForHeader> header =
        ForHeaderOf(statements[k] + " " + statements[k + 1] + " " + statements[k + 2]);
    const std::vector<std::string> step = SourceTokens(statements[k + 2]);
    if (header && header->Step && !step.empty() && step.back() == "{")
      statements[k + 2] = step[0] + " += " + std::to_string(*header->Step) + " ) {";
  }
  for (std::string& normal : statements)
    if (normal[0] != '#' && !normal.starts_with("//") && !normal.starts_with("Default ") && !normal.starts_with("Public ") &&
        !normal.starts_with("Private "))
      normal = NormalStatement(normal);
  return statements;
}

// Whether a file name is one the pass of an object family lists: ".cl", ".ap" or ".pa" and one
// letter at most for a class, an application or a panel; a data object's extension begins with
// none of them nor ".cp"; no name begins with a dot.
bool ListedByFamily(ListingFamily family, const std::string& file) {
  if (file.empty() || file[0] == '.') return false;
  const std::size_t dot = file.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : Upper(file.substr(dot));
  const auto begins = [&extension](const char* prefix) { return extension.rfind(prefix, 0) == 0; };
  const char* own = family == ListingFamily::Class ? ".CL" : family == ListingFamily::App ? ".AP" : ".PA";
  if (family == ListingFamily::Data) return !begins(".CL") && !begins(".AP") && !begins(".PA") && !begins(".CP");
  return begins(own) && extension.size() <= 4;
}

// Whether an object block names its object whole: its "#Module" line, a name its family lists,
// and an opening line that names the object of its "#File" (a class's names its class).
bool ObjectBlockIsWhole(ListingFamily family, const std::vector<std::string>& lines, const ListingBlockSpan& block,
                        const std::string& module, const std::string& file) {
  if (module.empty() || !ListedByFamily(family, file)) return false;
  if (family == ListingFamily::Class) return true;
  const std::string& opening = lines[block.First];
  const std::vector<Token> tokens = TokensOf(family, opening);
  if (tokens.size() < 2) return false;
  std::string name = opening.substr(tokens[1].Begin, tokens[1].End - tokens[1].Begin);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return name == file.substr(0, file.find('.'));
}

// The words of an object listing's line up to its comment: a word beginning with ";" ends what
// the line says (a data line's "; reserved", a class line's ";").
void DropComment(std::vector<std::string>& words, const std::vector<Token>& tokens) {
  for (std::size_t k = 0; k < words.size() && k < tokens.size(); ++k)
    if (!tokens[k].Text && words[k][0] == ';') {
      words.resize(k);
      return;
    }
}

// A satellite table listed by its records: each record from its SATNAME line, its keys in any
// order; texts by their bytes.
bool ListsSatelliteRecords(const std::vector<std::vector<std::string>>& lines) {
  bool records = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k][0][0] == '#') continue;
    if (lines[k][0] == "PLAIN") return false;
    records = records || lines[k][0] == "SATNAME";
  }
  return records;
}

std::vector<std::vector<std::string>> SatelliteRecords(std::vector<std::vector<std::string>> lines) {
  std::vector<std::vector<std::string>> out, record;
  const auto flush = [&]() {
    if (record.empty()) return;
    std::sort(record.begin() + (record[0][0] == "SATNAME" ? 1 : 0), record.end());
    out.insert(out.end(), record.begin(), record.end());
    record.clear();
  };
  for (auto& line : lines) {
    for (std::string& word : line) {
      if (word.size() < 2 || (word[0] != '<' && word[0] != '"') || (word.back() != '>' && word.back() != '"')) continue;
      // Built by appends: a sum of temporaries here trips GCC's -Wrestrict at -O3.
      std::string text(1, '<');
      text += TextBytes(word);
      text += '>';
      word = std::move(text);
    }
    if (line[0][0] == '#') {
      out.push_back(line);
      continue;
    }
    if (line[0] == "SATNAME") flush();
    record.push_back(line);
  }
  flush();
  return out;
}

}  // namespace

const char* ExtensionOf(ListingFamily family) {
  switch (family) {
    case ListingFamily::Data: return ".dat";
    case ListingFamily::Class: return ".var";
    case ListingFamily::Panel: return ".pas";
    case ListingFamily::App: return ".aps";
    case ListingFamily::Source: return ".ccc";
    case ListingFamily::Assembly: return ".cod";
  }
  return "";
}

bool IsScriptFamily(ListingFamily family) {
  return family == ListingFamily::Source || family == ListingFamily::Assembly;
}

// The words and texts of a line up to its comment: ";" in the assembly listing, "//" in every
// listing. A "<" opens a text but in the source listing, where only quotes do.
std::vector<Token> TokensOf(ListingFamily family, const std::string& line) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    if (line.compare(at, 2, "//") == 0) break;
    if (family == ListingFamily::Assembly && line[at] == ';') break;
    Token token{at, at, false};
    const char open = line[at];
    if ((open == '<' && family != ListingFamily::Source) || open == '"') {
      const char close = open == '<' ? '>' : '"';
      const std::size_t end = line.find(close, at + 1);
      token.End = end == std::string::npos ? line.size() : end + 1;
      token.Text = true;
    } else {
      while (token.End < line.size() && !IsBlank(line[token.End])) ++token.End;
    }
    tokens.push_back(token);
    at = token.End;
  }
  return tokens;
}

bool IsHexWord(const std::string& word) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool IsLabelWord(const std::string& word) {
  const std::size_t size = word.size() - (!word.empty() && word.back() == ':' ? 1 : 0);
  return size >= 2 && word[0] == 'L' && IsHexWord(word.substr(1, size - 1));
}

// A number as one form: "0x0030", "30" and "030" give "30" (hexadecimal, capitals, no leading zeros).
std::string NumberForm(const std::string& word, bool bareHex) {
  std::string digits;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') && IsHexWord(word.substr(2)))
    digits = word.substr(2);
  else if (bareHex && IsHexWord(word))
    digits = word;
  else
    return word;
  digits = Upper(digits);
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

std::string FirstWord(ListingFamily family, const std::string& line) {
  const auto tokens = TokensOf(family, line);
  return tokens.empty() ? std::string() : line.substr(tokens[0].Begin, tokens[0].End - tokens[0].Begin);
}

bool IsNameLine(const std::string& word) { return word == "#File" || word == "#Script"; }

// The name a name line gives: quotes and a source block's "()" taken off.
std::string NameOf(const std::string& line) {
  std::size_t at = line.find_first_of(" \t");
  if (at == std::string::npos) return {};
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return {};
  std::string name = line.substr(at);
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "()") == 0) name.resize(name.size() - 2);
  return name;
}

std::vector<std::string> SplitListingLines(const std::string& text) {
  const std::string_view body(text);
  return zetra::SplitLines(body.substr(zetra::ReadListingHead(body.substr(0, 4)).MarkLength));
}

std::vector<ListingBlockSpan> BlocksOf(ListingFamily family, const std::vector<std::string>& lines) {
  std::vector<ListingBlockSpan> blocks;
  bool open = false;
  int names = 0;
  int modules = 0;
  std::string file, module;
  int depth = 0;        // a source block's open braces
  bool braced = false;  // ... once its first one was read
  bool ended = false;   // its end note's line was read
  const auto finish = [&](std::size_t last, bool closed) {
    ListingBlockSpan& block = blocks.back();
    block.Last = last;
    block.Closed = closed;
    // A script listing's "#Module" holds until the next one: the last before the block's end
    // places its object.
    if (IsScriptFamily(family)) modules = std::min(modules, 1);
    block.Object = closed && names == 1 && modules <= 1 ? module + "/" + file : "";
    // An object block names no object a listing shows when it is not whole.
    if (!IsScriptFamily(family) && !ObjectBlockIsWhole(family, lines, block, module, file)) block.Object = "";
    open = false;
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string first = FirstWord(family, lines[k]);
    if (OpensBlock(family, lines[k])) {
      if (open) finish(k - 1, false);
      ListingBlockSpan block;
      block.First = k;
      // The assembly listing's name lines stand above its "#Script".
      if (family == ListingFamily::Assembly)
        while (block.First > 0 &&
               (lines[block.First - 1].rfind("#Volume", 0) == 0 || lines[block.First - 1].rfind("#Module", 0) == 0))
          --block.First;
      blocks.push_back(block);
      open = true;
      names = modules = 0;
      file = module = "";
      depth = 0;
      braced = ended = false;
      if (family == ListingFamily::Assembly)
        for (std::size_t j = block.First; j < k; ++j)
          if (lines[j].rfind("#Module", 0) == 0) ++modules, module = NameOf(lines[j]);
    }
    if (!open) continue;
    if (IsNameLine(first) || (first == "#Script" && !IsScriptFamily(family))) {
      ++names;
      file = NameOf(lines[k]);
    } else if (first == "#Module") {
      ++modules;
      module = NameOf(lines[k]);
    }
    // A source block closes at its end note's line, or after it at the "}" that closes its script
    // when a "}" was moved below the note.
    if (family == ListingFamily::Source) {
      bool quoted = false;
      for (const char c : SourceCode(lines[k])) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '{') ++depth, braced = true;
        if (!quoted && c == '}') --depth;
      }
      ended = ended || ClosesBlock(family, lines[k]);
      if (ended && (!braced || depth <= 0)) finish(k, true);
    } else if (ClosesBlock(family, lines[k])) {
      finish(k, true);
    }
  }
  if (open) finish(lines.size() - 1, false);
  return blocks;
}

std::vector<std::string> BlockMeaning(ListingFamily family, const std::vector<std::string>& lines,
                                      const ListingBlockSpan& block) {
  const bool object = !IsScriptFamily(family);
  std::vector<std::vector<std::string>> words;
  bool body = false;  // a source block's "#CRC32" line was passed
  for (std::size_t k = block.First; k <= block.Last && k < lines.size(); ++k) {
    const std::string& line = lines[k];
    std::vector<std::string> out;
    for (const Token& token : TokensOf(family, line)) {
      const std::string word = line.substr(token.Begin, token.End - token.Begin);
      // An assembly text by its bytes.
      if (family == ListingFamily::Assembly && token.Text && word.size() >= 2 && word.front() == '<' &&
          word.back() == '>') {
        out.push_back('<' + ShownBytes(ScriptTextBytes(word.substr(1, word.size() - 2))) + '>');
        continue;
      }
      if (token.Text || !object || word.find(',') == std::string::npos) {
        out.push_back(token.Text ? ScriptTextWord(family, out, word) : NumberForm(word, object));
        continue;
      }
      // "00A,00A": each number by value.
      std::string joined;
      for (std::size_t at = 0; at <= word.size();) {
        const std::size_t comma = std::min(word.find(',', at), word.size());
        if (at) joined += ',';
        joined += NumberForm(word.substr(at, comma - at), true);
        at = comma + 1;
      }
      out.push_back(joined);
    }
    if (object) DropComment(out, TokensOf(family, line));
    // A statement line of a source block as it stands, its strings whole wherever they begin.
    if (family == ListingFamily::Source && body && !out.empty() && out[0][0] != '#' && out[0] != "Default" &&
        out[0] != "Public" && out[0] != "Private")
      out = {SourceCode(line)};
    // The name lines that place the object, the braces and the name an object block's opening
    // line repeats from its file (a block copied under a new "#File" keeps it) say nothing of it.
    if (!out.empty() && out[0] == "#CRC32") body = true;
    if (!out.empty() && (out[0] == "#CRC32" || out[0] == "#Volume" || out[0] == "#Module")) continue;
    // In a source block's body a comment is code (its text goes into the script), but a "//#".
    // (The note of the script's closing line, "// End ...", follows the script's end.)
    // A comment by its bytes, its blanks at the end too.
    std::string comment =
        family == ListingFamily::Source && body && k != block.Last ? SourceComment(line) : std::string();
    if (!comment.empty()) comment = "//" + ShownBytes(ScriptTextBytes(comment.substr(2)));
    // A source block's ENDS value is 0 when its "#ENDS" line is left out.
    if (family == ListingFamily::Source && out.size() == 2 && out[0] == "#ENDS" && NumberForm(out[1], false) == "0")
      continue;
    if (family != ListingFamily::Source) {
      out.erase(
          std::remove_if(out.begin(), out.end(), [](const std::string& word) { return word == "{" || word == "}"; }),
          out.end());
      if (k == block.First && out.size() >= 2 && object && family != ListingFamily::Class) out.erase(out.begin() + 1);
      if (!out.empty() && out[0][0] != '<' && out[0][0] != '"') out[0] = Upper(out[0]);
    }
    if (!out.empty()) {
      // A string's offset label follows from the strings before it.
      if (family == ListingFamily::Data && out[0].rfind("_STR_") == 2) out[0].resize(6);
      words.push_back(out);
    }
    if (!comment.empty()) words.push_back({comment});
  }
  if (family == ListingFamily::Source) return SourceStatements(words);
  // Labels by the instruction they stand on.
  if (family == ListingFamily::Assembly) {
    std::map<std::string, std::string> where;
    int instruction = 0;
    for (auto& line : words) {
      if (line[0][0] == '#') continue;
      ++instruction;
      if (IsLabelWord(line[0]) && line[0].back() == ':') {
        const std::string name = line[0].substr(0, line[0].size() - 1);
        where[name] = where.count(name) ? "@twice" : "@" + std::to_string(instruction);
        line.erase(line.begin());
      }
      // A branch listed by its distance ("OF7 -2": no line holds its target) goes to the
      // instruction that many after the next one.
      for (std::size_t w = 0; w + 1 < line.size(); ++w) {
        const std::string& distance = line[w + 1];
        if (line[w] != "OF7" || distance.size() < 2 || (distance[0] != '+' && distance[0] != '-')) continue;
        char* end = nullptr;
        const long value = std::strtol(distance.c_str(), &end, 10);
        if (*end == '\0') line[w + 1] = "@" + std::to_string(instruction + value + 1);
      }
    }
    for (auto& line : words)
      for (std::string& word : line)
        if (IsLabelWord(word) && word.back() != ':' && where.count(word)) word = where[word];
  }
  // A data block of no image or icon library says bytes, however its lines cut them.
  if (family == ListingFamily::Data && ListsSatelliteRecords(words))
    words = SatelliteRecords(words);
  else if (family == ListingFamily::Data && block.Object.find(".im") == std::string::npos &&
           block.Object.find(".ic") == std::string::npos)
    words = DataBytes(words);
  // A panel element's number is a label: the elements count in their order.
  if (family == ListingFamily::Panel)
    for (auto& line : words)
      if (line[0] == "WIDGET" && line.size() >= 3) line.erase(line.begin() + 1);
  // An assembly block's classes stand anywhere before its ENDS, in their order; its default class
  // is no entry of that order.
  if (family == ListingFamily::Assembly) {
    std::stable_partition(words.begin(), words.end(), [](const std::vector<std::string>& line) {
      return line[0] == "DEFAULT" || line[0] == "PUBLIC" || line[0] == "PRIVATE";
    });
    std::stable_partition(words.begin(), words.end(),
                          [](const std::vector<std::string>& line) { return line[0] == "DEFAULT"; });
  }
  std::vector<std::string> meaning, group, unordered;
  const auto flush = [&]() {
    std::sort(group.begin(), group.end());
    meaning.insert(meaning.end(), group.begin(), group.end());
    group.clear();
  };
  for (const auto& line : words) {
    std::string joined;
    for (const std::string& word : line) joined += (joined.empty() ? "" : " ") + word;
    if (joined.empty()) continue;
    // Name lines, and a panel's fonts, stand anywhere in their block.
    if (joined[0] == '#' || (family == ListingFamily::Panel && IsPanelHeaderKey(line[0]))) {
      unordered.push_back(joined);
      continue;
    }
    if (family == ListingFamily::Panel && BeginsGroup(line[0])) flush();
    // An application's classes stand in their order; its other lines in any.
    if (family == ListingFamily::Panel || (family == ListingFamily::App && line[0] != "CLASS"))
      group.push_back(joined);
    else
      meaning.push_back(joined);
  }
  flush();
  std::sort(unordered.begin(), unordered.end());
  meaning.insert(meaning.end(), unordered.begin(), unordered.end());
  return meaning;
}

std::string ListedAsEdited(ListingFamily family, const std::string& edited, const std::string& listed) {
  const auto meanings = [family](const std::string& text) {
    const std::vector<std::string> lines = SplitListingLines(text);
    std::map<std::string, std::vector<std::string>> out;
    for (const ListingBlockSpan& block : BlocksOf(family, lines))
      if (!block.Object.empty()) out[block.Object] = BlockMeaning(family, lines, block);
    return out;
  };
  const auto want = meanings(edited), got = meanings(listed);
  for (const auto& [object, says] : want) {
    const auto found = got.find(object);
    if (found == got.end()) return object + ": lists no block";
    const std::vector<std::string>& lists = found->second;
    std::size_t at = 0;
    while (at < says.size() && at < lists.size() && says[at] == lists[at]) ++at;
    if (at == says.size() && at == lists.size()) continue;
    const auto shown = [at](const std::vector<std::string>& lines) {
      return at < lines.size() ? "`" + lines[at] + "`" : std::string("(no line)");
    };
    return object + ": the edited block says " + shown(says) + ", its object lists " + shown(lists);
  }
  return "";
}

std::optional<int> ExpressionStackEffect(const std::string& statement) {
  std::vector<std::string> tokens = SourceTokens(statement);
  if (!tokens.empty() && tokens.back() == ";") tokens.pop_back();
  // The effect of the operator row whose C template is `form`, or `form` and the ";" of an operator
  // that is a statement of its own ("gtrigo();"). The event set takes its first operand from the
  // parameter list, not from the stack, so the pushes of its arguments do not tell: unknown.
  const auto operatorEffect = [](const std::string& form) -> std::optional<int> {
    for (const zetra::OperatorRow& row : zetra::OperatorTable) {
      const std::string_view text = row.CTemplate;
      if (form == text || (row.Statement != 0 && text.size() == form.size() + 1 && text.starts_with(form) &&
                           text.back() == ';'))
        return form.starts_with("Event_Set(") ? std::nullopt : std::optional<int>(row.StackEffect);
    }
    return std::nullopt;
  };
  const auto isWord = [](const std::string& token) {
    return std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_';
  };
  int effect = 0;
  bool operand = false;  // the token before was an operand: an operator after it takes two
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string& token = tokens[k];
    if (token == "(" || token == ",") {
      operand = false;
      continue;
    }
    if (token == ")") {
      operand = true;
      continue;
    }
    std::optional<int> step;
    if (std::isdigit(static_cast<unsigned char>(token[0]))) {
      const bool real = token.find_first_of(".eE") != std::string::npos && token.find_first_of("xX") == std::string::npos;
      step = zetra::OpcodeTable[real ? zetra::kPUDBL : zetra::kPUINT].StackEffect;
    } else if (token[0] == '"') {
      step = zetra::OpcodeTable[zetra::kPUSTR].StackEffect;
    } else if (isWord(token) && k + 1 < tokens.size() && tokens[k + 1] == "(") {
      // A function of the operator table: "max(%s, %s)", "gtrigo()".
      std::size_t arguments = k + 2 < tokens.size() && tokens[k + 2] == ")" ? 0 : 1;
      int depth = 0;
      for (std::size_t j = k + 1; j < tokens.size(); ++j) {
        depth += tokens[j] == "(" ? 1 : tokens[j] == ")" ? -1 : 0;
        if (depth == 1 && tokens[j] == ",") ++arguments;
        if (depth == 0) break;
      }
      std::string form = token + (arguments > 0 ? "(%s" : "(");
      for (std::size_t a = 1; a < arguments; ++a) form += ", %s";
      step = operatorEffect(form + ")");
      if (step) {
        effect += *step;
        operand = false;
        continue;
      }
    } else if (isWord(token) && token.find('.') != std::string::npos) {
      step = zetra::OpcodeTable[zetra::kPUSHV].StackEffect;
    } else if (!isWord(token)) {
      const std::string symbol = token == "%" ? "%%" : token;
      step = operand ? operatorEffect("(%s " + symbol + " %s)") : operatorEffect(symbol + "%s");
      if (step) {
        effect += *step;
        operand = false;
        continue;
      }
    }
    if (!step) return std::nullopt;
    effect += *step;
    operand = true;
  }
  return effect;
}

std::vector<std::string> OperatorWords() {
  std::vector<std::string> words;
  for (const zetra::OperatorRow& row : zetra::OperatorTable) {
    std::string text = row.CTemplate;
    // A cast by its type: "(float)%s" is "float(x)".
    if (text.size() > 4 && text[0] == '(' && text.ends_with(")%s")) text = text.substr(1, text.size() - 4) + "(";
    const std::size_t open = text.find('(');
    if (open == 0 || open == std::string::npos || !std::isalpha(static_cast<unsigned char>(text[0]))) continue;
    const std::string name = text.substr(0, open);
    if (name.find_first_of(" %[]") == std::string::npos) words.push_back(name);
  }
  const std::size_t own = words.size();
  for (int number = 105; number <= 168; ++number) {
    const zetra::OperatorRow& row = zetra::OperatorTable[number - zetra::kFirstOperatorNumber];
    if (number == 108 || (number > 126 && number < 141) || row.CTemplate[0] == '\0') continue;
    std::string name = row.Mnemonic;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(own), name) ==
        words.begin() + static_cast<std::ptrdiff_t>(own))
      words.push_back(name);
  }
  return words;
}

bool NamesAnOperator(const std::string& word) {
  static const std::vector<std::string> words = OperatorWords();
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace zetra_test

namespace zetra_test {
namespace {

// The number `tokens` [from, to) give as C reads it: one number or "$" constant, a minus before it
// now and then, in brackets that group nothing; nullopt for anything else (a variable, a real).
// The value of a step written as a real, its signs and brackets read as StepNumber reads them.
std::optional<double> StepReal(const std::vector<std::string>& tokens, std::size_t from, std::size_t to) {
  bool negative = false;
  while (to > from + 1 && tokens[from] == "-") {
    negative = !negative;
    ++from;
  }
  if (to != from + 1 || tokens[from].find_first_of(".eE") == std::string::npos ||
      tokens[from].starts_with("0x") || tokens[from].starts_with("0X"))
    return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(tokens[from].c_str(), &end);
  if (end != tokens[from].c_str() + tokens[from].size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int64_t> StepNumber(const std::vector<std::string>& tokens, std::size_t from, std::size_t to) {
  bool negative = false;
  for (;;) {
    if (to > from + 1 && tokens[from] == "(" && Closing(tokens, from) == to - 1) {
      ++from;
      --to;
    } else if (to > from + 1 && tokens[from] == "-") {
      negative = !negative;
      ++from;
    } else {
      break;
    }
  }
  if (to != from + 1) return std::nullopt;
  const std::string value = NumberValue(tokens[from]);
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::int64_t number = static_cast<std::int64_t>(std::strtoull(value.c_str(), nullptr, 10));
  return negative ? -number : number;
}

}  // namespace

std::optional<ForHeader> ForHeaderOf(const std::string& line) {
  const std::vector<std::string> tokens = SourceTokens(SourceCode(line));
  if (tokens.size() < 4 || tokens[0] != "for" || tokens[1] != "(") return std::nullopt;
  const std::size_t close = Closing(tokens, 1);
  std::vector<std::size_t> parts;  // the ";" of the header
  int depth = 0;
  for (std::size_t k = 1; k < close; ++k) {
    depth += tokens[k] == "(" ? 1 : tokens[k] == ")" ? -1 : 0;
    if (depth == 1 && tokens[k] == ";") parts.push_back(k);
  }
  if (close == tokens.size() || parts.size() != 2 || parts[1] + 3 > close) return std::nullopt;
  static const char* const kRelations[] = {"<", "<=", ">", ">=", "==", "!="};
  ForHeader header;
  if (parts[0] + 2 < parts[1] &&
      std::find(std::begin(kRelations), std::end(kRelations), tokens[parts[0] + 2]) != std::end(kRelations))
    header.Relation = tokens[parts[0] + 2];
  const std::string& op = tokens[parts[1] + 2];
  const std::size_t value = parts[1] + 3;
  if ((op == "+" || op == "-") && value + 1 == close && tokens[value] == op) {
    header.StepAsRead = op == "+" ? 1 : -1;  // "V++", "V--"
  } else if (op == "+=" || op == "-=") {
    header.StepAsRead = StepNumber(tokens, value, close);
    if (header.StepAsRead && op == "-=") header.StepAsRead = -*header.StepAsRead;
    header.RealStep = StepReal(tokens, value, close);
    if (header.RealStep && op == "-=") header.RealStep = -*header.RealStep;
  }
  if (header.StepAsRead)
    header.Step = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*header.StepAsRead)));
  return header;
}

int LoopTestOf(const std::string& relation, bool countingDown) {
  // The comparisons the decompile of a loop writes for TLEQ, TLNE, TLGT, TLGE, TLLT and TLLE.
  static const char* const kUp[] = {"!=", "==", "<", "<=", ">", ">="};
  static const char* const kDown[] = {"==", "!=", ">", ">=", "<", "<="};
  const char* const* comparisons = countingDown ? kDown : kUp;
  for (int k = 0; k < 6; ++k)
    if (relation == comparisons[k]) return zetra::kTLEQ + k;
  return 0;
}

}  // namespace zetra_test
