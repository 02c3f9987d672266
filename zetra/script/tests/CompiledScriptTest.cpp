#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zetra/script/CompiledScript.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(CompiledScript, NoClassesAndNoDefaultClass) {
  zetra::CompiledScript script;
  script.Code = {0x00, 0x01, 0x00, 0x00};
  Bytes file;
  ASSERT_TRUE(script.Write(file));
  EXPECT_EQ(file, (Bytes{0, 4, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0,
                         0x00, 0x01, 0x00, 0x00}));
  const auto view = zetra::CompiledScriptView::Read(file);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->HasDefaultClass());
  EXPECT_EQ(view->ClassCount(), 0u);
  EXPECT_EQ(view->CodeWords(), 2u);
  EXPECT_EQ(view->Word(0), 1);
  EXPECT_EQ(view->Word(2), 0);  // past the code
}

TEST(CompiledScript, ClassEntries) {
  zetra::CompiledScript script;
  script.DefaultClass = "Basic";
  script.Classes = {{"menu", true}, {"basic", false}};
  Bytes file;
  ASSERT_TRUE(script.Write(file));
  ASSERT_EQ(file.size(), 19u + 36u);
  EXPECT_EQ(Slice(file, 19, 18), (Bytes{'m', 'e', 'n', 'u', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x6C}));
  EXPECT_EQ(Slice(file, 37, 18), (Bytes{'b', 'a', 's', 'i', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}));
  const auto view = zetra::CompiledScriptView::Read(file);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->DefaultClassField(), "Basic           ");
  EXPECT_EQ(view->DefaultClassName(), "Basic");
  EXPECT_EQ(view->ClassName(0), "menu");
  EXPECT_TRUE(view->ClassIsPrivate(0));
  EXPECT_EQ(view->ClassName(1), "basic");
  EXPECT_FALSE(view->ClassIsPrivate(1));
  EXPECT_EQ(view->ClassName(2), "");
}

TEST(CompiledScript, LimitsOfTheLayout) {
  Bytes file;
  std::string error;
  zetra::CompiledScript script;
  script.Classes = {{"a_name_of_17_char", false}};
  EXPECT_FALSE(script.Write(file, &error));
  EXPECT_NE(error.find("16"), std::string::npos);
  script.Classes.assign(256, {"c", false});
  EXPECT_FALSE(script.Write(file));
  script.Classes.clear();
  script.Code.assign(0x10000, 0);
  EXPECT_FALSE(script.Write(file));
  script.Code.assign(0xFFFF, 0);
  EXPECT_TRUE(script.Write(file));
}

TEST(CompiledScript, ReaderChecksTheHeaderAgainstTheBytes) {
  std::string error;
  Bytes file(19, ' ');
  file[0] = 0;
  file[1] = 2;
  file[18] = 0;
  EXPECT_FALSE(zetra::CompiledScriptView::Read(file, &error));  // code size 2, no code bytes
  EXPECT_EQ(error, "code area runs past the end");
  file.push_back(0);
  file.push_back(1);
  EXPECT_TRUE(zetra::CompiledScriptView::Read(file));
  file[18] = 1;  // one class entry that is not there
  EXPECT_FALSE(zetra::CompiledScriptView::Read(file, &error));
  EXPECT_FALSE(zetra::CompiledScriptView::Read(Bytes(18, 0), &error));
}

TEST(CodeWriter, OperandAlignment) {
  {
    zetra::CodeWriter code;  // INT after an opcode at offset 8: a zero word at 10, the value at 12
    for (int k = 0; k < 4; ++k) code.Instruction(3);
    code.Instruction(5);
    code.Int(0x01020304);
    EXPECT_EQ(Slice(code.Code(), 8, 8), (Bytes{0, 5, 0, 0, 1, 2, 3, 4}));
  }
  {
    zetra::CodeWriter code;  // after an opcode at offset 10 no padding
    for (int k = 0; k < 5; ++k) code.Instruction(3);
    code.Instruction(5);
    code.Int(-1);
    EXPECT_EQ(code.Size(), 16u);
    EXPECT_EQ(Slice(code.Code(), 12, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  }
  {
    zetra::CodeWriter code;  // DBL after an opcode at offset 0: six zero bytes, the value at 8
    code.Instruction(7);
    code.Double(1.0);
    EXPECT_EQ(code.Code(), (Bytes{0, 7, 0, 0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  }
  {
    zetra::CodeWriter code;
    code.Instruction(8);
    code.Str("abc");  // odd length: no pad byte
    code.Instruction(8);
    code.Str("ab");  // even length: one pad byte
    EXPECT_EQ(code.Code(), (Bytes{0, 8, 0, 3, 'a', 'b', 'c', 0, 0, 8, 0, 2, 'a', 'b', 0, 0}));
  }
  {
    zetra::CodeWriter code;
    code.Instruction(11);
    code.Hnd(2, 7);
    code.Instruction(106);
    code.Sht(zetra::kEventOperand);
    code.Instruction(300);
    EXPECT_EQ(code.Code(), (Bytes{0, 11, 0, 0, 0, 2, 0, 7, 0, 106, 0, 186, 0x01, 0x2C}));
  }
}

TEST(CodeWriter, BranchesCountInstructions) {
  EXPECT_EQ(zetra::BranchDistance(3, 4), 0);
  EXPECT_EQ(zetra::BranchDistance(5, 4), -2);
  zetra::CodeWriter code;
  for (int k = 0; k < 4; ++k) code.Instruction(3);
  const int branch = code.Instruction(18);
  code.Of7(zetra::BranchDistance(branch, 4));
  EXPECT_EQ(branch, 5);
  EXPECT_EQ(Slice(code.Code(), 8, 4), (Bytes{0, 18, 0xFF, 0xFE}));
}

}  // namespace
