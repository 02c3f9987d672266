/*
 * Reads, checks, writes and caches .hgl colouring rules, and scans lines into coloured runs by
 * them. ParseHighlightRules hands the decoded lines to a one-shot Reader, which fills the header,
 * builds groups section by section and ends with CheckHighlightRules. SaveHighlightRules runs the
 * same check before FormatHighlightRules writes text in the form Reader reads.
 * CachedHighlightRules keeps loaded rules in one map behind one mutex, keyed by the normalised
 * path and stamped with size and modification time; a save drops that entry. HighlightScanner
 * copies the rules and indexes words, symbols and delimiters once, so ScanLine only looks up
 * tables and carries an open comment from one line to the next.
 */
#include "scripts/model/HighlightRules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "base/files/SafeFile.h"
#include "base/text/AsciiCase.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"

namespace vespera {

namespace {

// The first line that is neither blank nor a ';' comment must be exactly this text after trimming
// blanks; FormatHighlightRules puts a comment line before it.
constexpr const char* kMagic = "HGL 1";
constexpr const char* kHeaderSection = "Highlighter";
// Wrapping width for Words lines, counted on the value after "Words=", not on the key.
constexpr std::size_t kWrapColumn = 100;

// clang-format off
constexpr struct { RuleKind kind; const char* name; } kKindNames[] = {
    {RuleKind::Words, "Words"},     {RuleKind::Symbols, "Symbols"}, {RuleKind::Comment, "Comment"},
    {RuleKind::String, "String"},   {RuleKind::Number, "Number"},   {RuleKind::Prefix, "Prefix"},
};
// FormatHighlightRules writes style words in this order, so Style 5 becomes "Bold Underline".
constexpr struct { int flag; const char* name; } kStyleNames[] = {
    {kStyleBold, "Bold"}, {kStyleItalic, "Italic"}, {kStyleUnderline, "Underline"},
};
// clang-format on

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs count as blanks here, for keys, values, section names and the group-name
// check alike.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) { return AsciiEqualNoCase(a, b); }

// Splits on runs of blanks and drops empty pieces, so "  a\tb  " gives {"a","b"} and an all-blank
// text gives none.
std::vector<std::string> SplitBlanks(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

// Accepts exactly '#' and six hex digits in either case, so the value never exceeds 0xFFFFFF:
// "#1a2B3c" gives 0x1A2B3C, while "1A2B3C" or "#FFF" give nullopt.
std::optional<std::uint32_t> ParseColour(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s.substr(1)) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return std::nullopt;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return v;
}

// Writes six upper-case hex digits after '#', the form ParseColour reads back; bits above the
// lowest 24 are dropped.
std::string ColourText(std::uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return buf;
}

// Compared without ASCII case, so "YES", "True" and "1" give true; anything else, an empty value
// included, gives nullopt.
std::optional<bool> ParseYesNo(std::string_view s) {
  for (const char* yes : {"yes", "true", "1"})
    if (SameName(s, yes)) return true;
  for (const char* no : {"no", "false", "0"})
    if (SameName(s, no)) return false;
  return std::nullopt;
}

const char* KindName(RuleKind kind) {
  for (const auto& k : kKindNames)
    if (k.kind == kind) return k.name;
  return "Words";
}

bool HasBlank(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return IsBlank(c); });
}
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The file's text of an 8-bit value.
std::string Utf8(std::string_view latin1) { return Latin1ToUtf8(latin1); }

