/*
 * Implements the 8-bit script text control. The constructor sets Windows line ends, a line-number
 * margin that widens with the line count, and a bookmark margin that shows a painted ribbon icon;
 * clicks in either margin are passed on as GutterClicked. Text moves in and out through
 * Scintilla's raw byte buffer, and SetBytes resets the undo history, the save point and every
 * marker. Each bookmark pairs a Scintilla marker handle with the column it was placed at, so the
 * mark follows its line through edits and its line is read back from the handle. Typed, composed,
 * pasted and dropped text outside Latin-1 is refused and reported.
 */
#include "scripts/ui/ScriptEditControl.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

#include "scripts/ui/Latin1Input.h"

namespace vespera::ui {

namespace {

using Sci = QsciScintillaBase;

// The bookmark icon: a blue ribbon with a notch.
QPixmap BookmarkIcon() {
  // At 12 pixels wide the icon fits the 16-pixel bookmark margin set in the constructor.
  QPixmap p(12, 14);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QPainterPath ribbon;
  ribbon.moveTo(1, 0);
  ribbon.lineTo(11, 0);
  ribbon.lineTo(11, 13);
  ribbon.lineTo(6, 9);
  ribbon.lineTo(1, 13);
  ribbon.closeSubpath();
  g.fillPath(ribbon, QColor(0x20, 0x60, 0xD0));
  g.setPen(QColor(0x10, 0x30, 0x80));
  g.drawPath(ribbon);
  return p;
}

}  // namespace

ScriptEditControl::ScriptEditControl(QWidget* parent) : QsciScintilla(parent) {
  // One byte per character, so the script's bytes come back unchanged.
  setUtf8(false);
  setEolMode(EolWindows);
  setAutoIndent(true);
  setTabIndents(true);
  setTabWidth(8);
  setMarginType(kLineNumberMargin, NumberMargin);
  setMarginType(kBookmarkMargin, SymbolMargin);
  setMarginWidth(kBookmarkMargin, 16);
  setMarginSensitivity(kBookmarkMargin, true);
  setMarginSensitivity(kLineNumberMargin, true);
  // The bookmark margin draws only the bookmark marker, and the line-number margin draws no
  // markers.
  setMarginMarkerMask(kBookmarkMargin, 1 << kBookmarkMarker);
  setMarginMarkerMask(kLineNumberMargin, 0);
  markerDefine(BookmarkIcon(), kBookmarkMarker);
  FitLineNumberMargin();
  connect(this, &QsciScintilla::linesChanged, this, [this] { FitLineNumberMargin(); });
  connect(this, &QsciScintilla::marginClicked, this,
          [this](int, int line, Qt::KeyboardModifiers) { emit GutterClicked(line); });
}

void ScriptEditControl::SetBytes(std::string_view bytes) {
  // BookmarksChanged is emitted only when bookmarks existed before the text was replaced.
  const bool hadMarks = !marks_.empty();
  marks_.clear();
  SendScintilla(SCI_CLEARALL);
  SendScintilla(SCI_MARKERDELETEALL, -1);
  // The text is appended with an explicit length, so NUL bytes in the script are kept.
  SendScintilla(SCI_APPENDTEXT, bytes.size(), bytes.data());
  // Program-set text cannot be undone back to the old text, and the save point marks it as
  // unmodified.
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETSAVEPOINT);
  setCursorPosition(0, 0);
  if (hadMarks) emit BookmarksChanged();
}

std::string ScriptEditControl::Bytes() const {
  const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
  const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  // A null buffer pointer gives an empty string.
  return text ? std::string(text, length) : std::string();
}

void ScriptEditControl::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  std::size_t size = 0;
  // Two bytes are reserved per line for CR LF, which leaves one pair spare after the last line.
  for (const std::string& l : lines) size += l.size() + 2;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The separator goes only between lines. For example, {"a","b"} becomes "a\r\nb", and an empty
    // vector gives empty text.
    if (i) text += "\r\n";
    text += lines[i];
  }
  SetBytes(text);
}

