/*
 * Drives compilation of a script. Pass1 joins the source lines into one text and parses it into
 * p-code. CompileScript runs that pass and then assembles the p-code. The two TMHWScript entry
 * points copy the p-code and messages back into the script.
 */
#include "scripts/model/Compiler.h"

#include <algorithm>
#include <utility>

#include "scripts/model/CompilerPass1.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

namespace compiler {

Pass1::Pass1(const TTreeNode* node, std::string name, const std::vector<std::string>& source, TCompileMode mode)
    : node_(node), name_(std::move(name)), mode_(mode) {
  std::size_t size = 0;
  // Lines are joined with CR LF and no break after the last; the reserve counts two bytes per
  // line, one pair more than is needed.
  for (const std::string& line : source) size += line.size() + 2;
  text_.reserve(size);
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (i) text_ += "\r\n";
    text_ += source[i];
  }
}

void Pass1::Run() {
  // GetChar and then Next prime the first character and the first token before the header
  // statement is read.
  GetChar();
  Next();
  OpenStatement(0);  // the head
  Header();
  CloseStatement();
  Block(0);
  // Text after the closing brace is not read: an error at its line, so no
  // compile passes a text the store would refuse.
  if (!AtEnd()) {
    trailing_ = std::min(tokenStart_, text_.size());
    Error(kTextAfterTheEnd);
  }
  OpenStatement(0);  // the end
  // The closing statement is marked at the token where parsing stopped, clamped to the text size.
  marks_.back().end = marks_.back().start = std::min(tokenStart_, text_.size());
  Line(op::ENDS, "0");
  EmitLn("}");
  CloseStatement();
}

}  // namespace compiler

CompileOutcome CompileScript(const TTreeNode* node, const std::string& name, const std::vector<std::string>& source,
                             TCompileMode mode) {
  compiler::Pass1 pass(node, name, source, mode);
  pass.Run();
  CompileOutcome out;
  pass.Results(out);
  out.Errors = pass.errors;
  out.Warnings = pass.warnings;
  out.Messages = std::move(pass.messages);
  const PassOneCounts counts{pass.errors, pass.warnings};
  out.Assembled = AssembleScript(node, name, out.PCode, &counts, out.Messages);
  // When the first pass found errors, its count stays; only a clean first pass takes the
  // assembler's error count. Warnings are always the first pass's.
  if (pass.errors == 0) out.Errors = out.Assembled.Errors;
  return out;
}

CompileOutcome CompileSource(TMHWScript& script, TCompileMode mode) {
  CompileOutcome out = CompileScript(script.Node, script.Name, script.Source, mode);
  script.PCode = out.PCode;
  script.Messages = out.Messages;
  return out;
}

CompileOutcome AssembleListing(TMHWScript& script) {
  CompileOutcome out;
  out.PCode = script.PCode;
  // No pass-one counts are passed, so the errors and warnings come from the assembler alone.
  out.Assembled = AssembleScript(script.Node, script.Name, script.PCode, nullptr, out.Messages);
  out.Errors = out.Assembled.Errors;
  out.Warnings = out.Assembled.Warnings;
  script.Messages = out.Messages;
  return out;
}

}  // namespace vespera
