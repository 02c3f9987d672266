#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "zetra/script/CodeReadBack.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/tables/Opcodes.h"

namespace {

using zetra::CodeInstruction;
using zetra::CodeOperand;
using List = std::vector<CodeInstruction>;

// PUSHT SHT 5; BRA to instruction 1; PUSTR STR <ab>; ENDS SHT 0.
List Listed() {
  return {{zetra::kPUSHT, 3, {{zetra::OperandSHT, 5, {}}}},
          {zetra::kBRA, 4, {{zetra::OperandOF7, 0, {}}}},
          {zetra::kPUSTR, 5, {{zetra::OperandSTR, 0, "ab"}}},
          {zetra::kENDS, 6, {{zetra::OperandSHT, 0, {}}}}};
}

TEST(CodeReadBack, FirstDifferenceNamesTheFirstInstructionThatDiffers) {
  struct Case {
    const char* What;
    void (*Change)(List&);
    std::optional<std::size_t> At;
  };
  const Case cases[] = {
      {"the same", [](List&) {}, std::nullopt},
      {"lines do not count", [](List& l) { l[2].Line = 0; }, std::nullopt},
      {"opcode differs", [](List& l) { l[0].Number = zetra::kPUINT; }, 0},
      {"operand value differs", [](List& l) { l[0].Operands[0].Value = 6; }, 0},
      {"operand kind differs", [](List& l) { l[3].Operands[0].Kind = zetra::OperandINT; }, 3},
      {"branch target differs", [](List& l) { l[1].Operands[0].Value = 2; }, 1},
      {"text bytes differ", [](List& l) { l[2].Operands[0].Bytes = "aB"; }, 2},
      {"an operand lost", [](List& l) { l[2].Operands.clear(); }, 2},
      {"one list longer",
       [](List& l) {
         l.push_back({zetra::kNOP, 7, {}});
       },
       4},
      {"one list shorter", [](List& l) { l.pop_back(); }, 3},
  };
  for (const Case& c : cases) {
    List decoded = Listed();
    c.Change(decoded);
    EXPECT_EQ(zetra::FirstDifference(Listed(), decoded), c.At) << c.What;
    EXPECT_EQ(zetra::FirstDifference(decoded, Listed()), c.At) << c.What << " (the other way round)";
  }
}

TEST(CodeReadBack, DecodesOperandsByValueAndBranchesByTheirTarget) {
  // PUSHT SHT -1; PUINT (pad) INT 0x12345678; BRA -3 (to instruction 1); PUSTR STR <ab>;
  // PUSHV (pad) HND <2.7>; ENDS SHT 0.
  zetra::CompiledScript script;
  script.Code = {0, 4, 0xFF, 0xFF, 0, 5, 0, 0,  0x12, 0x34, 0x56, 0x78, 0, 18, 0xFF, 0xFD, 0, 8,
                 0, 2, 'a',  'b',  0, 0, 0, 11, 0,    0,    0,    2,    0, 7,  0,    0,    0, 0};
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(script.Write(image));
  const auto view = zetra::CompiledScriptView::Read(image);
  ASSERT_TRUE(view);
  const List expected = {
      {zetra::kPUSHT, 0, {{zetra::OperandSHT, 0xFFFF, {}}}},  {zetra::kPUINT, 0, {{zetra::OperandINT, 0x12345678, {}}}},
      {zetra::kBRA, 0, {{zetra::OperandOF7, 0, {}}}},         {zetra::kPUSTR, 0, {{zetra::OperandSTR, 0, "ab"}}},
      {zetra::kPUSHV, 0, {{zetra::OperandHND, 0x20007, {}}}}, {zetra::kENDS, 0, {{zetra::OperandSHT, 0, {}}}}};
  const List decoded = zetra::DecodeInstructions(*view);
  EXPECT_EQ(zetra::FirstDifference(expected, decoded), std::nullopt)
      << zetra::DescribeInstruction(decoded, zetra::FirstDifference(expected, decoded).value_or(0));
}

TEST(CodeReadBack, AnOperandTheCodeAreaEndsInsideOfIsNoInstructionOfTheList) {
  // PUINT whose INT lacks its last word; PUSTR whose text runs past the code area.
  for (const std::vector<std::uint8_t>& code :
       {std::vector<std::uint8_t>{0, 5, 0, 0, 0, 1}, std::vector<std::uint8_t>{0, 8, 0, 9, 'a', 'b'}}) {
    zetra::CompiledScript script;
    script.Code = code;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(script.Write(image));
    const auto view = zetra::CompiledScriptView::Read(image);
    ASSERT_TRUE(view);
    const List decoded = zetra::DecodeInstructions(*view);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].Number, CodeInstruction::kCutShort);
    EXPECT_EQ(zetra::DescribeInstruction(decoded, 0), "an instruction the code area ends inside of");
  }
}

}  // namespace
