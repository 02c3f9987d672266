/*
 * Reads a source block line by line through a single-use BlockReader, which moves from the script
 * line through the header into the body and stops at the "}" that closes the script. Header lines
 * fill the classes and the ENDS value. Body lines are cut into statements at ";", "{" or a case's
 * ":" outside brackets and strings, and each statement takes the opener on top of a stack as its
 * parent. A "}" pops that stack and remembers the opener it closed, which is how an "else {" or a
 * do's "while(...);" is tied to what came before. The first fault is kept and stops the reading.
 */
#include "zetra/script/SourceStatements.h"

#include <algorithm>
#include <cctype>

#include "zetra/core/TextFormat.h"
#include "zetra/script/TextEscapes.h"

namespace zetra {
namespace {

// A carriage return counts as a blank, so a listing with CRLF line ends reads like one with LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Where the "//" of a comment begins in `line` (outside texts), or npos.
std::size_t CommentAt(std::string_view line) {
  // Each double quote toggles whether the scan is inside a text; the listings write a quote inside
  // a text as "\0x22", so a raw quote opens or closes one. For `s = "a//b"; // c` the "//" inside
  // the quotes is passed over and 12 is returned.
  bool text = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') text = !text;
    if (!text && line[k] == '/' && k + 1 < line.size() && line[k + 1] == '/') return k;
  }
  return std::string_view::npos;
}

// The first word of a statement: its letters, digits and "_" ("if", "case", "Basic").
std::string FirstWord(std::string_view text) {
  // The scan stops at the first other character, so "while(x)" gives "while", and a text starting
  // with "}" or a quote gives an empty word.
  std::size_t end = 0;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
  return std::string(text.substr(0, end));
}

bool StartsWithWord(std::string_view line, std::string_view word) {
  // The word must be followed by a blank or the line's end, so "#ENDS" matches "#ENDS 3" but not
  // "#ENDSX".
  return line.starts_with(word) && (line.size() == word.size() || IsBlank(line[word.size()]));
}

// The bytes of `statement`'s texts, and its shape without them.
void ReadTexts(SourceStatement& statement) {
  // The header keeps its strings inside its Shape, so two headers match only when they are written
  // alike.
  if (statement.Form == SourceStatement::Kind::Header) {
    statement.Shape = statement.Text;
    return;
  }
  if (statement.Form == SourceStatement::Kind::Comment) {
    // To the line's end, as the compiler takes it (a carriage return ends the line).
    const std::string_view text = statement.Text;
    // find returns npos when there is no carriage return, and min turns that into the whole text.
    // A comment's Shape stays empty, so comments are told apart by their Texts alone.
    statement.Texts.push_back(TextBytes(text.substr(0, std::min(text.find('\r'), text.size()))));
    return;
  }
  const std::string_view text = statement.Text;
  // Each pair of quotes adds the text up to and including the opening quote, plus a closing quote,
  // to Shape, and the bytes between them to Texts: `x = "a\n" + "b";` gives Shape `x = "" + "";`
  // and Texts "a" with a line feed, then "b".
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('"', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
    // With no quote left, or an opening quote with no closing one, the rest goes into Shape as
    // written.
    if (close == std::string_view::npos) {
      statement.Shape += text.substr(at);
      break;
    }
    statement.Shape += text.substr(at, open + 1 - at);
    statement.Shape += '"';
    statement.Texts.push_back(TextBytes(text.substr(open + 1, close - open - 1)));
    at = close + 1;
  }
}

// Read is fed one block once; Result then moves the reading out, leaving the reader empty.
class BlockReader {
 public:
  void Read(std::string_view text, int firstLine);
  SourceBlockReading Result() { return std::move(out_); }

 private:
  // Script is the first line only; Header runs until the body's first line; Done means the closing
  // brace was read and any further code is a fault.
  enum class Stage { Script, Header, Body, Done };

  // Only the first fault is kept. ErrorLine doubles as the failed flag, so a fault on a line
  // numbered 0 would not count.
  void Fail(int line, std::string what) {
    if (out_.ErrorLine != 0) return;
    out_.ErrorLine = line;
    out_.Error = std::move(what);
  }
  bool Failed() const { return out_.ErrorLine != 0; }
  void ScriptLine(std::string_view line, int number);
  // A line of the header; false when it is the body's first line.
  bool HeaderLine(std::string_view line, int number);
  void BodyLine(std::string_view line, int number);
  // The statement that begins at `at` of `code`; returns where it ends (past its last character).
  std::size_t Statement(std::string_view code, std::size_t at, int number);
  void Close(int number);
  void Add(SourceStatement::Kind kind, std::string_view text, int number);

