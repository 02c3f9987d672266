// The decoder's operands: each instruction's operand read as source text
// and as the listing writes it, variables named, branch targets labelled.
#include "scripts/model/DecompilerDecoder.h"

#include <cmath>
#include <cstring>

#include "base/tables/VariableTypes.h"
#include "scripts/model/ScriptConstants.h"
#include "scripts/model/VariableKinds.h"

namespace vespera::decompiler {

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

bool Decoder::ReadOperand(Step& st) {
  if (!st.ins) return false;
  const CodeInstruction& ins = *st.ins;
  if (st.primary && st.entry->par == "char"sv) return ReadText(st, ins.Text);
  if (st.primary) return ReadNumberOrVariable(st, ins);
  if (st.entry->type == "secondary"sv) {  // operators: no operand
    listedOperand_.clear();
    return true;
  }
  if (st.jump || st.loop) return ReadBranch(st, ins);
  return ReadCallOperand(st, ins);
}

// PUSTR and PASTR: the text's bytes. After NOP and a jump it is a
// comment line.
bool Decoder::ReadText(Step& st, std::string_view bytes) {
  // The listing carries a line feed as "\n" and every other byte as it is.
  std::string listed;
  listed.reserve(bytes.size());
  for (char c : bytes) {
    if (c == '\n')
      listed += "\\n";
    else
      listed += c;
  }
  if (lastOpcode_ == NOP && opcodeBeforeLast_ == BRA) {
    // A comment line is read back up to its line end, as it is.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if ((c < 0x20 && c != '\n' && c != '\t') || (c == '\\' && i + 1 < bytes.size() && bytes[i + 1] == 'n'))
        Refuse(st, "a comment holding the byte 0x" + UpperHexText(c, 2) + " has no source form");
    }
    if (!bytes.empty() && bytes[0] == '#') Refuse(st, "a comment beginning with # has no source form");
    st.push = 0;
    st.line = "//" + listed;
    currentBlock_ = blocks_.Pop();
  }
  listedOperand_ = ListingStringText(bytes);
  st.operand.assign(1, '"');
  st.operand += SourceStringText(bytes);
  st.operand += '"';
  return true;
}

// The other pushes and pops: a number (SHT, INT or DBL), a variable
// (class slot and index), or no operand.
bool Decoder::ReadNumberOrVariable(Step& st, const CodeInstruction& ins) {
  if (st.intOperand) {
    if (ins.Kind == OperandKind::Real) {
      double value;
      std::memcpy(&value, &ins.Bits, sizeof value);
      if (!std::isfinite(value)) Refuse(st, "a real that is not a finite number has no source form");
      st.operand = RealSourceText(value);
      st.realListed = RealListingText(value);
    } else if (ins.Width == 2) {
      st.operand = NumberText(static_cast<std::int16_t>(ins.Value));
    } else {
      st.operand = NumberText(static_cast<std::int32_t>(UnsignedOperand(ins)));
    }
  } else if (st.entry->par == "var"sv) {
    ReadVariable(ins.Slot, ins.Index);
    st.operand = variable_;
  }
  listedOperand_ = st.realListed.empty() ? st.operand : st.realListed;
  return true;
}

// Names the variable `index` of the class in `slot` ("Class.name") and
// keeps its kind and type.
void Decoder::ReadVariable(std::uint32_t slot, std::uint32_t index) {
  variable_ = ClassText(slot);
  const bool found = slot < script_.Classes.size() && script_.Classes[slot];
  variableKind_ = VarKind::Unknown;
  if (found && index < script_.Classes[slot]->Variables.size()) {
    const TVariables& var = script_.Classes[slot]->Variables[index];
    variableKind_ = IsNumericVariable(var)  ? (IsArrayVariable(var) ? VarKind::NumberArray : VarKind::Number)
                    : IsMemoryVariable(var) ? (IsMemoryCell(var) ? VarKind::MemoryCell : VarKind::Memory)
                                            : VarKind::Other;
    variable_ += var.Name;
    variableTypes_.Push(var.VarType < kVariableTypeCount ? VariableTypeTable[var.VarType].type : std::string());
  } else {
    variable_ += "UnknownVariable" + UpperHexText(index, 4);
    script_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  Invalid Variable " +
                               variable_);
    ++errors_;
  }
}