// Appends "Key=..." lines holding `items`, wrapped so that no line grows
// much past kWrapColumn.
void AppendWrapped(std::string& out, const char* key, const std::vector<std::string>& items) {
  std::string line;
  for (const std::string& item : items) {
    const std::string text = Utf8(item);
    // A new line starts only when the current one is not empty and the next item with its blank
    // would pass kWrapColumn: with 95 bytes held, a 6-byte item gives 102 and moves on, while one
    // item longer than 100 still stands alone on its line. No items write no line.
    if (!line.empty() && line.size() + 1 + text.size() > kWrapColumn) {
      out += std::string(key) + "=" + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + text;
  }
  if (!line.empty()) out += std::string(key) + "=" + line + "\n";
}

// Holds the parse state of one file, so each ParseHighlightRules call builds a new Reader; group_
// points at the last group of rules_, or is null in [Highlighter] and before any section.
class Reader {
 public:
  std::optional<HighlightRules> Read(std::string_view bytes, std::string* error) {
    // The size limit is checked on the raw bytes before decoding, and its error carries no line
    // number.
    if (bytes.size() > kMaxRuleFileBytes) return Fail(0, "the file is larger than 4 MB", error);
    const std::vector<std::string> lines = SplitLines(DecodeTextFile(bytes));
    bool magic = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // line_ counts every line, blank and comment lines included, so reported numbers match the
      // file's own lines.
      line_ = i + 1;
      const std::string_view text = Trim(lines[i]);
      if (text.empty() || text.front() == ';') continue;
      if (!magic) {
        if (text != kMagic)
          return Fail(line_, std::string("a rule file begins with the line \"") + kMagic + "\"", error);
        magic = true;
      } else if (text.front() == '[') {
        if (!Section(text)) return Fail(line_, reason_, error);
      } else if (!Value(text)) {
        return Fail(line_, reason_, error);
      }
    }
    if (!magic) return Fail(0, std::string("a rule file begins with the line \"") + kMagic + "\"", error);
    // Each group needs a Kind line even though RuleGroup defaults to Words; the error points at
    // the group's section line.
    for (std::size_t g = 0; g < rules_.Groups.size(); ++g)
      if (!kindSeen_[g]) return Fail(groupLine_[g], "the group [" + rules_.Groups[g].Name + "] has no Kind", error);
    // The closing check catches combinations no single line shows, such as a String group without
    // Open or Words in a Comment group; its reason carries no line number.
    if (std::string why = CheckHighlightRules(rules_); !why.empty()) return Fail(0, why, error);
    return rules_;
  }

 private:
  std::optional<HighlightRules> Fail(std::size_t line, const std::string& why, std::string* error) {
    if (error) *error = line ? "line " + std::to_string(line) + ": " + why : why;
    return std::nullopt;
  }
  // Keeps the reason for Read to prefix with the current line number, and returns false so callers
  // can write return Refuse(...).
  bool Refuse(std::string why) {
    reason_ = std::move(why);
    return false;
  }

  bool Section(std::string_view text) {
    if (text.back() != ']') return Refuse("a section line ends with \"]\"");
    const std::string_view name = Trim(text.substr(1, text.size() - 2));
    if (name.empty()) return Refuse("a section needs a name");
    if (SameName(name, kHeaderSection)) {
      if (headerSeen_) return Refuse("[Highlighter] stands twice");
      headerSeen_ = true;
      // Clearing group_ sends later keys to the header again, even when groups came before this
      // section.
      group_ = nullptr;
      return true;
    }
    // The limit is checked as a group opens, so a 101st section fails on its own line.
    if (rules_.Groups.size() >= kMaxRuleGroups)
      return Refuse("more than " + std::to_string(kMaxRuleGroups) + " groups");
    for (const RuleGroup& g : rules_.Groups)
      if (SameName(g.Name, name)) return Refuse("the group [" + std::string(name) + "] stands twice");
    // push_back may move the groups, so group_ is taken afresh from back() below; kindSeen_ and
    // groupLine_ grow in step with Groups, index for index.
    rules_.Groups.push_back(RuleGroup{});
    rules_.Groups.back().Name = std::string(name);
    kindSeen_.push_back(false);
    groupLine_.push_back(line_);
    group_ = &rules_.Groups.back();
    return true;
  }

  bool Value(std::string_view text) {
    // The first '=' splits, so a value may hold '=' itself: "Open==" gives key "Open" and value
    // "=".
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return Refuse("expected Key=Value");
    const std::string_view key = Trim(text.substr(0, eq));
    const std::string_view value = Trim(text.substr(eq + 1));
    // A line after a group's section belongs to that group; only when no group is open must
    // [Highlighter] have been seen.
    if (group_) return GroupValue(key, value);
    if (!headerSeen_) return Refuse("\"" + std::string(key) + "\" stands before any section");
    return HeaderValue(key, value);
  }

  bool HeaderValue(std::string_view key, std::string_view value) {
    if (SameName(key, "Name")) {
      // Repeated header keys overwrite, the last line winning.
      rules_.Name = std::string(value);
    } else if (SameName(key, "CaseSensitive")) {
      const auto b = ParseYesNo(value);
      if (!b) return Refuse("CaseSensitive is Yes or No");
      rules_.CaseSensitive = *b;
    } else if (SameName(key, "Foreground") || SameName(key, "Background")) {
      const auto c = ParseColour(value);
      if (!c) return Refuse("a colour is written #RRGGBB");
      (SameName(key, "Foreground") ? rules_.Foreground : rules_.Background) = *c;
    } else {
      return Refuse("unknown key \"" + std::string(key) + "\" in [Highlighter]");
    }
    return true;
  }

  bool GroupValue(std::string_view key, std::string_view value) {
    RuleGroup& g = *group_;
    if (SameName(key, "Kind")) {
      for (const auto& k : kKindNames)
        if (SameName(value, k.name)) {
          g.Kind = k.kind;
          // kindSeen_.back() is this group's flag, since group_ is always the last group pushed.
          kindSeen_.back() = true;
          return true;
        }
      return Refuse("unknown Kind \"" + std::string(value) + "\"");
    }
    if (SameName(key, "Foreground") || SameName(key, "Background")) {
      // An empty value sets nothing, so the group keeps the rules' colour unless an earlier line
      // of the group gave one.
      if (value.empty()) return true;  // the rules' own colour
      const auto c = ParseColour(value);
      if (!c) return Refuse("a colour is written #RRGGBB");
      (SameName(key, "Foreground") ? g.Foreground : g.Background) = *c;
      return true;
    }
    if (SameName(key, "Style")) {
      std::string list(value);
      // Commas and blanks both separate style words and flags are ORed in, so "Bold, Italic" and
      // two Style lines "Bold" then "Italic" both give 3.
      std::replace(list.begin(), list.end(), ',', ' ');
      for (const std::string& word : SplitBlanks(list)) {
        const auto* s = std::find_if(std::begin(kStyleNames), std::end(kStyleNames),
                                     [&](const auto& n) { return SameName(word, n.name); });
        if (s == std::end(kStyleNames)) return Refuse("unknown style \"" + word + "\"");
        g.Style |= s->flag;
      }
      return true;
    }
    // Conversion comes before the key is known, so an unknown key whose value holds a character
    // above U+00FF is refused for that character.
    const auto latin1 = Utf8ToLatin1(value);
    if (!latin1) return Refuse("the text holds a character beyond Latin-1");
    if (SameName(key, "Words")) {
      // Words lines add to the list, so the wrapped Words lines FormatHighlightRules writes come
      // back as one list; Open, Close and Escape lines overwrite.
      for (std::string& w : SplitBlanks(*latin1)) g.Words.push_back(std::move(w));
    } else if (SameName(key, "Open")) {
      g.Open = *latin1;
    } else if (SameName(key, "Close")) {
      g.Close = *latin1;
    } else if (SameName(key, "Escape")) {
      g.Escape = *latin1;
    } else {
      return Refuse("unknown key \"" + std::string(key) + "\" in a group");
    }
    return true;
  }

  HighlightRules rules_;
  RuleGroup* group_ = nullptr;
  bool headerSeen_ = false;
  // kindSeen_[g] records whether group g had a Kind line, groupLine_[g] the line of its section
  // for that error.
  std::vector<bool> kindSeen_;
  std::vector<std::size_t> groupLine_;
  std::size_t line_ = 0;
  std::string reason_;
};

}  // namespace

