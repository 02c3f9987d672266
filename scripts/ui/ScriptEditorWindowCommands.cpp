// The script editor's commands on its text: search and replace, go to
// line, bookmarks, the completion list and the two hints, printing, and
// the keys the window takes before the main window does.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/scope/ScopeExit.h"
#include "base/text/CountedWords.h"
#include "base/tables/InstructionTable.h"
#include "scripts/model/EditorHints.h"
#include "scripts/model/ScriptConstants.h"
#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/PageSetupDialog.h"
#include "scripts/ui/PrintPreviewDialog.h"
#include "scripts/ui/PrinterSetupDialog.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptPrinter.h"
#include "scripts/ui/SearchDialogs.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "uikit/BoxHold.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

using Sci = QsciScintillaBase;

}  // namespace

// ---------------------------------------------------------------- keys

bool ScriptEditorWindow::event(QEvent* event) {
  // An action claims a key only on an exact match, so a sequence that merely begins with the
  // pressed key goes on to the base class. The first enabled action in actions() order that
  // matches runs at once, here in the override, not through the shortcut map. keyTaken_ keeps the
  // combined key so that eventFilter can drop the key press Qt still sends after an accepted
  // override.
  if (event->type() == QEvent::ShortcutOverride) {
    // Sent to the focused control and passed up when it does not want the
    // key; accepting it here keeps the key from the shortcut map.
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction* a : actions()) {
      // A disabled action is skipped, and its key goes on to the base class.
      if (!a->isEnabled() || a->shortcut().matches(pressed) != QKeySequence::ExactMatch) continue;
      key->accept();
      keyTaken_ = key->keyCombination().toCombined();
      a->trigger();
      return true;
    }
  }
  return EditorWindow::event(event);
}

bool ScriptEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  // keyTaken_ is cleared on the first key press either control sees, whether or not it matches, so
  // a later press cannot be swallowed. Example: Ctrl+S runs Replace and the Ctrl+S press that
  // follows is eaten; had another key come first, it would pass and Ctrl+S would be forgotten.
  if ((watched == SynEdit1_ || watched == ListBox1_) && event->type() == QEvent::KeyPress && keyTaken_ != 0) {
    // The key press that follows a command run above goes nowhere else.
    const bool taken = static_cast<QKeyEvent*>(event)->keyCombination().toCombined() == keyTaken_;
    keyTaken_ = 0;
    if (taken) return true;
  }
  if (watched == ListBox1_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Return and keypad Enter both jump, and the event is consumed so the list does not handle the
    // key itself.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      JumpToMessage(ListBox1_->currentRow(), false);
      return true;
    }
  }
  return EditorWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- search

void ScriptEditorWindow::Search(bool replace) {
  // While a compile or store runs, the search commands do nothing.
  if (busy_) return;
  std::unique_ptr<TTextSearchDialog> dialog(replace ? new TTextReplaceDialog(this) : new TTextSearchDialog(this));
  SearchSettings& s = CurrentSearchSettings();
  // The dialog starts from the shared search settings and writes them back only when accepted.
  // SearchAgain reuses the same settings.
  dialog->LoadFrom(s);
  if (ExecHeld(*dialog) != QDialog::Accepted) return;
  dialog->StoreTo(s);
  // The dialog's from-caret choice holds only for this first search. SearchWith sets
  // searchFromCaret_ to true once it has run.
  searchFromCaret_ = s.FromCursor;
  // An accepted dialog with no search text keeps its settings but searches nothing.
  if (s.SearchText.isEmpty()) return;
  SearchWith(replace, s.Backwards);
}

void ScriptEditorWindow::SearchAgain(bool backwards) {
  if (busy_) return;
  // No text to search for yet: ask for one.
  if (CurrentSearchSettings().SearchText.isEmpty()) return Search(false);
  SearchWith(false, backwards);
}

