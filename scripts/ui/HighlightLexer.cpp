/*
 * Colours editor text by handing each line to a HighlightScanner built from ".hgl" rules and
 * turning the scanner's group numbers into Scintilla styles. ApplyStyles gives style 0 and each
 * group's style a colour, paper and font from the rules and the base font; SetRules and
 * SetBaseFont run it again. styleText starts each scan from the state stored on the line before,
 * and goes on past the asked range while line end states change, so opening or closing a block
 * comment recolours the lines after it.
 */
#include "scripts/ui/HighlightLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

#include "uikit/QtColour.h"

namespace vespera::ui {

namespace {

QColor Rgb(std::uint32_t rgb) { return QColorOfRgbWord(rgb); }

using Sci = QsciScintillaBase;

}  // namespace

HighlightLexer::HighlightLexer(QObject* parent)
    : QsciLexerCustom(parent), scanner_(std::make_unique<HighlightScanner>(HighlightRules{})) {
  baseFont_ = QFont(QStringLiteral("Courier"), 9);
  baseFont_.setStyleHint(QFont::TypeWriter);
  ApplyStyles();
}

HighlightLexer::~HighlightLexer() = default;

int HighlightLexer::StyleOfGroup(int group) {
  // Group 0 gets style 1, because style 0 is uncoloured text. Numbers reaching STYLE_DEFAULT (32)
  // jump over the predefined styles up to STYLE_LASTPREDEFINED (39). For example, group 31 gives
  // 32, which becomes 32 + 8 = 40.
  const int style = group + 1;
  return style < Sci::STYLE_DEFAULT ? style : style + (Sci::STYLE_LASTPREDEFINED - Sci::STYLE_DEFAULT + 1);
}

const HighlightRules& HighlightLexer::Rules() const { return scanner_->Rules(); }

void HighlightLexer::SetRules(const HighlightRules& rules) {
  scanner_ = std::make_unique<HighlightScanner>(rules);
  ApplyStyles();
  if (QsciScintilla* e = editor()) {
    // Attaching again makes the editor take every style and colour anew.
    e->setLexer(nullptr);
    e->setLexer(this);
  }
}

void HighlightLexer::SetBaseFont(const QFont& font) {
  baseFont_ = font;
  ApplyStyles();
}

void HighlightLexer::ApplyStyles() {
  const HighlightRules& r = Rules();
  setDefaultColor(Rgb(r.Foreground));
  setDefaultPaper(Rgb(r.Background));
  setDefaultFont(baseFont_);
  // Style 0 is set explicitly as well as the defaults, since plain text is styled 0.
  setColor(Rgb(r.Foreground), 0);
  setPaper(Rgb(r.Background), 0);
  setFont(baseFont_, 0);
  for (std::size_t i = 0; i < r.Groups.size(); ++i) {
    const RuleGroup& g = r.Groups[i];
    const int style = StyleOfGroup(static_cast<int>(i));
    // A group without its own colour or paper takes the rules' foreground or background.
    setColor(Rgb(g.Foreground.value_or(r.Foreground)), style);
    setPaper(Rgb(g.Background.value_or(r.Background)), style);
    QFont f = baseFont_;
    f.setBold(g.Style & kStyleBold);
    f.setItalic(g.Style & kStyleItalic);
    f.setUnderline(g.Style & kStyleUnderline);
    setFont(f, style);
  }
}

QString HighlightLexer::description(int style) const {
  if (style == 0) return QStringLiteral("Default");
  const auto& groups = Rules().Groups;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (StyleOfGroup(static_cast<int>(i)) == style) return QString::fromStdString(groups[i].Name);
  // A style number that no group maps to has an empty description.
  return {};
}

void HighlightLexer::styleText(int start, int end) {
  QsciScintilla* e = editor();
  if (!e || start >= end) return;
  const long length = e->SendScintilla(Sci::SCI_GETLENGTH);
  const auto* text = reinterpret_cast<const char*>(e->SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
  if (!text) return;
  const long lines = e->SendScintilla(Sci::SCI_GETLINECOUNT);
  long line = e->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  // Line states hold the scanner's state at the line's end, plus one.
  int state = line > 0 ? static_cast<int>(e->SendScintilla(Sci::SCI_GETLINESTATE, line - 1)) - 1
                       : HighlightScanner::kNoOpenComment;
  // Scanning starts at the beginning of start's line, not at start, because the scanner reads
  // whole lines.
  long pos = e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  const long first = pos;
  // The style of every byte is collected first and handed over in one
  // message: each styling message makes the editor note a change.
  styles_.clear();
  // Past `end`, go on while a line's end state differs from what it was.
  for (bool changed = true; line < lines && (pos < end || changed); ++line) {
    // The last line runs to the document's length.
    const long next = line + 1 < lines ? e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line + 1) : length;
    runs_.clear();
    state = scanner_->ScanLine(std::string_view(text + pos, static_cast<std::size_t>(next - pos)), state, runs_);
    for (const StyledRun& r : runs_)
      styles_.append(r.Length, static_cast<char>(r.Group == kDefaultText ? 0 : StyleOfGroup(r.Group)));
    const long old = e->SendScintilla(Sci::SCI_GETLINESTATE, line);
    // Stored states are compared in their stored form, state + 1.
    changed = old != state + 1;
    if (changed) e->SendScintilla(Sci::SCI_SETLINESTATE, line, state + 1);
    pos = next;
  }
  // Styling starts at the first scanned line, and the collected bytes follow on from there.
  startStyling(static_cast<int>(first));
  if (!styles_.empty())
    e->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles_.size()), styles_.data());
}

}  // namespace vespera::ui
