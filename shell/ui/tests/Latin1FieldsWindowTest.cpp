// Every field that stores an 8-bit text refuses a letter beyond Latin-1
// (here a Cyrillic one), however it comes: typed, pasted, or put in through
// the accessibility interface as a screen reader or a test tool does. The
// field keeps what it held and a box of the message table says why: the
// message of every 8-bit field, or the field's own (an application's
// comments).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <Qsci/qsciscintilla.h>
#include <functional>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "shell/ui/tests/SampleImageWindow.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

const QString kCyrillic = QString::fromUtf8("\xD0\x96");  // U+0416

enum class Way { Typed, Pasted, Accessible };

const char* Name(Way way) {
  switch (way) {
    case Way::Typed: return "typed";
    case Way::Pasted: return "pasted";
    default: return "through the accessibility interface";
  }
}

// The text a control holds (a line edit, a multi-line text, the script's text).
QString TextOf(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line->text();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->toPlainText();
  if (auto* script = qobject_cast<QsciScintilla*>(control)) return script->text();
  return {};
}

// Puts the Cyrillic letter into `control` at its end the way given.
void PutIn(QWidget* control, Way way) {
  control->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(control)) line->end(false);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->moveCursor(QTextCursor::End);
  switch (way) {
    case Way::Typed: {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kCyrillic);
      QApplication::sendEvent(control, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, kCyrillic);
      QApplication::sendEvent(control, &release);
      break;
    }
    case Way::Pasted:
      QApplication::clipboard()->setText(kCyrillic);
      if (auto* line = qobject_cast<QLineEdit*>(control)) line->paste();
      if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->paste();
      if (auto* script = qobject_cast<QsciScintilla*>(control)) script->paste();
      break;
    case Way::Accessible: {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(face, nullptr);
      ASSERT_NE(face->editableTextInterface(), nullptr);
      ASSERT_NE(face->textInterface(), nullptr);
      face->editableTextInterface()->insertText(face->textInterface()->characterCount(), kCyrillic);
      break;
    }
  }
  QApplication::processEvents();
}

struct Field {
  const char* module;
  const char* file;
  const char* control;  // object name of the field (an editable combo box: its line edit)
  int message;
  std::function<void(QWidget&)> prepare;  // on the editor, before the field is used
  bool accessible = true;  // the field offers the accessibility interface's text insertion
};

// The panel editor: the first element whose text is stored, chosen.
void ChooseATextElement(QWidget& editor) {
  auto* elements = editor.findChild<QComboBox*>("ComboBox2");
  auto* memo = editor.findChild<QPlainTextEdit*>("Memo1");
  ASSERT_NE(elements, nullptr);
  ASSERT_NE(memo, nullptr);
  for (int i = 0; i < elements->count(); ++i) {
    elements->setCurrentIndex(i);
    QApplication::processEvents();
    if (!memo->isReadOnly() && memo->isEnabled() && !memo->toPlainText().isEmpty()) return;
  }
  FAIL() << "the panel has no element with a text";
}

TEST(Latin1Fields, EveryEightBitFieldRefusesALetterBeyondLatin1WithAMessage) {
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  SampleImageWindow sample;
  std::string error;
  ASSERT_TRUE(sample.Open(&error)) << error;
  sample.form->resize(1280, 900);
  sample.form->show();
  const Field fields[] = {
      {"MENUS", "menu.mpg", "Memo1", kMsgLatin1Only, nullptr},
      {"MENUS", "menu1.paz", "Memo1", kMsgLatin1Only, ChooseATextElement},
      {"MENUS", "menu1.paz", "Edit9", kMsgLatin1Only, ChooseATextElement},
      {"MENUS", "menu1.paz", "Edit6", kMsgLatin1Only, nullptr},
      {"MENUS", "menu1.paz", "Edit1", kMsgLatin1Only, ChooseATextElement},
      {"boot", "boot.app", "Memo1", kMsgAppCommentsLatin1, nullptr},
      {"boot", "boot.app", "ComboBox1", kMsgLatin1Only, nullptr},
      {"boot", "counter.clz", "Edit7", kMsgLatin1Only, nullptr},
      {"boot", "start.cpz", "SynEdit1", kMsgLatin1Only, nullptr, false},
  };
  for (const Field& f : fields) {
    for (const Way way : {Way::Typed, Way::Pasted, Way::Accessible}) {
      if (way == Way::Accessible && !f.accessible) continue;
      const std::string what = std::string(f.module) + ":" + f.file + " " + f.control + ", " + Name(way);
      QMdiSubWindow* frame = sample.OpenEditor(sample.File(f.module, f.file));
      ASSERT_NE(frame, nullptr) << what;
      QWidget* editor = frame->widget();
      if (f.prepare) f.prepare(*editor);
      QWidget* control = editor->findChild<QWidget*>(f.control);
      ASSERT_NE(control, nullptr) << what;
      if (auto* box = qobject_cast<QComboBox*>(control)) control = box->lineEdit();
      ASSERT_NE(control, nullptr) << what;
      const QString before = TextOf(control);
      prompter.asked.clear();
      PutIn(control, way);
      EXPECT_EQ(TextOf(control), before) << what;
      EXPECT_FALSE(TextOf(control).contains(kCyrillic)) << what;
      ASSERT_EQ(prompter.asked.size(), 1u) << what;
      EXPECT_EQ(prompter.asked[0].messageId, f.message) << what;
      EXPECT_EQ(prompter.asked[0].text, Msg(f.message)) << what;
      // Closed without storing: the next way starts from the stored object.
      prompter.answers = {Answer::No};
      frame->close();
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

}  // namespace
}  // namespace vespera::ui