namespace {

// Bytes 0x80..0xBF are never word bytes; from 0xC0 up all are, except 0xD7 and 0xF7.
constexpr bool WordChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// WordChar of every byte, looked up by the scanner on every character.
constexpr std::array<bool, 256> kWordChars = [] {
  // Built at compile time from WordChar, so IsWordByte and IsRuleWordChar agree byte for byte.
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = WordChar(static_cast<unsigned char>(c));
  return table;
}();

inline bool IsWordByte(char c) { return kWordChars[static_cast<unsigned char>(c)]; }

}  // namespace

bool IsRuleWordChar(unsigned char c) { return WordChar(c); }

// Returns the first reason found, group by group in order; the reader runs it last,
// SaveHighlightRules first.
std::string CheckHighlightRules(const HighlightRules& rules) {
  if (HasLineBreak(rules.Name)) return "the name of the rules holds a line break";
  if (rules.Groups.size() > kMaxRuleGroups) return "more than " + std::to_string(kMaxRuleGroups) + " groups";
  for (std::size_t i = 0; i < rules.Groups.size(); ++i) {
    const RuleGroup& g = rules.Groups[i];
    const std::string where = "group [" + g.Name + "]: ";
    // A name with a blank at either end is refused because the reader trims section names and
    // could not give it back.
    if (Trim(g.Name).empty() || Trim(g.Name).size() != g.Name.size())
      return "a group name is empty or has blanks around it";
    if (g.Name.find_first_of("[]") != std::string::npos || HasLineBreak(g.Name))
      return where + "a group name holds no brackets or line breaks";
    if (SameName(g.Name, kHeaderSection)) return "\"Highlighter\" names no group";
    for (std::size_t k = 0; k < i; ++k)
      if (SameName(rules.Groups[k].Name, g.Name)) return where + "the name stands twice";
    // Rules built in code can hold any 32-bit colour, while the reader only makes 24-bit ones.
    if ((g.Foreground && *g.Foreground > 0xFFFFFF) || (g.Background && *g.Background > 0xFFFFFF))
      return where + "a colour beyond #FFFFFF";
    const bool listed = g.Kind == RuleKind::Words || g.Kind == RuleKind::Symbols;
    const bool delimited = g.Kind == RuleKind::Comment || g.Kind == RuleKind::String || g.Kind == RuleKind::Prefix;
    for (const std::string& w : g.Words)
      if (w.empty() || HasBlank(w) || HasLineBreak(w)) return where + "a word is empty or holds a blank";
    // A Number group may hold no Words, Open, Close or Escape, by this and the checks below.
    if (!listed && !g.Words.empty()) return where + "Words belong to Words and Symbols groups";
    for (const std::string* d : {&g.Open, &g.Close, &g.Escape})
      if (HasBlank(*d) || HasLineBreak(*d)) return where + "a delimiter holds a blank";
    if (delimited && g.Open.empty()) return where + "Open is needed";
    if (!delimited && !g.Open.empty()) return where + "Open belongs to Comment, String and Prefix groups";
    // Prefix needs Open but takes no Close: it ends where the word bytes after Open end.
    if (!g.Close.empty() && g.Kind != RuleKind::Comment && g.Kind != RuleKind::String)
      return where + "Close belongs to Comment and String groups";
    // One byte only, because BodyEnd reads just the first byte of Escape.
    if (!g.Escape.empty() && (g.Kind != RuleKind::String || g.Escape.size() != 1))
      return where + "Escape is one character of a String group";
  }
  return {};
}

