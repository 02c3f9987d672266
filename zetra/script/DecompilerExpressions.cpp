// The decoder's expressions: the values the operators compose from the expression texts by their
// templates, with the brackets and names the compiler reads them back by, and the statements of
// the operators that are statements.
#include <cctype>
#include <initializer_list>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"
#include "zetra/tables/Opcodes.h"

namespace zetra::decompiler {
namespace {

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

// A value the compiler reads as one operand after a unary operator: a variable or element, or a
// text in brackets. A number, real, text or constant right after "-" or "!" would be read with
// the operator folded into it (a negative number pushed), so it goes into brackets.
std::string UnaryOperand(const std::string& text) {
  if (text.empty() || Enclosed(text)) return text;
  const auto first = static_cast<unsigned char>(text[0]);
  if (std::isalpha(first) || first == '_') return text;
  return "(" + text + ")";
}

}  // namespace

bool Enclosed(const std::string& text) {
  std::size_t k = 0;
  while (k < text.size() && (std::isalnum(static_cast<unsigned char>(text[k])) || text[k] == '_' || text[k] == '$'))
    ++k;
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

// The operand texts an operator's template takes: constants named, brackets where the compiler
// would read the operand otherwise.
void Decoder::OperatorOperands(int number, const char*& format) {
  if (number == kNEG && history_[0] == kTBGE) format = "ABS(%s)";
  if (!Has('#')) {
    if (number == kCHR || number == kHVAL) NameSymbolChar(S(texts_.Top - 1));
    if (number == kEVSET || number == kEVCLR) {
      NameEvent(S(texts_.Top - 2));
      NameEventCode(S(texts_.Top - 1));
    }
  }
  // "-" and "!" before an operand the compiler would fold into a number: the operand in brackets.
  if ((format[0] == '-' || format[0] == '!') && texts_.Top > kStackBase) {
    std::string operand = UnaryOperand(S(texts_.Top - 1));
    if (operand != S(texts_.Top - 1)) Assign(S(texts_.Top - 1), std::move(operand));
  }
  // A cast reads a variable after it, anything else from brackets; "float" is no word of the
  // compiler, which reads the cast to float as the operator called "float(x)".
  if (number >= kCSHT && number <= kCDBL && !quillet_ && texts_.Top > kStackBase) {
    if (number == kCFLT) format = "float(%s)";
    const std::string& operand = S(texts_.Top - 1);
    const bool variable = !operand.empty() &&
                          (std::isalpha(static_cast<unsigned char>(operand[0])) || operand[0] == '_') &&
                          operand.find_first_of("[]\"() ") == std::string::npos;
    if (!variable && !Enclosed(operand)) Assign(S(texts_.Top - 1), "(" + operand + ")");
  }
}

void Decoder::DecodeOperator(int number, const OperatorRow& row) {
  bodyStarted_ = true;
  const char* format = quillet_ ? row.QuilletTemplate : row.CTemplate;
  OperatorOperands(number, format);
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
      Assign(S(texts_.Top - 3), std::move(removed));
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
  if (s <= 0 && s >= -4 && texts_.Top - kStackBase < fromStack)
    NoSourceForm(row.Mnemonic, "a value the script did not push");
  // GTRIGO is a statement in the source: its value is never taken there.
  if (s <= 0 && s >= -4 && fromStack > 0 && history_[0] == kGTRIGO)
    NoSourceForm(row.Mnemonic, "the value of GTRIGO, a statement in the source");
  std::string result;
  switch (s) {
    case 0: result = FillTemplate(format, {&S(texts_.Top - 1)}); break;
    case -1: result = FillTemplate(format, {&S(texts_.Top - 2), &S(texts_.Top - 1)}); break;
    case -2: result = FillTemplate(format, {&S(texts_.Top - 3), &S(texts_.Top - 2), &S(texts_.Top - 1)}); break;
    case -3:
      result = FillTemplate(format, {&S(texts_.Top - 4), &S(texts_.Top - 3), &S(texts_.Top - 2), &S(texts_.Top - 1)});
      break;
    case -4:
      result = FillTemplate(
          format, {&S(texts_.Top - 5), &S(texts_.Top - 4), &S(texts_.Top - 3), &S(texts_.Top - 2), &S(texts_.Top - 1)});
      break;
    case 2: result = FillTemplate(format, {}); break;
    default: ReportBoth(kError, error::kOperation, where.c_str()); break;
  }
  PushExprText(-s);
  Assign(S(texts_.Top - 1), result);
  if (row.Statement == 1) {
    Assign(statement_, std::move(result));
    PushExprText(row.Statement);
  }
  FinishLine(line, row.Description);
}

}  // namespace zetra::decompiler
