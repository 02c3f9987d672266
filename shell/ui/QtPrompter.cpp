/*
 * Serves the prompter interface with Qt dialogs: message boxes for questions, file dialogs for
 * files and folders, and input, colour and font dialogs. Each method builds its dialog on parent_
 * and keeps a ShowingBox alive while the dialog runs. Each then maps Qt's result back to the
 * interface's types; a cancelled dialog gives an empty optional, or a choice that is not accepted.
 * Button texts come from the message table. The two font helpers convert between the stored editor
 * font and QFont so that only the settings the user changed are written back.
 */
#include "shell/ui/QtPrompter.h"

#include <QFontInfo>

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "shell/core/DialogFilter.h"
#include "uikit/QtColour.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The box's buttons in the language of the message table (the table has
// no "No to all": that one keeps Qt's text).
void NameButtons(QMessageBox& box) {
  // box.button returns nullptr for a button the box does not have, so only the buttons actually
  // shown are renamed.
  const std::pair<QMessageBox::StandardButton, int> names[] = {{QMessageBox::Ok, kMsgOk},
                                                               {QMessageBox::Cancel, kMsgCancel},
                                                               {QMessageBox::Yes, kMsgYes},
                                                               {QMessageBox::No, kMsgNo},
                                                               {QMessageBox::YesToAll, kMsgYesToAll}};
  for (const auto& [which, message] : names)
    if (QAbstractButton* button = box.button(which)) button->setText(Q(Msg(message)));
}
}  // namespace

// The message id is ignored and only the text is shown; every kind of box takes the application's
// display name as its title.
Answer QtPrompter::Ask(BoxKind kind, Buttons buttons, int, const std::string& text) {
  QMessageBox box(parent_);
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setText(Q(text));
  switch (kind) {
    case BoxKind::Error: box.setIcon(QMessageBox::Critical); break;
    case BoxKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case BoxKind::Information: box.setIcon(QMessageBox::Information); break;
    case BoxKind::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      // With Cancel as the escape button, pressing Escape answers Cancel.
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case Buttons::YesNoAll:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll);
      // This box has no Cancel, so pressing Escape answers No.
      box.setEscapeButton(QMessageBox::No);
      break;
  }
  NameButtons(box);
  // Held across exec, so it spans the whole time the box is on screen.
  const ShowingBox showing;
  switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::YesToAll: return Answer::YesToAll;
    case QMessageBox::NoToAll: return Answer::NoToAll;
    // Any other result, such as a box closed without an escape button, counts as No where the
    // buttons offer no Cancel, and as Cancel otherwise; a closed Ok box therefore gives Cancel.
    default: return buttons == Buttons::YesNo || buttons == Buttons::YesNoAll ? Answer::No : Answer::Cancel;
  }
}

FileChoice QtPrompter::ChooseFile(const FileRequest& request) {
  QFileDialog dialog(parent_, Q(request.title), Q(request.initialDir));
  QStringList filters;
  for (const std::string& f : NameFilters(request.filter)) filters << Q(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filterIndex is 1-based; a value out of range falls back to the first filter, so 5 with three
    // filters selects the first one.
    const int row = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog.selectNameFilter(filters[row - 1]);
  }
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(Q(request.defaultExt));
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  switch (request.mode) {
    case FileRequest::Mode::Open: dialog.setFileMode(QFileDialog::ExistingFile); break;
    case FileRequest::Mode::OpenMany: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case FileRequest::Mode::Save:
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      break;
    case FileRequest::Mode::Folder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly);
      break;
  }
  FileChoice choice;
  const ShowingBox showing;
  // On rejection the choice is returned before accepted is set.
  if (dialog.exec() != QDialog::Accepted) return choice;
  choice.accepted = true;
  for (const QString& f : dialog.selectedFiles()) choice.paths.push_back(f.toStdString());
  // The chosen filter is reported 1-based again; when the filter is not in the list (indexOf gives
  // -1), the requested index is passed back.
  const int row = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  choice.filterIndex = row >= 0 ? row + 1 : request.filterIndex;
  return choice;
}

std::optional<std::string> QtPrompter::InputText(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial) {
  bool ok = false;
  const ShowingBox showing;
  const QString text =
      QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::optional<std::uint32_t> QtPrompter::ChooseColor(std::uint32_t initial) {
  const ShowingBox showing;
  // Colours travel as BGR words; an invalid colour means the dialog was cancelled.
  const QColor chosen = QColorDialog::getColor(QColorOfBgrWord(initial), parent_);
  if (!chosen.isValid()) return std::nullopt;
  return BgrWordOf(chosen);
}

QFont FontDialogStart(const TEditorFont& stored) {
  QFont font(Q(stored.Name));
  font.setStyleHint(QFont::Monospace);
  // A size from a hand-edited settings file is kept to what a font dialog can show.
  font.setPointSize(std::clamp(static_cast<int>(stored.Size()), 1, 512));
  font.setBold(stored.StyleFlags & TEditorFont::Bold);
  font.setItalic(stored.StyleFlags & TEditorFont::Italic);
  font.setUnderline(stored.StyleFlags & TEditorFont::Underline);
  font.setStrikeOut(stored.StyleFlags & TEditorFont::StrikeOut);
  // The family is replaced by the one Qt actually resolves on this machine, so the dialog opens on
  // an installed family.
  font.setFamily(QFontInfo(font).family());
  return font;
}

TEditorFont FontFromDialog(const TEditorFont& stored, const QFont& shown, const QFont& chosen) {
  TEditorFont font = stored;
  if (chosen.family() != shown.family()) font.Name = chosen.family().toStdString();
  // A point size of zero or less, which Qt reports for a pixel-sized font, is ignored.
  if (chosen.pointSize() > 0 && chosen.pointSize() != shown.pointSize()) font.SetSize(chosen.pointSize());
  const auto flag = [](bool on, int bit) { return on ? bit : 0; };
  // Styles are compared as a whole set: if any one of the four changes, all four are taken from
  // the chosen font.
  const int before = flag(shown.bold(), TEditorFont::Bold) | flag(shown.italic(), TEditorFont::Italic) |
                     flag(shown.underline(), TEditorFont::Underline) |
                     flag(shown.strikeOut(), TEditorFont::StrikeOut);
  const int after = flag(chosen.bold(), TEditorFont::Bold) | flag(chosen.italic(), TEditorFont::Italic) |
                    flag(chosen.underline(), TEditorFont::Underline) |
                    flag(chosen.strikeOut(), TEditorFont::StrikeOut);
  if (after != before) font.StyleFlags = after;
  return font;
}

std::optional<TEditorFont> QtPrompter::ChooseFont(const TEditorFont& initial) {
  // The same start font is passed as `shown`, so FontFromDialog compares against exactly what the
  // dialog opened on.
  const QFont start = FontDialogStart(initial);
  bool ok = false;
  const ShowingBox showing;
  const QFont chosen = QFontDialog::getFont(&ok, start, parent_);
  if (!ok) return std::nullopt;
  return FontFromDialog(initial, start, chosen);
}

}  // namespace vespera::ui
