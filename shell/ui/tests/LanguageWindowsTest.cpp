// The Dutch interface through the main window shows its texts in Dutch:
// the title of every dialog, the notice of Tools > HPanel/PCBoot without
// the tool's folder, the script editor's menus (named like the main
// window's File and Edit), the rule designer's labels and kinds, and the
// panel editor's notes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "shell/core/Configuration.h"
#include "shell/core/Language.h"
#include "shell/ui/JobCommands.h"
#include "shell/ui/JobLogWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/QtTranslation.h"
#include "shell/ui/tests/SampleImageWindow.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// Switches the main window to Dutch (the language of slot 8).
void SwitchToDutch(MainWindow& form) {
  form.LoadLanguage = [](int) { return shell::LoadLanguageFile(VESPERA_TEST_SOURCE_DIR "/data/INIs", "Dutch"); };
  QAction* slot = form.Action("N81");
  slot->setEnabled(true);
  slot->trigger();
}

// The title of the dialog `open` shows, modal or not; the dialog is then
// closed. Empty when none showed.
QString TitleOfDialog(const std::function<void()>& open) {
  auto title = std::make_shared<QString>();
  auto seen = std::make_shared<bool>(false);
  const auto grab = [title, seen] {
    if (*seen) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      *title = dialog->windowTitle();
      *seen = true;
      dialog->reject();
      return;
    }
  };
  QTimer::singleShot(0, grab);
  open();
  QApplication::processEvents();
  grab();
  return *title;
}

// The titles of the dialogs the main window's commands and the script
// editor's open, by command, in the window's language.
std::map<std::string, QString> DialogTitles(SampleImageWindow& sample, ScriptedPrompter& prompter) {
  MainWindow& form = *sample.form;
  std::map<std::string, QString> titles;
  for (const char* command :
       {"HelpAboutItem", "Informacin1", "Buscar1", "Settings1", "Dimensionimassime1", "Compararfirmwares1",
        "ModificaFATaddresses1", "ModificaColorazione1", "Editordetiposdeletra1"}) {
    QAction* action = form.Action(command);
    if (!action->isEnabled()) {
      ADD_FAILURE() << command << " is disabled";
      continue;
    }
    titles[command] = TitleOfDialog([action] { action->trigger(); });
  }
  titles["the job log"] = TitleOfDialog([&form] { form.Jobs().LogWindow()->Start([] {}); });
  QMdiSubWindow* frame = sample.OpenEditor(sample.File("boot", "start.cpz"));
  if (!frame) {
    ADD_FAILURE() << "no script editor";
    return titles;
  }
  for (const char* command :
       {"Impostazionipagina1", "Impostazionistampante1", "Anteprimadistampa1", "Cerca1", "Sostituisci1"}) {
    QAction* action = frame->widget()->findChild<QAction*>(command);
    if (!action) {
      ADD_FAILURE() << "no " << command;
      continue;
    }
    titles[command] = TitleOfDialog([action] { action->trigger(); });
  }
  // Printing without a system printer asks for a PDF file first.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    prompter.fileRequests.clear();
    frame->widget()->findChild<QAction*>("Stampa1")->trigger();
    if (!prompter.fileRequests.empty()) titles["Stampa1"] = QString::fromStdString(prompter.fileRequests.back().title);
  } else {
    titles["Stampa1"] = TitleOfDialog([frame] { frame->widget()->findChild<QAction*>("Stampa1")->trigger(); });
  }
  return titles;
}

// Every dialog's title comes from the language tables: in Dutch it is not
// the title the same dialog has before any language file is read (the
// built-in English texts and the design's Italian captions); a title
// written in the code would be the same in both.
TEST(DialogTitles, EveryDialogsTitleFollowsTheLanguage) {
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  std::map<std::string, QString> builtIn, dutch;
  {
    SampleImageWindow sample;
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    sample.form->show();
    builtIn = DialogTitles(sample, prompter);
  }
  {
    SampleImageWindow sample;
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    sample.form->show();
    SwitchToDutch(*sample.form);
    dutch = DialogTitles(sample, prompter);
    ResetMessagesToDefaults();
  }
  ASSERT_EQ(builtIn.size(), dutch.size());
  for (const auto& [command, title] : builtIn) {
    EXPECT_FALSE(title.isEmpty()) << command;
    EXPECT_NE(dutch[command], title) << command << ": " << title.toStdString();
  }
}

// The texts of Qt's own dialogs: the file dialog's "Look in:" and the
// colour dialog's Cancel button.
std::pair<QString, QString> QtDialogTexts() {
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog);
  auto* lookIn = files.findChild<QLabel*>("lookInLabel");
  QColorDialog colours;
  colours.setOption(QColorDialog::DontUseNativeDialog);
  auto* buttons = colours.findChild<QDialogButtonBox*>();
  QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
  return {lookIn ? lookIn->text() : QString(), cancel ? cancel->text() : QString()};
}

