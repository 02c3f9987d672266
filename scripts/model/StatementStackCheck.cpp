/*
 * Finds the first edited statement whose instructions do not leave the expression stack as they
 * found it, judging by opcode through the stack-effect table. It words a refusal that names the
 * statement's line and text.
 */
#include "scripts/model/StatementStackCheck.h"

#include <cstddef>

#include "base/tables/StackEffects.h"
#include "base/text/AsciiCase.h"
#include "base/text/CountedWords.h"
#include "scripts/model/StoreCheckWords.h"

namespace vespera {

namespace {

// "abs", blanks, then "(": the abs statement, whose value stays on the stack.
bool IsAbsStatement(const std::string& text) {
  // The first three letters are compared without case, and at least one character must follow
  // them. The first non-blank after the three letters must be "(": "ABS (x)" qualifies, while
  // "absolute(x)" does not.
  if (text.size() < 4 || !AsciiEqualNoCase(std::string_view(text).substr(0, 3), "abs")) return false;
  const std::size_t open = text.find_first_not_of(" \t\r\n", 3);
  return open != std::string::npos && text[open] == '(';
}

}  // namespace

std::string UnevenEditedStatement(const std::vector<CompiledStatement>& statements, const ScriptCode& code,
                                  const std::vector<int>& before) {
  // The first statement is the head, the last the end.
  for (std::size_t s = 1; s + 1 < statements.size(); ++s) {
    const CompiledStatement& st = statements[s];
    // A statement with a non-negative before entry stands for unchanged text and is skipped, as
    // are dropped and abs statements. Statements beyond the end of before count as edited.
    if ((s < before.size() && before[s] >= 0) || st.Dropped || IsAbsStatement(st.Text)) continue;
    std::vector<int> numbers;
    numbers.reserve(st.Instructions.size());
    for (const int k : st.Instructions)
      numbers.push_back(k >= 1 && static_cast<std::size_t>(k) <= code.Instructions.size()
                            ? code.Instructions[static_cast<std::size_t>(k) - 1].Opcode
                            : -1);  // no instruction: a number of no entry, not judged
    const StackBalance balance = StackBalanceOf(numbers);
    // An unknown balance is not judged. A balanced statement neither leaves values behind nor
    // reaches below where it started. Taking too much is reported before leaving too much.
    if (!balance.Known || (balance.Left == 0 && balance.Lowest == 0)) continue;
    const std::string head = "Line " + std::to_string(st.Line) + ", \"" + storecheck::OneLine(st.Text) + "\", ";
    if (balance.Lowest < 0)
      return head + "takes " + Counted(-balance.Lowest, "value", "values") +
             " from the stack that it did not push (an operator given fewer arguments than it takes?); "
             "nothing was stored.";
    return head + "leaves " + Counted(balance.Left, "value", "values") +
           " on the stack that nothing takes (a value written as a statement of its own, or an operator given "
           "more arguments than it takes); nothing was stored.";
  }
  return {};
}

}  // namespace vespera
