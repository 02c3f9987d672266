// An editor with a child window of its own open (the virtual keyboard, the
// screens window, a colour popup, a search or replace dialog, the
// confirmation of a replacement) is never closed or stored under it: a
// screen reader's press of its OK or Cancel (the accessibility interface,
// which no modal window stops) and a close of the window or of its frame
// are refused while the child shows. The editor works on once the child
// has closed.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "base/messages/Prompter.h"
#include "shell/ui/tests/SampleImageWindow.h"
#include "uikit/EditorWindow.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// Presses `control` as a screen reader does.
void Press(QWidget* control) {
  ASSERT_NE(control, nullptr);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->actionInterface(), nullptr);
  face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Runs what is pending, deletions too (a closed frame deletes itself later).
void Settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

struct ChildCase {
  const char* name;
  const char* module;
  const char* file;
  bool hex;                               // the hex editor (unpacked) on the file
  std::function<void(QWidget&)> prepare;  // on the editor before the child opens
  const char* command;                    // the button or menu command that opens the child
  std::function<void(QWidget&)> through;  // on a window that leads to the child (none: the child opens first)
  const char* child;                      // the child's object name
};

class EditorChildWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    sample.form->resize(1100, 800);
    sample.form->show();
    QApplication::processEvents();
  }

  SampleImageWindow sample;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

// Selects the panel's title, a text box: its text takes the keyboard's characters.
void SelectTitle(QWidget& editor) {
  auto* list = editor.findChild<QComboBox*>("ComboBox2");
  list->setCurrentIndex(1);
  emit list->activated(1);  // as the user's choice
}

// Fills the replace dialog so that the script's "COUNT" is replaced (one confirmation each).
void ReplaceCount(QWidget& dialog) {
  dialog.findChild<QComboBox*>("cbSearchText")->setEditText("COUNT");
  dialog.findChild<QComboBox*>("cbReplaceText")->setEditText("TALLY");
  dialog.findChild<QPushButton*>("btnOK")->click();
}

TEST_F(EditorChildWindows, AnEditorStaysOpenAndStoresNothingUnderItsChildWindow) {
  const ChildCase cases[] = {
      {"strings, virtual keyboard", "MENUS", "menu.mpg", false, nullptr, "BitBtn1", nullptr, "Form12"},
      {"panel, virtual keyboard", "MENUS", "menu1.paz", false, SelectTitle, "BitBtn1", nullptr, "Form12"},
      {"panel, screens", "MENUS", "menu1.paz", false, SelectTitle, "Button5", nullptr, "Form13"},
      {"panel, colour popup", "MENUS", "menu1.paz", false, SelectTitle, "BitBtn4", nullptr, "Form11"},
      {"hex, search text", "MENUS", "menu.mpg", true, nullptr, "Buscar1", nullptr, "Form8"},
      {"hex, search hexadecimal", "MENUS", "menu.mpg", true, nullptr, "BuscarHexadecimal1", nullptr, "Form8"},
      {"script, search", "GAMES", "game.cpz", false, nullptr, "Cerca1", nullptr, "TextSearchDialog"},
      {"script, replace", "GAMES", "game.cpz", false, nullptr, "Sostituisci1", nullptr, "TextReplaceDialog"},
      {"script, confirmation", "GAMES", "game.cpz", false, nullptr, "Sostituisci1", ReplaceCount,
       "ConfirmReplaceDialog"},
  };
  for (const ChildCase& c : cases) {
    SCOPED_TRACE(c.name);
    QMdiSubWindow* opened = sample.OpenEditor(sample.File(c.module, c.file), c.hex);
    ASSERT_NE(opened, nullptr);
    QPointer<QMdiSubWindow> frame = opened;
    QPointer<QWidget> editor = frame->widget();
    ASSERT_NE(qobject_cast<EditorWindow*>(editor.data()), nullptr);
    if (c.prepare) c.prepare(*editor);
    sample.form->SetModified(false);

    bool reached = false;
    bool throughDone = c.through == nullptr;
    QTimer poll;
    // Acts once on each modal window that comes up: leads on to the child,
    // then tries to close and store the editor under it, then closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal =
          QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
      if (!modal) return;
      if (!throughDone) {
        throughDone = true;
        c.through(*modal);
        return;
      }
      if (reached || modal->objectName() != c.child) return;
      reached = true;
      QPointer<QWidget> child = modal;
      Press(editor->findChild<QPushButton*>("Button2"));  // Cancel
      Settle();
      if (auto* ok = editor->findChild<QPushButton*>("Button1"); ok && ok->isVisibleTo(editor)) Press(ok);
      Settle();
      EXPECT_FALSE(editor->close());
      Settle();
      EXPECT_FALSE(frame->close());
      Settle();
      EXPECT_FALSE(editor.isNull()) << "the editor went under its child";
      EXPECT_FALSE(frame.isNull());
      ASSERT_FALSE(child.isNull());
      EXPECT_TRUE(child->isVisible());
      EXPECT_TRUE(child->isEnabled()) << "the child itself is not held";
      EXPECT_FALSE(sample.form->IsModified()) << "stored under the child";
      // The child closes as its user closes it; the confirmation (and its
      // replace) is cancelled.
      if (auto* cancel = child->findChild<QPushButton*>("btnCancel"))
        cancel->click();
      else
        qobject_cast<QDialog*>(child.data())->reject();
    });
    poll.start(5);
    if (auto* button = editor->findChild<QPushButton*>(c.command))
      button->click();
    else
      editor->findChild<QAction*>(c.command)->trigger();
    poll.stop();
    Settle();
    EXPECT_TRUE(reached) << "the child did not show";
    ASSERT_FALSE(editor.isNull());
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(editor->isEnabled());
    // Closed, the child leaves the editor free: Cancel closes it (a change
    // made meanwhile is asked about, and answered No).
    prompter.answers = {Answer::No};
    editor->findChild<QPushButton*>("Button2")->click();
    Settle();
    EXPECT_TRUE(editor.isNull()) << "the editor does not close after its child";
    prompter.answers.clear();
  }
}

// A box that a child window shows (the hex search's "not found") holds the
// child as well: its OK pressed meanwhile runs no second search.
TEST_F(EditorChildWindows, ABoxOverAChildWindowHoldsTheChildToo) {
  QPointer<QMdiSubWindow> frame = sample.OpenEditor(sample.File("MENUS", "menu.mpg"), true);
  ASSERT_FALSE(frame.isNull());
  QPointer<QWidget> editor = frame->widget();
  int boxes = 0;
  bool held = false;
  prompter.whileShowing = [&] {
    ++boxes;
    QWidget* child = editor->findChild<QDialog*>("Form8");
    ASSERT_NE(child, nullptr);
    if (boxes > 1) return;
    held = !child->isEnabled();
    Press(child->findChild<QPushButton*>("btnOK"));
    EXPECT_FALSE(editor->close());
  };
  QTimer::singleShot(0, [&] {
    QWidget* child = QApplication::activeModalWidget();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->objectName(), "Form8");
    child->findChild<QComboBox*>()->setEditText("no such text in the strings");
    child->findChild<QPushButton*>("btnOK")->click();
  });
  editor->findChild<QAction*>("Buscar1")->trigger();
  prompter.whileShowing = nullptr;
  Settle();
  EXPECT_EQ(boxes, 1) << "a second search ran behind the box";
  EXPECT_TRUE(held);
  ASSERT_FALSE(editor.isNull());
  EXPECT_TRUE(editor->isEnabled());
}

}  // namespace
}  // namespace vespera::ui
