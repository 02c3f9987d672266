/*
 * Reads the plain-text messages of a compile: the last line's count decides whether it reported no
 * errors, the first "Error" line (or the last line) is the text a refusal quotes, and the fourth
 * token gives a line number, which MessageJumpLine accepts only for the message kinds the jump
 * allows and only from 1 up.
 */
#include "scripts/model/ScriptEditing.h"

#include <algorithm>

namespace vespera {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<bool> CompileReportsNoErrors(const std::vector<std::string>& messages) {
  if (messages.empty()) return std::nullopt;
  const std::string& last = messages.back();
  // Leading blanks are skipped, so "  0 Errors" gives true and "  10 Errors" gives false (first
  // digit '1'); a line of blanks only gives false.
  const auto first = std::find_if(last.begin(), last.end(), [](char c) { return c != ' '; });
  return first != last.end() && *first == '0';
}

std::string FirstError(const std::vector<std::string>& messages) {
  for (const std::string& line : messages)
    if (line.find("Error") != std::string::npos) return line;
  return messages.empty() ? std::string("it does not compile") : messages.back();
}

std::optional<int> MessageLineNumber(std::string_view message) {
  std::size_t p = 0;
  for (int token = 0; token < 3; ++token) {
    while (p < message.size() && message[p] != ' ') ++p;
    while (p < message.size() && message[p] == ' ') ++p;
  }
  if (p >= message.size()) return std::nullopt;
  const std::size_t colon = message.find(':', p);
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view number = message.substr(p, colon - p);
  // Nine digits at most keep the value below 2^31 (999999999), so the sum below cannot overflow an
  // int.
  if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), IsDigit)) return std::nullopt;
  int value = 0;
  for (const char c : number) value = value * 10 + (c - '0');
  return value;
}

std::optional<int> MessageJumpLine(std::string_view message, MessageJump jump) {
  if (message.size() <= 5) return std::nullopt;
  const std::string_view first = message.substr(0, message.find(' '));
  // ErrorsOnly tests just the first five characters, so any first word beginning "Error" passes;
  // ErrorsAndWarnings compares the whole first word.
  const bool jumps = jump == MessageJump::ErrorsAndWarnings ? (first == "Error" || first == "Warning")
                                                            : message.substr(0, 5) == "Error";
  if (!jumps) return std::nullopt;
  const auto number = MessageLineNumber(message);
  if (!number || *number < 1) return std::nullopt;
  return number;
}

}  // namespace vespera
