// Fuzz target: the instruction-table reader (base/tables/InstructionTable),
// the lines of an asm_inst.ini file and the completion lists built from them.
//   - the reader stops cleanly on any text;
//   - applying the same lines twice gives the same table;
//   - the completion lists are built for any table, display and insert
//     lists of one length.
#include <cstdint>
#include <string_view>

#include "base/tables/InstructionTable.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"
#include "fuzz/FuzzCheck.h"

namespace {

void ResetAll() {
  vespera::ResetInstructionTable();
  for (auto& e : vespera::InstructionTable) e.declaration.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vespera;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = SplitLines(DecodeTextFile(bytes));

  ResetAll();
  const InstructionLoadResult first = ApplyInstructionLines(lines);
  FUZZ_CHECK(first.ok || !first.error.empty(), "a failed read without its message");
  const auto table = InstructionTable;
  ApplyInstructionLines(lines);
  FUZZ_CHECK(InstructionTable == table, "applying the same lines twice changed the table");

  BuildCompletionLists();
  FUZZ_CHECK(CompletionItemList.size() == CompletionInsertList.size(), "completion lists of different lengths");
  ClearCompletionLists();
  ResetAll();
  return 0;
}
