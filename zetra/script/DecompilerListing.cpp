// The decoder's listing text: the headers of a script's two blocks, the end of each instruction's
// line, the statements with their indentation and the options that mark them, and the messages
// against either listing.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "zetra/core/ListingWords.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"
#include "zetra/script/SourceCompiler.h"

namespace zetra::decompiler {
namespace {

// The hint of option `Q` for a statement.
const char* BetterHint(const std::string& s) {
  // Checks run in order and the first match wins: a statement holding "(!(" together with " == "
  // gets the "a != b" hint before the "== 0)" test is reached, and nullptr means no hint.
  if (Contains(s, " == ") && Contains(s, "(!(")) return " //# _BETTER_ (a != b)";
  if (Contains(s, " != ") && Contains(s, "(!(")) return " //# _BETTER_ (a == b)";
  if (Contains(s, "!= 0)")) return " //# _BETTER_ (a)";
  if (Contains(s, "== 0)")) return " //# _BETTER_ (!a)";
  if (Contains(s, "!!(")) return " //# _BETTER_ (a)";
  // The width word at the end of a Copy_Mem2I call picks the hint: ", 0x2);", ", 0x4);", or a 1
  // written as ", 0x1);" or ", 1);".
  if (Contains(s, "Copy_Mem2I(") && Contains(s, ", 0x2);")) return " //# _BETTER_ a = peeks(b,c)";
  if (Contains(s, "Copy_Mem2I(") && Contains(s, ", 0x4);")) return " //# _BETTER_ a = peeki(b,c)";
  if (Contains(s, "Copy_Mem2I(") && (Contains(s, ", 0x1);") || Contains(s, ", 1);"))) return " //# _BETTER_ a = b[c]";
  return nullptr;
}

}  // namespace

void Decoder::WriteAssemblyHeader(const ObjectEntry& script, std::uint32_t crc) {
  if (Has('S')) WriteAssembly("/*");
  WriteAssembly(";--------------------------------------------------------\n", 1);
  // Names with a blank stand quoted: the assembler takes them whole.
  WriteAssembly(Format("#Volume %s\n", ListWord(run_->Volume).c_str()), 1);
  WriteAssembly(Format("#Module %s\n", ListWord(script.Module).c_str()), 1);
  WriteAssembly(Format("#Script %s\n", ListWord(script.FileName).c_str()), 1);
  WriteAssembly(Format("#CRC32  %08X\n", crc), 1);
  WriteAssembly("\n", 1);
  // The default class is read from the script here, while the source header uses defaultClass_.
  if (script_->HasDefaultClass()) WriteAssembly("Default " + std::string(script_->DefaultClassField()) + "\n", 1);
  for (std::size_t slot = 0; slot < script_->ClassCount(); ++slot)
    WriteAssembly(
        (script_->ClassIsPrivate(slot) ? "Private " : "Public  ") + std::string(script_->ClassName(slot)) + "\n", 1);
  WriteAssembly("\n", 1);
  if (Has('S')) WriteAssembly("*/");
}

void Decoder::WriteSourceHeader(const ObjectEntry& script, std::uint32_t crc) {
  WriteSource("\n\n", 2);
  if (quillet_) WriteSource("/*\n");
  // Each entry ScriptParameter appends begins with ", ", so the first two characters are dropped:
  // ", int param0a" becomes "int param0a". A list of two characters or fewer gives no parameters.
  const std::string parameters = parameterList_.size() > 2 ? parameterList_.substr(2) : std::string();
  // The text a refusal mark covers begins here.
  keepingBlock_ = !FirstPass() && refused_;
  blockText_.clear();
  WriteSource("#Script " + ScriptNameInSource(script.FileName) + "(" + parameters + ")\n", 1);
  WriteSource("{\n", 1);
  WriteSource("// Source  " + script.Path + "\n", 1);
  const auto& applications = run_->Applications.Entries();
  // The scan stops at the first entry with an empty module or at kCapacity. Only entries of this
  // script's module can add CpiInit or CpiEnd lines.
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
    WriteSource(
        (script_->ClassIsPrivate(slot) ? "Private " : "Public  ") + std::string(script_->ClassName(slot)) + "\n", 1);
  if (quillet_) WriteSource("*/\n");
  // Option e makes a trace call naming module and file the body's first line.
  if (Has('e')) WriteSource("\tWrite_Trace($TraceMessCat_01,\"" + script.Module + "/" + script.FileName + "\");\n", 1);
}

void Decoder::PostProcessStatement() {
  if (statement_.empty()) return;
  // Options w and E mark trace calls and comments with " //# ". Option Q hints only at statements
  // that are not comments and hold neither "||" nor "&&".
  if (Has('w') && Contains(statement_, "Write_Trace")) statement_.insert(0, " //# ");
  if (Has('E') && statement_.starts_with("//")) statement_.insert(0, " //# ");
  if (Has('Q') && !statement_.starts_with("//") && !Contains(statement_, "||") && !Contains(statement_, "&&"))
    if (const char* hint = BetterHint(statement_)) statement_ += hint;
}

void Decoder::WriteStatement() {
  if (statement_.empty()) return;
  std::string& text = scratch_;
  // Quillet indents four spaces per level and C one tab. indent_ changes only after the line is
  // written, so a switch with indentDelta_ 1 stands at the outer level and the lines after it one
  // level in; std::max keeps the level from going negative.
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

void Decoder::WriteDeferredComments() {
  // Deferred comments take the indent after the statement's change, and clearing the list writes
  // each one only once.
  for (const std::string& comment : comment_.Deferred)
    WriteSource(std::string(static_cast<std::size_t>(indent_), quillet_ ? ' ' : '\t') + comment + "\n", 1);
  comment_.Deferred.clear();
}

void Decoder::FinishLine(std::string& line, const char* description) {
  // Option o adds the row's description, when there is one, after a " ; ".
  if (Has('o') && description && description[0] != '\0') line += std::string(" ; ") + description;
  EndLine(line, 1);
}

void Decoder::EndLine(std::string& line, int lines) {
  if (Has('O') && !statement_.empty()) {
    line += " ; " + statement_ + "\n";
    ++lines;
  }
  if (Has('S')) line += "*/";
  line += "\n";
  WriteAssembly(line, lines);
}

void Decoder::WriteAssembly(const std::string& text, int lines) {
  // AssemblyLine and ListingLine are the positions reports name, so each writer must pass the
  // number of lines its text adds.
  out_.Assembly->Write(text);
  if (keepingBlock_ && out_.Assembly == out_.Source) blockText_ += text;
  run_->AssemblyLine += lines;
}

void Decoder::WriteSource(const std::string& text, int lines) {
  out_.Source->Write(text);
  if (keepingBlock_) blockText_ += text;
  run_->ListingLine += lines;
}

const char* Decoder::NoteError(int kind, int code, const char* detail) {
  if (kind != kError) return detail;
  // Only the first error is kept, and Instruction 0 means none yet. std::max stores at least 1
  // even before any instruction. Code 17 gives "E0017", followed by at most 300 characters of
  // detail.
  if (firstError_.Instruction == 0) {
    firstError_.Instruction = std::max(instruction_, 1);
    firstError_.Offset = 2 * instructionAt_;
    firstError_.Text = Format("E%04d", code);
    if (detail && *detail) {
      firstError_.Text += ' ';
      firstError_.Text += std::string_view(detail).substr(0, 300);
    }
  }
  // Every error of a script names the instruction it was met at, unless its text does.
  if (instruction_ == 0 || (detail && std::strstr(detail, "code offset"))) return detail;
  // The returned pointer points into errorDetail_ and lasts until the next call. With detail "x",
  // instruction 5 and instructionAt_ 0x10, the text is "x (instruction 5 at code offset 0x0020)".
  errorDetail_ = detail && *detail ? std::string(detail) + " " : std::string();
  errorDetail_ += Format("(instruction %d at code offset 0x%04zX)", instruction_, 2 * instructionAt_);
  return errorDetail_.c_str();
}

// Each report goes through NoteError first, so the first error is recorded whichever listing it
// names.
void Decoder::ReportSource(int kind, int code, const char* detail) {
  detail = NoteError(kind, code, detail);
  run_->Diag.Report(run_->ListingName(".ccc"), run_->ListingLine, kind, code, detail);
}

void Decoder::ReportAssembly(int kind, int code, const char* detail) {
  detail = NoteError(kind, code, detail);
  run_->Diag.Report(run_->ListingName(".cod"), run_->AssemblyLine, kind, code, detail);
}

void Decoder::ReportBoth(int kind, int code, const char* detail) {
  detail = NoteError(kind, code, detail);
  // One report names both listings, each at its current line.
  run_->Diag.ReportTwice(run_->ListingName(".ccc"), run_->ListingLine, run_->ListingName(".cod"), run_->AssemblyLine,
                         kind, code, detail);
}

}  // namespace zetra::decompiler
