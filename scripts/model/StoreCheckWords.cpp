/*
 * Builds the phrases the store checks share in their messages, and the map from each instruction
 * to the statement that wrote it.
 */
#include "scripts/model/StoreCheckWords.h"

#include <algorithm>

#include "base/text/HexText.h"

namespace vespera::storecheck {

// The offset is cast to 32 bits and padded to at least four upper-case hex digits: 16 gives
// "0x0010".
std::string OffsetText(std::size_t offset) { return "0x" + UpperHexText(static_cast<std::uint32_t>(offset), 4); }

std::string OneLine(const std::string& text) {
  std::string out = text;
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

std::string InstructionAt(const ScriptCode& code, std::size_t number) {
  if (number >= 1 && number <= code.Instructions.size()) return InstructionText(code.Instructions[number - 1]);
  // Past the decoded instructions: "unreadable" if the decode stopped short, otherwise the end of
  // the script or the bytes trailing ENDS.
  if (!code.Whole) return "(unreadable bytes)";
  return code.Tail.empty() ? "(end of the script)" : "bytes after ENDS";
}

std::vector<int> Owners(const std::vector<CompiledStatement>& statements, std::size_t count) {
  // Slot 0 is unused, so instruction numbers index directly. Where several statements list one
  // instruction, the later statement wins. Numbers outside 1..count are ignored.
  std::vector<int> owner(count + 1, -1);
  for (std::size_t s = 0; s < statements.size(); ++s)
    for (const int k : statements[s].Instructions)
      if (k >= 1 && static_cast<std::size_t>(k) <= count) owner[static_cast<std::size_t>(k)] = static_cast<int>(s);
  return owner;
}

std::string InStatement(const CompiledStatement& st) {
  // Empty text marks the end statement, which reads ", at the end of the script (line N)".
  return (st.Text.empty() ? ", at " : ", in the statement ") + StatementWords(st);
}

std::string StatementWords(const CompiledStatement& st) {
  // The end of the script (its ENDS) has no text of its own.
  if (st.Text.empty()) return "the end of the script (line " + std::to_string(st.Line) + ")";
  std::string words = "\"";
  words += OneLine(st.Text);
  words += "\" of line " + std::to_string(st.Line);
  return words;
}

}  // namespace vespera::storecheck
