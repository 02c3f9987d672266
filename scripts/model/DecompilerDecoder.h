// The decoder of the built-in decompiler: one pass over a script's
// instructions that writes its code listing and its source together. Its
// work is split by job over the files named below, each defining its part
// of the class; Decompiler.cpp runs it (Decompile). Only those files
// include this header.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/text/HexText.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/DecompilerStacks.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptObject.h"

namespace vespera::decompiler {

using namespace std::string_view_literals;

constexpr std::size_t kMaxLabels = 65536;
// Marks on expression texts whose value no source expression gives: the
// value a DUP repeats, and the address PUADR pushes. Only the instructions
// of the pattern that the compiler writes around them (a for loop's set-up
// and step, an abs) take them; any other use has no source form. Every
// byte below 0x20 of a string is written as an escape, so the marks never
// stand in a text of their own.
constexpr char kRepeated = '\x01';
constexpr char kAddress = '\x02';
// The mark of an abs value not yet taken: the compiler's own "abs(x);"
// statement leaves its value on the stack, where no later instruction
// takes it.
constexpr char kAbsValue = '\x03';

// Instructions that no statement or expression of the source gives.
bool WithoutSourceForm(std::int32_t opcode);

// The comparison of a condition that branches past its block: the branch
// is taken when the comparison holds (nullptr: not such a branch).
const char* BranchComparison(std::int32_t opcode);
// The instruction number of a branch's listed target "lbl_N" (0 for an offset).
std::int64_t ParseLabel(const std::string& k);

// The first or the last '#' of `text` that stands outside double quotes (npos: none).
std::size_t MarkOutsideQuotes(const std::string& text, bool last);
// The word between an instruction and its operand (JSR, EVSET, EVCLR,
// PAVAL, PAREF): the source has no form for it, the compiler writes the
// usual one. The listing shows any other before the operand, so that the
// listing assembles back to it.
std::uint32_t UsualWordBeforeOperand(std::int32_t opcode);
std::string WithWordBeforeOperand(std::int32_t opcode, std::uint32_t word, const std::string& operand);

class Decoder {
 public:
  Decoder(TMHWScript& script, const DecompileOptions& options) : script_(script), options_(options) {}
  bool Refused() const { return refused_; }
  // Reads the script and writes its listing and source; false when it
  // cannot be read or a bound is passed.
  bool Run();

 private:
  enum class VarKind { Unknown, Number, NumberArray, Memory, MemoryCell, Other };

  // What one instruction carries from the reading of its operand to the
  // lines it writes.
  struct Step {
    Step(std::int32_t code, const CodeInstruction* read, std::size_t offset, std::int64_t instructionNumber)
        : opcode(code), ins(read), at(offset), number(instructionNumber) {
      known = opcode < kInstructionCount;
      if (!known) {  // an opcode past the table reads as an undefined call
        fallback.emplace();
        fallback->name = "func" + UpperHexText(static_cast<std::uint32_t>(opcode), 4);
        fallback->type = "function";
        fallback->comment = "????";
      }
      entry = known ? &InstructionTable[static_cast<std::size_t>(opcode)] : &*fallback;
      primary = entry->type == "primary"sv;
      jump = entry->type == "jump"sv;
      loop = entry->type == "loop"sv;
      function = entry->type == "function"sv;
      intOperand = entry->par == "int"sv;
      statementTemplate = entry->mnem;
      push = entry->push;
      pop = entry->pop;
      shift = entry->shift;
      modpush = entry->modpush;
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    std::int32_t opcode;
    const CodeInstruction* ins;  // as read; nullptr for one that runs past the end
    std::size_t at;              // the instruction's offset from the first code byte
    std::int64_t number;         // counted from 1: the label a branch to it names
    std::optional<TAsmInstr> fallback;
    const TAsmInstr* entry = nullptr;
    bool known = false, primary = false, jump = false, loop = false, function = false, intOperand = false;
    std::string_view statementTemplate;
    int push = 0, pop = 0, shift = 0, modpush = 0;
    std::string operand;                // the operand as source text
    std::string line;                   // the statement as it is built
    std::string realListed;             // a real as the listing writes it
    std::optional<et::Value> composed;  // the value an operator leaves
    std::string altLine;                // an element written with its indexes' other texts
    bool unless = false;                // a branch past its block on a comparison
    bool absTest = false;               // the TBGE of the compiler's abs pattern
    bool parameter = false;             // a value handed to the next call
    bool labelWritten = false;
  };
  void Refuse(const Step& st, const std::string& why) { Refuse(st.at, st.entry->name, why); }
  void AppendIndent() { source_.append(static_cast<std::size_t>(std::max(indent_, 0)), '\t'); }
  // The opcode of the instruction after `st`; -1 past the script's end.
  std::int32_t NextOpcode(const Step& st) const { return OpcodeAt(code_, static_cast<std::size_t>(st.number)); }

  // ---- the run: the header, one instruction after another, the end (Decompiler.cpp)
  bool Fail(const std::string& why);
  void Refuse(std::size_t at, const std::string& name, const std::string& why);
  void Header(const CompiledScriptHeader& h);
  bool Instruction(std::int32_t opcode, const CodeInstruction* read, std::size_t at);
  bool NextInstruction(const Step& st);
  void End();

