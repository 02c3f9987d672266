// The decoder of Zetra's script decompiler: one pass over a script's instructions that writes its
// block of the assembly listing (".cod") and of the source listing (".ccc") together.
//
// It works by symbolic execution: an array of expression texts runs beside the machine's stack,
// the PA instructions gather the arguments of the next system call, and if/else blocks,
// switch/case, loops, methods and the script's own parameters are rebuilt from the branch
// patterns the compiler produces. Every script is decoded twice: the first decode only collects
// the loop headers, the parameter list and the ENDS value that the second one writes.
//
// Some rules read the slot just above the stack's top, which still holds the last text pushed
// there; the stack is therefore a fixed array of slots that keep their texts. Every table and stack
// is bounded: a text, stack, argument list or loop table that would overflow gets error E0001 and
// an empty text instead.
//
// The class's work is split by job, each file defining its part:
//   ScriptDecompiler.cpp       the run over a script: the steps of each instruction, the end
//   DecompilerOperands.cpp     each operand as statements write it and as the listing does
//   DecompilerStatements.cpp   the statements and values of the primary opcodes
//   DecompilerExpressions.cpp  the values and statements of the operators
//   DecompilerCalls.cpp        system calls: arguments, names, references, annotations
//   DecompilerBlocks.cpp       labels, conditions, else, switch ends, methods and loops
//   DecompilerListing.cpp      the listings' text: headers, lines, statements, messages
//   DecompilerTexts.cpp        the expression texts (ExpressionTexts) and the bounded stacks
// Only those files and ScriptDecompiler.h include this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zetra/core/ScriptPass.h"
#include "zetra/script/ClassSymbols.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/script/Instruction.h"
#include "zetra/script/InstructionPrinter.h"
#include "zetra/tables/BytecodeTables.h"

namespace zetra::decompiler {

inline constexpr int kStackSlots = 200;
inline constexpr int kStackBase = 30;  // S[30] is the bottom; S[11] .. S[29] hold "param13" .. "param01"
inline constexpr std::size_t kTextLimit = 2499;
inline constexpr int kLabelCount = 2000;  // labels and block ends of instructions 1 .. 1,999
inline constexpr int kLoopDepths = 10;
inline constexpr int kHeadersPerDepth = 2000;
inline constexpr int kLoopStackSlots = 200;
inline constexpr int kArgumentSlots = 64;
inline constexpr int kUnderflowLimit = 50;
inline constexpr int kParameterTexts = 20;  // "param00" .. "param13" in S[30] down to S[11]

inline constexpr int kWarning = static_cast<int>(MessageKind::Warning);
inline constexpr int kError = static_cast<int>(MessageKind::Error);

inline bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Whether `text` stands in one pair of brackets, or is a name with its brackets after it ("ABS(x)"),
// so that the compiler reads it as one value; texts between double quotes hold no bracket that counts.
bool Enclosed(const std::string& text);

// The operands of the instruction being decoded, as statements write them and what their values
// say beside.
struct OperandState {
  std::string Expression;  // the operand as statements write it
  HandleNames Handle;      // the names of the last HND operand read
  std::int16_t Short = 0;  // the last SHT operand read
  int BranchDistance = 0;  // the last OF7 operand read, as a distance
};

// Where branches lead: the blocks that close before an instruction, the plain labels, and the
// instructions the first pass wrote a label line for (a branch of the final pass names its target
// by that label, and by its signed distance where no line holds the target).
struct BranchMarks {
  std::array<int, kLabelCount> BlockEnds{};
  std::array<int, kLabelCount> Labels{};
  std::array<bool, kLabelCount> LabelLines{};
};

// The loops open at an instruction and the headers the first pass stores for the final one.
struct LoopState {
  std::vector<std::string> ExitLabels, Limits, Initialisations, Steps;
  std::vector<char> Kinds;  // of every open loop: 'c' counted, 'w' tested at its head, 'd' at its end
  int Open = 0;
  std::array<std::vector<std::string>, kLoopDepths> Headers;
  std::array<std::size_t, kLoopDepths> HeaderCounts{};
  int Depth = 0;
};

// A comment the compiler wrote right after a value that has no statement yet (a switch's, before
// its first case): the history before the jump over it, and the comments written after the
// statement.
struct CommentState {
  std::array<int, 3> History{};
  bool Ended = false;       // the instruction just decoded ended a comment
  bool AfterValue = false;  // that comment came right after a value without a statement
  std::vector<std::string> Deferred;
};

// The first error the last decode reported: its instruction (from 1; 0 for none), the code offset
// of that instruction, and its code and detail ("E0037 BRK in the instruction at code offset ...").
struct FirstError {
  int Instruction = 0;
  std::size_t Offset = 0;
  std::string Text;
};

// The instructions that finish a value nothing takes (left on the stack at the script's end):
// the final decode writes each as a statement of its own, "(value);", where it is finished.
struct LeftValue {
  int Instruction = 0;
  int Slot = 0;
  bool operator==(const LeftValue&) const = default;
};

// The expression texts beside the machine's stack (DecompilerTexts.cpp): slots S[0] .. S[199]
// that keep their texts above the top (some rules read the slot just above it), the top T (S[T-1]
// is the top value; kStackBase when empty), how often a value below the base was taken, and for
// each slot the instruction that pushed it and the one that last wrote its text.
class ExpressionTexts {
 public:
  ExpressionTexts();
  // Every slot emptied but the script's own parameters: S[30 - k] holds "param%02X" of k.
  void Reset();
  // Slot `index`; outside the slots an empty text.
  std::string& S(int index);
  // The index of the slot that `text` is, or -1.
  int SlotOf(const std::string& text) const;

