#include "zetra/script/ScriptDecompiler.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/InstructionDecoder.h"
#include "zetra/script/InstructionPrinter.h"
#include "zetra/script/SourceCompiler.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {
namespace {

constexpr int kWarning = static_cast<int>(MessageKind::Warning);
constexpr int kError = static_cast<int>(MessageKind::Error);

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The file name without its extension.
std::string StemOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// Fills a C or Quillet template: "%s" takes the next text, "%%" stands for "%".
std::string FillTemplate(const char* format, std::initializer_list<const std::string*> texts) {
  std::string result;
  auto next = texts.begin();
  for (const char* c = format; *c; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      if (next != texts.end()) result += **next++;
      ++c;
    } else if (c[0] == '%' && c[1] == '%') {
      result += '%';
      ++c;
    } else {
      result += *c;
    }
  }
  return result;
}

// Whether `text` stands in one pair of brackets, or is a name with its brackets after it ("ABS(x)"),
// so that the compiler reads it as one value; texts between double quotes hold no bracket that counts.
bool Enclosed(const std::string& text) {
  std::size_t k = 0;
  while (k < text.size() && (std::isalnum(static_cast<unsigned char>(text[k])) || text[k] == '_' || text[k] == '$')) ++k;
  if (k == text.size() || text[k] != '(' || text.back() != ')') return false;
  int depth = 0;
  bool quoted = false;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return k + 1 == text.size();
  }
  return false;
}

// A value the compiler reads as one operand after a unary operator: a variable or element, or a
// text in brackets. A number, real, text or constant right after "-" or "!" would be read with
// the operator folded into it (a negative number pushed), so it goes into brackets.
std::string UnaryOperand(const std::string& text) {
  if (text.empty() || Enclosed(text)) return text;
  const auto first = static_cast<unsigned char>(text[0]);
  if (std::isalpha(first) || first == '_') return text;
  return "(" + text + ")";
}

// Whether the step of a loop, "v += n", is a negative whole number, which the compiler pushes
// with its sign.
bool CountsDown(const std::string& step) {
  const std::size_t at = step.find(" += -");
  if (at == std::string::npos) return false;
  const std::string number = step.substr(at + 5);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

// Whether a system call's name is one word the compiler reads as that name.
bool PlainName(const char* name) {
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (const char* c = name; *c != '\0'; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
  return true;
}

// The hint of option `Q` for a statement.
const char* BetterHint(const std::string& s) {
  if (Contains(s, " == ") && Contains(s, "(!(")) return " //# _BETTER_ (a != b)";
  if (Contains(s, " != ") && Contains(s, "(!(")) return " //# _BETTER_ (a == b)";
  if (Contains(s, "!= 0)")) return " //# _BETTER_ (a)";
  if (Contains(s, "== 0)")) return " //# _BETTER_ (!a)";
  if (Contains(s, "!!(")) return " //# _BETTER_ (a)";
  if (Contains(s, "Copy_Mem2I(") && Contains(s, ", 0x2);")) return " //# _BETTER_ a = peeks(b,c)";
  if (Contains(s, "Copy_Mem2I(") && Contains(s, ", 0x4);")) return " //# _BETTER_ a = peeki(b,c)";
  if (Contains(s, "Copy_Mem2I(") && (Contains(s, ", 0x1);") || Contains(s, ", 1);")))
    return " //# _BETTER_ a = b[c]";
  return nullptr;
}

}  // namespace

ScriptDecompiler::ScriptDecompiler() {
  for (std::string& slot : stack_) slot.reserve(64);
  statement_.reserve(256);
}

bool ScriptDecompiler::FirstPass() const { return !run_->Diag.FinalPass; }

std::string& ScriptDecompiler::S(int index) {
  if (index >= 0 && index < kStackSlots) return stack_[static_cast<std::size_t>(index)];
  spare_.clear();  // outside the slots every text is empty
  return spare_;
}

bool ScriptDecompiler::TooLong(std::string& slot, const std::string& text) {
  if (text.size() <= kTextLimit) return false;
  ReportAssembly(kError, error::kStackOverflow, text.c_str());
  slot.clear();
  return true;
}

void ScriptDecompiler::Assign(std::string& slot, std::string&& text) {
  NoteWrite(slot);
  if (!TooLong(slot, text)) slot = std::move(text);
}

void ScriptDecompiler::Assign(std::string& slot, const std::string& text) {
  NoteWrite(slot);
  if (!TooLong(slot, text)) slot.assign(text);  // the slot keeps its room
}

void ScriptDecompiler::NoteWrite(const std::string& slot) {
  if (&slot >= stack_.data() && &slot < stack_.data() + stack_.size())
    writtenAt_[static_cast<std::size_t>(&slot - stack_.data())] = instruction_;
}

void ScriptDecompiler::PushExprText(int n) {
  if (top_ - n >= kStackBase) {
    const int previous = top_;
    top_ -= n;
    for (int k = std::max(previous, 0); k < top_ && k < kStackSlots; ++k) pushedAt_[static_cast<std::size_t>(k)] = instructionAt_;
    if (top_ > kStackSlots && previous <= kStackSlots) {
      ReportAssembly(kError, error::kStackOverflow, "expression stack");
      stackOverflowed_ = true;
    }
    return;
  }
  // The script takes a value it did not push: one of its own parameters.
  if (underflow_ == kUnderflowLimit) {
    ReportAssembly(kError, error::kStackOverflow);
    return;
  }
  ++underflow_;
  S(kStackBase - 1) = std::string(S(kStackBase - 1 - underflow_));
}

void ScriptDecompiler::CountLabel(std::array<int, kLabelCount>& counts, int target) {
  if (target >= 1 && target < kLabelCount) ++counts[static_cast<std::size_t>(target)];
}

void ScriptDecompiler::AddArgument(std::string text, bool moved) {
  if (static_cast<int>(arguments_.size()) >= kArgumentSlots) {
    ReportAssembly(kError, error::kStackOverflow, "argument list");
    return;
  }
  arguments_.push_back({{}, moved});
  Assign(arguments_.back().Text, std::move(text));
}

// A value or a parameter that nothing took when the script or a method ends
// has no statement: the source would lose it.
// Only the instruction right before the end is looked at: the stack count
// of this decoder is a text count, not the machine's.
void ScriptDecompiler::LeftAtEnd(const char* mnemonic) {
  const int last = history_[0];
  bool value = (last >= kPUSHT && last <= kPUSHV) || last == kPUADV || last == kDUP;
  if (const OperatorRow* row = last >= kADD ? FindOperator(last) : nullptr) value = row->Statement == 0;
  if (value && top_ > kStackBase) NoSourceForm(mnemonic, "a value left on the stack at its end");
  if (!arguments_.empty() && ((last >= kPAMOV && last <= kPATAB) || last == kPAREF))
    NoSourceForm(mnemonic, "a parameter left for no call at its end");
}

void ScriptDecompiler::NoSourceForm(const char* mnemonic, const char* why) {
  ReportBoth(kError, error::kNoSourceForm,
             Format("%s in the instruction at code offset 0x%04zX: %s", mnemonic, 2 * instructionAt_, why).c_str());
}

void ScriptDecompiler::Push(std::vector<std::string>& stack, const std::string& text, const char* what) {
  if (static_cast<int>(stack.size()) >= kLoopStackSlots) {
    ReportAssembly(kError, error::kStackOverflow, what);
    return;
  }
  stack.push_back(text);
}

std::string ScriptDecompiler::Pop(std::vector<std::string>& stack) {
  if (stack.empty()) return {};
  std::string text = std::move(stack.back());
  stack.pop_back();
  return text;
}

void ScriptDecompiler::WriteAssembly(const std::string& text, int lines) {
  out_.Assembly->Write(text);
  if (keepingBlock_ && out_.Assembly == out_.Source) blockText_ += text;
  run_->AssemblyLine += lines;
}

void ScriptDecompiler::WriteSource(const std::string& text, int lines) {
  out_.Source->Write(text);
  if (keepingBlock_) blockText_ += text;
  run_->ListingLine += lines;
}

const char* ScriptDecompiler::NoteError(int kind, int code, const char* detail) {
  if (kind != kError) return detail;
  if (firstErrorInstruction_ == 0) {
    firstErrorInstruction_ = std::max(instruction_, 1);
    firstErrorOffset_ = 2 * instructionAt_;
    firstErrorText_ = Format("E%04d", code);
    if (detail && *detail) firstErrorText_ += " " + std::string(detail).substr(0, 300);
  }
  // Every error of a script names the instruction it was met at, unless its text does.
  if (instruction_ == 0 || (detail && std::strstr(detail, "code offset"))) return detail;
  errorDetail_ = detail && *detail ? std::string(detail) + " " : std::string();
  errorDetail_ += Format("(instruction %d at code offset 0x%04zX)", instruction_, 2 * instructionAt_);
  return errorDetail_.c_str();
}

void ScriptDecompiler::ReportSource(int kind, int code, const char* detail) {
  detail = NoteError(kind, code, detail);
  run_->Diag.Report(run_->ListingName(".ccc"), run_->ListingLine, kind, code, detail);
}

void ScriptDecompiler::ReportAssembly(int kind, int code, const char* detail) {
  detail = NoteError(kind, code, detail);
  run_->Diag.Report(run_->ListingName(".cod"), run_->AssemblyLine, kind, code, detail);
}

void ScriptDecompiler::ReportBoth(int kind, int code, const char* detail) {
  detail = NoteError(kind, code, detail);
  run_->Diag.ReportTwice(run_->ListingName(".ccc"), run_->ListingLine, run_->ListingName(".cod"),
                         run_->AssemblyLine, kind, code, detail);
}

// ---------------------------------------------------------------------------------------------
// One pass over one script.

namespace {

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
  auto plainName = [](std::span<const std::uint8_t> field, std::uint8_t pad) {
    std::size_t n = 0;
    while (n < field.size() && field[n] > ' ' && field[n] != 0x7F) ++n;
    for (std::size_t k = n; k < field.size(); ++k)
      if (field[k] != pad) return false;
    return true;
  };
  if (!plainName(bytes.subspan(2, kScriptClassNameField), ' ')) {
    why = "a default class field the listing cannot hold";
    return false;
  }
  for (std::size_t slot = 0; slot < view.ClassCount(); ++slot) {
    const auto entry = bytes.subspan(kScriptHeaderSize + kScriptClassEntrySize * slot, kScriptClassEntrySize);
    if (entry[0] == 0 || !plainName(entry.first(kScriptClassNameField + 1), 0) ||
        (entry[17] != 0 && entry[17] != kPrivateClassFlag)) {
      why = Format("class entry %zu, which the listing cannot hold", slot + 1);
      return false;
    }
  }
  return true;
}

}  // namespace

