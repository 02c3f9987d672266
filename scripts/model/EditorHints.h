// The script editor's hints, worked out on the caret's line alone: the
// parameters of the call the caret stands in (names and declarations from
// the instruction table, the names that have a hint in CallNameList), the
// value of the "$" constant the caret stands in, and the completion list's
// items as plain text. The line is the editor's bytes (Latin-1); columns
// count bytes from 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

struct CallHint {
  std::string Name;                // the call's name as written before its "("
  int ParameterIndex = 0;          // commas between the "(" and the caret
  std::vector<std::string> Items;  // one per matching table entry: "\"a,\",\"b\"" (each parameter quoted)
};

// The call whose parentheses hold the caret (at byte column `caret`;
// past the line's end counts as its end). Unknown calls on the way out
// are passed over, their commas counted. nullopt outside every known call.
std::optional<CallHint> FindCallHint(std::string_view line, std::size_t caret);

// The hint items of call `upperName` from the instruction table.
std::vector<std::string> CallHintItems(std::string_view upperName);

// The parameters of a hint item, each without its quotes and trailing comma.
std::vector<std::string> HintParameters(std::string_view item);

// The "$" constant name the caret stands in, upper-cased and without its
// "$" (the run of name characters after the "$", also past the caret).
std::optional<std::string> ConstantAtCaret(std::string_view line, std::size_t caret);

// The constant hint's item: the value in decimal (or the text for an
// unknown name) between double quotes.
std::string ConstantHintItem(std::string_view upperName);

// A completion item without its layout commands ("\column{}", "\style{+B}").
std::string PlainCompletionItem(std::string_view item);

}  // namespace vespera
