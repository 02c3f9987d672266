// The script compiler: turns the source listing (".ccc") into the assembly listing (".cod").
//
// There is no syntax tree. Every token becomes a one-character symbol appended to the statement's
// pattern, with its text (or the code already generated for it) in a slot beside it; at the end of
// each statement an ordered list of textual rewrite rules (RewriteRules.cpp) reduces the pattern
// until one "x" is left, whose slot is the statement's assembly text. Operators have no precedence:
// a + b * c is (a + b) * c, and ":" divides.
//
// Every fixed limit is checked with a diagnostic: 100 symbols a statement, 2,500 characters a
// slot, 200 nested blocks and 200 nested loops. A statement that passes one writes nothing.
//
// One class, its member functions defined by job: the run over the listing in SourceCompiler.cpp,
// the scanner (characters, words as symbols, texts, operators) in SourceCompilerScanner.cpp, the
// header lines and the variables a word names in SourceCompilerDeclarations.cpp, the pattern and
// the end of a statement in SourceCompilerStatements.cpp, the messages and each script's block
// handed on in SourceCompilerOutput.cpp, and the rewrite rules in RewriteRules.cpp (the step and
// the header rules), RewriteStatements.cpp and RewriteExpressions.cpp. Every instruction line is
// printed through CompilerLines.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zetra/core/ListingFile.h"
#include "zetra/core/RunContext.h"
#include "zetra/script/ListingText.h"
#include "zetra/script/SourceReadBack.h"

namespace zetra {

// A script's file name as the "#Script" line of the source listing writes it: as it stands when
// the compiler reads it as one word, else between double quotes (a name with a blank or with a
// character that ends a word of the source, such as "-").
std::string ScriptNameInSource(std::string_view name);

class SourceCompiler {
 public:
  static constexpr std::size_t kMaxSymbols = 100;
  static constexpr std::size_t kMaxText = 2500;
  static constexpr std::size_t kMaxBlocks = 200;
  static constexpr std::size_t kMaxLoops = 200;
  static constexpr char kSubAssign = '\xCE';  // the "-=" symbol
  // The type of an operator symbol: written right after its left operand, and with a blank after
  // it ("a== 0", "a!= b"). The decompiler writes the comparison of an if's own branch so.
  static constexpr std::uint32_t kTightBefore = 0x10000;
  static constexpr std::uint32_t kBlankAfter = 0x20000;

  SourceCompiler(RunContext& run, std::string listingName);

  void Compile(ListingText& source, ListingFile& assembly);
  // The same into a text in memory.
  void Compile(ListingText& source, std::string& assembly);

  // Why the script a block names (module, file name) cannot come back from its source: its own
  // decompile is not faithful. "" for a faithful script and one the volume does not hold. Such a
  // block is refused whether or not its "//#Refused" mark is still there, and its statements'
  // messages (of a text the decompile wrote, not the user) are not printed.
  using ScriptCheck = std::function<std::string(const std::string& module, const std::string& file)>;
  void CheckBlocksAgainst(ScriptCheck check) { check_ = std::move(check); }

  // How a block's code lists back, for the judgment of each block by its user's text
  // (SourceReadBack.h): `List` gives the source block the block's assembly (module, file and its
  // ".cod" text) assembles and decompiles to ("" and a problem when it gives none), `Code` the
  // code of a body compiled alone, and `Own` the script's own listing of the block's script
  // (OwnListing), asked right after `List` of the block. Without it (a compile of the decompile's
  // own text) no block is judged.
  struct ReadBack {
    std::function<std::string(const std::string& module, const std::string& file, const std::string& assembly,
                              std::string& problem)>
        List;
    BodyCode Code;
    std::function<OwnListing(const std::string& module, const std::string& file)> Own;
  };
  void JudgeBlocksByText(ReadBack readBack) { readBack_ = std::move(readBack); }

