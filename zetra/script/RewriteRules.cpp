// The rewrite rules of the script compiler, in the order in which every step tries them. Each rule
// finds the first occurrence of its pattern, builds assembly text from the slots of the matched
// symbols and replaces them by one "x" holding that text.
#include <initializer_list>
#include <optional>
#include <string_view>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/RewriteForms.h"
#include "zetra/script/SourceCompiler.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

using namespace std::string_view_literals;
using namespace compiled;  // the instruction lines, printed through the one printer
using namespace rewrite;

char SourceCompiler::CallerOf(int at) const {
  int depth = 0;
  for (int k = at - 1; k >= 0; --k) {
    const char c = Sym(k);
    if (c == ')' || c == ']') {
      ++depth;
    } else if (c == '(' || c == '[') {
      if (depth == 0) return c == '(' ? Sym(k - 1) : '\0';
      --depth;
    }
  }
  return '\0';
}

bool SourceCompiler::Apply(int trace, int anchor, int remove, std::string code, bool replace) {
  if (run_.Opt.Has('h')) Write(Format("; ID = %03d ", trace));
  if (code.size() > kMaxText) {
    Report(kError, error::kStackOverflow, sourceText_);
    failed_ = true;
    return true;
  }
  ReducePattern(anchor, remove, replace, std::move(code));
  return true;
}

void SourceCompiler::WriteScriptHeader() {
  if (headerLines_.empty() || Holds("SF")) return;
  CheckScript();  // the header read whole: its classes are known
  headerWritten_ = true;
  Write(Format(";==================================\n%s\n%s\n%s\n", functionHeader_.c_str(), headerLines_.c_str(),
               parameterCode_.c_str()));
  functionHeader_.clear();
  headerLines_.clear();
  parameterCode_.clear();
}

bool SourceCompiler::RewriteStep() {
  WriteScriptHeader();
  if (Holds(' ')) return false;
  NoteSymbols();
  const bool changed = Holds("@SF(") ? HeaderRules() : StatementRules();
  symbolsNoted_ = false;
  if (!changed && run_.Opt.Has('h')) Write(Format("; ID = %03d ", 0));
  return changed;
}

bool SourceCompiler::HeaderRules() {
  int m;
  for (const char* p : {"Th", "Gh", "Ah", "Dh"})
    if ((m = FindPattern(p)) >= 0) return Apply(1, m, 1, Hnd(kPOPV, S(m + 1)));
  for (const char* p : {"Toh", "Goh", "Aoh", "Doh"})
    if ((m = FindPattern(p)) >= 0) return Apply(2, m, 2, Hnd(kMODADV, S(m + 2)));
  for (const char* p : {"Voh", "Coh"})
    if ((m = FindPattern(p)) >= 0) return Apply(3, m, 2, Hnd(S(m + 1) == "MUL"sv ? kPOPV : kMODADV, S(m + 2)));
  if ((m = FindPattern("(x,x")) >= 0) {
    const int a = m + 1;
    std::string code = Take(a);
    code += '\n';
    code += S(a + 2);
    return Apply(4, a, 2, std::move(code));
  }
  if ((m = FindPattern("SF(x)")) >= 0) {
    functionHeader_ = S(m) + " " + S(m + 1);
    parameterCode_ = S(m + 3);
    run_.Progress(functionHeader_ + "\n");
    return Apply(5, m, 4, "");
  }
  if ((m = FindPattern("SF()")) >= 0) {
    functionHeader_ = S(m) + " " + S(m + 1);
    run_.Progress(functionHeader_ + "\n");
    return Apply(6, m, 3, "");
  }
  return false;
}

bool SourceCompiler::StatementRules() {
  // The groups in the order every step tries them; the first rule that applies ends the step.
  if (OpeningRules()) return true;
  if (const std::optional<bool> unary = UnaryRules()) return *unary;
  return ParenthesisRules() || CaseRules() || CallRules() || JumpRules() || AssignmentRules() || ElementRules() ||
         BinaryRules() || LateAssignmentRules() || ForHeaderRules();
}

}  // namespace zetra