void ScriptDecompiler::DecompileScript(RunContext& run, const ScriptOutputs& outputs, const ObjectEntry& script,
                                       std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  run_ = &run;
  out_ = outputs;
  std::string error;
  const std::optional<CompiledScriptView> view = CompiledScriptView::Read(bytes, &error);
  if (!view || !ListingCarries(*view, bytes, error)) {
    ReportSource(kError, error::kSize, Format("%s: %s", script.Path.c_str(), error.c_str()).c_str());
    if (!FirstPass()) verdict_ = {};
    return;
  }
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
    for (auto& list : headers_) list.clear();
    labelLines_.fill(false);
  }
  ResetPass();
  WriteAssemblyHeader(script, crc);
  WriteSourceHeader(script, crc);
  InstructionDecoder decoder(*script_);
  while (!decoder.AtEnd()) {
    ++instruction_;
    instructionAt_ = decoder.Position();
    decoder.Next(in_);
    position_ = decoder.Position();  // the rules that look ahead read on from here
    const std::uint16_t number = static_cast<std::uint16_t>(in_.Number);
    std::string& prefix = scratch_;
    prefix.clear();
    if (Has('S')) prefix += "/*";
    if (Has('i'))
      prefix += Format("(%02d)(%02d)(%02d)(%02d)(%02d) ", top_ - kStackBase, static_cast<int>(arguments_.size()),
                       static_cast<int>(exitLabels_.size()), underflow_, static_cast<int>(limits_.size()));
    const std::size_t at = static_cast<std::size_t>(instruction_);
    const bool labelled = instruction_ < kLabelCount && (blockEnds_[at] > 0 || labels_[at] > 0 || labelLines_[at]);
    if (labelled && FirstPass()) labelLines_[at] = true;
    if (labelled) {
      prefix += 'L';
      AppendDecimal(prefix, instruction_, 4);
      prefix += ": ";
    } else {
      prefix.append(7, ' ');
    }
    WriteAssembly(prefix);
    statement_.clear();
    indentDelta_ = 0;
    const int topBefore = top_;
    DecodeOne(number);
    LeftValueStatement();
    lastLeftValue_ = statement_.empty() && top_ > topBefore;
    PostProcessStatement();
    WriteStatement();
    CloseBlocks();
    // A comment the compiler wrote right after a value that has no statement yet (a switch's,
    // before its first case) is passed over by the rules that look back.
    if (commentEnded_ && commentAfterValue_) {
      history_ = commentHistory_;
      lastLeftValue_ = true;
    } else
      history_ = {number, history_[0], history_[1]};
    commentEnded_ = false;
  }
  WriteEnd(script);
  script_ = nullptr;
  if (!FirstPass()) verdict_ = {};  // each script's final decode has its own
}

void ScriptDecompiler::ResetPass() {
  firstErrorInstruction_ = 0;
  firstErrorOffset_ = 0;
  firstErrorText_.clear();
  position_ = 0;
  instruction_ = 0;
  history_ = {0, 0, 0};
  for (int k = 0; k < kStackSlots; ++k) stack_[static_cast<std::size_t>(k)].clear();
  for (int k = 0; k < 20; ++k) {
    std::string& slot = stack_[static_cast<std::size_t>(kStackBase - k)];
    slot.assign("param");
    AppendHex(slot, static_cast<unsigned>(k), 2);
  }
  top_ = kStackBase;
  writtenAt_.fill(0);
  stackOverflowed_ = false;
  underflow_ = 0;
  lastLeftValue_ = false;
  commentAfterValue_ = false;
  commentEnded_ = false;
  deferredComments_.clear();
  bodyStarted_ = false;
  lastTarget_.clear();
  indent_ = 1;
  indentDelta_ = 0;
  methodOpen_ = false;
  lastMethod_ = 0;
  blockEnds_.fill(0);
  labels_.fill(0);
  branchDistance_ = 0;
  arguments_.clear();
  exitLabels_.clear();
  loopKinds_.clear();
  limits_.clear();
  initialisations_.clear();
  steps_.clear();
  openLoops_ = 0;
  headerCounts_.fill(0);
  depth_ = 0;
}