  // How often the script a block names (module, file) starts the method of number `method` in its
  // own decompile, as the volume holds it. A block starts a method once, or as often as that
  // decompile does (a block left as it was listed); without it, once.
  using StoredMethodStarts = std::function<int(const std::string& module, const std::string& file, int method)>;
  void CountStoredMethodStarts(StoredMethodStarts starts) { storedStarts_ = std::move(starts); }

 private:
  static constexpr int kWarning = static_cast<int>(MessageKind::Warning);
  static constexpr int kError = static_cast<int>(MessageKind::Error);

  struct Loop {
    int Continue = 0;
    int Break = 0;
  };
  struct Block {
    std::string Text;
    bool LoopBody = false;
    // A switch's body: the labels of the switch around it, taken up again at its "}".
    bool SwitchBody = false;
    int OuterSwitchEnd = 0, OuterNextCase = 0;
  };

  // Tokens (SourceCompilerScanner.cpp; HeaderLine and ClassifyVariable in
  // SourceCompilerDeclarations.cpp; CloseBrace, EndStatement and ResetStatement in
  // SourceCompilerStatements.cpp).
  int SkipBlanks();
  // The next character of the listing; a 0 byte is reported (once a line): no statement holds one.
  int Get();
  int ClassifyWord(const std::string& word, int delimiter);
  // A keyword's symbol; the next delimiter is to be `expect` (0: any).
  int Keyword(const std::string& word, char symbol, int expect);
  int ClassifyFunction(const std::string& word);
  int ClassifyOperand(const std::string& word);
  bool CaseMinus();
  int ClassifyVariable(const std::string& word);
  int HeaderLine(const std::string& word);
  int Comment();
  void TranslateOperator(int c);
  int ReadStringLiteral();
  void CloseBrace();
  void EndStatement(int delimiter);
  void ResetStatement();
  // A minus read right after "-=" made it "+=", which keeps the meaning before a lone value only
  // ("x -= -5;" adds 5): before anything longer ("x -= -1 + 2;") the "-=" and the value's sign are
  // read as C reads them, x - (-1 + 2).
  void SettleMinusAfterSubAssign();