  int Top = kStackBase;
  int Underflow = 0;
  std::array<std::size_t, kStackSlots> PushedAt{};  // the word position of the instruction that pushed each slot
  std::array<int, kStackSlots> WrittenAt{};         // the instruction that last wrote each slot's text
  bool Overflowed = false;  // the texts passed the stack's slots: they no longer follow the values

 private:
  std::array<std::string, kStackSlots> slots_;
  std::string spare_;
};

class Decoder {
 public:
  Decoder();

  // One decode of `script` (the first or the final one, as the run's diagnostics say). `refused`
  // and `reason`: the final decode marks the block "//#Refused" with that reason.
  void Decompile(RunContext& run, const ScriptOutputs& outputs, const ObjectEntry& script,
                 std::span<const std::uint8_t> bytes, std::uint32_t crc, bool refused, const std::string& reason);
  const FirstError& LastFirstError() const { return firstError_; }

 private:
  // The run (ScriptDecompiler.cpp).
  void ResetPass();
  void DecodeAll();
  void WriteLinePrefix();
  void DecodeOne(std::uint16_t number);
  // The final decode: a value nothing takes, finished by this instruction, becomes its statement.
  void LeftValueStatement();
  void WriteEnd(const ObjectEntry& script);

  // Operands (DecompilerOperands.cpp): the operands of the instruction just read as statements
  // write them, and as the listing writes what their values do not say: a handle's names, a
  // branch's distance where no line holds its target, a text cut at the limit.
  void OperandTexts();
  void ShortText(const CodeOperand& operand);
  void IntText(const CodeOperand& operand);
  void RealOperandText(const CodeOperand& operand);
  void TextOperand(CodeOperand& operand);
  void HandleOperand(CodeOperand& operand, bool ownKind);
  void BranchOperand(CodeOperand& operand);

  // Statements (DecompilerStatements.cpp): the primary opcodes by group, each true when it took
  // the instruction.
  void DecodeInstruction(int number, const OpcodeRow& row);
  bool ScriptFlow(int number, const OpcodeRow& row);
  bool StackValues(int number, int& effect);
  bool Stores(int number, int& effect);
  void Assignment();
  void DropValue(int& effect);
  void ScriptCall(const OpcodeRow& row);
  bool Parameters(int number, const OpcodeRow& row);
  void Branches(int number);
  void ScriptParameter(int number);
  // Error E0037: the instruction has no source form that gives it back.
  void NoSourceForm(const char* mnemonic, const char* why);
  void LeftAtEnd(const char* mnemonic);

  // Expressions (DecompilerExpressions.cpp).
  void DecodeOperator(int number, const OperatorRow& row);
  void OperatorOperands(int number, const char*& format);

  // System calls (DecompilerCalls.cpp).
  void DecodeSysCall(int number, const SysCallRow& row);
  std::string CallArguments(int number, const SysCallRow& row, std::string& call);
  void AddArgument(std::string text, bool moved = false);
  // Whether looking the row's name up gives this number back (not an earlier row of that name).
  bool NameLeadsBack(int number, const SysCallRow& row);
  // Option `r`: counts a file the script names (see ReferenceCount::Track).
  void TrackReference(const std::string& text, const char* extension, int kind = ReferenceCount::kFromScript);
  // Option `r`: the files named by the arguments of the system calls that load or open them.
  void TrackCallReferences(int number);
  void AnnotateModuleLoad();