void ScriptEditorWindow::SearchWith(bool replace, bool backwards) {
  // Whatever the first search of the window covered, the next goes on from
  // the caret (also a first search by F3, whose repeats would otherwise
  // find the same occurrence for ever).
  const ScopeExit fromCaretAfter([this] { searchFromCaret_ = true; });
  const SearchSettings& s = CurrentSearchSettings();
  QString error;
  // Make gives no finder for a pattern it cannot use, such as a malformed regular expression, and
  // fills error with the reason shown to the user.
  const auto finder = TextFinder::Make({s.SearchText, s.CaseSensitive, s.WholeWords, s.Regex}, &error);
  if (!finder) {
    ShowError(kMsgSearchNotValid, FormatMsg(kMsgSearchNotValid, {error.toStdString()}));
    return;
  }
  const std::string bytes = SynEdit1_->Bytes();
  // Latin-1 gives one character per byte, so the Scintilla positions below index this QString
  // directly.
  const QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const qsizetype selStart = SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const qsizetype selEnd = SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONEND);
  qsizetype caret = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  SearchScope scope{0, text.size()};
  // A non-empty selection limits the scope only with SelectionOnly. Otherwise a selection that
  // equals the search text, or that is the last match found, moves the start past it. Example:
  // last found at 10 with length 4 and selection 10..14: forward starts at 14, backwards at 10.
  if (s.SelectionOnly && selEnd > selStart) {
    scope = {selStart, selEnd};
  } else if (selEnd > selStart && (text.mid(selStart, selEnd - selStart) == s.SearchText ||
                                   (selStart == lastFound_.start && selEnd - selStart == lastFound_.length))) {
    caret = backwards ? selStart : selEnd;  // the occurrence found last is not found again
  }
  // Example: the scope is the selection 20..50 and the caret is at 5; from the caret the search
  // starts at 20. Not from the caret, it starts at 50 backwards and at 20 forward.
  qsizetype from = searchFromCaret_ ? std::clamp(caret, scope.Start, scope.End) : (backwards ? scope.End : scope.Start);

  // Not found collapses the selection onto its start (backwards) or its end (forward), so the
  // previous match is no longer selected.
  auto notFound = [&] {
    QApplication::beep();
    ShowInfo(kMsgTextNotFoundInText);
    const long keep = backwards ? SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONSTART)
                                : SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONEND);
    SynEdit1_->SendScintilla(Sci::SCI_SETSEL, keep, keep);
  };

  if (!replace) {
    // A pattern that can match empty text would find the same empty match at the same place again.
    // Skipping it lets the search move on.
    const bool skipEmpty = lastFound_.length == 0 && lastFound_.start == from;
    const auto found = finder->Find(text, from, scope, backwards, skipEmpty);
    if (!found) return notFound();
    lastFound_ = {found->Start, found->Length};
    // Backwards the caret stands at the start, so the next search goes on before it.
    if (backwards)
      SynEdit1_->SendScintilla(Sci::SCI_SETSEL, found->End(), found->Start);
    else
      SynEdit1_->SendScintilla(Sci::SCI_SETSEL, found->Start, found->End());
    // The match is selected and scrolled into view. lastFound_ lets the next search step over it
    // even if the selection text differs, for example with case-insensitive or regex matches.
    SynEdit1_->SendScintilla(Sci::SCI_SCROLLCARET);
    return;
  }

  // The confirm dialog is made on the first match that asks, reused for the rest of this run and
  // destroyed when the function returns.
  std::unique_ptr<TConfirmReplaceDialog> confirm;  // one for this run only
  auto ask = [&](const PendingReplacement& r) {
    SynEdit1_->SendScintilla(Sci::SCI_SETSEL, r.Start, r.Start + r.Length);
    SynEdit1_->SendScintilla(Sci::SCI_SCROLLCARET);
    QWidget* view = SynEdit1_->viewport();
    // Scintilla gives the match start in viewport coordinates. It is mapped to the screen together
    // with the viewport's rectangle and the line height. PrepareShow gets the point below the
    // match's line and the line's top.
    const int x = static_cast<int>(SynEdit1_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, r.Start));
    const int y = static_cast<int>(SynEdit1_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, r.Start));
    const int height = static_cast<int>(SynEdit1_->SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
    const QPoint at = view->mapToGlobal(QPoint(x, y));
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    if (!confirm) confirm = std::make_unique<TConfirmReplaceDialog>(this);
    confirm->PrepareShow(area, at.x(), at.y() + height, at.y(), r.Found);
    return confirm->Ask();
  };
  auto apply = [&](const PendingReplacement& r) {
    // The replacement goes in as Latin-1 bytes with an explicit length, the same encoding the text
    // was read with.
    const QByteArray with = r.With.toLatin1();
    SynEdit1_->SendScintilla(Sci::SCI_SETTARGETRANGE, r.Start, r.Start + r.Length);
    SynEdit1_->SendScintilla(Sci::SCI_REPLACETARGET, with.size(), with.constData());
  };
  // The undo bracket makes one undo revert every replacement of this run.
  SynEdit1_->beginUndoAction();
  // The text searched is the snapshot taken before any replacement. ReplaceOccurrences gets the
  // positions through ask and apply, and it returns the count reported below.
  const int count = ReplaceOccurrences(*finder, text, s.ReplaceText, from, scope, backwards, true, ask, apply);
  SynEdit1_->endUndoAction();
  // After replacing, the next search starts afresh with no last match to step over.
  lastFound_ = {};
  if (count == 0) return notFound();
  // CountedMessage picks the singular or plural message by count. The box then shows, for example,
  // "3 " followed by the plural text.
  const int message = CountedMessage(count, kMsgSubstitution, kMsgSubstitutions);
  CurrentPrompter().Ask(BoxKind::Information, Buttons::Ok, message, std::to_string(count) + " " + Msg(message));
  // The window is marked modified only when the count is non-zero; a run that finds nothing
  // returns above.
  SetModificado(true);
}