std::string Decoder::ClassText(std::uint32_t slot) const {
  if (slot < script_.Classes.size() && script_.Classes[slot]) return script_.ClassRefs[slot].Name + ".";
  return "UnknownClass" + UpperHexText(slot, 4) + ".";
}

// Jumps, conditional branches and loop instructions: the distance to the
// target, which gets a label; where the target closes a block it is
// listed as a plain label too when no block end is written there.
bool Decoder::ReadBranch(Step& st, const CodeInstruction& ins) {
  const std::int32_t opcode = st.opcode;
  // The distance as the reader reads it: signed, whatever its width.
  const std::int64_t distance = ins.Value;
  const std::int64_t target = BranchTarget(ins, st.number);
  // A target already passed can no longer get its label: the listing
  // keeps the branch's own offset, which the assembler takes as it is.
  st.operand = target < st.number ? std::to_string(distance) : "lbl_" + std::to_string(target);
  st.absTest = opcode == TBGE && lastOpcode_ == DUP && distance == 1 && NextOpcode(st) == NEG;
  if ((opcode == TBEQ || BranchComparison(opcode)) && !st.absTest) {
    if (target <= st.number)
      Refuse(st, "a branch backwards has no source form");
    else
      st.unless = opcode != TBEQ;
  }
  if (st.loop) {
    AddLabel(labels_, target);
    if (opcode == PLOOP) AddLabel(plainLabels_, target);
  } else if (st.absTest) {
    AddLabel(labels_, target);
    AddLabel(plainLabels_, target);
    noSourceLine_ = true;
  } else if (opcode == BRA) {
    AddLabel(labels_, target);
    // An else begins after three jumps: the first over the second, the
    // second over the third (the if part's end and the else's start), the
    // third past the else. Only that third jump is the else: a jump that
    // follows two others by chance (an if part ending in an else, then
    // the end of an outer if part) is none.
    const bool elseJump = lastOpcode_ == BRA && opcodeBeforeLast_ == BRA && braTargetBeforeLast_ == st.number &&
                          lastBraTarget_ == st.number + 1;
    if (distance != 1 || elseJump) {
      if (currentBlock_ == "if"sv && elseJump) {
        st.statementTemplate = "else";
        currentBlock_.clear();
      } else {
        noSourceLine_ = true;
        AddLabel(plainLabels_, target);
      }
    } else {
      noSourceLine_ = true;
      AddLabel(plainLabels_, target);
    }
  } else {
    AddLabel(labels_, target);
    AddLabel(plainLabels_, target);
  }
  listedOperand_ = st.operand;
  // A jump without a line of its own is part of a comment, an if with
  // else, or a loop; any other the source would lose.
  if (opcode == BRA && noSourceLine_) {
    const std::int32_t after = NextOpcode(st);
    if (!(after == BRA || after == NOP || lastOpcode_ == BRA || lastOpcode_ == PLOOP ||
          (lastOpcode_ >= TLEQ && lastOpcode_ <= TLLE)))
      Refuse(st, "a jump that no statement gives has no source form");
  }
  return true;
}

// Whether the marker `st` (NOP or HLT 1 after a jump) opens a comment:
// the jump goes past it, the text after it and the POP that drops the
// text. A method's start or end after the jump of an else or a loop is a
// statement of its own.
bool Decoder::CommentAfter(const Step& st) const {
  const auto text = static_cast<std::size_t>(st.number);  // the index of the instruction after it
  return lastBraTarget_ == st.number + 3 && OpcodeAt(code_, text) == PUSTR && text < code_.Instructions.size() &&
         OpcodeAt(code_, text + 1) == POP;
}

// Calls and the other instructions of type "function": a number operand
// (a method's number, a return value) when the entry has one.
bool Decoder::ReadCallOperand(Step& st, const CodeInstruction& ins) {
  if (st.intOperand) {
    const std::uint32_t v = UnsignedOperand(ins);
    if ((st.opcode == NOP || st.opcode == HLT) && v == 1 && lastOpcode_ == BRA && CommentAfter(st)) {
      noSourceLine_ = true;
      st.pop = 0;
      st.shift = 0;
    } else if (!values_.Push(UpperHexText(v, 4))) {
      overflow_ = true;
    }
    st.operand = NumberText(static_cast<std::int32_t>(v));
  }
  listedOperand_ = st.operand;
  return true;
}

}  // namespace vespera::decompiler
