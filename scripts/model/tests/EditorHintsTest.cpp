/*
 * Tests the editor's hints, built from the instruction table: finding the call around the caret
 * with its parameter index, the quoted parameter items of a call, the constant under the caret
 * with its value, and completion items stripped of layout commands. Before each test, the fixture
 * resets the table, loads it from the shipped `asm_inst.ini` and builds the completion lists; it
 * clears the lists after each test, so no test sees lists left over from another.
 */
#include <gtest/gtest.h>

#include "base/tables/InstructionTable.h"
#include "scripts/model/EditorHints.h"

namespace vespera {
namespace {

class EditorHints : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    BuildCompletionLists();
  }
  void TearDown() override { ClearCompletionLists(); }
};

TEST_F(EditorHints, TheCallAroundTheCaretWithItsParameterIndex) {
  struct Case {
    const char* line;  // "|" marks the caret
    const char* name;  // nullptr: no hint
    int index;
  };
  const Case cases[] = {
      {"Set_Po_Bitmap(1, |", "Set_Po_Bitmap", 1},
      {"x = set_po_bitmap(|", "set_po_bitmap", 0},
      {"Set_Po_Bitmap(1, \"a\", |\"b\");", "Set_Po_Bitmap", 2},
      {"Set_Po_Bitmap(Unknown(1, 2), |", "Set_Po_Bitmap", 1},  // a closed inner call is passed over
      {"Set_Po_Bitmap(1, Unknown(2, |", "Set_Po_Bitmap", 2},   // an unknown open call: its commas count
      {"Set_Po_Bitmap(1,(2 + 3), |", "Set_Po_Bitmap", 2},      // a group right after a comma
      {"Write_Trace($TraceMessCat_01, MAX(1, |", "MAX", 1},
      {"if (x == 1) { Write_Trace(|", "Write_Trace", 0},
      {"if (x|", nullptr, 0},
      {"(|", nullptr, 0},
      {"Set_Po_Bitmap(1, 2)|", nullptr, 0},
      {"|Set_Po_Bitmap(1", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    // The marker is removed, so the caret is the index of the character that followed it.
    const std::size_t caret = line.find('|');
    line.erase(caret, 1);
    // Lookup ignores case, but the hint keeps the name as it is spelled on the line.
    const auto hint = FindCallHint(line, caret);
    if (!c.name) {
      EXPECT_FALSE(hint) << c.line;
      continue;
    }
    ASSERT_TRUE(hint) << c.line;
    EXPECT_EQ(hint->Name, c.name) << c.line;
    EXPECT_EQ(hint->ParameterIndex, c.index) << c.line;
    // Each known call here yields exactly one hint item.
    EXPECT_EQ(hint->Items.size(), 1u) << c.line;
  }
  // A caret past the line's end counts as its end.
  EXPECT_EQ(FindCallHint("Write_Trace(1, ", 80)->ParameterIndex, 1);
}

TEST_F(EditorHints, ItemsQuoteEachParameterAsTheTableDeclaresIt) {
  // The item joins the table's parameter texts, each quoted with its comma; `HintParameters`
  // splits them back and trims commas and spaces.
  EXPECT_EQ(CallHintItems("SET_PO_BITMAP"), std::vector<std::string>{"\"int PanId,\",\" string,\",\" string\""});
  EXPECT_EQ(CallHintItems("MAX"), std::vector<std::string>{"\"p1,\",\" p2\""});
  EXPECT_EQ(HintParameters("\"int PanId,\",\" string,\",\" string\""),
            (std::vector<std::string>{"int PanId", "string", "string"}));
  // An unknown call gives no items, not an error.
  EXPECT_EQ(CallHintItems("NO_SUCH_CALL"), std::vector<std::string>{});
}

TEST_F(EditorHints, TheConstantAroundTheCaret) {
  struct Case {
    const char* line;
    const char* name;  // nullptr: no hint
  };
  const Case cases[] = {
      {"Write_Trace($TraceMess|Cat_01, x);", "TRACEMESSCAT_01"},
      {"x = $col_|White", "COL_WHITE"},
      {"x = $|", nullptr},
      {"x = COL_White|", nullptr},
      {"x = $A $B|", "B"},
      {"x = $A.|B", nullptr},
      {"|$A", nullptr},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    const std::size_t caret = line.find('|');
    line.erase(caret, 1);
    // The name returned is upper-cased and has no `$`; a dot or a caret before the `$` gives none.
    const auto name = ConstantAtCaret(line, caret);
    if (!c.name) {
      EXPECT_FALSE(name) << c.line;
    } else {
      EXPECT_EQ(name, c.name) << c.line;
    }
  }
  EXPECT_EQ(ConstantHintItem("TRACEMESSCAT_01"), "\"1\"");
  // The unknown-name text is compared byte for byte, spelling included.
  EXPECT_EQ(ConstantHintItem("NOPE"), "\"Unknown Costant Mnemonics NOPE\"");
}

TEST_F(EditorHints, CompletionItemsLoseTheirLayoutCommands) {
  // `\column{}` and `\style{...}` are dropped together with their braces.
  EXPECT_EQ(PlainCompletionItem("function  \\column{}\\style{+B}Write_Trace\\style{-B}(int TraceCat, string)"),
            "function  Write_Trace(int TraceCat, string)");
  // A backslash word with no closing brace is left untouched.
  EXPECT_EQ(PlainCompletionItem("a\\b{c"), "a\\b{c");
  ASSERT_FALSE(CompletionItemList.empty());
  // Checks every item actually built from the shipped table, not just the sample above.
  for (const std::string& item : CompletionItemList)
    EXPECT_EQ(PlainCompletionItem(item).find("\\style"), std::string::npos);
}

}  // namespace
}  // namespace vespera