  // Pattern store (SourceCompilerStatements.cpp).
  void Append(char symbol, std::string slot, std::uint32_t type = 0);
  // Notes which symbols and which pairs of neighbouring symbols the pattern
  // holds, so that FindPattern turns down a text with a symbol or a pair the
  // pattern lacks without searching; valid until the pattern changes.
  void NoteSymbols();
  bool CheckBrackets() const;
  // The first place of `text` in the pattern not followed by `notBefore`, or -1. Most rules do
  // not match; the noted symbols turn those down here, inline, before any search.
  int FindPattern(const char* text, char notBefore = 0) const {
    if (symbolsNoted_ && !MayHold(text)) return -1;
    return Locate(text, notBefore);
  }
  // The same, passing over a place right after the symbol `notAfter`.
  int FindPatternNotAfter(const char* text, char notBefore, char notAfter) const {
    if (symbolsNoted_ && !MayHold(text)) return -1;
    return Locate(text, notBefore, notAfter);
  }
  int FindPattern(const std::string& text, char notBefore = 0) const { return FindPattern(text.c_str(), notBefore); }
  // Whether every symbol of `text` and every pair of neighbours in it stand in the noted pattern.
  bool MayHold(const char* text) const {
    unsigned previous = static_cast<unsigned char>(text[0]);
    if (!(symbols_[previous >> 6] & (std::uint64_t{1} << (previous & 63)))) return false;
    for (const char* p = text + 1; *p != '\0'; ++p) {
      const unsigned u = static_cast<unsigned char>(*p);
      if (!(pairs_[previous & 63] & (std::uint64_t{1} << (u & 63)))) return false;
      if (!(symbols_[u >> 6] & (std::uint64_t{1} << (u & 63)))) return false;
      previous = u;
    }
    return true;
  }
  int Locate(const char* text, char notBefore, char notAfter = 0) const;
  void ReducePattern(int position, int count, bool replace, std::string code);
  bool Holds(char symbol) const {
    const auto u = static_cast<unsigned char>(symbol);
    if (symbolsNoted_) return (symbols_[u >> 6] >> (u & 63)) & 1;
    return pattern_.find(symbol) != std::string::npos;
  }
  bool Holds(std::string_view text) const { return pattern_.find(text) != std::string::npos; }
  const std::string& S(int k) const { return slots_[static_cast<std::size_t>(k)]; }
  // The code of slot k taken out of it, for a rule that consumes the slot and builds its code
  // after it: the code grows in place instead of being copied at every step of a long expression
  // or argument list. TakeText stops at the first NUL byte, as a "%s" of the slot would.
  std::string Take(int k) { return std::move(slots_[static_cast<std::size_t>(k)]); }
  std::string TakeText(int k) {
    std::string text = Take(k);
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  std::uint32_t T(int k) const { return types_[static_cast<std::size_t>(k)]; }
  char Sym(int k) const {
    return k >= 0 && static_cast<std::size_t>(k) < pattern_.size() ? pattern_[static_cast<std::size_t>(k)] : '\0';
  }

  // Rewrite rules (RewriteRules.cpp).
  bool RewriteStep();
  // The symbol before the "(" of the argument list that the symbol at `at` stands in ('\0' when
  // it stands in none).
  char CallerOf(int at) const;
  // The script's header lines, once its header statement is reduced and before its first code.
  void WriteScriptHeader();
  bool HeaderRules();
  bool StatementRules();
  // The groups of StatementRules, in its order (RewriteStatements.cpp, RewriteExpressions.cpp).
  bool OpeningRules();
  std::optional<bool> UnaryRules();
  bool ParenthesisRules();
  bool CaseRules();
  bool JumpRules();
  bool AssignmentRules();
  bool LateAssignmentRules();
  bool ForHeaderRules();
  bool CallRules();
  bool FirstArgumentRules();
  bool FurtherArgumentRules();
  bool ElementRules();
  bool BinaryRules();
  bool Apply(int trace, int anchor, int remove, std::string code, bool replace = true);
  // Case labels: "case" and a number, "case" and a variable, "default"; each followed by ":".
  static constexpr const char* kCaseForms[] = {"Aio", "Aho", "Uo"};
  // The test of one label, written as CaseRules reduces it, or by WriteLeadingCaseLabels for the
  // labels a comment follows (the comment's code comes after their tests).
  void WriteCaseTest(const char* form, const std::string& value);
  void WriteLeadingCaseLabels();
  // How a binary rule pushes an operand: its code as it stands (taken out of its slot with
  // `take`), or the push of its value (an HND one with a blank after it, as the rules wrote it).
  enum class Push { Code, Str, Hnd, HndBlank, Int, Dbl };
  std::string PushCode(Push push, int k, bool take);
  // The read of the element at `a` ("h[x]" or "h[x][x]"): its index codes and the IN1 or IN2 line.
  std::string ElementRead(int a, int indexes) const;
  // The read of a byte of the byte buffer at `a` ("h[x]").
  std::string ByteRead(int a) const;
  int NewLabel() { return labelCounter_++; }
  bool PushBlock(std::string text);
  bool PushLoop(int continueLabel, int breakLabel);

  // Output and messages (SourceCompilerOutput.cpp). The code of a script's block is gathered and handed on at its end; a
  // block whose compile reported an error, or whose source its decompile marked as not giving
  // the script's code back, is not handed on: no script is rebuilt from it.
  void Write(const std::string& text) { block_ += text; }
  void Write(const char* text, std::size_t size) { block_.append(text, size); }
  void Report(int kind, int code, const std::string& detail, bool withDetail = true);
  // As Report, against `line` of the listing.
  void ReportAt(int line, int kind, int code, const char* detail);
  void Run(ListingText& source);
  void BeginBlock();
  void DropFailedRest();
  void EndBlock();
  // Asks check_ of the block's script once its header is read (as the header is written).
  void CheckScript();
  // Compares the block's text with the block its code lists back as; a difference refuses it.
  void JudgeByText();
  // Whether a header line may stand where it does (reported when not).
  bool HeaderLineFits(const std::string& word, int line);
  // A header line between blocks (`line` whole, at `lineNumber`): an error, unless it is one the
  // decompile writes there.
  void LineBetweenBlocks(const std::string& line, int lineNumber);
  void HandOn();
  // The block's closing brace never came (the listing ended, or the next "#Script" began, at
  // `line`): an error naming the script, and the block is left out.
  void LeaveOpenBlock(int line, const char* where);
  // A "//#Refused" line of the decompile (the comment's text after "//" in `text`).
  void RefusalMark(const std::string& text);

  RunContext& run_;
  std::string listingName_;
  ListingText* in_ = nullptr;
  ListingFile* file_ = nullptr;
  std::string* memory_ = nullptr;
  std::string block_;

  // The block being compiled.
  bool inBlock_ = false;
  bool blockFailed_ = false;  // an error was reported
  bool quietBlock_ = false;
  bool headerWritten_ = false;
  std::string finished_, finishedName_;  // the last block's code, not handed on yet, and its script       // the
                                         // block's statements have begun
  std::set<std::string> headerKeys_;     // the header lines of the block so far, by keyword    // the block's script is
                                         // not faithful: its statements' messages are not printed
  ScriptCheck check_;
  ReadBack readBack_;
  int zeroByteLine_ = 0;      // the last line a 0 byte was reported on
  int last_ = 0, before_ = 0;  // the last character read, and the one before it
  int lastOperatorChar_ = 0;   // the last operator character read
  bool blockEnding_ = false;  // the statement being reduced closes the script
  std::string scriptName_;
  int scriptLine_ = 0;        // the line of its "#Script"
  std::string blockText_;     // the block's text as read, from its "#Script" on
  int delimiterChar_ = 0;     // the character that ended the last token
  bool refused_ = false;      // the block carries the decompile's refusal mark
  bool markMatches_ = false;  // ... and the text above the mark is the text the decompile wrote
  std::string markReason_;
  std::size_t markEntry_ = 0;  // the length of blockText_ when the last comment began

  // Statement state.
  std::string pattern_;
  std::uint64_t symbols_[4] = {};  // bit c: symbol c is in the pattern (while symbolsNoted_)
  std::uint64_t pairs_[64] = {};   // bit b of word a: a symbol a (mod 64) stands before a b (mod 64)
  bool symbolsNoted_ = false;
  std::vector<std::string> slots_;
  std::vector<std::uint32_t> types_;
  std::string sourceText_;
  bool operandFlag_ = false;
  int expected_ = 0;
  int endDelimiter_ = 0;
  int statementLine_ = 0;            // the line of the statement's first word
  int lastOperator_ = -1;            // the operator symbol just appended, until the next character
  bool delimiterEndedLine_ = false;  // the character that ended the last token was a line end
  bool failed_ = false;              // a limit was passed or a statement was refused: it writes nothing
  int minusAfterSubAssign_ = -1;     // the "+=" a minus after "-=" made, until the statement ends

  // Script state.
  int labelCounter_ = 0;
  std::vector<Block> blocks_;
  std::vector<Loop> loops_;
  std::string defaultClass_;
  int defaultIndex_ = -1;
  std::string classList_;
  int endsValue_ = 0;
  std::uint32_t crc_ = 0;
  bool body_ = false;
  std::string functionHeader_, headerLines_, parameterCode_;
  std::string module_;
  int lastMethod_ = 0;
  struct MethodStarts {
    int Count = 0;
    int FirstLine = 0;
  };
  std::map<int, MethodStarts> methodStarts_;  // the Start_Methode lines of the script, by number
  StoredMethodStarts storedStarts_;
  int strayLine_ = 0;               // a line between blocks above the block: the block is not built

  // Rule state.
  int switchEnd_ = 0, nextCase_ = 0;
  std::string lastClosed_;
  std::string forTest_;  // the comparison of the for whose header is being reduced
};

}  // namespace zetra