// ---------------------------------------------------------------- go to line, bookmarks

void ScriptEditorWindow::GoToLine() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  // The prompt offers the caret's line, 1-based.
  const auto answer =
      CurrentPrompter().InputText(Msg(kMsgGoToLine), Msg(kMsgInsertLineNumber), std::to_string(line + 1));
  if (!answer) return;
  const QString text = QString::fromStdString(*answer).trimmed();
  bool ok = false;
  const int number = text.toInt(&ok);
  // A non-number, or a number below 1, does nothing. A number past the end goes to the last line,
  // so 500 in a 120-line text lands on index 119.
  if (!ok || number < 1) return;
  const int target = std::min(number, SynEdit1_->lines()) - 1;
  // The caret keeps its column where the line is long enough, else it goes
  // to the line's end: never past it, into the next line.
  const long lineEnd = SynEdit1_->SendScintilla(Sci::SCI_GETLINEENDPOSITION, target) -
                       SynEdit1_->SendScintilla(Sci::SCI_POSITIONFROMLINE, target);
  SynEdit1_->setCursorPosition(target, std::min(column, static_cast<int>(lineEnd)));
  SynEdit1_->ensureCursorVisible();
}

// The bookmark keeps the caret's column, and StepBookmark returns the caret to it.
void ScriptEditorWindow::ToggleBookmark() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  if (SynEdit1_->HasBookmarkOn(line))
    SynEdit1_->RemoveBookmarksOn(line);
  else
    SynEdit1_->AddBookmark(line, column);
}

void ScriptEditorWindow::GutterClick(int line) {
  // A click on a marked line removes its marks and leaves the caret where it was.
  if (SynEdit1_->HasBookmarkOn(line)) return SynEdit1_->RemoveBookmarksOn(line);
  // The click puts the caret on its line; the mark goes there.
  SynEdit1_->setCursorPosition(line, 0);
  SynEdit1_->AddBookmark(line, 0);
}

void ScriptEditorWindow::NextBookmark() { StepBookmark(true); }

void ScriptEditorWindow::PreviousBookmark() { StepBookmark(false); }

void ScriptEditorWindow::StepBookmark(bool forward) {
  const auto marks = SynEdit1_->Bookmarks();
  if (marks.empty()) return;
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const std::size_t count = marks.size();
  // Only the first mark on the caret's line counts, in the order Bookmarks() gives.
  const auto here = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.Line == line; });
  // The walk goes round; from a line without a mark it starts at the first
  // mark going forward, at the last going back.
  std::size_t index = forward ? 0 : count - 1;
  if (here != marks.end()) index = (static_cast<std::size_t>(here - marks.begin()) + (forward ? 1 : count - 1)) % count;
  SynEdit1_->setCursorPosition(marks[index].Line, marks[index].Column);
  SynEdit1_->ensureCursorVisible();
}

void ScriptEditorWindow::DeleteAllBookmarks() { SynEdit1_->ClearBookmarks(); }

// ---------------------------------------------------------------- hints

void ScriptEditorWindow::ShowHint(long position, const QString& text, int highlightStart, int highlightEnd) {
  // lastHint_ changes before the tip shows. Both hints reach Scintilla as Latin-1, so highlight
  // offsets in characters equal byte offsets.
  lastHint_ = text;
  const QByteArray bytes = text.toLatin1();
  SynEdit1_->SendScintilla(Sci::SCI_CALLTIPSHOW, position, bytes.constData());
  SynEdit1_->SendScintilla(Sci::SCI_CALLTIPSETHLT, highlightStart, highlightEnd);
}

void ScriptEditorWindow::ShowCompletionList() {
  const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  // The prefix runs from the word start up to the caret. With the caret outside a word it is empty
  // and matches every entry.
  const long start = SynEdit1_->SendScintilla(Sci::SCI_WORDSTARTPOSITION, pos, true);
  const std::string bytes = SynEdit1_->Bytes();
  const QString prefix = QString::fromLatin1(bytes.data() + start, pos - start);
  QStringList items;
  // Entries pair by index across the two lists, up to the shorter one. The match is on the insert
  // text, without case, and the list shows the plain item text.
  for (std::size_t i = 0; i < CompletionItemList.size() && i < CompletionInsertList.size(); ++i)
    if (QString::fromLatin1(CompletionInsertList[i]).startsWith(prefix, Qt::CaseInsensitive))
      items << QString::fromLatin1(PlainCompletionItem(CompletionItemList[i]));
  if (items.isEmpty()) return;
  SynEdit1_->showUserList(kCompletionListId, items);
}

