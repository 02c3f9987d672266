// The code of a compiled script read as instructions: the one reader of
// the instruction layout, through which the decompiler and the store check
// read code (the opcodes by name: base/tables/Opcodes.h, included here).
// Each instruction is read as its entry of the instruction table says
// (type, operand kind and size, the word between some instructions and
// their operand); a number, a real, a text, a variable or a branch distance
// comes out as a value.
//
// Offsets count from the first byte of the code area, as the layout aligns
// them; branch distances count instructions, not bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/tables/Opcodes.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

class TTreeNode;

// What an instruction's operand holds.
enum class OperandKind : std::uint8_t { None, Number, Real, Text, Variable, Branch };

// One instruction; its text and bytes are views of the script's bytes,
// which the ScriptCode it belongs to holds (its copies too).
struct CodeInstruction {
  std::uint16_t Opcode = 0;
  OperandKind Kind = OperandKind::None;
  std::uint8_t Width = 0;  // the bytes of a number or branch distance (2 or 4), of a real (8)
  bool HasWord = false;    // a word stands between the opcode and the operand
  std::uint8_t WordWidth = 0;  // the bytes of it read into Word (up to 4, the first ones)
  // Every byte no value takes (alignment, a text's end and padding, the
  // rest of a wide operand) is 0. When not, the instruction equals nothing
  // but the same bytes (Raw, kept only then).
  bool ZeroFill = true;
  std::uint16_t Slot = 0, Index = 0;  // a variable: class slot and variable index
  std::int32_t Word = 0;
  std::uint32_t Offset = 0;  // of the opcode, from the first code byte
  std::uint32_t Size = 0;    // every byte up to the next instruction, padding included
  std::int64_t Value = 0;    // a number (signed) or a branch distance
  std::uint64_t Bits = 0;    // a real, bit for bit
  std::string_view Text;     // a text's bytes
  std::span<const std::uint8_t> Raw;
};

struct ScriptCode {
  std::shared_ptr<const std::vector<std::uint8_t>> Bytes;  // the script, which the instructions view
  CompiledScriptHeader Header;
  // The instructions up to and with the first ENDS, or up to the first
  // that runs past the end of the file.
  std::vector<CodeInstruction> Instructions;
  bool Whole = true;               // no instruction runs past the end
  std::size_t TailOffset = 0;      // from the first code byte: where reading stopped
  std::vector<std::uint8_t> Tail;  // the bytes from there on (after ENDS, or the broken instruction)
};

// Reads the compiled script `bytes`; nullopt (the reason in `error`) when
// its header cannot be read.
[[nodiscard]] std::optional<ScriptCode> ReadScriptCode(std::span<const std::uint8_t> bytes, std::string* error);

// The opcode of the instruction `index` (from 0) of `code`: of one read, or,
// just past them, the one the tail begins with (what follows ENDS, or the
// instruction that runs past the end); -1 where fewer than two bytes are left.
[[nodiscard]] std::int32_t OpcodeAt(const ScriptCode& code, std::size_t index);

// A number, a call's number or a branch distance read as unsigned: the
// bytes of its width, the first four of a wider one.
[[nodiscard]] std::uint32_t UnsignedOperand(const CodeInstruction& instruction);

// The instruction numbered `number` (from 1) of a branch to be taken:
// number + 1 + distance (a distance is signed, over all the bytes of its
// width); 0 for an instruction that is no branch.
std::int64_t BranchTarget(const CodeInstruction& instruction, std::int64_t number);

// The variable names of the class of each class entry of a script's header
// (slot by slot), as found from the script's node the way the script object
// finds its classes; an entry whose class is not found has none.
using ClassVariables = std::vector<std::vector<std::string>>;
ClassVariables ClassVariableNames(const TTreeNode& node, const CompiledScriptHeader& header);

// The instruction as the listing writes it: its name and its operand
// ("PUINT 0xA", "PUSTR \"text\"", "BRA +2"), a variable as class and name
// when `header` and `variables` know it ("POPV gen.COUNT"), else as slot and
// index ("POPV 0:3"); the word between, when there is one, before the operand.
std::string InstructionText(const CodeInstruction& instruction, const CompiledScriptHeader* header = nullptr,
                            const ClassVariables* variables = nullptr);

// The name of an opcode in the instruction table, or "opcode XXXX".
std::string OpcodeName(std::uint16_t opcode);

}  // namespace vespera
