// Escape in an editor window that has a Cancel button does what Cancel
// does, from the control the keyboard starts in: an unchanged window
// closes; a changed one asks "Save changes?", stays on Cancel and closes
// on No.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "shell/ui/tests/SampleImageWindow.h"
#include "uikit/EditorWindow.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

struct EditorCase {
  const char* module;
  const char* file;
  bool hex;
};

class EditorEscape : public ::testing::TestWithParam<EditorCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    sample.form->show();
  }
  QMdiSubWindow* Open() {
    TTreeNode* node = sample.File(GetParam().module, GetParam().file);
    return node ? sample.OpenEditor(node, GetParam().hex) : nullptr;
  }
  // Escape pressed where the keyboard is when the window opens.
  static void PressEscape(QMdiSubWindow& frame) {
    auto* window = qobject_cast<EditorWindow*>(frame.widget());
    ASSERT_NE(window, nullptr);
    QWidget* start = window->MainControl();
    ASSERT_NE(start, nullptr);
    QTest::keyClick(start, Qt::Key_Escape);
    // A closed frame goes once the deletions it asked for run.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  SampleImageWindow sample;
};

TEST_P(EditorEscape, WithoutAnEditEscapeCloses) {
  QPointer<QMdiSubWindow> frame = Open();
  ASSERT_TRUE(frame);
  PressEscape(*frame);
  EXPECT_FALSE(frame) << "still open";
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_P(EditorEscape, WithAnEditEscapeAsksAsCancelDoes) {
  QPointer<QMdiSubWindow> frame = Open();
  ASSERT_TRUE(frame);
  auto* window = qobject_cast<EditorWindow*>(frame->widget());
  ASSERT_NE(window, nullptr);
  window->SetModificado(true);
  // Cancel to the question: the window stays, its edit too.
  prompter.answers = {Answer::Cancel};
  PressEscape(*frame);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].buttons, Buttons::YesNoCancel);
  EXPECT_NE(prompter.asked[0].text.find(Msg(kMsgSaveChanges)), std::string::npos) << prompter.asked[0].text;
  ASSERT_TRUE(frame);
  EXPECT_TRUE(window->Modificado());
  // No: the window closes without storing.
  prompter.answers = {Answer::No};
  PressEscape(*frame);
  EXPECT_EQ(prompter.asked.size(), 2u);
  EXPECT_FALSE(frame) << "still open";
}

// Every editor of the sample image with a Cancel button, and the hex editor.
INSTANTIATE_TEST_SUITE_P(EditorsWithCancel, EditorEscape,
                         ::testing::Values(EditorCase{"MENUS", "menu1.paz", false},
                                           EditorCase{"MENUS", "menu.mpg", false},
                                           EditorCase{"MENUS", "logo.imz", false},
                                           EditorCase{"MENUS", "icons.icz", false},
                                           EditorCase{"MENUS", "colors.luz", false},
                                           EditorCase{"boot", "start.cpz", false},
                                           EditorCase{"boot", "counter.clz", false},
                                           EditorCase{"boot", "boot.app", false},
                                           EditorCase{"MENUS", "menu.mpg", true}),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                           std::string name = std::string(info.param.file) + (info.param.hex ? "_hex" : "");
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace vespera::ui
