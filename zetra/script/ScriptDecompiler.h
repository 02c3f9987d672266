// The script decompiler: turns each compiled script of the volume into a block of the assembly
// listing (".cod") and a block of the source listing (".ccc").
//
// The decoder works by symbolic execution: an array of expression texts runs beside the machine's
// stack, the PA instructions gather the arguments of the next system call, and if/else blocks,
// switch/case, loops, methods and the script's own parameters are rebuilt from the branch patterns
// the compiler produces. Every script is decoded twice: the first decode only collects the loop
// headers, the parameter list and the ENDS value that the second one writes.
//
// Some rules read the slot just above the stack's top, which still holds the last text pushed
// there; the stack is therefore a fixed array of slots that keep their texts. Every table and stack
// is bounded: a text, stack, argument list or loop table that would overflow gets error E0001 and
// an empty text instead.
#pragma once

#include <array>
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

namespace zetra {

class ScriptDecompiler : public ScriptCodec {
 public:
  static constexpr int kStackSlots = 200;
  static constexpr int kStackBase = 30;   // S[30] is the bottom; S[11] .. S[29] hold "param13" .. "param01"
  static constexpr std::size_t kTextLimit = 2499;
  static constexpr int kLabelCount = 2000;  // labels and block ends of instructions 1 .. 1,999
  static constexpr int kLoopDepths = 10;
  static constexpr int kHeadersPerDepth = 2000;
  static constexpr int kLoopStackSlots = 200;
  static constexpr int kArgumentSlots = 64;
  static constexpr int kUnderflowLimit = 50;

  ScriptDecompiler();

  // Assembling comes with the assembler; until then a compile run leaves scripts alone.
  void CompileListing(RunContext&, std::FILE*) override {}
  void DecompileScript(RunContext& run, const ScriptOutputs& outputs, const ObjectEntry& script,
                       std::span<const std::uint8_t> bytes, std::uint32_t crc) override;

 protected:
  // What the final decode of a script says of its source block: a block that does not give the
  // script's code back ends with the line "//#Refused %08X %s" (the CRC-32 of the block's text
  // from its "#Script" line to the line before the mark, and why), with error E0038 against it.
  // A compile takes nothing back from such a block while the text above the mark is unchanged.
  struct SourceVerdict {
    bool Refused = false;
    std::string Reason;
  };
  void SetSourceVerdict(SourceVerdict verdict) { verdict_ = std::move(verdict); }
  const SourceVerdict& LastSourceVerdict() const { return verdict_; }
  // The first error the last decode reported: its instruction (from 1; 0 for none) and the code
  // offset of that instruction.
  int FirstErrorInstruction() const { return firstErrorInstruction_; }
  std::size_t FirstErrorOffset() const { return firstErrorOffset_; }
  // That error: its code and detail ("E0037 BRK in the instruction at code offset ...").
  const std::string& FirstErrorText() const { return firstErrorText_; }

 private:
  // One pass.
  void ResetPass();
  void WriteAssemblyHeader(const ObjectEntry& script, std::uint32_t crc);
  void WriteSourceHeader(const ObjectEntry& script, std::uint32_t crc);
  void DecodeOne(std::uint16_t number);
  void PostProcessStatement();
  void WriteStatement();
  void WriteDeferredComments();
  void CloseBlocks();
  void WriteEnd(const ObjectEntry& script);
  // The final decode: a value nothing takes, finished by this instruction, becomes its statement.
  void LeftValueStatement();

  // The three decoders.
  void DecodeInstruction(int number, const OpcodeRow& row);
  void DecodeOperator(int number, const OperatorRow& row);
  void DecodeSysCall(int number, const SysCallRow& row);

  // The operands of the instruction just read as statements write them (x_), and as the listing
  // writes what their values do not say: a handle's names, a branch's distance where no line
  // holds its target, a text cut at the limit.
  void OperandTexts();
  void ShortText(const CodeOperand& operand);
  void IntText(const CodeOperand& operand);
  void RealOperandText(const CodeOperand& operand);
  void TextOperand(CodeOperand& operand);
  void HandleOperand(CodeOperand& operand, bool ownKind);
  void BranchOperand(CodeOperand& operand);
  void Conditions(int number, int distance, int target);
  void CompareBranch(int number, int target);
  void ElseBranch(int target);
  void MethodStart(std::uint16_t method);
  void LoopHead(int distance, int target);
  void LoopNext();
  void LoopTest(int number);
  void ScriptParameter(int number);
  void AnnotateModuleLoad();
  // Option `r`: counts a file the script names (see ReferenceCount::Track).
  void TrackReference(const std::string& text, const char* extension, int kind = ReferenceCount::kFromScript);
  // Option `r`: the files named by the arguments of the system calls that load or open them.
  void TrackCallReferences(int number);
  // Whether looking the row's name up gives this number back (not an earlier row of that name).
  bool NameLeadsBack(int number, const SysCallRow& row);
  void FinishLine(std::string& line, const char* description);
  // Ends an instruction line of `lines` lines so far: options `O` (the statement) and `S`, then writes it.
  void EndLine(std::string& line, int lines);