  // Blocks (DecompilerBlocks.cpp).
  void CountLabel(std::array<int, kLabelCount>& counts, int target);
  void Conditions(int number, int distance, int target);
  void CompareBranch(int number, int target);
  void ElseBranch(int target);
  void MethodStart(std::uint16_t method);
  void LoopHead(int distance, int target);
  void TakeHeader();
  void LoopNext();
  void LoopTest(int number);
  void StoreHeader(std::string header);
  void CloseBlocks();

  // The listings' text (DecompilerListing.cpp).
  void WriteAssemblyHeader(const ObjectEntry& script, std::uint32_t crc);
  void WriteSourceHeader(const ObjectEntry& script, std::uint32_t crc);
  void PostProcessStatement();
  void WriteStatement();
  void WriteDeferredComments();
  void FinishLine(std::string& line, const char* description);
  // Ends an instruction line of `lines` lines so far: options `O` (the statement) and `S`, then writes it.
  void EndLine(std::string& line, int lines);
  void WriteAssembly(const std::string& text, int lines = 0);
  void WriteSource(const std::string& text, int lines = 0);
  // Notes the first error of the script; the detail an error is reported with (naming its
  // instruction).
  const char* NoteError(int kind, int code, const char* detail);
  void ReportSource(int kind, int code, const char* detail = nullptr);
  void ReportAssembly(int kind, int code, const char* detail = nullptr);
  void ReportBoth(int kind, int code, const char* detail = nullptr);

  // The expression texts and bounded stacks (DecompilerTexts.cpp).
  std::string& S(int index) { return texts_.S(index); }
  void PushExprText(int n);
  // Whether `text` is past the limit of a slot: reported then, and the slot emptied.
  bool TooLong(std::string& slot, const std::string& text);
  void Assign(std::string& slot, std::string&& text);
  void Assign(std::string& slot, const std::string& text);
  void NoteWrite(const std::string& slot);
  void Push(std::vector<std::string>& stack, const std::string& text, const char* what);
  std::string Pop(std::vector<std::string>& stack);

  bool FirstPass() const { return !run_->Diag.FinalPass; }
  std::uint16_t PeekWord(std::size_t ahead) const { return script_->Word(position_ + ahead); }
  bool Has(char option) const { return run_->Opt.Has(option); }

  RunContext* run_ = nullptr;
  ScriptOutputs out_;
  const CompiledScriptView* script_ = nullptr;
  std::string scriptName_;  // the file name without its extension
  std::string defaultClass_;
  bool quillet_ = false;

  // Decoder state (reset every pass).
  CodeInstruction in_;  // the instruction being decoded, as read
  OperandState operand_;
  CodeLineStyle style_;            // of the listing's lines
  std::size_t position_ = 0;       // the word after it
  std::size_t instructionAt_ = 0;  // the word position of the instruction being decoded
  int instruction_ = 0;
  std::array<int, 3> history_{};
  ExpressionTexts texts_;
  std::string line_;            // the listing line of the instruction being decoded
  std::string scratch_;         // a text on its way to a listing
  bool bodyStarted_ = false;    // an instruction other than a parameter's store was decoded
  bool lastLeftValue_ = false;  // the last instruction pushed a value and wrote no statement
  CommentState comment_;
  std::string errorDetail_;
  std::string lastTarget_;
  std::string statement_;
  int indent_ = 1;
  int indentDelta_ = 0;
  bool methodOpen_ = false;
  int lastMethod_ = 0;
  BranchMarks marks_;
  struct Argument {
    std::string Text;
    bool Moved = false;  // handed over by PAMOV
  };
  std::vector<Argument> arguments_;
  LoopState loops_;

  std::array<std::int8_t, kLastSysCallNumber - kFirstSysCallNumber + 1> nameLeadsBack_{};
  int nameCachePatched_ = -1;

  // Kept from the first pass to the second.
  std::string parameterList_;
  int endsValue_ = 0;
  std::vector<LeftValue> leftValues_;

  bool refused_ = false;  // the final decode marks the block
  std::string reason_;
  FirstError firstError_;
  bool keepingBlock_ = false;  // the final decode keeps the block's source text for its mark
  std::string blockText_;
};

}  // namespace zetra::decompiler
