#include "scripts/model/ZetraLineMeaning.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/text/HexText.h"
#include "scripts/model/ScriptConstants.h"

namespace vespera {

namespace {

enum class Kind { Word, Integer, Real, Text, Comment, Punct };

struct Token {
  Kind kind = Kind::Punct;
  std::string text;         // as written: a word, a real's digits, a text, a comment, an operator
  std::uint32_t value = 0;  // an Integer's value
};

bool WordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' ||
         byte >= 0x80;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The operators of more than one character, the longest first.
constexpr std::array<std::string_view, 22> kLongOperators = {"<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||",
                                                             "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=",
                                                             "<<",  ">>",  "++", "--", "->", "::"};

// An integer word's value as a 32-bit word: decimal without a leading zero, or "0x" and hex digits.
std::optional<std::uint64_t> IntegerValue(std::string_view word) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  } else if (word.size() > 1 && word[0] == '0') {
    return std::nullopt;  // octal to C, decimal to Zetra: not judged here
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size() || value > 0xFFFFFFFFu) return std::nullopt;
  return value;
}

// A real word's value, in the shortest form that gives it back.
std::optional<std::string> RealValue(std::string_view word) {
  if (word.find_first_of(".eE") == std::string_view::npos || word.starts_with("0x") || word.starts_with("0X"))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  std::array<char, 64> out{};
  const auto written = std::to_chars(out.data(), out.data() + out.size(), value);
  return std::string(out.data(), written.ptr);
}

std::vector<Token> Tokens(std::string_view line) {
  std::vector<Token> out;
  for (std::size_t k = 0; k < line.size();) {
    const char c = line[k];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++k;
    } else if (c == '"') {
      const std::size_t close = line.find('"', k + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
      out.push_back({Kind::Text, std::string(line.substr(k, end - k))});
      k = end;
    } else if (line.compare(k, 2, "//") == 0) {
      out.push_back({Kind::Comment, std::string(line.substr(k))});
      break;
    } else if (Digit(c) || (c == '.' && k + 1 < line.size() && Digit(line[k + 1]))) {
      std::size_t end = k;
      const bool hex = line.compare(k, 2, "0x") == 0 || line.compare(k, 2, "0X") == 0;
      while (end < line.size() && (WordByte(line[end]) || line[end] == '.')) {
        const char at = line[end++];
        // An exponent's sign belongs to the number.
        if (!hex && (at == 'e' || at == 'E') && end + 1 < line.size() && (line[end] == '+' || line[end] == '-') &&
            Digit(line[end + 1]))
          ++end;
      }
      const std::string word(line.substr(k, end - k));
      if (const auto value = IntegerValue(word))
        out.push_back({Kind::Integer, word, static_cast<std::uint32_t>(*value)});
      else if (const auto real = RealValue(word))
        out.push_back({Kind::Real, *real});
      else
        out.push_back({Kind::Word, word});
      k = end;
    } else if (WordByte(c)) {
      std::size_t end = k;
      while (end < line.size() && WordByte(line[end])) ++end;
      std::string word(line.substr(k, end - k));
      // A "$" constant is the number it names ("$TraceMessCat_03" is 3).
      const auto named = word.starts_with('$') ? ConstantValue(std::string_view(word).substr(1)) : std::nullopt;
      if (named)
        out.push_back({Kind::Integer, std::move(word), static_cast<std::uint32_t>(*named)});
      else
        out.push_back({Kind::Word, std::move(word)});
      k = end;
    } else {
      std::size_t length = 1;
      for (const std::string_view op : kLongOperators)
        if (line.compare(k, op.size(), op) == 0) {
          length = op.size();
          break;
        }
      out.push_back({Kind::Punct, std::string(line.substr(k, length))});
      k += length;
    }
  }
  return out;
}

bool Is(const Token& t, std::string_view punct) { return t.kind == Kind::Punct && t.text == punct; }

// A word after which a value begins ("return -1", "case (1):").
bool ValueKeyword(const Token& t) { return t.kind == Kind::Word && (t.text == "return" || t.text == "case"); }

