/*
 * Drives QtPrompter's real dialogs and checks what each call returns. Message-box buttons give
 * their answers and take their labels from the message table, the input dialog gives its text or
 * nothing, and the file dialog gives the chosen path and a filter row counted from 1. Each call
 * blocks in a modal dialog, so WhenModalShows is armed before the call and acts on the dialog from
 * a timer once it appears. The font-dialog helpers are checked last, with no window.
 */
#include "shell/ui/QtPrompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/testing/TestDir.h"
namespace vespera::ui {
namespace {

// Runs `act` on the modal dialog as soon as it is shown.
void WhenModalShows(std::function<void(QWidget*)> act) {
  // The timer polls every 10 ms because the dialog exists only after the call under test has
  // entered its modal loop, and the timer fires from inside that loop.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // Stopped before `act` runs so that it cannot fire again while `act` is busy; deleteLater is
      // used rather than delete because this code runs inside the timer's own timeout slot.
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

// An unexpected window fails the test and is closed, so nothing waits on it.
void Dismiss(QWidget* w) {
  ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
  // Rejecting lets the blocked prompter call return, so the test goes on instead of hanging; a
  // window that is not a dialog is only reported.
  if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
}

TEST(QtPrompter, MessageBoxButtonsGiveTheirAnswers) {
  struct Case {
    Buttons buttons;
    QMessageBox::StandardButton click;  // NoButton: the box is closed with Escape
    Answer expected;
  };
  const Case cases[] = {
      {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
      {Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel},
      {Buttons::YesNo, QMessageBox::No, Answer::No},
      {Buttons::YesNoCancel, QMessageBox::Yes, Answer::Yes},
      {Buttons::YesNoCancel, QMessageBox::No, Answer::No},
      {Buttons::YesNoCancel, QMessageBox::NoButton, Answer::Cancel},
  };
  QtPrompter prompter;
  for (const Case& c : cases) {
    QString shownText;
    // Armed again for each case, because the previous timer deleted itself after acting once.
    WhenModalShows([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return Dismiss(w);
      shownText = box->text();
      if (c.click == QMessageBox::NoButton)
        box->reject();
      else
        box->button(c.click)->click();
    });
    EXPECT_EQ(prompter.Ask(BoxKind::Confirmation, c.buttons, 225, "Save changes before exit?"), c.expected)
        << static_cast<int>(c.buttons) << " " << c.click;
    EXPECT_EQ(shownText, "Save changes before exit?");
  }
}

// A box's buttons read as the message table has them in the language chosen.
TEST(QtPrompter, MessageBoxButtonsAreNamedFromTheMessageTable) {
  // These entries belong to the global table that later tests also read, so the defaults are put
  // back after the loop.
  LangMessages[kMsgYes] = "&Ja";
  LangMessages[kMsgNo] = "&Nee";
  LangMessages[kMsgCancel] = "Annuleren";
  LangMessages[kMsgOk] = "Oké";
  const struct {
    Buttons buttons;
    std::vector<std::pair<QMessageBox::StandardButton, QString>> named;
  } cases[] = {
      {Buttons::YesNoCancel, {{QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nee"}, {QMessageBox::Cancel, "Annuleren"}}},
      {Buttons::OkCancel, {{QMessageBox::Ok, "Oké"}, {QMessageBox::Cancel, "Annuleren"}}},
  };
  QtPrompter prompter;
  for (const auto& c : cases) {
    std::vector<QString> shown;
    WhenModalShows([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return Dismiss(w);
      // A missing button records an empty string, so the size check below still passes and the
      // missing label shows up as a mismatch on its own entry.
      for (const auto& [which, text] : c.named) shown.push_back(box->button(which) ? box->button(which)->text() : "");
      box->reject();
    });
    // The answer is ignored here; only the labels on the buttons are checked.
    prompter.Ask(BoxKind::Confirmation, c.buttons, kMsgSaveChanges, "Wijzigingen opslaan?");
    ASSERT_EQ(shown.size(), c.named.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], c.named[i].second);
  }
  ResetMessagesToDefaults();
}

TEST(QtPrompter, InputTextAcceptedOrCancelled) {
  QtPrompter prompter;
  WhenModalShows([](QWidget* w) {
    auto* dialog = qobject_cast<QInputDialog*>(w);
    if (!dialog) return Dismiss(w);
    dialog->setTextValue("7");
    dialog->accept();
  });
  EXPECT_EQ(prompter.InputText("Grid size", "Grid size:", "1"), std::optional<std::string>("7"));
  // Rejecting must give nullopt, not the default "1" that the dialog was opened with.
  WhenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(prompter.InputText("Grid size", "Grid size:", "1"), std::nullopt);
}

TEST(QtPrompter, FileDialogReturnsThePathAndTheFilterRow) {
  namespace fs = std::filesystem;
  const TestDir folder("prompter");
  const fs::path& dir = folder.path();
  // A real file, so that the Open-mode dialog can select it.
  std::ofstream(dir / "image.img") << "x";
  QtPrompter prompter;
  FileRequest request;
  request.mode = FileRequest::Mode::Open;
  // Label and pattern alternate between '|' signs, and the dialog shows each pair as "label
  // (pattern)"; filterIndex 2 preselects the second pair.
  request.filter = "Firmware (BIN)|*.bin|Images (IMG)|*.img";
  request.filterIndex = 2;
  request.initialDir = dir.string();
  QStringList offered;
  WhenModalShows([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) return Dismiss(w);
    offered = dialog->nameFilters();
    EXPECT_EQ(dialog->selectedNameFilter(), "Images (IMG) (*.img)");
    dialog->selectFile(QString::fromStdString((dir / "image.img").string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  const FileChoice choice = prompter.ChooseFile(request);
  EXPECT_EQ(offered, (QStringList{"Firmware (BIN) (*.bin)", "Images (IMG) (*.img)"}));
  ASSERT_TRUE(choice.accepted);
  EXPECT_EQ(choice.path(), (dir / "image.img").string());
  EXPECT_EQ(choice.filterIndex, 2);

  WhenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  // A rejected dialog reports accepted as false whatever the request held.
  EXPECT_FALSE(prompter.ChooseFile(request).accepted);
}

}  // namespace
}  // namespace vespera::ui

namespace vespera::ui {
namespace {

TEST(FontDialog, OkOnAnUntouchedDialogStoresNothingNew) {
  TEditorFont stored;  // "Courier", which this machine may not have
  stored.Name = "No Such Family 4711";
  stored.SetSize(10);
  const QFont shown = FontDialogStart(stored);
  // The dialog opens on a family that exists here, with the stored size.
  EXPECT_EQ(shown.family(), QFontInfo(shown).family());
  EXPECT_EQ(shown.pointSize(), 10);
  // Fields the user did not change keep their stored values, so an untouched OK returns the stored
  // font unchanged, including a family this machine does not have.
  EXPECT_EQ(FontFromDialog(stored, shown, shown), stored);

  QFont bigger = shown;
  bigger.setPointSize(14);
  bigger.setBold(true);
  const TEditorFont changed = FontFromDialog(stored, shown, bigger);
  EXPECT_EQ(changed.Name, stored.Name);  // the family was not touched
  EXPECT_EQ(changed.Size(), 14);
  EXPECT_EQ(changed.StyleFlags, TEditorFont::Bold);

  QFont other = shown;
  // A family the user changed replaces the stored name, even though the new family may not exist.
  other.setFamily(shown.family() + "x");
  EXPECT_EQ(FontFromDialog(stored, shown, other).Name, (shown.family() + "x").toStdString());
}

}  // namespace
}  // namespace vespera::ui