  SourceBlockReading out_;
  Stage stage_ = Stage::Script;
  bool scriptBrace_ = false;  // the script's "{" was read
  bool crc_ = false;          // the "#CRC32" line was read: a comment now is code
  std::vector<int> open_;     // the openers whose "}" has not come
  int closed_ = -1;           // the opener whose "}" was the last thing read; -1: a statement was
};

void BlockReader::Read(std::string_view text, int firstLine) {
  // Lines are split at "\n" alone; a "\r" left at a line's end is a blank to every step below.
  int number = firstLine;
  // The bound includes text.size() so that a last line without a newline, or the empty line after
  // a final newline, is still read. The break below ends the loop after that line, before number
  // is counted on.
  for (std::size_t at = 0; at <= text.size() && !Failed() && stage_ != Stage::Done; ++number) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (stage_ == Stage::Script) {
      ScriptLine(line, number);
    } else if (stage_ == Stage::Header && HeaderLine(line, number)) {
    } else {
      // When HeaderLine returns false, the same line is handed to BodyLine, so the body's first
      // line is read as body and not lost.
      stage_ = Stage::Body;
      BodyLine(line, number);
    }
    if (end == text.size()) break;
  }
  // Reached when the text runs out with the script still open; number is then the last line read.
  if (!Failed() && stage_ != Stage::Done) Fail(number, "the block ends before the } that closes its script");
}

void BlockReader::ScriptLine(std::string_view line, int number) {
  // The comment is cut off before folding, and a trailing "{" is taken as the script's brace:
  // "#Script A(x) {" gives the header "#Script A(x)" with the brace read.
  std::string folded = FoldBlanks(line.substr(0, std::min(CommentAt(line), line.size())));
  if (folded.ends_with("{")) {
    scriptBrace_ = true;
    folded = FoldBlanks(folded.substr(0, folded.size() - 1));
  }
  Add(SourceStatement::Kind::Header, folded, number);
  stage_ = Stage::Header;
}

bool BlockReader::HeaderLine(std::string_view line, int number) {
  const std::string folded = FoldBlanks(line);
  if (folded.empty()) return true;
  // A lone "{" opens the script here, and header lines may still follow it.
  if (folded == "{" && !scriptBrace_) {
    scriptBrace_ = true;
    return true;
  }
  if (folded.starts_with("//")) {
    // The notes of the header; after its "#CRC32" line a comment opens the body.
    const std::string_view note = std::string_view(line).substr(line.find("//") + 2);
    return !crc_ || note.starts_with("#") || note.starts_with(" Source  ") || note.starts_with(" CpiInit Module ") ||
           note.starts_with(" CpiEnd  Module ");
  }
  if (StartsWithWord(folded, "#Volume") || StartsWithWord(folded, "#Module")) return true;
  if (StartsWithWord(folded, "#CRC32") || folded == "#CRC32") {
    crc_ = true;
    return true;
  }
  if (StartsWithWord(folded, "#ENDS") || folded == "#ENDS") {
    // substr(5) skips "#ENDS", so a bare "#ENDS" gives an empty value.
    out_.Ends = FoldBlanks(folded.substr(5));
    return true;
  }
  for (const char* key : {"Default", "Public", "Private"})
    if (StartsWithWord(folded, key)) {
      out_.Classes.push_back(std::string(key) + " " + FoldBlanks(folded.substr(std::string_view(key).size())));
      return true;
    }
  // Any other line is the body's first, and it may not come before the script's brace.
  if (!scriptBrace_) Fail(number, Format("`%s` stands before the { of its script", folded.c_str()));
  return false;
}

void BlockReader::BodyLine(std::string_view line, int number) {
  // min turns npos into the line's size, so with no comment the code is the whole line, and
  // commentAt equals line.size() below.
  const std::size_t commentAt = std::min(CommentAt(line), line.size());
  const std::string_view code = line.substr(0, commentAt);
  std::size_t at = 0;
  while (!Failed()) {
    while (at < code.size() && IsBlank(code[at])) ++at;
    if (at >= code.size()) break;
    // After the closing brace, only blanks and a "//#" note may follow on the line.
    if (stage_ == Stage::Done) {
      Fail(number, Format("`%s` stands after the } that closes the script", FoldBlanks(code.substr(at)).c_str()));
      return;
    }
    // A "}" is taken apart from any statement, so "} else {" closes the if first and then reads
    // "else {" with closed_ set.
    if (code[at] == '}') {
      Close(number);
      ++at;
    } else {
      at = Statement(code, at, number);
    }
  }
  if (Failed() || commentAt == line.size()) return;
  // The +2 skips the "//". The comment is added after the line's code, so it follows that code's
  // statements and takes the parent still open after it.
  const std::string_view comment = line.substr(commentAt + 2);
  if (comment.starts_with("#")) return;  // "//#": no code
  if (stage_ == Stage::Done) {
    Fail(number, Format("`//%s` stands after the } that closes the script", std::string(comment).c_str()));
    return;
  }
  Add(SourceStatement::Kind::Comment, comment, number);
}

