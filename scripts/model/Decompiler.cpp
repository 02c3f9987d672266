#include "scripts/model/Decompiler.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/TextLines.h"
#include "scripts/model/DecompilerDecoder.h"
#include "scripts/model/PCodeAssembler.h"

namespace vespera {

namespace decompiler {

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

bool Decoder::Run() {
  std::string error;
  auto code = ReadScriptCode(script_.Bytes(), &error);
  if (!code) return Fail(error);
  code_ = std::move(*code);
  // Each text is written into one buffer, sized from the code so that it
  // seldom grows: the listing takes about ten bytes per byte of code (a
  // line per instruction and a comment per statement), the source one or two.
  const std::size_t size = code_.Bytes->size(), codeStart = code_.Header.CodeStart;
  const std::size_t codeBytes = size > codeStart ? size - codeStart : 0;
  listing_.reserve(1024 + codeBytes * 12);
  source_.reserve(1024 + codeBytes * 2);
  Header(code_.Header);
  const std::vector<CodeInstruction>& instructions = code_.Instructions;
  while (static_cast<std::size_t>(decoded_) < instructions.size()) {
    const CodeInstruction& ins = instructions[static_cast<std::size_t>(decoded_)];
    if (!Instruction(ins.Opcode, &ins, ins.Offset)) return false;
  }
  if (!code_.Whole) {
    // The instruction that runs past the end is named (and refused) as
    // far as its opcode tells, then the run fails on its operand.
    const std::int32_t opcode = OpcodeAt(code_, instructions.size());
    if (opcode < 0) return Fail("The script ends inside an instruction.");
    return Instruction(opcode, nullptr, code_.TailOffset);
  }
  End();
  return true;
}

bool Decoder::Fail(const std::string& why) {
  script_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  " + why);
  return false;
}

// An instruction whose meaning the source cannot carry: an error with
// its name and its code offset, and the source ends there with a line
// naming it, which no compile takes. The code listing goes on to the end.
// The instruction is then decoded for the listing as usual.
void Decoder::Refuse(std::size_t at, const std::string& name, const std::string& why) {
  if (refused_) return;
  refused_ = true;
  const std::string text =
      name + " at code offset 0x" + UpperHexText(static_cast<std::uint32_t>(at), 4) + ": " + why + ".";
  script_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  " + text);
  ++errors_;
  refusedSource_ = source_ + "\t#Refused: " + text + "\r\n";
}

void Decoder::Header(const CompiledScriptHeader& h) {
  std::vector<std::string> lines = {"#Script " + script_.Name + "()", "{"};
  if (!script_.DefaultClass.empty()) lines.push_back("#Default Class " + script_.DefaultClass);
  for (const TNomClas& c : h.Entries)
    lines.push_back((c.Kind == kPrivateClassKind ? "#Private Class " : "#Public Class ") + c.Name);
  if (!h.Entries.empty()) lines.push_back("");
  for (const std::string& l : lines) {
    source_ += l;
    source_ += "\r\n";
    listing_ += l;
    listing_ += "\r\n";
  }
  sourceLines_ = static_cast<int>(lines.size()) + 1;
}

// One instruction: its operand read, the value it leaves or the
// statement it makes, the blocks its label closes or it opens, its line of
// the listing and of the source. False when the script ends inside it
// (`read` is nullptr) or a bound is passed.
bool Decoder::Instruction(std::int32_t opcode, const CodeInstruction* read, std::size_t at) {
  Step st(opcode, read, at, decoded_ + 1);
  noSourceLine_ = false;
  if ((!st.known || st.entry->Undefined) && options_.ShowDialogs)
    script_.Messages.push_back("Warning Message, Line " + std::to_string(sourceLines_) + ":  " +
                               Msg(kMsgUnknownFunction) + " " + UpperHexText(static_cast<std::uint32_t>(opcode), 4));
  if (WithoutSourceForm(opcode)) Refuse(st, "this instruction has no source form");
  if (!ReadOperand(st)) return Fail("The script ends inside an instruction.");
  CheckElementReads(st);
  CheckLoopControl(st);
  // The POP that closes a comment group drops the comment's text, which
  // was never pushed: it takes no value (an empty one would read as a
  // parameter of the script).
  if (opcode == POP && lastOpcode_ == PUSTR && opcodeBeforeLast_ == NOP) st.pop = 0;
  HandOverParameter(st);
  ForStepTest(st);
  if (st.unless) UnlessCondition(st);
  StatementFromTemplate(st);
  // A system call takes the whole stack: an abs value not handed to it
  // by PAMOV is a statement before it.
  if (opcode >= kFirstSystemCall) AbsStatements();
  // A system call takes the values handed to it even where the table
  // gives it none, as the compiler hands over whatever it is given.
  if (opcode >= kFirstSystemCall && st.known && !st.entry->Undefined && st.pop == 0 && !values_.Empty()) st.pop = 1;
  ComposeOperator(st);
  TakeValues(st);
  CheckValuesLeft(st);
  CallOfWholeStack(st);
  CloseLoopHeader(st);
  LeaveValue(st);
  CloseBlocksAtLabel(st);
  std::string statement = FinishStatement(st);
  OpenBlock(st, statement);
  WriteListingLine(st);
  if (!noSourceLine_) WriteStatement(st, statement);
  return NextInstruction(st);
}

// The history of opcodes, the else block and the loop start's label that
// the next instructions look at, and the indent of the next line.
bool Decoder::NextInstruction(const Step& st) {
  // The jump of a while loop's start to its condition (the loop's body
  // begins right after it), and the jump that begins an else.
  jumpIntoBody_ = st.opcode == BRA &&
                  (st.statementTemplate == "else"sv || (lastOpcode_ == PLOOP && loopStartTarget_ == st.number + 1));
  if (st.opcode == PLOOP) loopStartTarget_ = ParseLabel(st.operand);
  braTargetBeforeLast_ = lastBraTarget_;
  lastBraTarget_ = st.opcode == BRA ? ParseLabel(st.operand) : 0;
  opcodeBeforeLast_ = lastOpcode_;
  lastOpcode_ = st.opcode;
  if (st.statementTemplate == "else"sv) {
    blocks_.Push("else");
    RemoveOne(labels_, st.number);
    RemoveOne(plainLabels_, st.number);
    ++indent_;
  }
  if (st.opcode == PLOOP) {
    const std::size_t us = st.operand.rfind('_');
    if (us != std::string::npos && std::atoll(st.operand.c_str() + us + 1) > 0) {
      AddLabel(plainLabels_, std::atoll(st.operand.c_str() + us + 1));
      afterLoopStart_ = true;
    }
  }
  if (st.shift > 0) ++indent_;
  ++decoded_;
  if (overflow_) return Fail("The script is too deeply nested or has too many labels.");
  return true;
}

void Decoder::End() {
  AbsStatements();
  // A branch past the last instruction: the listing gets its label after
  // the end; the source has no form for it.
  for (const auto& [target, from] : branchFrom_) {
    if (target <= decoded_) continue;
    listing_ += "lbl_" + std::to_string(target) + ":\r\n";
    Refuse(from.first, from.second, "a branch past the end of the script has no source form");
  }
  if (refused_) {
    source_ = std::move(refusedSource_);
    blocks_.Clear();
  }
  while (!blocks_.Empty()) {
    --indent_;
    if (!blocks_.TopIs("method")) {
      AppendIndent();
      source_ += "}\r\n";
    }
    blocks_.Pop();
  }
  AppendCrLfLines(source_, script_.Source);
  script_.Source.push_back("}");
  AppendCrLfLines(listing_, script_.PCode);
  script_.PCode.push_back("}");
  script_.CurrentOpcode = lastOpcode_;
  script_.PreviousOpcode = opcodeBeforeLast_;
  // Every message line of the run is a warning or an error. The classes
  // not found were reported when the script was read; with dialogs they
  // count as errors of the run.
  const int warnings = static_cast<int>(script_.Messages.size()) - errors_;
  const int classErrors = options_.ShowDialogs ? script_.MissingClasses : 0;
  script_.Messages.emplace_back();
  script_.Messages.push_back(CompileStamp());
  script_.Messages.emplace_back();
  AppendCounters(script_.Messages, std::max(warnings, 0), errors_ + classErrors);
}

}  // namespace decompiler

using decompiler::Decoder;

bool Decompile(TMHWScript& script, const DecompileOptions& options) {
  TMHWScript scratch;  // collects the texts so that a failed run appends nothing
  scratch.Name = script.Name;
  scratch.DefaultClass = script.DefaultClass;
  scratch.ClassRefs = script.ClassRefs;
  scratch.MissingClasses = script.MissingClasses;
  scratch.Data = script.Data;
  scratch.DataSize = script.DataSize;
  scratch.Node = script.Node;
  std::vector<std::unique_ptr<TMHWClass>> borrowed = std::move(script.Classes);
  scratch.Classes = std::move(borrowed);
  scratch.Panel = std::move(script.Panel);
  Decoder decoder(scratch, options);
  const bool ok = decoder.Run();
  script.Classes = std::move(scratch.Classes);
  script.Panel = std::move(scratch.Panel);
  auto moveAll = [](std::vector<std::string>& to, std::vector<std::string>& from) {
    if (to.empty())
      to = std::move(from);
    else
      to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  };
  moveAll(script.Messages, scratch.Messages);
  if (ok) {
    moveAll(script.Source, scratch.Source);
    moveAll(script.PCode, scratch.PCode);
  }
  script.CurrentOpcode = scratch.CurrentOpcode;
  script.PreviousOpcode = scratch.PreviousOpcode;
  script.Decompiled = ok;
  script.SourceRefused = ok && decoder.Refused();
  return ok;
}

std::vector<std::string> DecompileToSource(const TTreeNode& node, bool nameConstants) {
  auto script = TMHWScript::Create(const_cast<TTreeNode*>(&node), false, nullptr);
  if (!script) return {};
  DecompileOptions options;
  options.NameConstants = nameConstants;
  if (!Decompile(*script, options)) return {};
  return script->Source;
}

}  // namespace vespera