std::vector<std::string> ScriptEditControl::Lines() const {
  const std::string text = Bytes();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    // Only a CR directly before an LF is dropped. For example, "a\r\nb\n" gives "a", "b" and a
    // final "".
    if (lf != std::string::npos && end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text, start, end - start);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

std::string ScriptEditControl::LineBytes(int line) const {
  // An out-of-range line gives an empty string, the same result as an empty line.
  if (line < 0 || line >= lines()) return {};
  const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
  const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  return text ? std::string(text + start, static_cast<std::size_t>(end - start)) : std::string();
}

std::vector<ScriptEditControl::Bookmark> ScriptEditControl::Bookmarks() const {
  std::vector<Bookmark> out;
  for (const Mark& m : marks_) {
    // A marker deleted along with its line's text yields -1 and is skipped.
    const int line = static_cast<int>(SendScintilla(SCI_MARKERLINEFROMHANDLE, m.handle));
    if (line >= 0) out.push_back({line, m.column});
  }
  // The stable sort keeps marks on the same line in the order they were added.
  std::stable_sort(out.begin(), out.end(), [](const Bookmark& a, const Bookmark& b) { return a.Line < b.Line; });
  return out;
}

bool ScriptEditControl::HasBookmarkOn(int line) const {
  // SCI_MARKERGET returns a bitmask of the markers on the line, and only the bookmark bit is
  // tested.
  return (static_cast<unsigned long>(SendScintilla(SCI_MARKERGET, line)) & (1u << kBookmarkMarker)) != 0;
}

void ScriptEditControl::AddBookmark(int line, int column) {
  const int handle = static_cast<int>(SendScintilla(SCI_MARKERADD, line, kBookmarkMarker));
  // A failed add returns a negative handle, so nothing is recorded and no signal is sent.
  if (handle < 0) return;
  marks_.push_back({handle, column});
  emit BookmarksChanged();
}

void ScriptEditControl::RemoveBookmarksOn(int line) {
  const auto before = marks_.size();
  // This drops marks on this line and also marks whose handle no longer resolves to any line.
  std::erase_if(marks_, [&](const Mark& m) {
    const long l = SendScintilla(SCI_MARKERLINEFROMHANDLE, m.handle);
    if (l != line && l >= 0) return false;
    if (l >= 0) SendScintilla(SCI_MARKERDELETEHANDLE, m.handle);
    return true;  // on this line, or gone with its text
  });
  // This also clears bookmark markers on the line that are not held in marks_.
  SendScintilla(SCI_MARKERDELETE, line, kBookmarkMarker);
  if (marks_.size() != before) emit BookmarksChanged();
}

void ScriptEditControl::ClearBookmarks() {
  // The lines first, then the marks of each line.
  std::vector<int> lines;
  // The lines are collected first because RemoveBookmarksOn edits marks_. ClearBookmarks always
  // emits the signal, even when there were no bookmarks.
  for (const Bookmark& b : Bookmarks()) lines.push_back(b.Line);
  for (int line : lines) RemoveBookmarksOn(line);
  marks_.clear();
  emit BookmarksChanged();
}

void ScriptEditControl::SetGutterVisible(bool visible) {
  gutterVisible_ = visible;
  setMarginWidth(kBookmarkMargin, visible ? 16 : 0);
  FitLineNumberMargin();
}

void ScriptEditControl::FitLineNumberMargin() {
  if (!gutterVisible_) {
    setMarginWidth(kLineNumberMargin, 0);
    return;
  }
  // The width is a string of nines, one more than the digits of the line count and at least four.
  // For example, 12345 lines give six nines.
  setMarginWidth(kLineNumberMargin, QString(std::max(4, static_cast<int>(QString::number(lines()).size()) + 1), u'9'));
}

void ScriptEditControl::keyPressEvent(QKeyEvent* e) {
  if (!e->text().isEmpty() && !IsLatin1(e->text())) {
    // The key is accepted so the text is neither inserted nor passed to the parent.
    e->accept();
    TellLatin1Refused();
    return;
  }
  // Escape closes a list of words or a tip of the text's own; with none
  // open it is the window's (its Cancel).
  if (e->key() == Qt::Key_Escape && !isListActive() && !isCallTipActive()) {
    // Ignoring the key passes it to the parent window.
    e->ignore();
    return;
  }
  QsciScintilla::keyPressEvent(e);
}

void ScriptEditControl::inputMethodEvent(QInputMethodEvent* e) {
  if (IsLatin1(e->commitString()) && IsLatin1(e->preeditString())) return QsciScintilla::inputMethodEvent(e);
  // Refused whole, as a typed or pasted text is.
  QInputMethodEvent cleared(QString(), e->attributes());
  QsciScintilla::inputMethodEvent(&cleared);
  TellLatin1Refused();
}

QByteArray ScriptEditControl::fromMimeData(const QMimeData* source, bool& rectangular) const {
  // Returning empty bytes means nothing is pasted or dropped.
  if (source && source->hasText() && !IsLatin1(source->text())) {
    TellLatin1Refused();
    rectangular = false;
    return {};
  }
  return QsciScintilla::fromMimeData(source, rectangular);
}

}  // namespace vespera::ui