// Qt's own dialogs speak the chosen language where Qt ships a translation
// of it: from start-up (French stored) and after each switch; in English,
// and in Galician, which Qt has no translation of, they speak English.
TEST(QtDialogs, FollowTheChosenLanguageWhereQtHasATranslation) {
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm"))
    GTEST_SKIP() << "Qt's French translation (qt6-translations-l10n) is not installed";
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  TestDir dir{"qt_dialogs"};
  ResetWindowSettings();
  UseProgramFolder(dir.path() / "program");
  for (const char* language : {"English", "French", "Gallego"})
    std::filesystem::copy_file(std::filesystem::path(VESPERA_TEST_SOURCE_DIR "/data/INIs") / (std::string(language) + ".ini"),
                               shell::Folders().INIsDir / (std::string(language) + ".ini"));
  std::ofstream(shell::Folders().INIsDir / "Vespera.ini") << "[Vespera]\nLanguageUsed=5\n";  // French

  const std::pair<QString, QString> english{"Look in:", "Cancel"};
  auto form = std::make_unique<MainWindow>();
  form->FormCreate();
  ASSERT_TRUE(form->Action("N51")->isChecked());
  const std::pair<QString, QString> french = QtDialogTexts();
  EXPECT_NE(french.first, english.first);
  EXPECT_NE(french.second, english.second);
  const struct {
    const char* item;
    std::pair<QString, QString> texts;
  } switches[] = {{"N21", english}, {"N51", french}, {"N91", english}};
  for (const auto& s : switches) {
    form->Action(s.item)->trigger();
    EXPECT_EQ(QtDialogTexts(), s.texts) << s.item;
  }
  form.reset();
  UseQtTranslation("");
  ResetMessagesToDefaults();
}

// The sample image open in a main window switched to Dutch (the language of slot 8).
class DutchInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    SwitchToDutch(form());
    ASSERT_EQ(form().Menu("File1")->title(), "&Bestand");
  }
  void TearDown() override { ResetMessagesToDefaults(); }
  MainWindow& form() { return *sample.form; }

  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  SampleImageWindow sample;
};

TEST_F(DutchInterface, TheHPanelNoticeIsDutch) {
  shell::Configuration().HPanel.clear();
  form().Action("HPanel1")->trigger();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgHPanelNotSet);
  EXPECT_EQ(prompter.asked[0].text.rfind("Het hulpprogramma HPanel/PCBoot kan niet worden gestart", 0), 0u)
      << prompter.asked[0].text;
  EXPECT_NE(prompter.asked[0].text.find("\"Map van HPanel/PCBoot\""), std::string::npos) << prompter.asked[0].text;
}

TEST_F(DutchInterface, TheScriptEditorsMenusAreNamedLikeTheMainWindows) {
  QMdiSubWindow* frame = sample.OpenEditor(sample.File("boot", "start.cpz"));
  ASSERT_NE(frame, nullptr);
  const auto* bar = frame->widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList titles;
  for (QAction* menu : bar->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{form().Menu("File1")->title(), form().Menu("Edicin1")->title()}));
  EXPECT_EQ(titles.value(0), "&Bestand");
  EXPECT_EQ(titles.value(1), "Be&werken");
}

TEST_F(DutchInterface, TheRuleDesignerSpeaksDutch) {
  std::map<std::string, QString> labels;
  QStringList kinds;
  QTimer::singleShot(0, [&] {
    QWidget* designer = QApplication::activeModalWidget();
    if (!designer) return;
    for (const char* name : {"LabelRulesName", "LabelGroups", "LabelKind", "LabelPreview"})
      if (auto* l = designer->findChild<QLabel*>(name)) labels[name] = l->text();
    if (auto* box = designer->findChild<QComboBox*>("ComboKind"))
      for (int i = 0; i < box->count(); ++i) kinds << box->itemText(i);
    designer->findChild<QPushButton*>("ButtonCancel")->click();
  });
  form().Action("ModificaColorazione1")->trigger();
  const std::map<std::string, QString> dutch = {
      {"LabelRulesName", "&Naam:"}, {"LabelGroups", "&Regelgroepen:"}, {"LabelKind", "S&oort:"},
      {"LabelPreview", "Voor&beeld:"}};
  EXPECT_EQ(labels, dutch);
  EXPECT_EQ(kinds, (QStringList{"Woorden", "Symbolen", "Commentaar", "Tekenreeks", "Getal", "Voorvoegsel"}));
}

TEST_F(DutchInterface, ThePanelEditorsNoteIsDutch) {
  QMdiSubWindow* frame = sample.OpenEditor(sample.File("MENUS", "menu1.paz"));
  ASSERT_NE(frame, nullptr);
  QWidget* window = frame->widget();
  // A language the element does not store its text in.
  auto* language = window->findChild<QComboBox*>("ComboBox7");
  ASSERT_NE(language, nullptr);
  language->setCurrentIndex(1);
  emit language->activated(1);
  auto* note = window->findChild<QLabel*>("LabelTextNote");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->text().startsWith("Alleen de tekst van taal 0 wordt opgeslagen: vink \"Meertalig\" aan") ||
              note->text().startsWith("Taal 1 is geen van de talen van het paneel"))
      << note->text().toStdString();
}

}  // namespace
}  // namespace vespera::ui