std::optional<HighlightRules> ParseHighlightRules(std::string_view bytes, std::string* error) {
  return Reader().Read(bytes, error);
}

std::string FormatHighlightRules(const HighlightRules& rules) {
  // The leading ';' comment is skipped by the reader before it looks for the magic line.
  std::string out = "; Colouring rules of the Vespera script editor (see docs/HighlightRules.md).\n";
  out += std::string(kMagic) + "\n\n[" + kHeaderSection + "]\n";
  out += "Name=" + rules.Name + "\n";
  out += std::string("CaseSensitive=") + (rules.CaseSensitive ? "Yes" : "No") + "\n";
  out += "Foreground=" + ColourText(rules.Foreground) + "\n";
  out += "Background=" + ColourText(rules.Background) + "\n";
  for (const RuleGroup& g : rules.Groups) {
    out += "\n[" + g.Name + "]\n";
    // Kind is always written and the other keys only when set, each in the form GroupValue reads.
    out += std::string("Kind=") + KindName(g.Kind) + "\n";
    if (g.Foreground) out += "Foreground=" + ColourText(*g.Foreground) + "\n";
    if (g.Background) out += "Background=" + ColourText(*g.Background) + "\n";
    if (g.Style) {
      std::string style;
      for (const auto& s : kStyleNames)
        if (g.Style & s.flag) style += (style.empty() ? "" : " ") + std::string(s.name);
      out += "Style=" + style + "\n";
    }
    if (!g.Open.empty()) out += "Open=" + Utf8(g.Open) + "\n";
    if (!g.Close.empty()) out += "Close=" + Utf8(g.Close) + "\n";
    if (!g.Escape.empty()) out += "Escape=" + Utf8(g.Escape) + "\n";
    // Words go over as many "Words=" lines as needed; the reader appends them into one list again.
    AppendWrapped(out, "Words", g.Words);
  }
  return out;
}

std::optional<HighlightRules> LoadHighlightRules(const std::filesystem::path& file, std::string* error) {
  std::string bytes;
  std::string why;
  if (!ReadWholeFile(file, bytes, &why)) {
    if (error) *error = "Cannot open file \"" + file.string() + "\". " + why;
    return std::nullopt;
  }
  auto rules = ParseHighlightRules(bytes, &why);
  // A parse error keeps the reader's "line N:" and gets the path in front of it.
  if (!rules && error) *error = file.string() + ": " + why;
  return rules;
}