void ScriptDecompiler::WriteAssemblyHeader(const ObjectEntry& script, std::uint32_t crc) {
  if (Has('S')) WriteAssembly("/*");
  WriteAssembly(";--------------------------------------------------------\n", 1);
  // Names with a blank stand quoted: the assembler takes them whole.
  WriteAssembly(Format("#Volume %s\n", ListWord(run_->Volume).c_str()), 1);
  WriteAssembly(Format("#Module %s\n", ListWord(script.Module).c_str()), 1);
  WriteAssembly(Format("#Script %s\n", ListWord(script.FileName).c_str()), 1);
  WriteAssembly(Format("#CRC32  %08X\n", crc), 1);
  WriteAssembly("\n", 1);
  if (script_->HasDefaultClass())
    WriteAssembly("Default " + std::string(script_->DefaultClassField()) + "\n", 1);
  for (std::size_t slot = 0; slot < script_->ClassCount(); ++slot)
    WriteAssembly((script_->ClassIsPrivate(slot) ? "Private " : "Public  ") + std::string(script_->ClassName(slot)) + "\n",
                  1);
  WriteAssembly("\n", 1);
  if (Has('S')) WriteAssembly("*/");
}

void ScriptDecompiler::WriteSourceHeader(const ObjectEntry& script, std::uint32_t crc) {
  WriteSource("\n\n", 2);
  if (quillet_) WriteSource("/*\n");
  const std::string parameters = parameterList_.size() > 2 ? parameterList_.substr(2) : std::string();
  // The text a refusal mark covers begins here.
  keepingBlock_ = !FirstPass() && verdict_.Refused;
  blockText_.clear();
  WriteSource("#Script " + ScriptNameInSource(script.FileName) + "(" + parameters + ")\n", 1);
  WriteSource("{\n", 1);
  WriteSource("// Source  " + script.Path + "\n", 1);
  const auto& applications = run_->Applications.Entries();
  for (std::size_t k = 0; k < applications.size() && k < ApplicationTable::kCapacity; ++k) {
    const ApplicationEntry& application = applications[k];
    if (application.Module.empty()) break;
    if (application.Module != script.Module) continue;
    if (application.CpiInit == script.FileName) WriteSource("// CpiInit Module " + application.Module + "\n", 1);
    if (application.CpiEnd == script.FileName) WriteSource("// CpiEnd  Module " + application.Module + "\n", 1);
  }
  WriteSource("#Volume " + ListWord(run_->Volume) + "\n", 1);
  WriteSource("#Module " + ListWord(script.Module) + "\n", 1);
  WriteSource(Format("#CRC32  %08X\n", crc), 1);
  WriteSource(Format("#ENDS   %d\n", endsValue_), 1);
  WriteSource("\n", 1);
  if (!defaultClass_.empty()) WriteSource("Default " + defaultClass_ + "\n", 1);
  for (std::size_t slot = 0; slot < script_->ClassCount(); ++slot)
    WriteSource((script_->ClassIsPrivate(slot) ? "Private " : "Public  ") + std::string(script_->ClassName(slot)) + "\n",
                1);
  if (quillet_) WriteSource("*/\n");
  if (Has('e'))
    WriteSource("\tWrite_Trace($TraceMessCat_01,\"" + script.Module + "/" + script.FileName + "\");\n", 1);
}

