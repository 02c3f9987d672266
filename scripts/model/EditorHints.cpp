/*
 * Works out the editor's hints from one line and a caret column by scanning its bytes.
 * FindCallHint walks left from the caret to the nearest enclosing "(" whose name is in
 * CallNameList, counting commas on the way. It gets the quoted parameter lists from CallHintItems,
 * which builds them from instruction table declarations with HintItem, and HintParameters splits
 * such an item back into names. ConstantAtCaret finds the "$" name around the caret, and
 * PlainCompletionItem strips backslash commands from completion text.
 */
#include "scripts/model/EditorHints.h"

#include <algorithm>

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"
#include "base/text/AsciiCase.h"
#include "scripts/model/HighlightRules.h"
#include "scripts/model/ScriptConstants.h"

namespace vespera {

namespace {

bool IsNameChar(char c) { return IsRuleWordChar(static_cast<unsigned char>(c)); }

const TAsmInstr& Entry(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }

// "\"" + the declaration's parameters, each comma followed by "\",\"", + "\"".
std::string HintItem(const std::string& declaration) {
  // Only the text between the first "(" and the first ")" after it is kept; without both the item
  // is "\"\"", which gives no parameters. Example: "JSR(a, b)" gives "\"a,\",\" b\"".
  const std::size_t open = declaration.find('(');
  const std::size_t close = declaration.find(')', open == std::string::npos ? 0 : open);
  std::string params;
  if (open != std::string::npos && close != std::string::npos) params = declaration.substr(open + 1, close - open - 1);
  std::string item = "\"";
  for (char c : params) {
    item += c;
    if (c == ',') item += "\",\"";
  }
  return item + "\"";
}

std::string UpperBeforeParen(const std::string& text) { return AsciiUpper(text.substr(0, text.find('('))); }

}  // namespace

std::vector<std::string> CallHintItems(std::string_view upperName) {
  // HLT and NOP are matched by the name their declaration spells before its "(", and JSR by its
  // table name; each of them yields its one item.
  if (UpperBeforeParen(Entry(op::HLT).declaration) == upperName) return {HintItem(Entry(op::HLT).declaration)};
  if (UpperBeforeParen(Entry(op::NOP).declaration) == upperName) return {HintItem(Entry(op::NOP).declaration)};
  if (AsciiUpper(Entry(op::JSR).name) == upperName) return {HintItem(Entry(op::JSR).declaration)};
  std::vector<std::string> items;
  // The first entry of the name in each run of calls.
  auto firstIn = [&](const OpcodeRange& run) {
    for (int i = run.First; i <= run.Last; ++i)
      if (AsciiUpper(Entry(i).name) == upperName) {
        items.push_back(HintItem(Entry(i).declaration));
        return;
      }
  };
  // One item per run that holds the name, so a name in several runs gives several items, and an
  // unknown name gives none.
  for (const OpcodeRange& run : kCallOperators) firstIn(run);
  firstIn(kSystemCalls);
  return items;
}

std::optional<CallHint> FindCallHint(std::string_view line, std::size_t caret) {
  // p counts the characters left of the scan position: line[p - 1] is the next one to look at.
  std::size_t p = std::min(caret, line.size());
  // Commas inside groups passed over are not counted, but commas met inside unknown calls that the
  // scan leaves behind are kept.
  int commas = 0;
  while (p > 0) {
    const char c = line[p - 1];
    if (c == ',') {
      ++commas;
      --p;
    } else if (c == ')') {
      // Pass over the balanced group, up to and including its "(".
      int depth = 1;
      --p;
      while (p > 0 && depth > 0) {
        if (line[p - 1] == ')')
          ++depth;
        else if (line[p - 1] == '(')
          --depth;
        --p;
      }
    } else if (c == '(') {
      const std::size_t q = p;
      std::size_t end = p - 1;  // the name ends before the "(" and any blanks
      while (end > 0 && !IsNameChar(line[end - 1])) --end;
      // With no name character anywhere left of this "(", the search ends here and does not look
      // further out.
      if (end == 0) return std::nullopt;
      std::size_t start = end;
      while (start > 0 && IsNameChar(line[start - 1])) --start;
      const std::string name(line.substr(start, end - start));
      const std::string upper = AsciiUpper(name);
      // Trace: in "JSR(a, foo(b, c" with the caret at the end, the comma after b makes 1. If FOO
      // is not listed the scan goes on, the comma after a makes 2, and a listed JSR gets
      // ParameterIndex 2.
      if (std::find(CallNameList.begin(), CallNameList.end(), upper) != CallNameList.end())
        return CallHint{name, commas, CallHintItems(upper)};
      p = q - 1;
    } else {
      --p;
    }
  }
  return std::nullopt;
}

std::vector<std::string> HintParameters(std::string_view item) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // Each pair of quotes gives one piece, so "a," and " b" become "a" and "b"; empty pieces are
  // dropped.
  while ((i = item.find('"', i)) != std::string_view::npos) {
    const std::size_t end = item.find('"', i + 1);
    if (end == std::string_view::npos) break;
    std::string p(item.substr(i + 1, end - i - 1));
    if (!p.empty() && p.back() == ',') p.pop_back();
    while (!p.empty() && p.front() == ' ') p.erase(0, 1);
    if (!p.empty()) out.push_back(p);
    i = end + 1;
  }
  return out;
}

std::optional<std::string> ConstantAtCaret(std::string_view line, std::size_t caret) {
  const auto inName = [](char c) { return c == '$' || IsNameChar(c); };
  // Walks left over name characters to the nearest "$"; any other byte, or one from 0x80 up, means
  // the caret is in no constant. In "X=$col_a" with the caret after "co", the run "col_a" gives
  // "COL_A".
  for (std::size_t p = std::min(caret, line.size()); p > 0; --p) {
    const char c = line[p - 1];
    if (!inName(c) || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (c != '$') continue;
    std::size_t end = p;
    while (end < line.size() && inName(line[end]) && static_cast<unsigned char>(line[end]) < 0x80) ++end;
    if (end == p) return std::nullopt;
    return AsciiUpper(line.substr(p, end - p));
  }
  return std::nullopt;
}

std::string ConstantHintItem(std::string_view upperName) {
  // Appended piece by piece: GCC 12 warns wrongly about "+" chains on temporaries when optimising.
  std::string item = "\"";
  item.append(ConstantValueText(upperName));
  item.push_back('"');
  return item;
}

std::string PlainCompletionItem(std::string_view item) {
  std::string out;
  for (std::size_t i = 0; i < item.size();) {
    // A backslash followed only by lowercase letters up to the next "{" starts a command, which is
    // dropped through the first "}"; other backslashes stay, so "\style{+B}JSR" gives "JSR".
    if (item[i] == '\\') {
      const std::size_t open = item.find('{', i);
      const std::size_t close = item.find('}', i);
      if (open != std::string_view::npos && close != std::string_view::npos && open < close &&
          std::all_of(item.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      item.begin() + static_cast<std::ptrdiff_t>(open), [](char c) { return c >= 'a' && c <= 'z'; })) {
        i = close + 1;
        continue;
      }
    }
    out += item[i++];
  }
  return out;
}

}  // namespace vespera
