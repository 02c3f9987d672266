// Pass 1's scanner: the words, numbers and operators of a script, and the
// instruction or keyword a word names.
#include "scripts/model/CompilerPass1.h"

#include <cctype>
#include <charconv>
#include <string_view>

#include "scripts/model/OperandNumbers.h"
#include "scripts/model/ScriptConstants.h"

namespace vespera::compiler {

using namespace std::string_view_literals;

// An empty digit string gives 0. from_chars fails past the largest int64 (for example
// "9223372036854775808"), and any text left unread after the digits also gives nullopt.
std::optional<std::int64_t> Pass1::IntegerValue(std::string_view digits) {
  std::int64_t v = 0;
  if (digits.empty()) return v;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

// The token keeps its kind and only its text becomes 0, so the statement around it still compiles
// after the error.
void Pass1::NumberTooLarge() {
  Error("Number Too Large");
  value_.assign(1, '0');  // not = "0": GCC 12 warns falsely there
}

// Letters are turned to capitals, so words compare without regard to case. IsAlnum also takes '.',
// so "CLASS.VAR" reads as one word.
void Pass1::GetName() {
  SkipWhite();
  token_ = kIdentifier;
  value_.clear();
  while (IsAlnum(look_)) {
    value_ += look_ >= 'a' && look_ <= 'z' ? static_cast<char>(look_ - 'a' + 'A') : look_;
    GetChar();
  }
}

void Pass1::GetNumber() {
  SkipWhite();
  token_ = kInteger;
  // Unless reads this flag, so a right side written "0x0" is not taken for a plain 0.
  numberHex_ = look_ == '0' && pos_ < text_.size() && (text_[pos_] == 'x' || text_[pos_] == 'X');
  if (look_ == '0' && pos_ < text_.size() && (text_[pos_] == 'x' || text_[pos_] == 'X')) {
    // look_ is the '0' and text_[pos_] the 'x'; both are passed over to reach the first hex digit.
    GetChar();
    GetChar();
    if (!std::isxdigit(static_cast<unsigned char>(look_))) {
      Expected("Number");
      value_.assign(1, '0');
      return;
    }
    std::uint64_t v = 0;
    bool tooLarge = false;
    while (std::isxdigit(static_cast<unsigned char>(look_))) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(look_)));
      // Once v is above the largest integer shifted right by four, one more digit would pass
      // 2^63-1. The remaining digits are still read, so the token ends where they end, but they
      // are not added. For example, 16 digits "8000000000000000" reach 2^63, which the check below
      // catches.
      if (v > static_cast<std::uint64_t>(kMaxInteger) >> 4)
        tooLarge = true;
      else
        v = v * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
      GetChar();
    }
    // A hex number goes on as decimal text, so later code only ever sees decimal digits.
    value_ = std::to_string(v);
    if (tooLarge || v > static_cast<std::uint64_t>(kMaxInteger)) NumberTooLarge();
    return;
  }
  // Decimal digits alone are an integer; with a point or an exponent they
  // are a real, read by the one reader of reals (OperandNumbers.h).
  const WrittenReal real = ReadReal(std::string_view(text_).substr(pos_ - 1), false);
  value_.clear();
  while (IsDigit(look_)) {
    value_ += look_;
    GetChar();
  }
  // For ".5", no digits are read, while Length is 2, so it takes the real path.
  if (real.Length == value_.size()) {
    // Digits run into letters ("12AB") are an error. The rest of the word is passed over so it is
    // not read as a name, and the token stays the integer 12.
    if (IsAlpha(look_)) {
      Expected("Number");
      while (IsAlnum(look_)) GetChar();
      return;
    }
    if (!IntegerValue(value_)) NumberTooLarge();
    return;
  }
  std::string text = value_;
  // The point, fraction and exponent are copied. 'E' is written as 'e' so the find('e') below sees
  // an exponent in either case.
  while (text.size() < real.Length) {
    text += look_ == 'E' ? 'e' : look_;
    GetChar();
  }
  token_ = kReal;
  if (IsAlpha(look_)) Expected("Number");
  if (real.Range != RealRange::Within) {
    Error(RealRangeProblem(text, real.Range));
    value_ = "0.0";
  } else {
    // Digits and a point go to the listing as written (a point first
    // after a 0); an exponent, as the fixed digits of the same double.
    if (text.front() == '.') text.insert(0, 1, '0');
    value_ = text.find('e') == std::string::npos ? text : RealListingText(real.Value);
  }
}

void Pass1::GetOp() {
  SkipWhite();
  token_ = look_;
  value_ = std::string(1, look_);
  GetChar();
}

void Pass1::Next() {
  SkipWhite();
  // look_ is text_[pos_-1], so that is where the token begins.
  tokenStart_ = pos_ > 0 ? pos_ - 1 : 0;
  // A number begins with a digit, or with a point before one (".5").
  const bool pointFirst = look_ == '.' && pos_ < text_.size() && IsDigit(text_[pos_]);
  if (IsAlpha(look_))
    GetName();
  else if (IsDigit(look_) || pointFirst)
    GetNumber();
  else
    GetOp();
}

// On a mismatch the scanner does not move. Block's stand-still check is what finally moves past
// the fault.
void Pass1::MatchString(const std::string& text) {
  if (value_ != text)
    Expected("\"" + text + "\"");
  else
    Next();
}

// "FUNC" followed by hex digits below kInstructionCount gives that number (for example "FUNC1A"
// gives 26). Any other word falls through, in order, to the index's keywords, the fixed mnemonics
// and then the control words.
int Pass1::Classify() {
  if (token_ == '/') return kComment;
  if (token_ != kIdentifier) return kNoKeyword;
  const std::string& v = value_;
  if (v.size() > 4 && v.compare(0, 4, "FUNC") == 0) {
    std::int64_t n = 0;
    bool hex = true;
    for (std::size_t i = 4; i < v.size() && hex; ++i) {
      const char c = v[i];
      if (!std::isxdigit(static_cast<unsigned char>(c)))
        hex = false;
      else
        n = n * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
      // An entry past the table ends the hex reading, which also keeps n from overflowing on a
      // long word.
      if (n >= kInstructionCount) hex = false;
    }
    if (hex) return static_cast<int>(n);
  }
  if (const auto k = index_.Keyword(v)) return *k;
  auto mnemIs = [&](int entry) {
    const std::string* word = index_.MnemWord(entry);
    return word && v == *word;
  };
  if (mnemIs(op::HLT)) return op::HLT;
  if (mnemIs(op::NOP)) return op::NOP;
  // JSR is recognized by index_.Name16, not by a mnemonic word.
  if (v == index_.Name16()) return op::JSR;
  if (mnemIs(op::RET)) return op::RET;
  if (mnemIs(op::BRK)) return op::BRK;
  if (v == "WHILE"sv) return kWhile;
  if (v == "IF"sv) return kIf;
  if (v == "FOR"sv) return kFor;
  if (v == "DO"sv) return kDo;
  if (v == "ELSE"sv) return kElse;
  if (v == "ABS"sv) return kAbs;
  if (v == "UNLESS"sv) return kUnless;
  return kNoKeyword;
}

}  // namespace vespera::compiler