void ScriptEditorWindow::ShowParameterHint() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  const long lineStart = SynEdit1_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  // The caret's column is passed as a byte offset into its line's bytes.
  const auto hint = FindCallHint(SynEdit1_->LineBytes(line), static_cast<std::size_t>(pos - lineStart));
  // No call, or a call with no forms, cancels any open tip, so a stale hint does not stay on
  // screen.
  if (!hint || hint->Items.empty()) {
    SynEdit1_->SendScintilla(Sci::SCI_CALLTIPCANCEL);
    lastHint_.clear();
    return;
  }
  QStringList lines;
  int highlightStart = 0;
  int highlightEnd = 0;
  for (const std::string& item : hint->Items) {
    QString text = QString::fromLatin1(hint->Name) + "(";
    const auto params = HintParameters(item);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (i) text += ", ";
      // Only the first line is highlighted; it starts the tip, so its offsets are tip offsets.
      // Example: "Foo" with parameters a, b and index 1: "Foo(a, " is 7 long, "Foo(a, b" is 8, so
      // the highlight spans 7..8.
      if (lines.isEmpty() && static_cast<int>(i) == hint->ParameterIndex)
        highlightStart = static_cast<int>(text.size());
      text += QString::fromLatin1(params[i]);
      if (lines.isEmpty() && static_cast<int>(i) == hint->ParameterIndex) highlightEnd = static_cast<int>(text.size());
    }
    lines << text + ")";
  }
  ShowHint(pos, lines.join('\n'), highlightStart, highlightEnd);
}

void ScriptEditorWindow::ShowConstantHint() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  const long lineStart = SynEdit1_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  // With no constant at the caret, any tip closes and lastHint_ is cleared, as for the parameter
  // hint.
  const auto name = ConstantAtCaret(SynEdit1_->LineBytes(line), static_cast<std::size_t>(pos - lineStart));
  if (!name) {
    SynEdit1_->SendScintilla(Sci::SCI_CALLTIPCANCEL);
    lastHint_.clear();
    return;
  }
  const QString value = QString::fromStdString(ConstantValueText(*name));
  // The hint reads "$NAME = value" with no highlight (0, 0).
  ShowHint(pos, "$" + QString::fromLatin1(*name) + " = " + value, 0, 0);
}

// ---------------------------------------------------------------- printing

ScriptPrinter& ScriptEditorWindow::Printer() {
  // The print component is made on first use and then kept, so its settings last as long as the
  // window.
  if (!printer_) printer_ = std::make_unique<ScriptPrinter>();
  return *printer_;
}

// Preview and print both attach first, so each takes the text, font, colouring and title as they
// are at that moment.
void ScriptEditorWindow::AttachPrinter() {
  ScriptPrinter& printer = Printer();
  printer.Attach(*SynEdit1_, lexer_->BaseFont(), lexer_->Rules());
  printer.Settings().Title = PrintTitle();
}

std::string ScriptEditorWindow::PrintTitle() const { return NodeReference(); }

void ScriptEditorWindow::Impostazionipagina1Click() {
  TPageSetupDlg dialog(this);
  dialog.SetValues(Printer().Settings());
  // The settings change only when the page setup dialog is accepted.
  if (ExecHeld(dialog) == QDialog::Accepted) dialog.GetValues(Printer().Settings());
}

void ScriptEditorWindow::Impostazionistampante1Click() {
  ScriptPrinter& printer = Printer();
  // Qt's page dialog serves a system printer only; the PDF file printed to
  // where the system has none gets its page set up in a dialog of our own.
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    QPageSetupDialog dialog(&printer, this);
    dialog.setWindowTitle(MsgText(kMsgPrinterSetupCaption));
    ExecHeld(dialog);
    return;
  }
  PrinterSetupDialog dialog(printer, MsgText(kMsgPrinterSetupCaption), this);
  ExecHeld(dialog);
}

void ScriptEditorWindow::Anteprimadistampa1Click() {
  AttachPrinter();
  TTestPrintPreviewDlg preview(Printer(), this);
  ExecHeld(preview);
}

void ScriptEditorWindow::Stampa1Click() {
  AttachPrinter();
  ScriptPrinter& printer = Printer();
  // With no system printer, the user picks a PDF target; a false answer stops the print.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    // Without a printer the document goes to a PDF file.
    if (!AskPdfTarget(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(MsgText(kMsgPrintCaption));
    if (ExecHeld(dialog) != QDialog::Accepted) return;
  }
  // A negative result from Print is reported as not printed.
  if (printer.Print() < 0) ShowError(kMsgNotPrinted);
}

}  // namespace vespera::ui