std::size_t BlockReader::Statement(std::string_view code, std::size_t at, int number) {
  const std::string word = FirstWord(code.substr(at));
  // Only these words let ":" end a statement; any other colon stays inside the statement.
  const bool caseLabel = word == "case" || word == "default";
  int depth = 0;
  bool text = false;
  // Quote characters and everything between them are skipped, and brackets raise and lower depth.
  // Only at depth 0 or below do ";", "{", ":" and "}" end a statement, so the ";"s of "for(i = 0;
  // i < 5; i++) {" stay inside it.
  for (std::size_t k = at; k < code.size(); ++k) {
    const char c = code[k];
    if (c == '"') text = !text;
    if (text || c == '"') continue;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (depth > 0) continue;
    // The statement runs through its ending character, except for "}", which is left out of the
    // text the fault shows.
    const std::string_view statement = code.substr(at, k + (c == '}' ? 0 : 1) - at);
    if (c == '}') {
      Fail(number, Format("`%s` runs into a }: a statement ends with ; before the } on its line",
                          FoldBlanks(statement).c_str()));
      // Returning the code's size ends BodyLine's loop for this line.
      return code.size();
    }
    if (c == ':' && caseLabel) {
      Add(SourceStatement::Kind::Case, statement, number);
      return k + 1;
    }
    if (c == ';') {
      // A "while" ends a do only when that do's "}" was the last thing read; otherwise "while(x);"
      // is a simple statement.
      const bool doEnd = word == "while" && closed_ >= 0 && out_.Statements[static_cast<std::size_t>(closed_)].Word == "do";
      Add(doEnd ? SourceStatement::Kind::DoEnd : SourceStatement::Kind::Simple, statement, number);
      return k + 1;
    }
    if (c == '{') {
      if (word == "else") {
        // Every Add resets closed_, so any statement or body comment between the if's "}" and the
        // else breaks the pairing; "//#" notes add nothing and do not break it.
        if (closed_ < 0 || out_.Statements[static_cast<std::size_t>(closed_)].Word != "if") {
          Fail(number, "`else {` does not stand right after the } of its if: no statement stands between them");
          return code.size();
        }
        Add(SourceStatement::Kind::Else, statement, number);
      } else {
        Add(SourceStatement::Kind::Opener, statement, number);
      }
      // The index is pushed after Add, so the opener's own Parent is the opener around it, and
      // only the statements after it take it as theirs.
      open_.push_back(static_cast<int>(out_.Statements.size()) - 1);
      return k + 1;
    }
  }
  // The loop ran out with no ending at depth 0: an unclosed bracket or string, or no terminator on
  // the line.
  Fail(number, Format("`%s` does not end on its line: a statement ends with ; (or { or :) on the line it begins",
                      FoldBlanks(code.substr(at)).c_str()));
  return code.size();
}

void BlockReader::Close(int number) {
  (void)number;
  // A "}" with no opener left closes the script itself.
  if (open_.empty()) {
    stage_ = Stage::Done;
    return;
  }
  // The popped opener is remembered for an else or a do's while that may come next.
  closed_ = open_.back();
  open_.pop_back();
}

void BlockReader::Add(SourceStatement::Kind kind, std::string_view text, int number) {
  SourceStatement statement;
  statement.Form = kind;
  statement.Line = number;
  // Comments keep their blanks, since their text is compared by its bytes; every other statement
  // is folded.
  statement.Text = kind == SourceStatement::Kind::Comment ? std::string(text) : FoldBlanks(text);
  statement.Word = FirstWord(statement.Text);
  // The innermost opener still open holds the statement, or the script's body when none is open.
  statement.Parent = open_.empty() ? -1 : open_.back();
  ReadTexts(statement);
  // Any added statement stands between a "}" and what follows it, so it ends that "}"'s chance to
  // pair.
  closed_ = -1;
  out_.Statements.push_back(std::move(statement));
}

}  // namespace

std::string FoldBlanks(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  // blank is set only once something has been written, so leading blanks vanish. A space is added
  // only before the next kept character, so trailing blanks vanish too: "  a   b  " gives "a b".
  // Blanks inside quotes are kept.
  bool quoted = false, blank = false;
  for (const char c : text) {
    if (!quoted && IsBlank(c)) {
      blank = !folded.empty();
      continue;
    }
    if (blank) folded += ' ';
    blank = false;
    if (c == '"') quoted = !quoted;
    folded += c;
  }
  return folded;
}

SourceBlockReading ReadSourceBlock(std::string_view text, int firstLine) {
  BlockReader reader;
  reader.Read(text, firstLine);
  return reader.Result();
}

}  // namespace zetra