// Whether the token before position `at` ends an operand, so that an operator there is binary.
bool AfterOperand(const std::vector<Token>& t, std::size_t at) {
  if (at == 0) return false;
  const Token& before = t[at - 1];
  if (before.kind == Kind::Punct) return before.text == ")" || before.text == "]";
  return before.kind != Kind::Comment && !ValueKeyword(before);
}

bool Assignment(const Token& t) {
  static constexpr std::array<std::string_view, 11> kOps = {
      "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};
  if (t.kind != Kind::Punct) return false;
  for (const std::string_view op : kOps)
    if (t.text == op) return true;
  return false;
}

// C's precedence of a binary operator (higher binds tighter); 0 for none.
int BinaryPrecedence(const Token& t) {
  if (t.kind != Kind::Punct) return 0;
  static constexpr std::array<std::pair<std::string_view, int>, 18> kOps = {{{"*", 10},
                                                                             {"/", 10},
                                                                             {"%", 10},
                                                                             {"+", 9},
                                                                             {"-", 9},
                                                                             {"<<", 8},
                                                                             {">>", 8},
                                                                             {"<", 7},
                                                                             {"<=", 7},
                                                                             {">", 7},
                                                                             {">=", 7},
                                                                             {"==", 6},
                                                                             {"!=", 6},
                                                                             {"&", 5},
                                                                             {"^", 4},
                                                                             {"|", 3},
                                                                             {"&&", 2},
                                                                             {"||", 1}}};
  for (const auto& [op, precedence] : kOps)
    if (t.text == op) return precedence;
  return 0;
}

constexpr int kTernary = -1, kAssigned = -2, kUnary = 11, kPrimary = 12, kNever = -3;

// The closing parenthesis or bracket of the one opened at `open`, or t.size().
std::size_t Closing(const std::vector<Token>& t, std::size_t open) {
  int depth = 0;
  for (std::size_t k = open; k < t.size(); ++k) {
    if (Is(t[k], "(") || Is(t[k], "[")) ++depth;
    if ((Is(t[k], ")") || Is(t[k], "]")) && --depth == 0) return k;
  }
  return t.size();
}

// How loosely the tokens [from, to) bind, as C reads them: the lowest precedence of an operator
// outside their parentheses (kAssigned, kTernary, a binary operator's), kUnary for an operand with
// an operator before it, kPrimary for an operand alone; kNever for a comma or what is no expression.
int Looseness(const std::vector<Token>& t, std::size_t from, std::size_t to) {
  if (from >= to) return kNever;
  int lowest = kPrimary;
  for (std::size_t k = from; k < to; ++k) {
    const Token& token = t[k];
    if (Is(token, "(") || Is(token, "[")) {
      k = Closing(t, k);
      if (k >= to) return kNever;
      continue;
    }
    if (token.kind == Kind::Comment || Is(token, ",") || Is(token, ";") || Is(token, "{") || Is(token, "}"))
      return kNever;
    if (token.kind != Kind::Punct || Is(token, ".") || Is(token, "->")) continue;
    int here = kUnary;
    if (Assignment(token))
      here = kAssigned;
    else if (Is(token, "?") || Is(token, ":"))
      here = kTernary;
    else if (AfterOperand(t, k) && BinaryPrecedence(token) > 0)
      here = BinaryPrecedence(token);
    else if ((Is(token, "++") || Is(token, "--")) && AfterOperand(t, k))
      continue;  // a postfix step
    lowest = std::min(lowest, here);
  }
  return lowest;
}

// Whether a value begins after the token at `at` (a whole expression stands there).
bool OpensValue(const std::vector<Token>& t, std::size_t at) {
  if (at == std::string::npos) return true;
  const Token& before = t[at];
  if (ValueKeyword(before) || Assignment(before)) return true;
  return Is(before, "(") || Is(before, "[") || Is(before, ",") || Is(before, ";") || Is(before, "{") ||
         Is(before, "}") || Is(before, "?") || Is(before, ":");
}

// Whether a value ends before the token at `at`.
bool ClosesValue(const std::vector<Token>& t, std::size_t at) {
  if (at >= t.size()) return true;
  const Token& after = t[at];
  return after.kind == Kind::Comment || Is(after, ")") || Is(after, "]") || Is(after, ",") || Is(after, ";") ||
         Is(after, ":") || Is(after, "?") || Is(after, "{") || Is(after, "}");
}

// Whether the parentheses at `open` and `close` group nothing C would group otherwise without them.
bool ParenthesesGroupNothing(const std::vector<Token>& t, std::size_t open, std::size_t close) {
  const std::size_t before = open == 0 ? std::string::npos : open - 1;
  if (before != std::string::npos && AfterOperand(t, open) && !ValueKeyword(t[before]))
    return false;  // a call's or a statement word's parentheses ("f(x)", "if(x)")
  const int inside = Looseness(t, open + 1, close);
  if (inside == kNever) return false;
  const std::size_t after = close + 1;
  if (inside == kPrimary) {
    // An operand alone; what follows must not make it read as a cast or join another operand.
    return after >= t.size() || t[after].kind == Kind::Punct || t[after].kind == Kind::Comment;
  }
  // On the left: the start of a value, or a binary operator that binds less tightly.
  bool left = OpensValue(t, before);
  if (!left && before != std::string::npos && AfterOperand(t, before)) {
    const int outer = BinaryPrecedence(t[before]);
    left = outer > 0 && outer < inside;
  }
  // On the right: the end of a value, or a binary operator that binds as or less tightly (C groups
  // equal ones from the left).
  bool right = ClosesValue(t, after);
  if (!right && after < t.size()) {
    const int outer = BinaryPrecedence(t[after]);
    right = outer > 0 && outer <= inside;
  }
  if (inside == kAssigned || inside == kTernary) {
    // Only where a whole expression stands: not beside "?" or ":" of another choice.
    const bool choice = (before != std::string::npos && (Is(t[before], "?") || Is(t[before], ":"))) ||
                        (after < t.size() && (Is(t[after], "?") || Is(t[after], ":")));
    if (choice && !(before != std::string::npos && ValueKeyword(t[before]))) return false;
    return OpensValue(t, before) && ClosesValue(t, after);
  }
  return left && right;
}

// A minus that is no subtraction before an integer, made the integer's two's complement.
bool FoldNegative(std::vector<Token>& t) {
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (!Is(t[k], "-") || AfterOperand(t, k) || t[k + 1].kind != Kind::Integer) continue;
    // Not when the integer is the start of an element or a call ("-5[...]"): no such operand.
    t[k + 1].value = static_cast<std::uint32_t>(0u - t[k + 1].value);
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
  }
  return false;
}

