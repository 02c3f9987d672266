/*
 * Implements the editor-free search and replace. TextFinder::Make builds a single multiline
 * QRegularExpression. Plain text is escaped, case is optionally ignored, and a line-end prefix is
 * added. Next is the forward scan that Find and FindAll build on, while a backwards Find anchors
 * the expression at each earlier offset in turn. ReplaceOccurrences walks FindAll's list and
 * computes each Replacement. It also tracks how far earlier forward replacements moved the text,
 * so the callbacks get positions in the edited text. CurrentSearchSettings holds the run's single
 * settings set, and PushHistory keeps a history list most recent first.
 */
#include "scripts/ui/TextSearch.h"

#include <algorithm>

#include "scripts/model/HighlightRules.h"

namespace vespera::ui {

namespace {

// Lines end in CR LF, LF or CR for "^", "$" and ".".
constexpr QLatin1StringView kNewlines("(*ANYCRLF)");

// Positions outside the text count as non-word characters, so the text's start and end are word
// borders. Only characters below 256 are tested against the highlighter's word set; all others are
// non-word.
bool IsWordChar(const QString& text, qsizetype i) {
  return i >= 0 && i < text.size() && text[i].unicode() < 256 &&
         IsRuleWordChar(static_cast<unsigned char>(text[i].unicode()));
}

// An empty match between the CR and the LF of one line end ("$" matches
// there, as LF alone is a line end too) is no place in the text.
bool InsideLineEnd(const QString& text, const FoundText& f) {
  return f.Length == 0 && f.Start > 0 && f.Start < text.size() && text[f.Start - 1] == u'\r' && text[f.Start] == u'\n';
}

}  // namespace

SearchSettings& CurrentSearchSettings() {
  // A function-local static, built on the first call and then shared for the rest of the run.
  static SearchSettings settings;
  return settings;
}

void PushHistory(QStringList& history, const QString& text) {
  if (text.isEmpty()) return;
  // Removing first and then prepending moves an existing entry to the top instead of duplicating
  // it: {b, a, c} pushed with "a" becomes {a, b, c}.
  history.removeAll(text);
  history.prepend(text);
  while (history.size() > kSearchHistoryMax) history.removeLast();
}

std::optional<TextFinder> TextFinder::Make(const SearchRequest& request, QString* error) {
  if (request.Pattern.isEmpty()) {
    if (error) *error = QStringLiteral("The search text is empty.");
    return std::nullopt;
  }
  TextFinder f;
  f.regex_ = request.Regex;
  f.wholeWords_ = request.WholeWords;
  QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
  if (!request.CaseSensitive) options |= QRegularExpression::CaseInsensitiveOption;
  // A plain search is escaped so that its regex metacharacters match literally.
  const QString pattern = request.Regex ? request.Pattern : QRegularExpression::escape(request.Pattern);
  f.expression_ = QRegularExpression(kNewlines + pattern, options);
  if (!f.expression_.isValid()) {
    if (error)
      *error = QStringLiteral("The regular expression is not valid: %1 (at character %2).")
                   .arg(f.expression_.errorString())
                   .arg(std::max<qsizetype>(0, f.expression_.patternErrorOffset() - kNewlines.size()) + 1);
    return std::nullopt;
  }
  return f;
}

bool TextFinder::WholeWordAt(const QString& text, const FoundText& f) const {
  if (f.Length == 0) return false;
  // A border fails only when the characters on both of its sides are word characters. For "cat" in
  // "cats", End() is 3, and 't' and 's' are both word characters, so the match is rejected.
  return !(IsWordChar(text, f.Start - 1) && IsWordChar(text, f.Start)) &&
         !(IsWordChar(text, f.End() - 1) && IsWordChar(text, f.End()));
}

std::optional<FoundText> TextFinder::Next(const QString& text, qsizetype pos, SearchScope scope,
                                          qsizetype limit) const {
  // Cutting the view at scope.End keeps every match, and anything the pattern looks ahead at,
  // inside the scope.
  const QStringView view = QStringView(text).left(std::min(scope.End, text.size()));
  limit = std::min(limit, view.size());
  // The "<=" lets an empty match lying exactly at the limit still be found.
  for (qsizetype p = std::max(pos, scope.Start); p <= limit;) {
    const QRegularExpressionMatch m = expression_.match(view, p);
    if (!m.hasMatch() || m.capturedStart() > limit) return std::nullopt;
    FoundText f{m.capturedStart(), m.capturedLength(), m.capturedTexts()};
    if (f.End() <= limit && !InsideLineEnd(text, f) && (!wholeWords_ || WholeWordAt(text, f))) return f;
    // A rejected match is retried from one past its start, so a later or shorter match overlapping
    // it can still be found.
    p = f.Start + 1;
  }
  return std::nullopt;
}

std::optional<FoundText> TextFinder::Find(const QString& text, qsizetype from, SearchScope scope, bool backwards,
                                          bool skipEmptyAtFrom) const {
  scope.End = std::min(scope.End, text.size());
  if (!backwards) {
    auto f = Next(text, from, scope, scope.End);
    // Repeating a Find of "^" from the last empty hit would return that same hit, so the search
    // restarts one character on.
    if (f && skipEmptyAtFrom && f->Length == 0 && f->Start == from) f = Next(text, from + 1, scope, scope.End);
    return f;
  }
  const QStringView view = QStringView(text).left(scope.End);
  // Each offset is tried anchored, from `from` down to scope.Start, so the first accepted match is
  // the one with the latest start.
  for (qsizetype p = std::min(from, scope.End); p >= scope.Start; --p) {
    const QRegularExpressionMatch m =
        expression_.match(view, p, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || m.capturedEnd() > from) continue;
    FoundText f{m.capturedStart(), m.capturedLength(), m.capturedTexts()};
    if ((skipEmptyAtFrom && f.Length == 0 && f.Start == from) || InsideLineEnd(text, f)) continue;
    if (!wholeWords_ || WholeWordAt(text, f)) return f;
  }
  return std::nullopt;
}

std::vector<FoundText> TextFinder::FindAll(const QString& text, qsizetype from, SearchScope scope,
                                           bool backwards) const {
  scope.End = std::min(scope.End, text.size());
  std::vector<FoundText> all;
  // Backwards collects forwards from scope.Start up to `from`, then reverses the list, so the
  // occurrences are the same in both directions.
  const qsizetype limit = backwards ? std::clamp(from, scope.Start, scope.End) : scope.End;
  qsizetype p = backwards ? scope.Start : std::max(from, scope.Start);
  while (p <= limit) {
    auto f = Next(text, p, scope, limit);
    if (!f) break;
    all.push_back(*f);
    p = f->Length ? f->End() : f->End() + 1;  // an empty match moves on one character
  }
  if (backwards) std::reverse(all.begin(), all.end());
  return all;
}

QString TextFinder::Replacement(const FoundText& found, const QString& replaceText) const {
  if (!regex_) return replaceText;
  QString out;
  for (qsizetype i = 0; i < replaceText.size(); ++i) {
    const QChar c = replaceText[i];
    // A backslash that ends the replacement is copied as it is.
    if (c != u'\\' || i + 1 == replaceText.size()) {
      out += c;
      continue;
    }
    const QChar n = replaceText[i + 1];
    // Only ASCII digits pass, since other Unicode digits lie above '9'. A group number past the
    // captures inserts nothing, e.g. "\5" when there are two groups.
    if (n.isDigit() && n.unicode() <= u'9') {
      const int group = n.unicode() - u'0';
      if (group < found.Captures.size()) out += found.Captures[group];
    } else if (n == u'n') {
      out += u'\n';
    } else if (n == u't') {
      out += u'\t';
    } else if (n == u'\\') {
      out += u'\\';
    } else {
      out += c;
      out += n;
    }
    // Skips the character that followed the backslash.
    ++i;
  }
  return out;
}

int ReplaceOccurrences(const TextFinder& finder, const QString& text, const QString& replaceText, qsizetype from,
                       SearchScope scope, bool backwards, bool prompt,
                       const std::function<ReplaceAnswer(const PendingReplacement&)>& ask,
                       const std::function<void(const PendingReplacement&)>& apply) {
  int count = 0;
  qsizetype shift = 0;  // forwards: what the replacements before have added
  for (const FoundText& f : finder.FindAll(text, from, scope, backwards)) {
    // Found is read from the unchanged `text` at its original position, while Start is shifted.
    // Replacing "ab" by "xyz" at 0 and 5 forwards reports the second at 6.
    PendingReplacement r{f.Start + shift, f.Length, text.mid(f.Start, f.Length), finder.Replacement(f, replaceText)};
    // A replacement that changes nothing is neither asked about nor counted.
    if (r.Found == r.With) continue;
    if (prompt) {
      const ReplaceAnswer a = ask(r);
      if (a == ReplaceAnswer::Cancel) break;
      if (a == ReplaceAnswer::Skip) continue;
      if (a == ReplaceAnswer::ReplaceAll) prompt = false;
    }
    apply(r);
    ++count;
    // Backwards, the list starts at the last occurrence, so a replacement never moves the ones
    // still to come.
    if (!backwards) shift += r.With.size() - r.Length;
  }
  return count;
}

}  // namespace vespera::ui
