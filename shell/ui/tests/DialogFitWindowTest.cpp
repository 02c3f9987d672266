// Every dialog of the program on small screens (800 × 600 and 682 × 512),
// in every language the program offers: its frame lies on the screen and
// its buttons and labelled fields are in view, whole (its content scrolls
// where the screen is too small for it). The dialogs are those of the main
// window's commands (with File > Open's file dialog and its list of kinds),
// of the settings window, of the script editor's commands, the virtual
// keyboard and the hex editor's searches.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "shell/core/Language.h"
#include "shell/ui/JobCommands.h"
#include "shell/ui/JobLogWindow.h"
#include "shell/ui/QtPrompter.h"
#include "shell/ui/SettingsWindow.h"
#include "shell/ui/tests/SampleImageWindow.h"
#include "uikit/testing/OffscreenScreens.h"
#include "uikit/testing/DialogInView.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// Two small screens side by side, set before the application starts.
const testing::OffscreenScreens kScreens{"vespera_small_screens",
                                         {{"Screen800", 0, 0, 800, 600}, {"Screen682", 800, 0, 682, 512}}};

struct FitCase {
  const char* screen;
  const char* language;
};

class DialogFit : public ::testing::TestWithParam<FitCase> {
 protected:
  void SetUp() override {
    for (QScreen* s : QGuiApplication::screens())
      if (s->name() == GetParam().screen) screen = s;
    ASSERT_NE(screen, nullptr) << "no screen " << GetParam().screen;
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    MainWindow& form = *sample.form;
    form.setScreen(screen);
    form.move(screen->availableGeometry().topLeft());
    form.resize(screen->availableGeometry().size() * 2 / 3);
    form.show();
    const std::string language = GetParam().language;
    form.LoadLanguage = [language](int) {
      return shell::LoadLanguageFile(VESPERA_TEST_SOURCE_DIR "/data/INIs", language);
    };
    QAction* slot = form.Action("N81");
    slot->setEnabled(true);
    slot->trigger();
  }
  void TearDown() override { ResetMessagesToDefaults(); }

  // Runs `open`, and checks every dialog that shows (modal or not) before
  // closing it, as `what`.
  void Check(const std::string& what, const std::function<void()>& open) {
    auto seen = std::make_shared<bool>(false);
    const QRect room = screen->availableGeometry();
    const auto inspect = [seen, what, room] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        *seen = true;
        for (const std::string& fault : DialogOutOfView(*dialog, room))
          ADD_FAILURE() << what << " (" << dialog->objectName().toStdString() << "): " << fault;
        dialog->reject();
      }
    };
    QTimer::singleShot(0, inspect);
    open();
    QApplication::processEvents();
    inspect();
    EXPECT_TRUE(*seen) << what << " showed no dialog";
  }
  void CheckCommand(const char* command) {
    QAction* action = sample.form->Action(command);
    ASSERT_NE(action, nullptr) << command;
    ASSERT_TRUE(action->isEnabled()) << command;
    Check(command, [action] { action->trigger(); });
  }

  QScreen* screen = nullptr;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  SampleImageWindow sample;
};

TEST_P(DialogFit, TheMainWindowsDialogsFitTheScreen) {
  for (const char* command :
       {"HelpAboutItem", "Informacin1", "Buscar1", "Settings1", "Dimensionimassime1", "Compararfirmwares1",
        "ModificaFATaddresses1", "ModificaColorazione1", "Editordetiposdeletra1", "DuzIdeded1"})
    CheckCommand(command);
  Check("the job log", [this] { sample.form->Jobs().LogWindow()->Start([] {}); });
  // The Zetra option picker of the settings window.
  sample.form->Action("Settings1")->trigger();
  auto* pick = sample.form->SettingsPanel()->findChild<QPushButton*>("Button3");
  ASSERT_NE(pick, nullptr);
  Check("the Zetra options", [pick] { pick->click(); });
  sample.form->SettingsPanel()->reject();
}

TEST_P(DialogFit, TheOpenDialogWithItsKindsFitsTheScreen) {
  QtPrompter boxes(sample.form.get());
  ScopedPrompter real(&boxes);
  CheckCommand("FileOpenItem");
}

TEST_P(DialogFit, TheScriptEditorsDialogsFitTheScreen) {
  QMdiSubWindow* frame = sample.OpenEditor(sample.File("boot", "start.cpz"));
  ASSERT_NE(frame, nullptr);
  for (const char* command :
       {"Impostazionipagina1", "Impostazionistampante1", "Anteprimadistampa1", "Cerca1", "Sostituisci1"}) {
    QAction* action = frame->widget()->findChild<QAction*>(command);
    ASSERT_NE(action, nullptr) << command;
    Check(command, [action] { action->trigger(); });
  }
}

TEST_P(DialogFit, TheObjectEditorsDialogsFitTheScreen) {
  QMdiSubWindow* strings = sample.OpenEditor(sample.File("MENUS", "menu.mpg"));
  ASSERT_NE(strings, nullptr);
  auto* keyboard = strings->widget()->findChild<QPushButton*>("BitBtn1");
  ASSERT_NE(keyboard, nullptr);
  Check("the virtual keyboard", [keyboard] { keyboard->click(); });
  QMdiSubWindow* hex = sample.OpenEditor(sample.File("MENUS", "logo.imz"), true);
  ASSERT_NE(hex, nullptr);
  for (const char* command : {"Buscar1", "BuscarHexadecimal1"}) {
    QAction* action = hex->widget()->findChild<QAction*>(command);
    ASSERT_NE(action, nullptr) << command;
    Check(command, [action] { action->trigger(); });
  }
}

std::vector<FitCase> Cases() {
  std::vector<FitCase> cases;
  for (const char* screen : {"Screen800", "Screen682"})
    for (const char* language :
         {"English", "Italian", "Spanish", "Catalan", "French", "Russian", "Polish", "Dutch", "Gallego", "German"})
      cases.push_back({screen, language});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SmallScreens, DialogFit, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           return std::string(info.param.screen) + "_" + info.param.language;
                         });

}  // namespace
}  // namespace vespera::ui
