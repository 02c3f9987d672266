// The Dutch interface through the main window shows its texts in Dutch:
// the notice of Tools > HPanel/PCBoot without the tool's folder, the
// script editor's menus (named like the main window's File and Edit), the
// rule designer's labels and kinds, and the panel editor's notes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "shell/core/Configuration.h"
#include "shell/core/Language.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/SampleImageWindow.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// The sample image open in a main window switched to Dutch (the language of slot 8).
class DutchInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    form().LoadLanguage = [](int) {
      return shell::LoadLanguageFile(VESPERA_TEST_SOURCE_DIR "/data/INIs", "Dutch");
    };
    QAction* slot = form().Action("N81");
    slot->setEnabled(true);
    slot->trigger();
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