namespace {

// The rules read through CachedHighlightRules, by the file's path as given,
// with the size and modification time the file had when they were read.
struct KeptRules {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time;
  std::shared_ptr<const HighlightRules> rules;
};

// Function-local statics are made on first use, so the cache works whatever the order of calls.
std::mutex& KeptRulesLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::filesystem::path, KeptRules>& KeptRulesByFile() {
  static std::map<std::filesystem::path, KeptRules> kept;
  return kept;
}

}  // namespace

bool SaveHighlightRules(const std::filesystem::path& file, const HighlightRules& rules, std::string* error) {
  // Rules that fail the check change nothing, neither the file nor the kept entry.
  if (std::string why = CheckHighlightRules(rules); !why.empty()) {
    if (error) *error = why;
    return false;
  }
  {
    // Whatever the write gives, the next open reads the file.
    const std::lock_guard<std::mutex> hold(KeptRulesLock());
    // The key is normalised as in CachedHighlightRules; a path spelled otherwise, relative against
    // absolute, is another key and keeps its entry.
    KeptRulesByFile().erase(file.lexically_normal());
  }
  return WriteFileReplacing(file, FormatHighlightRules(rules), error);
}

std::shared_ptr<const HighlightRules> CachedHighlightRules(const std::filesystem::path& file, std::string* error) {
  const std::filesystem::path key = file.lexically_normal();
  std::error_code sizeError, timeError;
  // Size and time are taken before the file is read, so a change between the two leaves the older
  // stamp kept and the next call reads the file again.
  const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(file, timeError);
  // When either stat fails, any kept entry is dropped and the loaded rules are returned without
  // being kept.
  const bool stated = !sizeError && !timeError;
  {
    const std::lock_guard<std::mutex> hold(KeptRulesLock());
    auto& kept = KeptRulesByFile();
    const auto found = kept.find(key);
    if (found != kept.end()) {
      // Callers share this one object; dropping the entry later does not free it for those holding
      // the pointer.
      if (stated && found->second.size == size && found->second.time == time) return found->second.rules;
      kept.erase(found);
    }
  }
  // Loading runs outside the lock, so two callers may both read the file; the later store replaces
  // the earlier and each gets usable rules.
  auto rules = LoadHighlightRules(file, error);
  if (!rules) return nullptr;
  auto shared = std::make_shared<const HighlightRules>(std::move(*rules));
  if (stated) {
    const std::lock_guard<std::mutex> hold(KeptRulesLock());
    KeptRulesByFile()[key] = KeptRules{size, time, shared};
  }
  return shared;
}

// --- scanner ---

HighlightScanner::HighlightScanner(const HighlightRules& rules) : rules_(rules) {
  for (std::size_t i = 0; i < rules_.Groups.size(); ++i) {
    const RuleGroup& g = rules_.Groups[i];
    const int index = static_cast<int>(i);
    switch (g.Kind) {
      case RuleKind::Words:
        // emplace does not replace a key, so a word listed by two Words groups stays with the
        // first; without CaseSensitive, "Begin" and "BEGIN" are one word.
        for (const std::string& w : g.Words) words_.emplace(rules_.CaseSensitive ? w : AsciiLower(w), index);
        break;
      case RuleKind::Symbols:
        for (const std::string& w : g.Words)
          if (!w.empty()) symbols_[static_cast<unsigned char>(w[0])].push_back({w, index});
        break;
      case RuleKind::Number:
        // Only the first Number group colours numbers; later Number groups never appear in runs.
        if (numberGroup_ == kDefaultText) numberGroup_ = index;
        break;
      case RuleKind::Comment:
      case RuleKind::String:
      case RuleKind::Prefix:
        if (!g.Open.empty()) delimited_[static_cast<unsigned char>(g.Open[0])].push_back({g.Open, index});
        break;
    }
  }
  // Longest first; among equals the group standing first in the file.
  for (auto& list : delimited_)
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.open.size() > b.open.size(); });
  for (auto& list : symbols_)
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.text.size() > b.text.size(); });
}