  // State helpers.
  std::string& S(int index);
  void PushExprText(int n);
  // Whether `text` is past the limit of a slot: reported then, and the slot emptied.
  bool TooLong(std::string& slot, const std::string& text);
  void Assign(std::string& slot, std::string&& text);
  void Assign(std::string& slot, const std::string& text);
  void NoteWrite(const std::string& slot);
  void CountLabel(std::array<int, kLabelCount>& counts, int target);
  void AddArgument(std::string text, bool moved = false);
  // Error E0037: the instruction has no source form that gives it back.
  void NoSourceForm(const char* mnemonic, const char* why);
  void LeftAtEnd(const char* mnemonic);
  void Push(std::vector<std::string>& stack, const std::string& text, const char* what);
  std::string Pop(std::vector<std::string>& stack);
  bool FirstPass() const;

  // Output.
  void WriteAssembly(const std::string& text, int lines = 0);
  void WriteSource(const std::string& text, int lines = 0);
  // Notes the first error of the script; the detail an error is reported with (naming its
  // instruction).
  const char* NoteError(int kind, int code, const char* detail);
  void ReportSource(int kind, int code, const char* detail = nullptr);
  void ReportAssembly(int kind, int code, const char* detail = nullptr);
  void ReportBoth(int kind, int code, const char* detail = nullptr);

  std::uint16_t PeekWord(std::size_t ahead) const { return script_->Word(position_ + ahead); }
  bool Has(char option) const { return run_->Opt.Has(option); }

  RunContext* run_ = nullptr;
  ScriptOutputs out_;
  const CompiledScriptView* script_ = nullptr;
  std::string scriptName_;  // the file name without its extension
  std::string defaultClass_;
  bool quillet_ = false;

  // Decoder state (reset every pass).
  CodeInstruction in_;   // the instruction being decoded, as read
  std::string x_;        // its operand as statements write it
  CodeLineStyle style_;  // of the listing's lines
  std::size_t position_ = 0;  // the word after it
  std::size_t instructionAt_ = 0;  // the word position of the instruction being decoded
  int instruction_ = 0;
  std::array<int, 3> history_{};
  std::array<std::string, kStackSlots> stack_;
  std::string spare_;
  std::string line_;     // the listing line of the instruction being decoded
  std::string scratch_;  // a text on its way to a listing
  int top_ = kStackBase;
  int underflow_ = 0;
  bool bodyStarted_ = false;  // an instruction other than a parameter's store was decoded
  bool lastLeftValue_ = false;  // the last instruction pushed a value and wrote no statement
  std::array<int, 3> commentHistory_{};  // the history before the jump over a comment
  bool commentEnded_ = false;            // the instruction just decoded ended a comment
  bool commentAfterValue_ = false;       // that comment came right after a value without a statement
  std::vector<std::string> deferredComments_;
  std::array<std::size_t, kStackSlots> pushedAt_{};  // the word position of the instruction that pushed each slot
  std::array<int, kStackSlots> writtenAt_{};  // the instruction that last wrote each slot's text
  std::string errorDetail_;
  std::string lastTarget_;
  std::string statement_;
  int indent_ = 1;
  int indentDelta_ = 0;
  bool methodOpen_ = false;
  int lastMethod_ = 0;
  std::array<int, kLabelCount> blockEnds_{};
  std::array<int, kLabelCount> labels_{};
  // The instructions the first pass wrote a label line for: a branch of the final pass names its
  // target by that label, and by its signed distance where no line holds the target.
  std::array<bool, kLabelCount> labelLines_{};
  int branchDistance_ = 0;
  HandleNames handle_;           // the names of the last HND operand read
  std::int16_t shortValue_ = 0;  // the last SHT operand read
  struct Argument {
    std::string Text;
    bool Moved = false;  // handed over by PAMOV
  };
  std::vector<Argument> arguments_;
  std::vector<std::string> exitLabels_, limits_, initialisations_, steps_;
  std::vector<char> loopKinds_;  // of every open loop: 'c' counted, 'w' tested at its head, 'd' at its end
  int openLoops_ = 0;
  std::array<std::vector<std::string>, kLoopDepths> headers_;
  std::array<std::size_t, kLoopDepths> headerCounts_{};
  int depth_ = 0;

  std::array<std::int8_t, kLastSysCallNumber - kFirstSysCallNumber + 1> nameLeadsBack_{};
  int nameCachePatched_ = -1;

  // Kept from the first pass to the second.
  std::string parameterList_;
  int endsValue_ = 0;
  // The instructions that finish a value nothing takes (left on the stack at the script's end):
  // the final decode writes each as a statement of its own, "(value);", where it is finished.
  struct LeftValue {
    int Instruction = 0;
    int Slot = 0;
    bool operator==(const LeftValue&) const = default;
  };
  std::vector<LeftValue> leftValues_;
  bool stackOverflowed_ = false;  // the texts passed the stack's slots: they no longer follow the values

  SourceVerdict verdict_;
  int firstErrorInstruction_ = 0;
  std::size_t firstErrorOffset_ = 0;
  std::string firstErrorText_;
  bool keepingBlock_ = false;  // the final decode keeps the block's source text for its mark
  std::string blockText_;
};

}  // namespace zetra