  // ---- operands (DecompilerOperands.cpp)
  std::string ClassText(std::uint32_t slot) const;
  bool ReadOperand(Step& st);
  bool ReadText(Step& st, std::string_view bytes);
  bool ReadNumberOrVariable(Step& st, const CodeInstruction& ins);
  void ReadVariable(std::uint32_t slot, std::uint32_t index);
  bool ReadBranch(Step& st, const CodeInstruction& ins);
  bool CommentAfter(const Step& st) const;
  bool ReadCallOperand(Step& st, const CodeInstruction& ins);

  // ---- forms the source has not (DecompilerChecks.cpp)
  static bool Marked(std::string_view text);
  void RefuseMarked(const Step& st, std::string_view text);
  void CheckElementReads(const Step& st);
  void CheckLoopControl(const Step& st);
  void CheckValuesLeft(const Step& st);

  // ---- calls and their arguments (DecompilerCalls.cpp)
  void Substitute(std::int32_t opcode, std::size_t position, std::size_t count, std::string& value);
  void NameNumber(std::string& value);
  void DeclareParameter(std::string& l);
  void HandOverParameter(Step& st);
  void CallOfWholeStack(Step& st);
  static et::Context CallContext(std::int32_t opcode);
  static void RemoveSpareMarks(std::string& l);

  // ---- branches, loops and blocks (DecompilerBlocks.cpp)
  void AddLabel(std::multiset<std::int64_t>& list, std::int64_t t);
  void RemoveOne(std::multiset<std::int64_t>& list, std::int64_t t);
  void ForStepTest(Step& st);
  void UnlessCondition(Step& st);
  void CloseLoopHeader(Step& st);
  void CloseBlocksAtLabel(Step& st);
  void AppendLabel(std::int64_t number);
  void OpenBlock(const Step& st, std::string& statement);

  // ---- values and expressions (DecompilerExpressions.cpp)
  et::Value PopValue();
  void LeaveValue(Step& st);
  et::Value ElementValue(std::string text, std::int32_t next, std::uint8_t indexContexts) const;
  std::string Placed(const Step& st, et::Value v, et::Context context, bool operatorFollows = false);
  bool ComposeOperator(Step& st);
  bool ComposePeek(Step& st);
  static const char* BinaryOperator(std::int32_t opcode);

  // ---- statements and the lines of both texts (DecompilerStatements.cpp)
  void AbsStatements();
  void PutLast(std::string& l, const std::string& w);
  void StatementFromTemplate(Step& st);
  void TakeValues(Step& st);
  std::string FinishStatement(Step& st);
  void WriteListingLine(const Step& st);
  void WriteStatement(const Step& st, const std::string& statement);
  void CompoundOrPlain(std::string& l, const std::string& k, const std::string& w);

  TMHWScript& script_;
  DecompileOptions options_;
  ScriptCode code_;               // the script's code as read
  std::int64_t decoded_ = 0;      // instructions decoded before this one
  std::int32_t lastOpcode_ = -1;  // the instruction before this one
  std::int32_t opcodeBeforeLast_ = -1;
  std::string source_, listing_;  // the texts, lines ended by CR LF
  std::size_t lastLineAt_ = 0;    // where the last whole source line starts
  std::int64_t lastLineBy_ = -1;  // the instruction that wrote it
  int sourceLines_ = 3;           // the source line now written, for messages
  int indent_ = 1;
  int errors_ = 0;
  ValueStack values_;                        // the expression texts of the values on the stack
  TStringStack forParts_;                    // a loop's start, bound, step and variable, as they are taken
  TStringStack blocks_;                      // the open blocks: "method", "loop", "if", "else"
  TypeHistory variableTypes_;                // the types of the variable operands
  std::string currentBlock_;                 // the block an else may follow ("if"), or empty
  std::multiset<std::int64_t> labels_;       // instruction numbers that branches lead to
  std::multiset<std::int64_t> plainLabels_;  // those of them that close no block
  std::string variable_;                     // the last variable operand, "Class.name"
  std::string listedOperand_;                // the operand as the listing writes it
  std::map<std::int64_t, std::pair<std::size_t, std::string>> branchFrom_;  // target: the first branch to it
  std::vector<std::string> takenValues_;  // the values a call takes, first pushed first
  bool refused_ = false;
  std::string refusedSource_;                            // the source up to a refused instruction
  VarKind variableKind_ = VarKind::Unknown;              // of the last variable operand
  VarKind indexedKind_ = VarKind::Unknown;               // of the variable of the last IN1 or IN2
  std::uint8_t elementContexts_ = et::kEveryContext;     // where the indexes of the last IN1 or IN2 read back
  std::uint8_t elementAltContexts_ = et::kEveryContext;  // the same, of the indexes written otherwise
  std::int32_t forTest_ = op::TLGE;                      // the test of the for loop being closed
  bool noSourceLine_ = false;                            // this instruction writes no source line
  bool forHeaderOpen_ = false;                           // a for header waits for its loop's start
  bool afterLoopStart_ = false;                          // the instruction before was a loop's start
  bool jumpIntoBody_ = false;             // the instruction before jumped over a while's start or into an else
  std::int64_t loopStartTarget_ = 0;      // where the last loop start leads
  std::int64_t lastBraTarget_ = 0;        // where the instruction before jumped, when it was BRA
  std::int64_t braTargetBeforeLast_ = 0;  // the same of the one before it
  bool overflow_ = false;
};

}  // namespace vespera::decompiler