bool DropParentheses(std::vector<Token>& t) {
  for (std::size_t open = 0; open < t.size(); ++open) {
    if (!Is(t[open], "(")) continue;
    const std::size_t close = Closing(t, open);
    if (close >= t.size() || !Is(t[close], ")")) return false;
    if (!ParenthesesGroupNothing(t, open, close)) continue;
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(close));
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(open));
    return true;
  }
  return false;
}

// A line that is no statement: a "#" header line, a class line.
bool HeaderLine(std::string_view line) {
  if (line.starts_with("#")) return true;
  for (const std::string_view key : {"Default ", "Private ", "Public "}) {
    if (!line.starts_with(key)) continue;
    const std::size_t name = line.find_first_not_of(' ', key.size());
    return name != std::string_view::npos && line.find_first_of(" \t", name) == std::string_view::npos;
  }
  return false;
}

}  // namespace

std::string ZetraLineMeaning(std::string_view line) {
  const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
  std::string out(line.substr(0, start));
  const std::string_view body = line.substr(start);
  if (HeaderLine(body)) return out.append(body);
  std::vector<Token> t = Tokens(body);
  // A line of more tokens than a statement is written with keeps its parentheses: each drop
  // reads the line again, and such a line is compared as it is spelled.
  constexpr std::size_t kMostTokensRead = 400;
  while (FoldNegative(t) || (t.size() <= kMostTokensRead && DropParentheses(t))) {
  }
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (k > 0) out += ' ';
    // A number marked apart from any word: "#" and its value in hexadecimal, "#r" and a real's.
    if (t[k].kind == Kind::Integer)
      out.append("#").append(UpperHexNumber(t[k].value));
    else if (t[k].kind == Kind::Real)
      out.append("#r").append(t[k].text);
    else
      out.append(t[k].text);
  }
  return out;
}

}  // namespace vespera
