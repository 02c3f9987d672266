#include "zetra/core/testing/ListingMutator.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace zetra_test {
namespace {

using Lines = std::vector<std::string>;

// One word or text of a line: [Begin, End) of its bytes.
struct Token {
  std::size_t Begin = 0;
  std::size_t End = 0;
  bool Text = false;  // "<...>" or "\"...\"", closed or not
};

bool IsScript(ListingFamily family) { return family == ListingFamily::Source || family == ListingFamily::Assembly; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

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

std::string Upper(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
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

std::string Join(const Lines& lines, bool finalEnd) {
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    if (k + 1 < lines.size() || finalEnd) text += '\n';
  }
  return text;
}

std::string Quoted(const std::string& line) {
  std::string shown;
  for (char c : line) {
    if (c == '\0')
      shown += "\\0";
    else if (c == '\r')
      shown += "\\r";
    else
      shown += c;
  }
  return "`" + shown + "`";
}

std::string LineWhat(std::size_t index, const std::string& line) {
  return "line " + std::to_string(index + 1) + " " + Quoted(line);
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

// A source block's statements: its words one blank apart, cut after each ";",
// "{" and "}" (a statement may go on over lines), texts kept whole.
std::vector<std::string> SourceStatements(const std::vector<std::vector<std::string>>& words) {
  std::vector<std::string> statements;
  std::string statement;
  for (const auto& line : words) {
    if (line[0][0] == '#') {
      std::string header;
      for (const std::string& word : line) header += (header.empty() ? "" : " ") + word;
      statements.push_back(header);
      continue;
    }
    for (const std::string& word : line) {
      if (!statement.empty()) statement += ' ';
      if (word[0] == '"') {
        statement += word;
        continue;
      }
      for (char c : word) {
        statement += c;
        if (c == ';' || c == '{' || c == '}') statements.push_back(statement), statement.clear();
      }
    }
  }
  if (!statement.empty()) statements.push_back(statement);
  return statements;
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

const char* MutationName(Mutation kind) {
  switch (kind) {
    case Mutation::DeleteLine: return "delete a line";
    case Mutation::DuplicateLine: return "duplicate a line";
    case Mutation::SwapLines: return "swap two lines";
    case Mutation::MoveLine: return "move a line";
    case Mutation::AddOperand: return "add an operand";
    case Mutation::DropOperand: return "drop an operand";
    case Mutation::RetypeOperand: return "retype an operand";
    case Mutation::RenameLabel: return "rename a label";
    case Mutation::DuplicateLabel: return "give a label twice";
    case Mutation::AddNameLine: return "add a name line";
    case Mutation::BlockTwice: return "give a block twice";
    case Mutation::ByteOrderMark: return "a byte-order mark";
    case Mutation::CarriageReturns: return "CR line ends";
    case Mutation::ZeroByte: return "a 0 byte";
    case Mutation::UnclosedText: return "a text left open";
  }
  return "";
}

ListingMutator::ListingMutator(ListingFamily family, std::uint32_t seed) : family_(family), random_(seed) {}

std::size_t ListingMutator::Pick(std::size_t count) {
  return count == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
}

template <typename Wanted>
std::size_t ListingMutator::PickLine(const Lines& lines, Wanted wanted) {
  std::vector<std::size_t> candidates;
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (wanted(k, lines[k])) candidates.push_back(k);
  return candidates.empty() ? lines.size() : candidates[Pick(candidates.size())];
}

MutatedListing ListingMutator::Mutate(const std::string& text) {
  return Mutate(text, static_cast<Mutation>(Pick(kMutationKinds)));
}

MutatedListing ListingMutator::Mutate(const std::string& text, Mutation kind) {
  const bool finalEnd = !text.empty() && text.back() == '\n';
  Lines lines;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      if (at < text.size()) lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  MutatedListing out;
  out.Kind = kind;
  std::string whole;
  if (!Apply(kind, lines, whole, out.What)) {
    out.Kind = Mutation::DeleteLine;
    out.What = std::string("(no place to ") + MutationName(kind) + ") ";
    Apply(Mutation::DeleteLine, lines, whole, out.What);
  }
  out.Text = whole.empty() ? Join(lines, finalEnd) : whole;
  return out;
}

bool ListingMutator::Apply(Mutation kind, Lines& lines, std::string& text, std::string& what) {
  const auto filled = [](std::size_t, const std::string& line) {
    return line.find_first_not_of(" \t") != std::string::npos;
  };
  switch (kind) {
    case Mutation::DeleteLine:
    case Mutation::DuplicateLine:
    case Mutation::SwapLines:
    case Mutation::MoveLine: {
      const std::size_t at = PickLine(lines, filled);
      if (at == lines.size()) return false;
      const std::string line = lines[at];
      if (kind == Mutation::DeleteLine) {
        what += "deleted " + LineWhat(at, line);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
      }
      if (kind == Mutation::DuplicateLine) {
        what += "duplicated " + LineWhat(at, line);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        return true;
      }
      // Another line near it: within a few lines, so mostly within its block.
      const std::size_t low = at >= 6 ? at - 6 : 0;
      const std::size_t high = std::min(lines.size() - 1, at + 6);
      std::size_t other = low + Pick(high - low + 1);
      if (other == at) other = at + 1 <= high ? at + 1 : low;
      if (other == at) return false;
      if (kind == Mutation::SwapLines) {
        what += "swapped " + LineWhat(at, line) + " and " + LineWhat(other, lines[other]);
        std::swap(lines[at], lines[other]);
      } else {
        what += "moved " + LineWhat(at, line) + " to line " + std::to_string(other + 1);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(other), line);
      }
      return true;
    }
    case Mutation::AddOperand:
    case Mutation::DropOperand:
    case Mutation::RetypeOperand: return ChangeOperand(kind, lines, what);
    case Mutation::RenameLabel:
    case Mutation::DuplicateLabel: return ChangeLabel(kind, lines, what);
    case Mutation::AddNameLine: return AddNameLine(lines, what);
    case Mutation::BlockTwice: return BlockTwice(lines, what);
    case Mutation::ByteOrderMark:
      if (lines.empty()) return false;
      what += "a UTF-8 byte-order mark at the head";
      lines[0] = "\xEF\xBB\xBF" + lines[0];
      return true;
    case Mutation::CarriageReturns: {
      text = Join(lines, true);
      return LineEnds(text, what);
    }
    case Mutation::ZeroByte: {
      const std::size_t at = PickLine(lines, filled);
      if (at == lines.size()) return false;
      const std::size_t column = Pick(lines[at].size() + 1);
      what += "a 0 byte at column " + std::to_string(column + 1) + " of " + LineWhat(at, lines[at]);
      lines[at].insert(column, 1, '\0');
      return true;
    }
    case Mutation::UnclosedText: {
      const auto hasText = [this](std::size_t, const std::string& line) {
        for (const Token& token : TokensOf(family_, line))
          if (token.Text && token.End - token.Begin >= 2 && (line[token.End - 1] == '>' || line[token.End - 1] == '"'))
            return true;
        return false;
      };
      const std::size_t at = PickLine(lines, hasText);
      if (at == lines.size()) {
        // No text: a name opened with a quote.
        const std::size_t named = PickLine(lines, [this](std::size_t, const std::string& line) {
          return TokensOf(family_, line).size() >= 2 && line[0] != '#';
        });
        if (named == lines.size()) return false;
        const Token token = TokensOf(family_, lines[named])[1];
        what += "a quote opened before the second word of " + LineWhat(named, lines[named]);
        lines[named].insert(token.Begin, 1, '"');
        return true;
      }
      std::vector<Token> texts;
      for (const Token& token : TokensOf(family_, lines[at]))
        if (token.Text && token.End - token.Begin >= 2) texts.push_back(token);
      const Token token = texts[Pick(texts.size())];
      what += "the text closing at column " + std::to_string(token.End) + " left open in " + LineWhat(at, lines[at]);
      lines[at].erase(token.End - 1, 1);
      return true;
    }
  }
  return false;
}

bool ListingMutator::LineEnds(std::string& text, std::string& what) {
  const std::size_t way = Pick(3);
  if (way == 2) {
    // One line's end alone.
    std::vector<std::size_t> ends;
    for (std::size_t k = 0; k < text.size(); ++k)
      if (text[k] == '\n') ends.push_back(k);
    if (ends.empty()) return false;
    const std::size_t pick = Pick(ends.size());
    what += "the end of line " + std::to_string(pick + 1) + " a bare CR";
    text[ends[pick]] = '\r';
    return true;
  }
  const std::string end = way == 0 ? "\r\n" : "\r";
  what += way == 0 ? "every line end CR LF" : "every line end a bare CR";
  std::string out;
  for (char c : text) out += c == '\n' ? end : std::string(1, c);
  text = out;
  return true;
}

bool ListingMutator::ChangeOperand(Mutation kind, Lines& lines, std::string& what) {
  const bool assembly = family_ == ListingFamily::Assembly;
  // The operands of a line: its words after the key (after a label and the mnemonic in the
  // assembly listing), but a ";" ending a declaration or a data line.
  const auto operandsOf = [this, assembly](const std::string& line) {
    std::vector<Token> tokens = TokensOf(family_, line);
    std::vector<Token> operands;
    if (tokens.empty() || line[tokens[0].Begin] == '#') return operands;
    std::size_t from = 1;
    if (assembly && IsLabelWord(line.substr(tokens[0].Begin, tokens[0].End - tokens[0].Begin))) from = 2;
    for (std::size_t k = from; k < tokens.size(); ++k)
      if (line.compare(tokens[k].Begin, tokens[k].End - tokens[k].Begin, ";") != 0) operands.push_back(tokens[k]);
    return operands;
  };
  const auto instruction = [&](std::size_t, const std::string& line) {
    const auto tokens = TokensOf(family_, line);
    if (tokens.empty() || line[tokens[0].Begin] == '#' || line[tokens[0].Begin] == '{' || line[tokens[0].Begin] == '}')
      return false;
    return kind == Mutation::AddOperand || !operandsOf(line).empty();
  };
  const std::size_t at = PickLine(lines, instruction);
  if (at == lines.size()) return false;
  std::string& line = lines[at];
  const std::string before = line;
  const std::vector<Token> operands = operandsOf(line);
  if (kind == Mutation::AddOperand) {
    static const char* const kAssembly[] = {" INT 0x5",     " SHT 0x1",   " HND <Basic.x>",
                                            " STR <added>", " OF7 L0009", " INT"};
    static const char* const kSource[] = {", 0x5", ", \"added\"", " 0x5"};
    static const char* const kObject[] = {" 1", " 0FF", " <added>", " added", " 1,2"};
    std::string add;
    std::size_t end = operands.empty() ? TokensOf(family_, line).back().End : operands.back().End;
    if (family_ == ListingFamily::Source) {
      add = kSource[Pick(3)];
      const std::size_t close = line.rfind(')');
      if (add[0] == ',' && close != std::string::npos) end = close;
    } else if (assembly) {
      add = kAssembly[Pick(6)];
    } else {
      add = kObject[Pick(5)];
    }
    line.insert(end, add);
    what += "added `" + add + "` to " + LineWhat(at, before);
    return true;
  }
  const Token token = kind == Mutation::DropOperand ? operands.back() : operands[Pick(operands.size())];
  const std::string word = line.substr(token.Begin, token.End - token.Begin);
  if (kind == Mutation::DropOperand) {
    // The assembly listing's operand is a type and a value: both go, or the value alone.
    std::size_t begin = token.Begin;
    if (assembly && operands.size() >= 2 && Pick(2) == 0) begin = operands[operands.size() - 2].Begin;
    line.erase(begin, token.End - begin);
    what += "dropped `" + before.substr(begin, token.End - begin) + "` from " + LineWhat(at, before);
    return true;
  }
  std::string other;
  static const char* const kTypes[] = {"INT", "SHT", "HND", "STR", "OF7", "DBL"};
  if (assembly && std::find(std::begin(kTypes), std::end(kTypes), word) != std::end(kTypes)) {
    do other = kTypes[Pick(6)];
    while (other == word);
  } else if (token.Text) {
    other = word.size() > 2 ? word.substr(1, word.size() - 2) : "0";
    if (other.find_first_of(" \t") != std::string::npos || other.empty()) other = "5";
  } else if (IsHexWord(word) || NumberForm(word, false) != word) {
    other = family_ == ListingFamily::Source ? "\"" + word + "\"" : "<" + word + ">";
  } else {
    other = family_ == ListingFamily::Source ? "0x1F" : "1F";
  }
  line.replace(token.Begin, token.End - token.Begin, other);
  what += "retyped `" + word + "` as `" + other + "` in " + LineWhat(at, before);
  return true;
}

bool ListingMutator::ChangeLabel(Mutation kind, Lines& lines, std::string& what) {
  if (family_ == ListingFamily::Assembly) {
    // Labels: a definition "L0009:" at a line's head, a reference as an operand.
    std::vector<std::pair<std::size_t, Token>> uses;
    std::vector<std::string> names;
    for (std::size_t k = 0; k < lines.size(); ++k)
      for (const Token& token : TokensOf(family_, lines[k])) {
        const std::string word = lines[k].substr(token.Begin, token.End - token.Begin);
        if (!IsLabelWord(word)) continue;
        if (kind == Mutation::RenameLabel || word.back() == ':') uses.emplace_back(k, token);
        if (word.back() == ':') names.push_back(word.substr(0, word.size() - 1));
      }
    if (uses.empty()) return false;
    const auto [at, token] = uses[Pick(uses.size())];
    const std::string before = lines[at];
    const std::string word = before.substr(token.Begin, token.End - token.Begin);
    if (kind == Mutation::RenameLabel) {
      const bool definition = word.back() == ':';
      std::string name =
          Pick(2) == 0 && !names.empty() ? names[Pick(names.size())] : "L00" + std::to_string(10 + Pick(90));
      if (definition) name += ':';
      lines[at].replace(token.Begin, token.End - token.Begin, name);
      what += "renamed `" + word + "` as `" + name + "` in " + LineWhat(at, before);
      return true;
    }
    // The definition put also on an instruction line of no label.
    const std::size_t other = PickLine(lines, [](std::size_t, const std::string& line) {
      return line.rfind("       ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos &&
             line[line.find_first_not_of(' ')] != ';';
    });
    if (other == lines.size()) return false;
    what += "put `" + word + "` also on " + LineWhat(other, lines[other]);
    lines[other].replace(0, word.size() + 1, word + " ");
    return true;
  }
  // Names: a word after the key (a variable, an element's number, a script, a class or a
  // block's name), or a data line's offset label.
  struct Name {
    std::size_t Line;
    Token Where;
    std::string Group;
  };
  std::vector<Name> names;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::vector<Token> tokens = TokensOf(family_, lines[k]);
    if (tokens.empty() || lines[k][0] == '#' || lines[k][0] == '{' || lines[k][0] == '}') continue;
    const std::string key = lines[k].substr(tokens[0].Begin, tokens[0].End - tokens[0].Begin);
    if (family_ == ListingFamily::Data && key.find("_STR") != std::string::npos) {
      names.push_back({k, tokens[0], "STR"});
      continue;
    }
    if (tokens.size() < 2 || tokens[1].Text) continue;
    const std::string word = lines[k].substr(tokens[1].Begin, tokens[1].End - tokens[1].Begin);
    if (family_ == ListingFamily::Source && word.find('=') == std::string::npos && key.find('.') != std::string::npos) {
      names.push_back({k, tokens[0], "assigned"});
      continue;
    }
    if (family_ == ListingFamily::Data && key == "HEX") continue;
    names.push_back({k, tokens[1], family_ == ListingFamily::Class ? "declared" : key});
  }
  if (names.empty()) return false;
  const Name& pick = names[Pick(names.size())];
  const std::string before = lines[pick.Line];
  const std::string word = before.substr(pick.Where.Begin, pick.Where.End - pick.Where.Begin);
  std::string name;
  if (kind == Mutation::RenameLabel) {
    if (pick.Group == "STR")
      name = word.substr(0, word.find("_STR") + 4) + "_00" + std::to_string(10 + Pick(90));
    else if (IsHexWord(word))
      name = "0" + std::to_string(3 + Pick(7));
    else
      name = Pick(2) == 0 ? word + "z" : "renamed";
  } else {
    std::vector<const Name*> peers;
    for (const Name& other : names)
      if (other.Group == pick.Group && other.Line != pick.Line) peers.push_back(&other);
    if (peers.empty()) return false;
    const Name& peer = *peers[Pick(peers.size())];
    name = lines[peer.Line].substr(peer.Where.Begin, peer.Where.End - peer.Where.Begin);
    if (name == word) return false;
  }
  lines[pick.Line].replace(pick.Where.Begin, pick.Where.End - pick.Where.Begin, name);
  what += (kind == Mutation::RenameLabel ? "renamed `" : "gave `") + word + "` the name `" + name + "` in " +
          LineWhat(pick.Line, before);
  return true;
}

bool ListingMutator::AddNameLine(Lines& lines, std::string& what) {
  const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
  if (blocks.empty()) return false;
  std::vector<std::string> names = {"main.app", "basic.cla", "main.pan", "pal.lut", "s1.cpi", "new.lut", "other.pan"};
  for (const std::string& line : lines)
    if (IsNameLine(FirstWord(family_, line))) names.push_back(NameOf(line));
  static const char* const kKeys[] = {"#File   ", "#Script ", "#Module ", "#Volume "};
  const std::size_t key = IsScript(family_) ? (Pick(3) == 0 ? 0 : 1 + Pick(2)) : (Pick(3) == 0 ? Pick(4) : 0);
  std::string name = names[Pick(names.size())];
  if (key == 2) name = Pick(2) == 0 ? "main" : "menu";
  if (key == 3) name = Pick(2) == 0 ? "vol" : "other";
  const ListingBlockSpan& block = blocks[Pick(blocks.size())];
  const std::size_t at = block.First + 1 + Pick(block.Last - block.First);
  const std::string line = kKeys[key] + name;
  what += "added `" + line + "` before line " + std::to_string(at + 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  return true;
}

bool ListingMutator::BlockTwice(Lines& lines, std::string& what) {
  const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
  if (blocks.empty()) return false;
  const ListingBlockSpan& block = blocks[Pick(blocks.size())];
  const Lines copy(lines.begin() + static_cast<std::ptrdiff_t>(block.First),
                   lines.begin() + static_cast<std::ptrdiff_t>(block.Last) + 1);
  // After itself, or after the last block.
  const std::size_t after = Pick(2) == 0 ? block.Last : blocks.back().Last;
  what += "the block of lines " + std::to_string(block.First + 1) + " to " + std::to_string(block.Last + 1) + " (" +
          block.Object + ") given again after line " + std::to_string(after + 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, copy.begin(), copy.end());
  return true;
}

std::vector<std::string> SplitListingLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  std::string line;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<ListingBlockSpan> BlocksOf(ListingFamily family, const std::vector<std::string>& lines) {
  std::vector<ListingBlockSpan> blocks;
  bool open = false;
  int names = 0;
  int modules = 0;
  std::string file, module, moduleBefore;
  const auto finish = [&](std::size_t last, bool closed) {
    ListingBlockSpan& block = blocks.back();
    block.Last = last;
    block.Closed = closed;
    if (module.empty() && family == ListingFamily::Assembly) module = moduleBefore, modules = 1;
    block.Object = closed && names == 1 && modules <= 1 ? module + "/" + file : "";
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
      if (family == ListingFamily::Assembly)
        for (std::size_t j = block.First; j < k; ++j)
          if (lines[j].rfind("#Module", 0) == 0) ++modules, module = NameOf(lines[j]);
    }
    if (!open) {
      if (first == "#Module") moduleBefore = NameOf(lines[k]);
      continue;
    }
    if (IsNameLine(first) || (first == "#Script" && !IsScript(family))) {
      ++names;
      file = NameOf(lines[k]);
    } else if (first == "#Module") {
      ++modules;
      module = NameOf(lines[k]);
    }
    if (ClosesBlock(family, lines[k])) finish(k, true);
  }
  if (open) finish(lines.size() - 1, false);
  return blocks;
}

std::vector<std::string> BlockMeaning(ListingFamily family, const std::vector<std::string>& lines,
                                      const ListingBlockSpan& block) {
  const bool object = !IsScript(family);
  std::vector<std::vector<std::string>> words;
  for (std::size_t k = block.First; k <= block.Last && k < lines.size(); ++k) {
    const std::string& line = lines[k];
    std::vector<std::string> out;
    for (const Token& token : TokensOf(family, line)) {
      const std::string word = line.substr(token.Begin, token.End - token.Begin);
      if (token.Text || !object || word.find(',') == std::string::npos) {
        out.push_back(token.Text ? word : NumberForm(word, object));
        continue;
      }
      // "00A,00A": each number by value.
      std::string joined;
      for (std::size_t at = 0; at <= word.size();) {
        const std::size_t comma = std::min(word.find(',', at), word.size());
        joined += (at ? "," : "") + NumberForm(word.substr(at, comma - at), true);
        at = comma + 1;
      }
      out.push_back(joined);
    }
    // The name lines that place the object, the braces and the name an object block's opening
    // line repeats from its file (a block copied under a new "#File" keeps it) say nothing of it.
    if (!out.empty() && (out[0] == "#CRC32" || out[0] == "#Volume" || out[0] == "#Module")) continue;
    if (family != ListingFamily::Source) {
      out.erase(
          std::remove_if(out.begin(), out.end(), [](const std::string& word) { return word == "{" || word == "}"; }),
          out.end());
      if (k == block.First && out.size() >= 2 && object && family != ListingFamily::Class) out.erase(out.begin() + 1);
      if (!out.empty() && out[0][0] != '<' && out[0][0] != '"') out[0] = Upper(out[0]);
    }
    if (out.empty()) continue;
    // A string's offset label follows from the strings before it.
    if (family == ListingFamily::Data && out[0].rfind("_STR_") == 2) out[0].resize(6);
    words.push_back(out);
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
    }
    for (auto& line : words)
      for (std::string& word : line)
        if (IsLabelWord(word) && word.back() != ':' && where.count(word)) word = where[word];
  }
  // A data block of no image or icon library says bytes, however its lines cut them.
  if (family == ListingFamily::Data && block.Object.find(".im") == std::string::npos &&
      block.Object.find(".ic") == std::string::npos)
    words = DataBytes(words);
  // A panel element's number is a label: the elements count in their order.
  if (family == ListingFamily::Panel)
    for (auto& line : words)
      if (line[0] == "WIDGET" && line.size() >= 3) line.erase(line.begin() + 1);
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

}  // namespace zetra_test