std::size_t HighlightScanner::BodyEnd(std::string_view line, std::size_t pos, int group) const {
  const RuleGroup& g = rules_.Groups[static_cast<std::size_t>(group)];
  if (g.Kind == RuleKind::Comment) {
    // A Comment without Close ends with the line and never gives npos, so only a comment with a
    // Close can carry over.
    if (g.Close.empty()) return line.size();
    const std::size_t close = line.find(g.Close, pos);
    return close == std::string_view::npos ? std::string_view::npos : close + g.Close.size();
  }
  // A string ends at its Close or, unclosed, at the line's end.
  const std::string& close = g.Close.empty() ? g.Open : g.Close;
  const char escape = g.Escape.empty() ? '\0' : g.Escape[0];
  // For the line "a\"b" with a double quote as Open and a backslash as Escape, the body starts at
  // 1, the backslash at 2 skips the quote at 3, and the quote at 5 ends the string, giving 6. An
  // escape as the last byte jumps past the end and the string runs to the line's end.
  for (std::size_t i = pos; i < line.size();) {
    if (escape && line[i] == escape) {
      i += 2;
      continue;
    }
    if (line.compare(i, close.size(), close) == 0) return i + close.size();
    ++i;
  }
  return line.size();
}

int HighlightScanner::ScanLine(std::string_view line, int state, std::vector<StyledRun>& runs) const {
  // Runs merge only with runs added by this call, so the last run of an earlier line in the same
  // vector is never lengthened.
  const std::size_t first = runs.size();
  auto add = [&](std::size_t start, std::size_t end, int group) {
    if (end <= start) return;
    if (runs.size() > first && runs.back().Group == group) {
      runs.back().Length += end - start;
    } else {
      runs.push_back({start, end - start, group});
    }
  };
  std::size_t i = 0;
  // A state that is no group index counts as no open comment; ScanLine itself only returns
  // kNoOpenComment or a Comment group with a Close, the one case where BodyEnd gives npos.
  if (state >= 0 && static_cast<std::size_t>(state) < rules_.Groups.size()) {
    const std::size_t end = BodyEnd(line, 0, state);
    if (end == std::string_view::npos) {
      add(0, line.size(), state);
      return state;
    }
    add(0, end, state);
    i = end;
  }
  while (i < line.size()) {
    const auto c = static_cast<unsigned char>(line[i]);
    // True when the byte before belongs to a word; it keeps a prefix, word or number from starting
    // inside a word.
    const bool wordGoesOn = i > 0 && IsWordByte(line[i - 1]);
    // Comments, strings and prefixed words.
    bool matched = false;
    // Longer Opens are tried first; a Prefix whose Open has no word byte after it, or stands
    // inside a word ("$" in "a$b"), is passed over for the next candidate, while comments and
    // strings open even inside a word.
    for (const Delimited& d : delimited_[c]) {
      if (line.compare(i, d.open.size(), d.open) != 0) continue;
      const RuleGroup& g = rules_.Groups[static_cast<std::size_t>(d.group)];
      const std::size_t body = i + d.open.size();
      if (g.Kind == RuleKind::Prefix) {
        std::size_t end = body;
        while (end < line.size() && IsWordByte(line[end])) ++end;
        if (end == body || wordGoesOn) continue;
        add(i, end, d.group);
        i = end;
      } else {
        const std::size_t end = BodyEnd(line, body, d.group);
        if (end == std::string_view::npos) {
          add(i, line.size(), d.group);
          // An unclosed comment colours the rest of the line and its group becomes the state for
          // the next line.
          return d.group;
        }
        add(i, end, d.group);
        i = end;
      }
      matched = true;
      break;
    }
    if (matched) continue;
    // Numbers and words.
    if (kWordChars[c] && !wordGoesOn) {
      std::size_t end = i + 1;
      // A number starts with a digit and takes word bytes and dots, so "3.14e5", "0x1F" and "1..2"
      // are each one run; Words entries that begin with a digit therefore never match.
      if (c >= '0' && c <= '9') {
        while (end < line.size() && (IsWordByte(line[end]) || line[end] == '.')) ++end;
        add(i, end, numberGroup_);
      } else {
        while (end < line.size() && IsWordByte(line[end])) ++end;
        const std::string_view text = line.substr(i, end - i);
        const std::string word = rules_.CaseSensitive ? std::string(text) : AsciiLower(text);
        const auto found = words_.find(word);
        // An unlisted word is default text as a whole, so a listed word inside it, "end" in
        // "endif", is not coloured.
        add(i, end, found == words_.end() ? kDefaultText : found->second);
      }
      i = end;
      continue;
    }
    // Symbols.
    std::size_t length = 1;
    int group = kDefaultText;
    for (const Symbol& s : symbols_[c])
      if (line.compare(i, s.text.size(), s.text) == 0) {
        length = s.text.size();
        group = s.group;
        break;
      }
    add(i, i + length, group);
    i += length;
  }
  // Only an unclosed comment carries over; strings always end by the line's end.
  return kNoOpenComment;
}

}  // namespace vespera
