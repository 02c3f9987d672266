// The source compiler's declarations: the header lines of a script ("#Script", the classes, the
// default class, "#ENDS", "#CRC32") and the variables a word names.
#include "zetra/script/SourceCompiler.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingNumber.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/ClassSymbols.h"

namespace zetra {

using namespace std::string_view_literals;

namespace {

constexpr int kEnd = ListingText::kEnd;

constexpr std::size_t kMaxHeaderRest = 200;

}  // namespace

bool SourceCompiler::HeaderLineFits(const std::string& word, int line) {
  // A script's header stands before its statements, and names its place, CRC-32, ENDS value and
  // default class once each (its class lines as often as it has classes).
  const std::string key = word.substr(0, word.find_first_of(" \t"));
  std::string problem;
  if (headerWritten_)
    problem = key + ": a line of the header of script <" + scriptName_ + "> stands in its body";
  else if (key != "Public" && key != "Private" && !headerKeys_.insert(key).second)
    problem = "a second " + key + " line in the header of script <" + scriptName_ + ">";
  if (problem.empty()) return true;
  ReportAt(line, kError, error::kSyntax, problem.c_str());
  return false;
}

void SourceCompiler::LineBetweenBlocks(const std::string& line, int lineNumber) {
  // Between blocks stand only the lines the decompile writes there: the volume's, each module's
  // and their ends. Any other header line joins no block, and neither block beside it is built
  // without it: it may be the header line of either.
  const std::string key = line.substr(0, line.find_first_of(" \t"));
  if (key == "#Volume" || key == "#Module" || key == "#ENDMOD" || key == "#ENDVOL") return;
  const std::string shown = line.substr(0, line.find_last_not_of(" \t") + 1);
  const std::string before =
      finished_.empty() ? std::string() : ", after the closing } of script <" + finishedName_ + ">, which is not built";
  ReportAt(lineNumber, kError, error::kSyntax,
           (InAngles(shown) + " stands outside every script" + before +
            ": between blocks stand only blank lines, comments and the #Volume, #Module, #ENDMOD and #ENDVOL lines")
               .c_str());
  finished_.clear();
  strayLine_ = lineNumber;
}

int SourceCompiler::HeaderLine(const std::string& word) {
  if (word.starts_with("#Script")) {
    // A script whose closing brace was lost ends here, with an error naming it: its statements
    // are not run on into the next script.
    if (inBlock_) LeaveOpenBlock(in_->Line, ": #Script begins inside it");
    BeginBlock();
    // Nothing of the script before carries over: a block compiles as it does on its own.
    switchEnd_ = nextCase_ = 0;
    lastClosed_.clear();
    forTest_.clear();
    defaultClass_.clear();
    defaultIndex_ = -1;
    labelCounter_ = 0;
    blocks_.clear();
    loops_.clear();
    endsValue_ = 0;
    crc_ = 0;
    // Its body begins at its "#CRC32" line: a comment before it is no code, whatever the block
    // before left open. Its module is its own "#Module" line's, never one above it.
    body_ = false;
    module_.clear();
    lastMethod_ = 0;
    methodStarts_.clear();
    pattern_.assign(1, '@');
    slots_.assign(1, std::string());
    types_.assign(1, 0);
    failed_ = false;
    Append('S', "#Script");
    headerLines_.clear();
    classList_.clear();
    return 0;
  }
  // The line of the keyword: a message of the header line names it, not the line after.
  const int keywordLine = in_->Line;
  std::string rest;
  if (!delimiterEndedLine_) {
    int c;
    while ((c = Get()) != kEnd && c != '\n')
      if (rest.size() < kMaxHeaderRest) rest += static_cast<char>(c);
    if (c == '\n') ++in_->Line;
  }
  sourceText_.clear();  // the line, read to its end, is no statement's text
  std::string line = word + " " + rest;
  if (const std::size_t cr = line.find('\r'); cr != std::string::npos) line.resize(cr);
  if (!inBlock_) {
    LineBetweenBlocks(line, keywordLine);
    return 1;
  }
  if (!HeaderLineFits(word, keywordLine)) return 1;
  char name[256] = {};
  if (std::sscanf(line.c_str(), "#Module %255s", name) == 1) module_ = name;
  // The numbers of the header lines are read whole against their fields: the ENDS value is the
  // 16-bit operand of ENDS, the CRC-32 a 32-bit hexadecimal number.
  // A word after the number (a typing mistake, "#ENDS 1 0") is refused as well, never left out.
  auto value = [&](const char* key, const NumberField& field) -> std::optional<std::int64_t> {
    const std::string_view after = std::string_view(line).substr(std::strlen(key));
    const std::size_t start = std::min(after.find_first_not_of(" \t\n"), after.size());
    const std::size_t end = std::min(after.find_first_of(" \t\n", start), after.size());
    const std::string number(after.substr(start, end - start));
    const std::optional<std::int64_t> read = ReadNumber(number, field);
    if (!read) {
      ReportAt(keywordLine, kError, error::kBadNumber, (std::string(key) + " " + NumberProblem(number, field)).c_str());
      return std::nullopt;
    }
    if (!OnlyCommentLeft(after.substr(end))) {
      ReportAt(
          keywordLine, kError, error::kBadNumber,
          Format("%s %s: <%s> after the number", key, number.c_str(), Shown(FirstListWord(after.substr(end))).c_str())
              .c_str());
      return std::nullopt;
    }
    return read;
  };
  if (line.starts_with("#ENDS ") || line == "#ENDS") {
    if (const auto ends = value("#ENDS", {NumberForm::Decimal, -0x8000, 0xFFFF})) endsValue_ = static_cast<int>(*ends);
    return 1;
  }
  if (line.starts_with("#CRC32 ") || line == "#CRC32") {
    if (const auto crc = value("#CRC32", kHexLong)) crc_ = static_cast<std::uint32_t>(*crc);
    body_ = true;
  }
  if (std::sscanf(line.c_str(), "Default %255s", name) == 1) {
    defaultClass_ = name;
    defaultIndex_ = FindClassIndex(run_.Classes, defaultClass_, 0);
  }
  if (std::sscanf(line.c_str(), "Public %255s", name) == 1 || std::sscanf(line.c_str(), "Private %255s", name) == 1)
    classList_ += std::string(".") + name + ".";
  headerLines_ += line + "\n";
  return 1;
}

// A variable: "class.variable", or a variable of the default class; its type from the class table.
int SourceCompiler::ClassifyVariable(const std::string& word) {
  if (const std::size_t dot = word.find('.'); dot != std::string::npos) {
    const std::string className = word.substr(0, dot), variable = word.substr(dot + 1);
    // A class the decompile could not name ("_ERROR_%4X") is the script's class slot it carries;
    // its variables have no type here, whatever class the table holds at that index.
    const bool unnamed = className.starts_with("_ERROR");
    const int classIndex = unnamed ? -1 : FindClassIndex(run_.Classes, className, 0);
    std::uint32_t type = 0;
    if (unnamed) {
    } else if (classIndex < 0) {
      Report(kError, error::kClassNotFound, className);
    } else {
      const int variableIndex = FindVarIndex(run_.Classes, classIndex, variable);
      if (variableIndex < 0) {
        Report(kError, error::kVarNotFound, word);
      } else {
        const auto& entries = run_.Classes.Entries();
        if (static_cast<std::size_t>(classIndex) < entries.size() &&
            static_cast<std::size_t>(variableIndex) < entries[static_cast<std::size_t>(classIndex)].Descriptors.size())
          type = entries[static_cast<std::size_t>(classIndex)].Descriptors[static_cast<std::size_t>(variableIndex)];
      }
    }
    if (!Holds("@S") && !unnamed && classList_.find("." + className + ".") == std::string::npos) {
      Report(kError, error::kClassNotFound, word);
      run_.Print(Format("ScriptCla = <%s>\n", classList_.c_str()));
      run_.Print(Format("temp = <.%s.>\n", className.c_str()));
    }
    Append('h', word, type);
    return 0;
  }
  const int variableIndex = defaultClass_.empty() ? -1 : FindVarIndex(run_.Classes, defaultIndex_, word);
  if (variableIndex < 0) {
    Report(kError, error::kUnknownExpression, word);
    Append('i', "0");  // the statement goes on with 0 in its place; the error leaves the block out
    return 0;
  }
  std::uint32_t type = 0;
  const auto& entries = run_.Classes.Entries();
  if (defaultIndex_ >= 0 && static_cast<std::size_t>(defaultIndex_) < entries.size() &&
      static_cast<std::size_t>(variableIndex) < entries[static_cast<std::size_t>(defaultIndex_)].Descriptors.size())
    type = entries[static_cast<std::size_t>(defaultIndex_)].Descriptors[static_cast<std::size_t>(variableIndex)];
  Append('h', defaultClass_ + "." + word, type);
  return 0;
}

}  // namespace zetra
