/*
 * Judges, from a statement's text alone, whether a for loop steps down by a number, and gives the
 * refusal for the first such loop among edited statements. ForCountsDown removes blanks and takes
 * the header's third part, between the second top-level ';' and the closing bracket. A trailing
 * "--" counts down; otherwise a "+=" or "-=" counts down when StepNumber reads its right side as a
 * number of the right sign. CountingDownEditedLoop passes over unedited and dropped statements and
 * quotes the line and header of the first loop left.
 */
#include "scripts/model/CountingDownLoopCheck.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/text/AsciiCase.h"
#include "scripts/model/OperandNumbers.h"
#include "scripts/model/StoreCheckWords.h"

namespace vespera {

namespace {

bool HexDigits(std::string_view digits) {
  // An empty run of digits is not hex.
  return !digits.empty() && digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// The number `value` (blanks removed) stands for as a step: one number, a
// minus before it now and then, in brackets that group nothing, an integer
// wrapped to the machine's 32 bits or a real; nullopt for anything else.
std::optional<double> StepNumber(std::string_view value) {
  // Brackets are removed only when they enclose the whole rest with none inside, and each minus
  // flips the sign. "-(-2)" reads as 2, while "(1)+(2)" is left as it is and fails below.
  bool negative = false;
  for (;;) {
    if (value.size() > 2 && value.front() == '(' && value.back() == ')' &&
        value.find_first_of("()", 1) == value.size() - 1) {
      value = value.substr(1, value.size() - 2);
    } else if (value.size() > 1 && value.front() == '-') {
      negative = !negative;
      value.remove_prefix(1);
    } else {
      break;
    }
  }
  const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
  if (hex || (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos)) {
    // At most 16 hex or 19 decimal digits, so strtoull never goes past 64 bits.
    if (hex && (!HexDigits(value.substr(2)) || value.size() > 18)) return std::nullopt;
    if (!hex && value.size() > 19) return std::nullopt;
    const std::string digits(hex ? value.substr(2) : value);
    const std::uint64_t magnitude = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // The minus wraps in unsigned arithmetic, and the low 32 bits read as signed. "0xFFFFFFFE" and
    // "4294967294" both give -2.
    const std::uint64_t bits = negative ? 0 - magnitude : magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  }
  // Anything else must read whole as a real, so "2a" gives nullopt.
  const WrittenReal real = ReadReal(value, false);
  if (real.Length == 0 || real.Length != value.size()) return std::nullopt;
  return negative ? -real.Value : real.Value;
}

}  // namespace

bool ForCountsDown(const std::string& text) {
  std::string header;
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') header += c;
  if (header.size() < 4 || !AsciiEqualNoCase(std::string_view(header).substr(0, 4), "for(")) return false;
  std::size_t stepAt = std::string::npos, close = std::string::npos;
  int depth = 0, parts = 0;
  // The scan starts at index 3, the '('. Depth counts both kinds of bracket, and only a ';' at
  // depth 1 counts as a part separator. The header closes where depth returns to 0.
  for (std::size_t k = 3; k < header.size() && close == std::string::npos; ++k) {
    depth += header[k] == '(' || header[k] == '[' ? 1 : header[k] == ')' || header[k] == ']' ? -1 : 0;
    if (depth == 1 && header[k] == ';' && ++parts == 2) stepAt = k + 1;
    if (depth == 0) close = k;
  }
  // A header without two top-level ';' or without a closing bracket is not judged.
  if (stepAt == std::string::npos || close == std::string::npos || close < stepAt) return false;
  const std::string_view step = std::string_view(header).substr(stepAt, close - stepAt);
  if (step.ends_with("--")) return true;
  // "+=" is looked for first. "i+=-2" gives -2 and counts down, "i-=2" gives -2 and counts down,
  // and "i-=-2" gives 2 and does not.
  std::size_t op = step.find("+=");
  if (op == std::string_view::npos) op = step.find("-=");
  if (op == std::string_view::npos) return false;
  const std::optional<double> number = StepNumber(step.substr(op + 2));
  return number && (step[op] == '-' ? -*number : *number) < 0;
}

std::string CountingDownEditedLoop(const std::vector<CompiledStatement>& statements, const std::vector<int>& before) {
  for (std::size_t s = 0; s < statements.size(); ++s) {
    const CompiledStatement& st = statements[s];
    // A before entry of 0 or above marks an unedited statement; one missing from before counts as
    // edited.
    if ((s < before.size() && before[s] >= 0) || st.Dropped || !ForCountsDown(st.Text)) continue;
    std::string shown = storecheck::OneLine(st.Text);
    // Only the text up to the '{' is kept, so the message quotes the header alone.
    if (const std::size_t brace = shown.find('{'); brace != std::string::npos) shown.resize(brace + 1);  // the header
    return "Line " + std::to_string(st.Line) + ", \"" + shown +
           "\", counts down, and its code enters the loop only when its start is not above its limit (CBLT): "
           "written as a while loop it runs as it reads; nothing was stored.";
  }
  return {};
}

}  // namespace vespera
