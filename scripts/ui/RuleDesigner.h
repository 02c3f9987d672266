// The rule designer: edits the colouring rules of one ".hgl" file (its rule
// groups, their words, delimiters, colours and styles) with a live preview
// coloured by the rules being edited. OK checks the rules and writes the
// file (through a temporary file); Cancel writes nothing. Script editors
// showing that rule file take the new rules when it is written.
#pragma once

#include <QDialog>
#include <filesystem>

#include "scripts/model/HighlightRules.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QsciScintilla;

namespace vespera::ui {

class HighlightLexer;

class RuleDesigner : public QDialog {
  Q_OBJECT

 public:
  // `previewText` is the sample the preview starts with (Latin-1 bytes).
  RuleDesigner(const std::filesystem::path& file, const HighlightRules& rules, const std::string& previewText,
               QWidget* parent = nullptr);
  ~RuleDesigner() override;

  const HighlightRules& Rules() const { return rules_; }
  // Checks the rules and writes the file; false (with an error box) keeps the dialog open.
  bool Save();
  void accept() override;

 protected:
  // A dialog narrower than the group list beside the group's rules puts
  // the rules below the list.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void FillGroupList();
  void ShowGroup(int row);
  void GroupChanged();  // controls -> rules_ of the selected group
  void HeaderChanged();
  void AddGroup();
  void RemoveGroup();
  void MoveGroup(int by);
  void ChooseColour(QPushButton* button, std::uint32_t& colour);
  void UpdatePreview();
  RuleGroup* SelectedGroup();

  std::filesystem::path file_;
  HighlightRules rules_;
  bool filling_ = false;  // controls are being filled: no change handling

  QLineEdit* editRulesName_;
  QCheckBox* checkCaseSensitive_;
  QPushButton* buttonForeground_;
  QPushButton* buttonBackground_;
  QBoxLayout* middle_ = nullptr;  // the group list and the group's rules
  QListWidget* listGroups_;
  QPushButton* buttonAddGroup_;
  QPushButton* buttonRemoveGroup_;
  QPushButton* buttonGroupUp_;
  QPushButton* buttonGroupDown_;
  QLineEdit* editGroupName_;
  QComboBox* comboKind_;
  QCheckBox* checkOwnForeground_;
  QPushButton* buttonGroupForeground_;
  QCheckBox* checkOwnBackground_;
  QPushButton* buttonGroupBackground_;
  QCheckBox* checkBold_;
  QCheckBox* checkItalic_;
  QCheckBox* checkUnderline_;
  QPlainTextEdit* editWords_;
  QLineEdit* editOpen_;
  QLineEdit* editClose_;
  QLineEdit* editEscape_;
  QsciScintilla* preview_;
  HighlightLexer* lexer_;
  std::uint32_t groupForeground_ = 0;
  std::uint32_t groupBackground_ = 0xFFFFFF;
};

// Runs the designer on `file` modally. A file that cannot be read or is no
// rule file is reported in an error box and nothing is written. True when
// the rules were written. `title`, when given, is the designer's caption:
// the caller's command in the language of the checked slot, as the other
// windows take their texts.
bool RunRuleDesigner(QWidget* parent, const std::filesystem::path& file, const std::string& previewText,
                     const QString& title = {});

// The rule file of compiler kind `compilator` (1 built-in, 3 Glimmet, 4
// Zetra) in the folder "Highlighters".
std::filesystem::path RuleFileOfCompiler(int compilator, const std::filesystem::path& highlightersDir);

// The sample text of the preview for the rule file of each compiler.
std::string RulePreviewSample(const std::filesystem::path& file);

// Tells the open script editors that a rule file was written.
class RuleFileNotifier : public QObject {
  Q_OBJECT
 public:
  static RuleFileNotifier& Instance();
 signals:
  void RuleFileWritten(const QString& path);
};

}  // namespace vespera::ui
