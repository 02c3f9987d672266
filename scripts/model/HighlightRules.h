// The colouring rules of the script editor: the ".hgl" rule files in the
// "Highlighters" folder (docs/HighlightRules.md describes the format), read
// and written here, and the scanner that turns one line of text into
// coloured runs by those rules. The editor's lexer, the rule designer and
// the tests share them; nothing here knows of a display.
//
// Texts the rules match (words, symbols, delimiters) are 8-bit: the editor
// shows scripts through Latin-1, so the reader turns the UTF-8 file into
// Latin-1 bytes and refuses a character beyond U+00FF. Group names and the
// rule set's name stay UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vespera {

// What a rule group colours.
enum class RuleKind {
  Words,    // whole words listed in Words
  Symbols,  // character sequences listed in Words, wherever they stand
  Comment,  // from Open to the line's end, or to Close (may span lines)
  String,   // from Open to Close on the same line, Escape hiding the next character
  Number,   // a digit where no word goes on, and the word characters and dots after it
  Prefix,   // Open followed by word characters ("$NAME", "#Script")
};

// Font style flags of a group.
enum RuleStyle : int { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4 };

struct RuleGroup {
  std::string Name;  // UTF-8, unique in its file (any case), never "Highlighter"
  RuleKind Kind = RuleKind::Words;
  std::optional<std::uint32_t> Foreground;  // 0xRRGGBB; none: the rules' foreground
  std::optional<std::uint32_t> Background;  // 0xRRGGBB; none: the rules' background
  int Style = 0;                            // RuleStyle flags
  std::vector<std::string> Words;           // Words and Symbols: Latin-1 bytes, no blanks
  std::string Open;                         // Comment, String, Prefix
  std::string Close;                        // Comment (empty: to the line's end), String (empty: Open)
  std::string Escape;                       // String: empty or one character

  bool operator==(const RuleGroup&) const = default;
};

constexpr std::size_t kMaxRuleGroups = 100;
constexpr std::size_t kMaxRuleFileBytes = 4 * 1024 * 1024;

struct HighlightRules {
  std::string Name;            // UTF-8, shown by the designer
  bool CaseSensitive = false;  // for Words groups; symbols and delimiters always match exactly
  std::uint32_t Foreground = 0x000000;
  std::uint32_t Background = 0xFFFFFF;
  std::vector<RuleGroup> Groups;  // in file order; the first that matches wins

  bool operator==(const HighlightRules&) const = default;
};

// The reason `rules` cannot be written as a rule file, or empty when they can
// (names unique and plain, words without blanks, delimiters where the kind
// needs them, at most kMaxRuleGroups groups).
std::string CheckHighlightRules(const HighlightRules& rules);

// Reads a rule file's bytes. A text that breaks the format gives nullopt and
// `error` = "line N: reason".
std::optional<HighlightRules> ParseHighlightRules(std::string_view bytes, std::string* error);
// The rule file's text (UTF-8, LF line ends) of rules that pass CheckHighlightRules.
std::string FormatHighlightRules(const HighlightRules& rules);

// File forms. Loading gives nullopt and the reason for a file that cannot
// be read or is no rule file. Saving refuses rules that do not pass the
// check, and writes through a temporary file, so a failure keeps the old file.
std::optional<HighlightRules> LoadHighlightRules(const std::filesystem::path& file, std::string* error);
bool SaveHighlightRules(const std::filesystem::path& file, const HighlightRules& rules, std::string* error);

// The rules of a file as LoadHighlightRules reads them, kept per file and
// shared by the editors that open with them: read again only when the
// file's size or modification time is not that of the kept copy, or after
// a SaveHighlightRules of that file. nullptr and the reason for a file that
// cannot be read or is no rule file (nothing is kept for it).
std::shared_ptr<const HighlightRules> CachedHighlightRules(const std::filesystem::path& file, std::string* error);

// True for the characters words are made of: digits, letters A-Z and a-z,
// "_", and the Latin-1 letters 0xC0..0xFF except 0xD7 and 0xF7.
bool IsRuleWordChar(unsigned char c);

// One run of a scanned line: `Group` indexes HighlightRules::Groups, or is
// kDefaultText.
struct StyledRun {
  std::size_t Start = 0;
  std::size_t Length = 0;
  int Group = -1;
  bool operator==(const StyledRun&) const = default;
};
constexpr int kDefaultText = -1;

// Colours text line by line. The state carried from one line to the next is
// kNoOpenComment, or the index of the comment group whose Close has not come.
class HighlightScanner {
 public:
  static constexpr int kNoOpenComment = -1;

  explicit HighlightScanner(const HighlightRules& rules);

  // Appends to `runs` the runs of `line` (with or without its line end),
  // contiguous from 0 to its length, neighbours of one group joined.
  // Returns the state at the line's end.
  int ScanLine(std::string_view line, int state, std::vector<StyledRun>& runs) const;

  const HighlightRules& Rules() const { return rules_; }

 private:
  struct Delimited {
    std::string open;
    int group;
  };
  struct Symbol {
    std::string text;
    int group;
  };
  // The end of the comment or string of `group` whose body starts at `pos`;
  // npos when a comment goes past the line.
  std::size_t BodyEnd(std::string_view line, std::size_t pos, int group) const;

  HighlightRules rules_;
  std::unordered_map<std::string, int> words_;         // lower-cased unless case-sensitive
  std::array<std::vector<Delimited>, 256> delimited_;  // by first byte, longest first
  std::array<std::vector<Symbol>, 256> symbols_;       // by first byte, longest first
  int numberGroup_ = kDefaultText;
};

}  // namespace vespera
