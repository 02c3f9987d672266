// Search and replace in the script editor's text, without the editor: the
// settings shared by every editor window for the whole run, their history
// lists, and the finder that looks for a text or a regular expression.
//
// The text is the editor's bytes read through Latin-1 (one QChar a byte), so
// positions are byte positions of the editor. Regular expressions are
// QRegularExpression's (Perl-compatible); "^" and "$" match at every line's
// start and end. In a replacement of a regular-expression search, "\0" to
// "\9" insert the whole match and its groups, "\n" and "\t" a line feed and
// a tab, "\\" one backslash; any other backslash stays as it is. A plain
// search replaces the found text with the replacement as it is.
//
// Empty search texts are refused. An empty match (of "^" or "a*") is taken
// once: the next search starts one character after it, so a replace-all
// ends.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vespera::ui {

constexpr int kSearchHistoryMax = 10;

// The search settings of the run (all false or empty at start).
struct SearchSettings {
  bool Backwards = false;
  bool CaseSensitive = false;
  bool FromCursor = false;
  bool SelectionOnly = false;
  bool WholeWords = false;
  bool Regex = false;
  QString SearchText;
  QStringList SearchTextHistory;  // most recent first, at most kSearchHistoryMax
  QString ReplaceText;
  QStringList ReplaceTextHistory;
};

// The one set shared by all script editor windows.
SearchSettings& CurrentSearchSettings();

// Puts a non-empty `text` at the top of `history`, removing an equal entry
// further down; keeps at most kSearchHistoryMax entries.
void PushHistory(QStringList& history, const QString& text);

// One occurrence: positions in the text searched.
struct FoundText {
  qsizetype Start = 0;
  qsizetype Length = 0;
  QStringList Captures;  // regular expressions: the whole match and its groups
  qsizetype End() const { return Start + Length; }
  bool operator==(const FoundText& o) const { return Start == o.Start && Length == o.Length; }
};

struct SearchRequest {
  QString Pattern;
  bool CaseSensitive = false;
  bool WholeWords = false;
  bool Regex = false;
};

// A part of the text the search stays in: [Start, End).
struct SearchScope {
  qsizetype Start = 0;
  qsizetype End = 0;
};

class TextFinder {
 public:
  // nullopt and the reason for an empty pattern or an invalid regular expression.
  static std::optional<TextFinder> Make(const SearchRequest& request, QString* error);

  // The first occurrence inside `scope` that starts at or after `from`
  // (forwards), or the last one that ends at or before `from` (backwards).
  // With `skipEmptyAtFrom` an empty occurrence at `from` itself is passed
  // over (it was found last time). Whole words: both ends of the
  // occurrence stand at a word's border.
  std::optional<FoundText> Find(const QString& text, qsizetype from, SearchScope scope, bool backwards,
                                bool skipEmptyAtFrom = false) const;

  // Every occurrence inside `scope` from `from` on (forwards) or up to `from`
  // (backwards, given from the last), none overlapping another.
  std::vector<FoundText> FindAll(const QString& text, qsizetype from, SearchScope scope, bool backwards) const;

  // What replaces `found` (see the header for the escapes).
  QString Replacement(const FoundText& found, const QString& replaceText) const;

 private:
  TextFinder() = default;
  // The next occurrence inside `scope` that starts at or after `pos` and
  // ends at or before `limit`.
  std::optional<FoundText> Next(const QString& text, qsizetype pos, SearchScope scope, qsizetype limit) const;
  bool WholeWordAt(const QString& text, const FoundText& f) const;

  QRegularExpression expression_;
  bool regex_ = false;
  bool wholeWords_ = false;
};

// The answer to "replace this occurrence?".
enum class ReplaceAnswer { Replace, Skip, ReplaceAll, Cancel };

// The occurrence being asked about, at its place in the text as it now
// stands (earlier replacements already made).
struct PendingReplacement {
  qsizetype Start = 0;
  qsizetype Length = 0;
  QString Found;
  QString With;
};

// Replaces the occurrences of FindAll(text, from, scope, backwards). When
// the found text equals its replacement the occurrence is skipped without a
// question; otherwise, while `prompt` holds (until an answer ReplaceAll),
// `ask` decides. `apply` makes each replacement in the caller's text (at its
// position there). Returns the number of replacements made.
int ReplaceOccurrences(const TextFinder& finder, const QString& text, const QString& replaceText, qsizetype from,
                       SearchScope scope, bool backwards, bool prompt,
                       const std::function<ReplaceAnswer(const PendingReplacement&)>& ask,
                       const std::function<void(const PendingReplacement&)>& apply);

}  // namespace vespera::ui