void ScriptDecompiler::DecodeOne(std::uint16_t number) {
  // Read on past the code's end, its operands would be other code than the script holds.
  if (in_.CutShort) {
    const OpcodeRow* opcode = FindOpcode(number);
    const OperatorRow* op = FindOperator(number);
    ReportAssembly(kError, error::kSize,
                   Format("%s in the instruction at code offset 0x%04zX: the code area ends inside its operand",
                          opcode ? opcode->Mnemonic : op ? op->Mnemonic : "?", 2 * instructionAt_)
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

void ScriptDecompiler::PostProcessStatement() {
  if (statement_.empty()) return;
  if (Has('w') && Contains(statement_, "Write_Trace")) statement_.insert(0, " //# ");
  if (Has('E') && statement_.starts_with("//")) statement_.insert(0, " //# ");
  if (Has('Q') && !statement_.starts_with("//") && !Contains(statement_, "||") && !Contains(statement_, "&&"))
    if (const char* hint = BetterHint(statement_)) statement_ += hint;
}

void ScriptDecompiler::WriteStatement() {
  if (statement_.empty()) return;
  std::string& text = scratch_;
  if (quillet_)
    text.assign(4 * static_cast<std::size_t>(indent_), ' ');
  else
    text.assign(static_cast<std::size_t>(indent_), '\t');
  text += statement_;
  text += '\n';
  WriteSource(text, 1);
  indent_ = std::max(indent_ + indentDelta_, 0);
  WriteDeferredComments();
}

void ScriptDecompiler::WriteDeferredComments() {
  for (const std::string& comment : deferredComments_)
    WriteSource(std::string(static_cast<std::size_t>(indent_), quillet_ ? ' ' : '\t') + comment + "\n", 1);
  deferredComments_.clear();
}

void ScriptDecompiler::CloseBlocks() {
  const int next = instruction_ + 1;
  if (next >= kLabelCount) return;
  for (int k = 0; k < blockEnds_[static_cast<std::size_t>(next)]; ++k) {
    if (indent_ != 0) --indent_;
    const auto level = static_cast<std::size_t>(indent_);
    if (!quillet_) {
      scratch_.assign(level, '\t');
      scratch_ += "}\n";
      WriteSource(scratch_, 1);
      if (Has('O')) WriteAssembly(std::string(58, ' ') + ";" + std::string(level, '\t') + "}\n", 1);
    } else {
      const bool skipped = position_ >= 1 && script_->Word(position_ - 1) == 1 && PeekWord(0) == kBRA &&
                           PeekWord(1) == kHLT && PeekWord(2) == kBRA;
      if (!skipped) WriteSource(std::string(4 * level, ' ') + "ENDIF\n");  // not counted, as it always was
    }
  }
}

void ScriptDecompiler::LeftValueStatement() {
  if (FirstPass() || quillet_ || !statement_.empty() || top_ <= kStackBase || top_ > kStackSlots) return;
  const auto slot = static_cast<std::size_t>(top_ - 1);
  if (writtenAt_[slot] != instruction_ ||
      std::find(leftValues_.begin(), leftValues_.end(), LeftValue{instruction_, top_ - 1}) == leftValues_.end())
    return;
  // The compiler reads a value in brackets as a statement that pushes it and leaves it there.
  const std::string& value = stack_[slot];
  Assign(statement_, (Enclosed(value) ? value : "(" + value + ")") + ";");
  PushExprText(1);
}

void ScriptDecompiler::WriteEnd(const ObjectEntry& script) {
  // The values nothing took, each by the instruction that finished it.
  if (FirstPass() && !stackOverflowed_)
    for (int k = kStackBase; k < top_ && k < kStackSlots; ++k)
      if (writtenAt_[static_cast<std::size_t>(k)] > 0) leftValues_.push_back({writtenAt_[static_cast<std::size_t>(k)], k});
  WriteDeferredComments();
  if (keepingBlock_) {
    keepingBlock_ = false;
    const std::uint32_t crc = Crc32(reinterpret_cast<const std::uint8_t*>(blockText_.data()), blockText_.size());
    blockText_.clear();
    // Reported at the mark's line, which names why.
    run_->Diag.Report(run_->ListingName(".ccc"), run_->ListingLine, kError, error::kSourceNotFaithful,
                      Format("%s: %s", script.FileName.c_str(), verdict_.Reason.c_str()).c_str());
    WriteSource(Format("//#Refused %08X %s\n", crc, verdict_.Reason.c_str()), 1);
  }
  if (quillet_) WriteSource("/*");
  WriteSource("} // End     " + script.Path);
  if (quillet_) WriteSource("*/");
  WriteSource("\n", 1);
  WriteAssembly("\n", 1);
  if (openLoops_ != 0) ReportBoth(kError, error::kParenthesis);
  if (top_ > kStackBase) {
    // The value nobody took: the instruction that pushed the first one left.
    const std::size_t from = pushedAt_[static_cast<std::size_t>(kStackBase)];
    const std::string left =
        Format("%d values left on the stack at the end, the first pushed by the instruction at code offset 0x%04zX",
               top_ - kStackBase, 2 * from);
    ReportAssembly(kError, error::kStackOverflow, left.c_str());
  } else if (top_ != kStackBase) {
    ReportAssembly(kError, error::kStackOverflow);
  }
}

// ---------------------------------------------------------------------------------------------
// Operands.

void ScriptDecompiler::OperandTexts() {
  x_.clear();
  bool handle = false;
  for (CodeOperand& operand : in_.Operands) {
    switch (operand.Kind) {
      case OperandSHT: ShortText(operand); break;
      case OperandINT: IntText(operand); break;
      case OperandFLT:
      case OperandDBL: RealOperandText(operand); break;
      case OperandSTR: TextOperand(operand); break;
      case OperandHND:
        HandleOperand(operand, &operand == &in_.Operands.front());  // not the HND after an SHT
        handle = true;
        break;
      case OperandOF7: BranchOperand(operand); break;
      default: break;
    }
  }
  if (!handle) handle_ = {};
}

void ScriptDecompiler::ShortText(const CodeOperand& operand) {
  shortValue_ = static_cast<std::int16_t>(operand.Value);
  if (shortValue_ > 0) {
    x_ = "0x";
    AppendHex(x_, static_cast<unsigned>(shortValue_));
  } else {
    AppendDecimal(x_, shortValue_);
  }
}

void ScriptDecompiler::IntText(const CodeOperand& operand) {
  const auto value = static_cast<std::int32_t>(operand.Value);
  if (value == -1) {
    x_ = "-1";
  } else {
    x_ = "0x";
    AppendHex(x_, static_cast<std::uint32_t>(value));
  }
  if (Has('#')) return;
  if (value >= 0x2000)
    NameErrorCode(x_);
  else if (value >= 601)
    NameKey(x_);
}

void ScriptDecompiler::RealOperandText(const CodeOperand& operand) {
  const double value = std::bit_cast<double>(operand.Value);
  if (!std::isfinite(value)) {
    // No source text stands for it: the script cannot come back from its listings.
    ReportBoth(kError, error::kOperation,
               Format("%s %s in the instruction at code offset 0x%04zX", OperandKindName(operand.Kind),
                      std::isnan(value) ? "NaN" : "infinity", 2 * instructionAt_)
                   .c_str());
  }
  x_ = RealText(value);
}

void ScriptDecompiler::TextOperand(CodeOperand& operand) {
  std::string escaped = EscapedText(operand.Bytes, kTextLimit);
  // In the source listing the text stands between double quotes, so a quote is escaped there.
  std::string quoted;
  if (escaped.find('"') == std::string::npos) {
    quoted = escaped;
  } else {
    for (const char c : escaped)
      if (c == '"')
        quoted += "\\0x22";
      else
        quoted += c;
  }
  if (quoted.size() + 2 > kTextLimit) {
    ReportAssembly(kError, error::kStackOverflow,
                   Format("STR of %zu bytes in the instruction at code offset 0x%04zX", operand.Bytes.size(),
                          2 * instructionAt_)
                       .c_str());
    escaped.clear();
    quoted.clear();
  }
  x_ = '"';
  x_ += quoted;
  x_ += '"';
  operand.Text = '<';
  operand.Text += escaped;
  operand.Text += '>';
}

void ScriptDecompiler::HandleOperand(CodeOperand& operand, bool ownKind) {
  ResolveHandle(run_->Classes, *script_, static_cast<std::uint16_t>(operand.Value >> 16),
                static_cast<std::uint16_t>(operand.Value), handle_);
  if (Has('F') && !defaultClass_.empty() && handle_.Class == defaultClass_) {
    x_ = handle_.Variable;
  } else {
    x_ = handle_.Class;
    x_ += '.';
    x_ += handle_.Variable;
  }
  if (ownKind) TrackReference(handle_.Class, ".cl");
  operand.Text = '<';
  operand.Text += handle_.Class;
  operand.Text += '.';
  operand.Text += handle_.Variable;
  operand.Text += '>';
}

void ScriptDecompiler::BranchOperand(CodeOperand& operand) {
  branchDistance_ = BranchWord(in_.Index, operand.Value);
  const int target = instruction_ + branchDistance_ + 1;
  x_ = LabelName(target);
  // No line holds the target (before the script, past its end): the distance it stores.
  if (target >= kLabelCount || !labelLines_[static_cast<std::size_t>(target)])
    operand.Text = Format("%+d", static_cast<int>(static_cast<std::int16_t>(branchDistance_)));
}

// ---------------------------------------------------------------------------------------------
// Primary opcodes.

void ScriptDecompiler::DecodeInstruction(int number, const OpcodeRow& row) {
  OperandTexts();
  std::string& line = line_;
  line.clear();
  AppendInstruction(line, in_, style_);

  const std::string& x = x_;
  const int target = instruction_ + branchDistance_ + 1;
  int effect = row.StackEffect;
  // GTRIGO is a statement in the source: its value is never taken there.
  if (effect < 0 && history_[0] == kGTRIGO) NoSourceForm(row.Mnemonic, "the value of GTRIGO, a statement in the source");
  // An element store takes its address from the script's own pushes.
  if ((number == kPOPADR || number == kPOPHDN) && top_ <= kStackBase)
    NoSourceForm(row.Mnemonic, "a value the script did not push");
  switch (number) {
    case kENDS:
      endsValue_ = shortValue_;
      LeftAtEnd(row.Mnemonic);
      break;
    case kHLT:
      LeftAtEnd(row.Mnemonic);
      Assign(statement_, Format("End_Methode(0x%04X); ", static_cast<std::uint16_t>(shortValue_)));
      if (methodOpen_ && indent_ != 0) --indent_;
      methodOpen_ = false;
      break;
    case kBRK:
      // A break jumps to its loop's end and stops right after that jump, where nothing branches to.
      if (instruction_ < kLabelCount && (labels_[static_cast<std::size_t>(instruction_)] > 0 ||
                                         blockEnds_[static_cast<std::size_t>(instruction_)] > 0))
        NoSourceForm(row.Mnemonic, "a break that a branch reaches, which no statement writes");
      else if (history_[0] == kBRA) statement_ = quillet_ ? "BREAK;" : "break;";
      else NoSourceForm(row.Mnemonic, "a break that follows no jump");  // no statement would give it back
      break;
    case kNOP:
      MethodStart(static_cast<std::uint16_t>(shortValue_));
      break;
    case kPUSTR:
      if (PeekWord(0) != kJSR) {  // a text that is no script call may still name a file
        TrackReference(x, ".cp", ReferenceCount::kMaybe);
        TrackReference(x, "", ReferenceCount::kMaybe5);
        TrackReference(x, ".pa", ReferenceCount::kMaybe6);
        TrackReference(x, ".ap", ReferenceCount::kMaybe7);
      }
      Assign(S(top_), x);
      break;
    case kPUSHT:
    case kPUINT:
    case kPUFLT:
    case kPUDBL:
    case kPUADR:
    case kPUHND:
    case kPUSHV:
      Assign(S(top_), x);
      break;
    case kPOPV:
      lastTarget_ = x;
      if (history_[0] >= 0 && ((history_[0] >= kADD && history_[0] <= kDIV) || (history_[0] >= kBAND && history_[0] <= kOR)) &&
          history_[1] >= kPUSHT && history_[1] <= kPUSHV && history_[2] >= kPUSHT && history_[2] <= kPUSHV) {
        std::string& result = S(top_ - 1);
        const std::size_t firstBlank = result.find(' ', 1);
        const bool leftIsTarget = result.size() > x.size() + 1 && result.compare(1, x.size(), x) == 0 &&
                                  result[x.size() + 1] == ' ';
        const std::size_t secondBlank = firstBlank == std::string::npos ? std::string::npos : result.find(' ', firstBlank + 1);
        // "x -= -1" reads back as another value: such a right operand
        // keeps the plain form.
        if (leftIsTarget && secondBlank != std::string::npos && !S(top_).starts_with("-")) {
          result.resize(secondBlank);
          Assign(statement_, result.substr(1) + "= " + S(top_) + ";");
          break;
        }
      }
      if (history_[0] != kDUP) Assign(statement_, x + (quillet_ ? " := " : " = ") + S(top_ - 1) + ";");
      break;
    case kPOPADR:
    case kPOPHDN:
      TrackReference(S(top_ - 1), ".cl");
      Assign(statement_, S(top_ - 1) + (quillet_ ? " := " : " = ") + S(top_ - 2) + ";");
      break;
    case kPOP:
      if (history_[0] == kPUSTR && history_[1] == kNOP && history_[2] == kBRA) {
        // A comment as the compiler writes it: jumped over, with a NOP before its text.
        const std::string& text = S(top_ - 1);
        Assign(statement_, "//" + (text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string()));
        commentEnded_ = true;
        // Right after a value that has no statement yet (a switch's, before its first case) the
        // comment is written after that statement, where the compiler put it.
        if (commentAfterValue_ && !quillet_ && !Has('E') && deferredComments_.size() < kArgumentSlots) {
          deferredComments_.push_back(std::move(statement_));
          statement_.clear();
        }
      } else if (history_[0] == kPUSTR) {
        Assign(statement_, S(top_ - 1) + ";");  // a text pushed and dropped, read back as such
      } else if (history_[0] == kBRA && branchDistance_ == 0) {
        statement_ = "}";
        if (indent_ != 0) --indent_;
      } else {
        effect = 0;
        // The expression texts do not follow this pop: the value under it is no value left
        // untaken. (The pop a counted loop's exit jumps to takes its limit, which the texts
        // dropped at the loop's head.)
        const bool loopExit = history_[0] == kBRA && branchDistance_ == 1;
        if (!loopExit && top_ > kStackBase && top_ <= kStackSlots) writtenAt_[static_cast<std::size_t>(top_ - 1)] = -1;
      }
      break;
    case kJSR: {
      if (shortValue_ != 0) NoSourceForm(row.Mnemonic, "a word other than 0");
      TrackReference(S(top_ - 1), ".cp");
      std::string call = (quillet_ ? "Script " : "Call_Script(") + S(top_ - 1) + (quillet_ ? " " : "");
      while (top_ > kStackBase + 1) {
        --top_;
        call += ", " + S(top_ - 1);
      }
      if (quillet_) {
        if (const std::size_t comma = call.find(','); comma != std::string::npos) call[comma] = ':';
        call += ";";
      } else {
        call += ");";
      }
      Assign(statement_, std::move(call));
      break;
    }
    case kRET:
      statement_ = quillet_ ? "RETURN;" : "return;";
      break;
    case kBRA:
      ElseBranch(target);
      break;
    case kIN1:
      Assign(S(top_ - 1), x + "[" + S(top_ - 1) + "]");
      break;
    case kIN2:
      Assign(S(top_ - 2), x + "[" + S(top_ - 2) + "][" + S(top_ - 1) + "]");
      break;
    case kIN3:
    case kIN4:
    case kDUP:
      Assign(S(top_), std::string(S(top_ - 1)));
      if (history_[0] == kPOP && history_[1] == kPUSHV) {
        Assign(statement_, "switch(" + S(top_ - 1) + ") {");
        effect = 0;
      } else if (history_[0] == kPOP && history_[1] == kBRA) {
        statement_ = "break;";
      }
      break;
    case kPAMOV:
      if (top_ <= kStackBase) NoSourceForm(row.Mnemonic, "a value the script did not push");
      AddArgument((history_[0] == kIN1 || history_[0] == kIN2 ? "&" : "") + S(top_ - 1), true);
      break;
    case kPAIND:
      if (top_ <= kStackBase) NoSourceForm(row.Mnemonic, "a value the script did not push");
      AddArgument(S(top_ - 1));
      break;
    case kPAREF:
      if (shortValue_ != 0) NoSourceForm(row.Mnemonic, "a word other than 0");
      TrackReference(x, ".cl");
      AddArgument(quillet_ ? x : "&" + x);
      break;
    case kPUADV:
      effect = 1;
      TrackReference(x, ".cl");
      // In brackets, an address is a value wherever it stands: alone in a system call's list "&x"
      // hands it over by PAREF instead.
      Assign(S(top_), quillet_ ? x : "(&" + x + ")");
      break;
    case kMODADV:
      effect = -1;
      TrackReference(x, ".cl");
      Assign(statement_, "&" + x + (quillet_ ? " := " : " = ") + S(top_ - 1) + ";");
      lastTarget_ = "&" + x;
      break;
    case kSWI:
      std::swap(S(top_ - 2), S(top_ - 1));
      for (int k = top_ - 2; k < top_; ++k)  // the texts no longer follow the values
        if (k >= 0 && k < kStackSlots) writtenAt_[static_cast<std::size_t>(k)] = -1;
      break;
    case kTOVAL:
      break;
    case kPLOOP:
      LoopHead(branchDistance_, target);
      break;
    case kNEXT:
      LoopNext();
      break;
    default:
      if (number >= kTBEQ && number <= kTBLE)
        Conditions(number, branchDistance_, target);
      else if (number >= kCBEQ && number <= kCBLE)
        CompareBranch(number, target);
      else if (number >= kTLEQ && number <= kTLLE)
        LoopTest(number);
      else if ((number >= kPASHT && number <= kPAVAL) || number == kPATAB) {
        // The compiler hands a value over with a word of 0, and a negative
        // real as a push moved over.
        if (number == kPAVAL && shortValue_ != 0) NoSourceForm(row.Mnemonic, "a word other than 0");
        if ((number == kPAFLT || number == kPADBL) && x.starts_with("-"))
          NoSourceForm(row.Mnemonic, "a negative real handed over as a parameter");
        AddArgument(x);
      }
      break;
  }
  if (number == kPOPV || number == kPOPADR || number == kPOPHDN || number == kMODADV) ScriptParameter(number);
  else if (number != kENDS) bodyStarted_ = true;
  PushExprText(-effect);
  FinishLine(line, row.Description);
}

void ScriptDecompiler::ScriptParameter(int number) {
  if (!S(top_ - 1).starts_with("param0")) {
    bodyStarted_ = true;
    return;
  }
  // The source declares parameters in the script's head, and the compiler
  // takes them first: one taken after the body began would move.
  if (bodyStarted_)
    NoSourceForm(FindOpcode(static_cast<std::uint16_t>(number))->Mnemonic, "a parameter taken after the body began");
  if (FirstPass()) {
    const bool typed = number == kPOPV || number == kMODADV;
    std::string entry = ", ";
    if (typed) {
      // The type word only tells the compiler a parameter from its address ("*"): a type it has no
      // word for (FORMAT, or a variable of no type) is declared "int", which it reads the same way.
      const char* type = handle_.Type ? TypeNameOf(*handle_.Type) : "";
      entry += *type == '\0' || std::strcmp(type, "format ") == 0 ? "int " : type;
    }
    if (number == kMODADV) entry += "*";
    entry += x_;
    if (parameterList_.size() + entry.size() <= kTextLimit)
      parameterList_ += entry;
    else
      ReportAssembly(kError, error::kStackOverflow, "parameter list");
  } else {
    statement_.clear();
  }
}

void ScriptDecompiler::Conditions(int number, int distance, int target) {
  indentDelta_ = 1;
  if (number == kTBLT && distance == 2 && history_[0] == kPUINT) {
    CountLabel(labels_, target);
  } else if (history_[0] == kLOGEQ && (history_[1] == kPUINT || history_[1] == kDUP) && history_[2] == kDUP) {
    Assign(statement_, history_[1] == kPUINT ? "case " + S(top_) + ":" : std::string("default:"));
    if (indent_ > 1) --indent_;
    CountLabel(labels_, target);
  } else if ((distance == 0 || distance == 1) && PeekWord(0) == kNEG) {
    CountLabel(labels_, target);
  } else {
    static constexpr const char* kFallThrough[] = {"", "== 0", "<= 0", "< 0", ">= 0", "> 0"};
    const std::string& test = S(top_ - 1);
    const char* fall = kFallThrough[number - kTBEQ];
    Assign(statement_, quillet_ ? "IF (" + test + fall + ") THEN" : "if(" + test + fall + ") {");
    Assign(S(top_ - 1), std::string(statement_));
    CountLabel(blockEnds_, target);
  }
}

// A compare-and-branch heads a counted loop's start (followed by PLOOP, or by the jump of a
// descending loop's start); any other one skips a block when its comparison holds, and the block
// becomes an if whose condition is the comparison that lets it run.
void ScriptDecompiler::CompareBranch(int number, int target) {
  const bool loopStart = PeekWord(0) == kPLOOP || (number == kCBLT && history_[0] == kTBLT && PeekWord(0) == kBRA);
  if (loopStart) {
    CountLabel(labels_, target);
    return;
  }
  // Written as the test-and-branch forms are, right after the left value ("a!= b"), which the
  // compiler reads back as this branch.
  static constexpr const char* kRuns[] = {"!= ", "== ", "<= ", "< ", ">= ", "> "};
  const std::string test = S(top_ - 2) + kRuns[number - kCBEQ] + S(top_ - 1);
  indentDelta_ = 1;
  Assign(statement_, quillet_ ? "IF (" + test + ") THEN" : "if(" + test + ") {");
  Assign(S(top_ - 2), std::string(statement_));
  CountLabel(blockEnds_, target);
}

void ScriptDecompiler::ElseBranch(int target) {
  if (PeekWord(0) == kNOP && PeekWord(2) == kPUSTR) {  // a comment's jump over it
    commentHistory_ = history_;
    commentAfterValue_ = lastLeftValue_;
  }
  // (These words are read one place on from the next instruction: they keep the listing's labels
  // as they always were, and decide nothing else.)
  if (!((PeekWord(1) == kNOP && PeekWord(2) == kPUSTR) || PeekWord(1) == kNEXT)) CountLabel(labels_, target);
  if (history_[0] == kBRA && history_[1] == kBRA && history_[2] != kBRA) {
    indentDelta_ = 1;
    statement_ = quillet_ ? "ELSE" : "else {";
    CountLabel(blockEnds_, target);
  } else if (branchDistance_ == 0 && PeekWord(0) == kPOP && lastLeftValue_ && top_ > kStackBase && !quillet_) {
    // A switch without a case: its value, then the jump to its end and the POP there. The POP
    // closes the block.
    Assign(statement_, "switch(" + S(top_ - 1) + ") {");
    indentDelta_ = 1;
  }
}

void ScriptDecompiler::MethodStart(std::uint16_t method) {
  if (history_[0] == kBRA) return;
  const PanelMethod* found = nullptr;
  for (const PanelMethod& entry : run_->PanelMethods)
    if (entry.Panel == scriptName_ && entry.Method == method) {
      found = &entry;
      break;
    }
  if (!found && PeekWord(1) != 0 && PeekWord(1) != kRET)
    Assign(statement_, Format("Start_Methode(0x%04X) ; //# %8s.pan _WARNING_METH_NOT_FOUND ", method,
                              scriptName_.c_str()));
  else
    Assign(statement_, Format("Start_Methode(0x%04X) ; //# %8s.pan %s", method, scriptName_.c_str(),
                              found ? found->Element.c_str() : ""));
  if (method < lastMethod_) ReportSource(kError, error::kMethodOrder);
  lastMethod_ = method;
  if (!methodOpen_)
    indentDelta_ = 1;
  else
    ReportSource(kWarning, warning::kEndMethod);
  methodOpen_ = true;
}

void ScriptDecompiler::LoopHead(int distance, int target) {
  Push(exitLabels_, Format("L%04d", target), "loop labels");
  Push(limits_, S(top_ - 1), "loop limits");
  ++openLoops_;
  indentDelta_ = 1;
  CountLabel(labels_, target);
  const bool afterShort = history_[0] == kPUSHT;
  auto takeHeader = [this] {
    // A loop test without its head takes the depth below 0 (a damaged script).
    if (depth_ < 0 || depth_ >= kLoopDepths) {
      ReportAssembly(kError, error::kStackOverflow, "loop depth");
      return;
    }
    const auto depth = static_cast<std::size_t>(depth_);
    if (headerCounts_[depth] < headers_[depth].size())
      Assign(statement_, std::string(headers_[depth][headerCounts_[depth]]));
    ++headerCounts_[depth];
  };
  if (static_cast<int>(loopKinds_.size()) < kLoopStackSlots)
    loopKinds_.push_back(distance == 0 && !afterShort ? 'c' : distance == 0 ? 'd' : distance == 1 ? 'w' : '?');
  if (distance == 0 && !afterShort) {
    if (FirstPass())
      Push(initialisations_, lastTarget_ + (quillet_ ? " := " : " = ") + S(top_ + 1), "loop initialisations");
    else
      takeHeader();
    ++depth_;
  } else if (distance == 0) {
    statement_ = quillet_ ? "REPEAT" : "do {";
  } else if (distance == 1) {
    if (!FirstPass()) takeHeader();
    ++depth_;
  } else {
    ReportBoth(kError, error::kLoop, Format("PLOOP in the instruction at code offset 0x%04zX", 2 * instructionAt_).c_str());
  }
}

void ScriptDecompiler::LoopNext() {
  if (history_[0] == kBRA) {
    statement_ = quillet_ ? "CONTINUE;" : "continue;";
  } else if (FirstPass()) {
    // A number alone as the step is pushed as a short; an int the short cannot hold is pushed
    // as one from brackets.
    std::string step = S(top_ - 1);
    if (history_[0] == kPUINT && step.starts_with("0x") && std::strtoul(step.c_str(), nullptr, 16) > 0x7FFF)
      step = "(" + step + ")";
    Push(steps_, S(top_ - 2) + " += " + step, "loop steps");
  }
}

void ScriptDecompiler::LoopTest(int number) {
  Pop(exitLabels_);
  const std::string limit = Pop(limits_);
  const char kind = loopKinds_.empty() ? '?' : loopKinds_.back();
  if (!loopKinds_.empty()) loopKinds_.pop_back();
  auto storeHeader = [this](std::string header) {
    if (depth_ < 0 || depth_ >= kLoopDepths) {
      ReportAssembly(kError, error::kStackOverflow, "loop depth");
      return;
    }
    auto& list = headers_[static_cast<std::size_t>(depth_)];
    if (list.size() >= kHeadersPerDepth) {
      ReportAssembly(kError, error::kStackOverflow, "loop headers");
      return;
    }
    list.emplace_back();
    Assign(list.back(), std::move(header));
    ++headerCounts_[static_cast<std::size_t>(depth_)];
  };
  if (history_[0] == kNEXT) {
    --depth_;
    if (FirstPass()) {
      std::string step = Pop(steps_);
      const std::string init = Pop(initialisations_);
      // The compiler takes a step of a negative whole number for counting down, any other for
      // counting up, and writes the test of the comparison that way.
      static constexpr const char* kDownward[] = {"==", "!=", ">", ">=", "<", "<="};
      static constexpr const char* kUpward[] = {"!=", "==", "<", "<=", ">", ">="};
      const char* comparison = (CountsDown(step) ? kDownward : kUpward)[number - kTLEQ];
      storeHeader(quillet_ ? "FOR " + init + " TO " + limit + ";"
                           : "for(" + init + "; " + S(top_ - 1) + " " + comparison + " " + limit + "; " + step + ") {");
    }
    statement_ = quillet_ ? "NEXT" : "}";
  } else if (number == kTLNE && limit.starts_with("0") && kind == 'w') {
    --depth_;
    if (FirstPass()) storeHeader(quillet_ ? "WHILE (" + S(top_ - 1) + ")" : "while(" + S(top_ - 1) + ") {");
    statement_ = quillet_ ? "DONE" : "}";
  } else if (number == kTLEQ && limit.starts_with("0") && kind == 'd') {
    Assign(statement_, quillet_ ? "UNTIL (" + S(top_ - 1) + ");" : "} while(!" + S(top_ - 1) + ");");
  } else if (number == kTLNE && limit.starts_with("0") && kind == 'd' && !S(top_ - 1).starts_with("!")) {
    // A loop tested at its end that goes on while its condition holds.
    Assign(statement_, quillet_ ? "UNTIL (!" + S(top_ - 1) + ");" : "} while(" + S(top_ - 1) + ");");
  } else {
    if (kind == 'c' || kind == 'w') --depth_;  // its head went one depth in
    const OpcodeRow* row = FindOpcode(static_cast<std::uint16_t>(number));
    ReportBoth(
        kError, error::kLoop,
        Format("%s in the instruction at code offset 0x%04zX", row ? row->Mnemonic : "?", 2 * instructionAt_).c_str());
  }
  if (--openLoops_ < 0) ReportBoth(kError, error::kParenthesis);
  if (indent_ != 0) --indent_;
}

void ScriptDecompiler::FinishLine(std::string& line, const char* description) {
  if (Has('o') && description && description[0] != '\0') line += std::string(" ; ") + description;
  EndLine(line, 1);
}

void ScriptDecompiler::EndLine(std::string& line, int lines) {
  if (Has('O') && !statement_.empty()) {
    line += " ; " + statement_ + "\n";
    ++lines;
  }
  if (Has('S')) line += "*/";
  line += "\n";
  WriteAssembly(line, lines);
}

// ---------------------------------------------------------------------------------------------
// Operators.

void ScriptDecompiler::DecodeOperator(int number, const OperatorRow& row) {
  bodyStarted_ = true;
  const char* format = quillet_ ? row.QuilletTemplate : row.CTemplate;
  if (number == kNEG && history_[0] == kTBGE) format = "ABS(%s)";
  if (!Has('#')) {
    if (number == kCHR || number == kHVAL) NameSymbolChar(S(top_ - 1));
    if (number == kEVSET || number == kEVCLR) {
      NameEvent(S(top_ - 2));
      NameEventCode(S(top_ - 1));
    }
  }
  // "-" and "!" before an operand the compiler would fold into a number: the operand in brackets.
  if ((format[0] == '-' || format[0] == '!') && top_ > kStackBase) {
    std::string operand = UnaryOperand(S(top_ - 1));
    if (operand != S(top_ - 1)) Assign(S(top_ - 1), std::move(operand));
  }
  // A cast reads a variable after it, anything else from brackets; "float" is no word of the
  // compiler, which reads the cast to float as the operator called "float(x)".
  if (number >= kCSHT && number <= kCDBL && !quillet_ && top_ > kStackBase) {
    if (number == kCFLT) format = "float(%s)";
    const std::string& operand = S(top_ - 1);
    const bool variable = !operand.empty() && (std::isalpha(static_cast<unsigned char>(operand[0])) || operand[0] == '_') &&
                          operand.find_first_of("[]\"() ") == std::string::npos;
    if (!variable && !Enclosed(operand)) Assign(S(top_ - 1), "(" + operand + ")");
  }
  int effect = row.StackEffect;
  std::string& line = line_;
  line.clear();
  AppendInstruction(line, in_, style_);
  if (!in_.Operands.empty()) {  // EVSET and EVCLR: the event word
    const auto value = static_cast<std::int16_t>(in_.Operands.front().Value);
    if (value != kEventOperand) NoSourceForm(row.Mnemonic, "a word other than 186");
    if (number == kEVSET) {
      --effect;
      std::string removed;
      if (!arguments_.empty()) {
        // The compiler hands the script over by PAMOV.
        if (!arguments_.back().Moved) NoSourceForm(row.Mnemonic, "a script not handed over by PAMOV");
        removed = std::move(arguments_.back().Text);
        arguments_.pop_back();
      }
      TrackReference(removed, ".cp");  // the script whose event is set
      Assign(S(top_ - 3), std::move(removed));
    }
  }

  const int s = effect + row.Statement;
  const std::string where = Format("%s in the instruction at code offset 0x%04zX", row.Mnemonic, 2 * instructionAt_);
  // An operator without a template has no source form: the script cannot come back from its source.
  if (*format == '\0') ReportBoth(kError, error::kOperation, where.c_str());
  // An operator that takes a value the script did not push reads a
  // parameter of the script, or nothing: its source would read another.
  // (EVSET's script comes from the parameters, not the stack.)
  const int fromStack = 1 - (row.StackEffect + row.Statement);
  if (s <= 0 && s >= -4 && top_ - kStackBase < fromStack) NoSourceForm(row.Mnemonic, "a value the script did not push");
  // GTRIGO is a statement in the source: its value is never taken there.
  if (s <= 0 && s >= -4 && fromStack > 0 && history_[0] == kGTRIGO)
    NoSourceForm(row.Mnemonic, "the value of GTRIGO, a statement in the source");
  std::string result;
  switch (s) {
    case 0: result = FillTemplate(format, {&S(top_ - 1)}); break;
    case -1: result = FillTemplate(format, {&S(top_ - 2), &S(top_ - 1)}); break;
    case -2: result = FillTemplate(format, {&S(top_ - 3), &S(top_ - 2), &S(top_ - 1)}); break;
    case -3: result = FillTemplate(format, {&S(top_ - 4), &S(top_ - 3), &S(top_ - 2), &S(top_ - 1)}); break;
    case -4:
      result = FillTemplate(format, {&S(top_ - 5), &S(top_ - 4), &S(top_ - 3), &S(top_ - 2), &S(top_ - 1)});
      break;
    case 2: result = FillTemplate(format, {}); break;
    default: ReportBoth(kError, error::kOperation, where.c_str()); break;
  }
  PushExprText(-s);
  Assign(S(top_ - 1), result);
  if (row.Statement == 1) {
    Assign(statement_, std::move(result));
    PushExprText(row.Statement);
  }
  FinishLine(line, row.Description);
}

// ---------------------------------------------------------------------------------------------
// System calls.

bool ScriptDecompiler::NameLeadsBack(int number, const SysCallRow& row) {
  if (nameCachePatched_ != static_cast<int>(SysCallTable.StrongPatched())) {
    nameLeadsBack_.fill(-1);
    nameCachePatched_ = static_cast<int>(SysCallTable.StrongPatched());
  }
  std::int8_t& known = nameLeadsBack_[static_cast<std::size_t>(number - kFirstSysCallNumber)];
  if (known < 0) known = SysCallTable.NumberOfName(row.Name) == number ? 1 : 0;
  return known == 1;
}

void ScriptDecompiler::DecodeSysCall(int number, const SysCallRow& row) {
  bodyStarted_ = true;
  const bool named = row.Name[0] != '\0';
  // A name that leads back to another number (a second row of the same name) is written as its number.
  const bool nameReadsBack = named && PlainName(row.Name) && NameLeadsBack(number, row);
  // The prototype is written only into the prototype list and by option `o`.
  const bool prototypes = out_.Prototypes || Has('o');
  std::string prototype;
  if (prototypes) prototype = named ? std::string(row.Name) + "(" : Format("func_%03X(", number);
  std::string call;
  if (named && Has('f')) {
    call = Format("func_%03X_%s(", number, row.Name);
  } else if (nameReadsBack) {
    call = row.Name;
    call += '(';
  } else {
    call = "func_";
    AppendHex(call, static_cast<unsigned>(number), 3);
    call += '(';
  }

  TrackCallReferences(number);
  const int count = static_cast<int>(arguments_.size());
  for (int i = 0; i < count; ++i) {
    const std::int16_t word = i < kSysCallParamWords ? row.Params[i] : 0;
    const int typeRow = ParamTypeRowOf(word);
    const int constantRow = ParamConstantRowOf(word);
    std::string& argument = arguments_[static_cast<std::size_t>(i)].Text;
    if (!Has('#')) {
      std::string unnamed;
      std::string* next = i + 1 < count ? &arguments_[static_cast<std::size_t>(i + 1)].Text : nullptr;
      if (NameArgument(constantRow, argument, next, unnamed)) ReportSource(kError, error::kArgument, unnamed.c_str());
    }
    const ParamTypeRow& type = ParamTypeTable[typeRow < kParamTypeCount ? typeRow : 0];
    if (Has('t') && type.TypeText[0] != '?')
      Assign(argument, argument + "(" + type.TypeText + (argument.starts_with("&") ? "*" : "") + type.Name + ")");
    if (i > 0) {
      if (prototypes) prototype += ", ";
      call += ", ";
    }
    if (prototypes) {
      prototype += type.TypeText;
      prototype += type.Name;
    }
    call += argument;
  }
  if (prototypes) prototype += ");";
  call += ");";
  if (out_.Prototypes) out_.Prototypes->Write(Format("(OP_%04X) void %s\n", number, prototype.c_str()));
  Assign(statement_, std::move(call));

  std::string& line = line_;
  line.clear();
  AppendInstruction(line, in_, style_);
  int lines = 1;
  if (Has('o')) {
    line += " ; " + prototype + "\n";
    ++lines;
  }
  EndLine(line, lines);

  if (row.ParamCount != count)
    ReportBoth(kError, error::kParameterCount,
               Format("CALL <%d, %s> in the instruction at code offset 0x%04zX: %d arguments for its %d parameters",
                      number, row.Name, 2 * instructionAt_, count, row.ParamCount)
                   .c_str());
  if (Has('j') && run_->CallLog && !FirstPass()) {
    run_->CallLog->Write(statement_ + "\n");
  }
  if (number == kModuleLoad) AnnotateModuleLoad();
  arguments_.clear();
}

void ScriptDecompiler::TrackReference(const std::string& text, const char* extension, int kind) {
  if (Has('r')) run_->References.Track(*run_, text, extension, kind);
}

void ScriptDecompiler::TrackCallReferences(int number) {
  if (!Has('r')) return;
  static const std::string kNone;
  auto argument = [this](std::size_t k) -> const std::string& {  // k from 1
    return k <= arguments_.size() ? arguments_[k - 1].Text : kNone;
  };
  auto track = [this, &argument](std::size_t k, const char* extension, int kind = ReferenceCount::kFromScript) {
    if (!argument(k).empty()) TrackReference(argument(k), extension, kind);
  };
  switch (number) {
    case kBackgroundScript:  // "application:script"
      track(1, ".ap", ReferenceCount::kBeforeColon);
      track(1, ".cp");
      break;
    case kCopyMem2var:
    case kCopyVar2Mem:
    case kSemaforoStart:
      track(1, ".cl");
      break;
    case kModuleGetId:
    case kModuleLoad:
      track(1, ".ap");
      break;
    case kNewPanel:
      track(1, ".pa");
      break;
    case kOpenDf:
      track(2, "");
      break;
    case kSetPoJmpPanel:
      track(3, ".pa");
      break;
    default:
      break;
  }
}

void ScriptDecompiler::AnnotateModuleLoad() {
  if (arguments_.empty() || arguments_.front().Text.empty()) return;
  const std::string& first = arguments_.front().Text;
  const std::string module = first.size() >= 2 ? first.substr(1, first.size() - 2) : std::string();
  std::string notes;
  for (const ApplicationEntry& application : run_->Applications.Entries()) {
    if (application.Module != module) continue;
    if (!application.CpiInit.empty()) notes += " //#  CpiInit " + application.CpiInit.substr(0, 14);
    if (!application.CpiEnd.empty()) notes += (notes.empty() ? " //# " : "") + std::string(" CpiEnd ") + application.CpiEnd.substr(0, 14);
    break;
  }
  bool firstClass = true;
  for (const ClassEntry& entry : run_->Classes.Entries()) {
    if (entry.Module != module) continue;
    if (firstClass) notes += notes.empty() ? " //# Clases " : " Clases ";
    firstClass = false;
    notes += entry.Name + ".cla ";
  }
  Assign(statement_, statement_ + notes);
}

}  // namespace zetra
