// The script codec's decompile, and the decoder's run over one script: its headers, the steps of
// each instruction in order, and its end.
#include "zetra/script/ScriptDecompiler.h"

#include <algorithm>
#include <optional>

#include "zetra/core/Crc32.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"
#include "zetra/script/InstructionDecoder.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

ScriptDecompiler::ScriptDecompiler() : decoder_(std::make_unique<decompiler::Decoder>()) {}

ScriptDecompiler::~ScriptDecompiler() = default;

void ScriptDecompiler::DecompileScript(RunContext& run, const ScriptOutputs& outputs, const ObjectEntry& script,
                                       std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  decoder_->Decompile(run, outputs, script, bytes, crc, verdict_.Refused, verdict_.Reason);
  if (run.Diag.FinalPass) verdict_ = {};  // each script's final decode has its own
}

int ScriptDecompiler::FirstErrorInstruction() const { return decoder_->LastFirstError().Instruction; }

std::size_t ScriptDecompiler::FirstErrorOffset() const { return decoder_->LastFirstError().Offset; }

const std::string& ScriptDecompiler::FirstErrorText() const { return decoder_->LastFirstError().Text; }

namespace decompiler {
namespace {

// The file name without its extension.
std::string StemOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// Whether a name field holds a name of plain bytes padded with `pad`.
bool PlainNameField(std::span<const std::uint8_t> field, std::uint8_t pad) {
  std::size_t n = 0;
  while (n < field.size() && field[n] > ' ' && field[n] != 0x7F) ++n;
  for (std::size_t k = n; k < field.size(); ++k)
    if (field[k] != pad) return false;
  return true;
}

// Whether the listing holds every byte of the script, as the assembler writes it back: the code
// area ends the file and is whole words, the default class field is a name of plain bytes (or
// none) padded with blanks, each class entry a name of plain bytes padded with zero bytes and a
// flag that is private or not. A script that breaks this is not listed: rebuilt from an untouched
// listing it would come back with other bytes.
bool ListingCarries(const CompiledScriptView& view, std::span<const std::uint8_t> bytes, std::string& why) {
  const std::size_t codeStart = kScriptHeaderSize + kScriptClassEntrySize * view.ClassCount();
  if (bytes.size() != codeStart + view.CodeSize()) {
    why = Format("%zu bytes past the code area, which the listing cannot hold",
                 bytes.size() - codeStart - view.CodeSize());
    return false;
  }
  if (view.CodeSize() % 2 != 0) {
    why = "an odd code size, which the listing cannot hold";
    return false;
  }
  if (!PlainNameField(bytes.subspan(2, kScriptClassNameField), ' ')) {
    why = "a default class field the listing cannot hold";
    return false;
  }
  for (std::size_t slot = 0; slot < view.ClassCount(); ++slot) {
    const auto entry = bytes.subspan(kScriptHeaderSize + kScriptClassEntrySize * slot, kScriptClassEntrySize);
    if (entry[0] == 0 || !PlainNameField(entry.first(kScriptClassNameField + 1), 0) ||
        (entry[17] != 0 && entry[17] != kPrivateClassFlag)) {
      why = Format("class entry %zu, which the listing cannot hold", slot + 1);
      return false;
    }
  }
  return true;
}

}  // namespace

Decoder::Decoder() { statement_.reserve(256); }

void Decoder::Decompile(RunContext& run, const ScriptOutputs& outputs, const ObjectEntry& script,
                        std::span<const std::uint8_t> bytes, std::uint32_t crc, bool refused,
                        const std::string& reason) {
  run_ = &run;
  out_ = outputs;
  // Nothing of the script decoded before names this one's errors.
  ResetPass();
  std::string error;
  const std::optional<CompiledScriptView> view = CompiledScriptView::Read(bytes, &error);
  if (!view || !ListingCarries(*view, bytes, error)) {
    ReportSource(kError, error::kSize, Format("%s: %s", script.Path.c_str(), error.c_str()).c_str());
    return;
  }
  refused_ = refused;
  reason_ = reason;
  script_ = &*view;
  scriptName_ = StemOf(script.FileName);
  defaultClass_ = script_->HasDefaultClass() ? std::string(script_->DefaultClassName()) : std::string();
  quillet_ = Has('I');
  // The decompiler's lines: 50 columns, or 90 after the hexadecimal columns of option `h`.
  style_ = CodeLineStyle{9, Has('h'), Has('h') ? std::size_t{90} : std::size_t{50}, true};
  if (FirstPass()) {
    parameterList_.clear();
    endsValue_ = 0;
    leftValues_.clear();
    for (auto& list : loops_.Headers) list.clear();
    marks_.LabelLines.fill(false);
  }
  WriteAssemblyHeader(script, crc);
  WriteSourceHeader(script, crc);
  DecodeAll();
  WriteEnd(script);
  script_ = nullptr;
}

void Decoder::DecodeAll() {
  InstructionDecoder decoder(*script_);
  while (!decoder.AtEnd()) {
    ++instruction_;
    instructionAt_ = decoder.Position();
    decoder.Next(in_);
    position_ = decoder.Position();  // the rules that look ahead read on from here
    const std::uint16_t number = static_cast<std::uint16_t>(in_.Number);
    WriteLinePrefix();
    statement_.clear();
    indentDelta_ = 0;
    const int topBefore = texts_.Top;
    DecodeOne(number);
    LeftValueStatement();
    lastLeftValue_ = statement_.empty() && texts_.Top > topBefore;
    PostProcessStatement();
    WriteStatement();
    CloseBlocks();
    // A comment the compiler wrote right after a value that has no statement yet (a switch's,
    // before its first case) is passed over by the rules that look back.
    if (comment_.Ended && comment_.AfterValue) {
      history_ = comment_.History;
      lastLeftValue_ = true;
    } else
      history_ = {number, history_[0], history_[1]};
    comment_.Ended = false;
  }
}

// The columns in front of an instruction's line: option `S`'s comment, option `i`'s counts, and
// the label or its blanks.
void Decoder::WriteLinePrefix() {
  std::string& prefix = scratch_;
  prefix.clear();
  if (Has('S')) prefix += "/*";
  if (Has('i'))
    prefix +=
        Format("(%02d)(%02d)(%02d)(%02d)(%02d) ", texts_.Top - kStackBase, static_cast<int>(arguments_.size()),
               static_cast<int>(loops_.ExitLabels.size()), texts_.Underflow, static_cast<int>(loops_.Limits.size()));
  const std::size_t at = static_cast<std::size_t>(instruction_);
  const bool labelled =
      instruction_ < kLabelCount && (marks_.BlockEnds[at] > 0 || marks_.Labels[at] > 0 || marks_.LabelLines[at]);
  if (labelled && FirstPass()) marks_.LabelLines[at] = true;
  if (labelled) {
    prefix += 'L';
    AppendDecimal(prefix, instruction_, 4);
    prefix += ": ";
  } else {
    prefix.append(7, ' ');
  }
  WriteAssembly(prefix);
}

void Decoder::ResetPass() {
  firstError_ = {};
  position_ = 0;
  instruction_ = 0;
  instructionAt_ = 0;
  history_ = {0, 0, 0};
  texts_.Reset();
  lastLeftValue_ = false;
  comment_.AfterValue = false;
  comment_.Ended = false;
  comment_.Deferred.clear();
  bodyStarted_ = false;
  lastTarget_.clear();
  indent_ = 1;
  indentDelta_ = 0;
  methodOpen_ = false;
  lastMethod_ = 0;
  marks_.BlockEnds.fill(0);
  marks_.Labels.fill(0);
  operand_.BranchDistance = 0;
  arguments_.clear();
  loops_.ExitLabels.clear();
  loops_.Kinds.clear();
  loops_.Limits.clear();
  loops_.Initialisations.clear();
  loops_.Steps.clear();
  loops_.Open = 0;
  loops_.HeaderCounts.fill(0);
  loops_.Depth = 0;
}

void Decoder::DecodeOne(std::uint16_t number) {
  // Read on past the code's end, its operands would be other code than the script holds.
  if (in_.CutShort) {
    const OpcodeRow* opcode = FindOpcode(number);
    const OperatorRow* op = FindOperator(number);
    ReportAssembly(kError, error::kSize,
                   Format("%s in the instruction at code offset 0x%04zX: the code area ends inside its operand",
                          opcode ? opcode->Mnemonic
                          : op   ? op->Mnemonic
                                 : "?",
                          2 * instructionAt_)
                       .c_str());
  }
  if (const OperatorRow* row = FindOperator(number)) {
    DecodeOperator(number, *row);
  } else if (const OpcodeRow* row = FindOpcode(number)) {
    DecodeInstruction(number, *row);
  } else if (number >= kFirstSysCallNumber && number <= kLastSysCallNumber) {
    if (number > kLastLowSysCallNumber) ReportSource(kWarning, warning::kFunctionCount);
    if (const SysCallRow* row = SysCallTable.RowOfNumber(number)) DecodeSysCall(number, *row);
  } else {
    WriteAssembly(PrintInstruction(in_, style_) + "\n", 1);
    ReportAssembly(kWarning, warning::kOpcodeUnknown);
  }
}

void Decoder::LeftValueStatement() {
  if (FirstPass() || quillet_ || !statement_.empty() || texts_.Top <= kStackBase || texts_.Top > kStackSlots) return;
  const auto slot = static_cast<std::size_t>(texts_.Top - 1);
  if (texts_.WrittenAt[slot] != instruction_ ||
      std::find(leftValues_.begin(), leftValues_.end(), LeftValue{instruction_, texts_.Top - 1}) == leftValues_.end())
    return;
  // The compiler reads a value in brackets as a statement that pushes it and leaves it there.
  const std::string& value = texts_.S(texts_.Top - 1);
  Assign(statement_, (Enclosed(value) ? value : "(" + value + ")") + ";");
  PushExprText(1);
}

void Decoder::WriteEnd(const ObjectEntry& script) {
  // The values nothing took, each by the instruction that finished it.
  if (FirstPass() && !texts_.Overflowed)
    for (int k = kStackBase; k < texts_.Top && k < kStackSlots; ++k)
      if (texts_.WrittenAt[static_cast<std::size_t>(k)] > 0)
        leftValues_.push_back({texts_.WrittenAt[static_cast<std::size_t>(k)], k});
  WriteDeferredComments();
  if (keepingBlock_) {
    keepingBlock_ = false;
    const std::uint32_t crc = Crc32(reinterpret_cast<const std::uint8_t*>(blockText_.data()), blockText_.size());
    blockText_.clear();
    // Reported at the mark's line, which names why.
    run_->Diag.Report(run_->ListingName(".ccc"), run_->ListingLine, kError, error::kSourceNotFaithful,
                      Format("%s: %s", script.FileName.c_str(), reason_.c_str()).c_str());
    WriteSource(Format("//#Refused %08X %s\n", crc, reason_.c_str()), 1);
  }
  if (quillet_) WriteSource("/*");
  WriteSource("} // End     " + script.Path);
  if (quillet_) WriteSource("*/");
  WriteSource("\n", 1);
  WriteAssembly("\n", 1);
  if (loops_.Open != 0) ReportBoth(kError, error::kParenthesis);
  if (texts_.Top > kStackBase) {
    // The value nobody took: the instruction that pushed the first one left.
    const std::size_t from = texts_.PushedAt[static_cast<std::size_t>(kStackBase)];
    const std::string left =
        Format("%d values left on the stack at the end, the first pushed by the instruction at code offset 0x%04zX",
               texts_.Top - kStackBase, 2 * from);
    ReportAssembly(kError, error::kStackOverflow, left.c_str());
  } else if (texts_.Top != kStackBase) {
    ReportAssembly(kError, error::kStackOverflow);
  }
}

}  // namespace decompiler
}  // namespace zetra
