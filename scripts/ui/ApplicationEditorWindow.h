// TForm18 of the design.
// The application editor window: the scripts run at start and at the end,
// the default palette (typed, or chosen from the files of the module), the
// classes the application uses (added from the module's class files or
// typed, removed by selection) and the comment lines. Combo-box and memo
// edits are committed before every store; OK stores the application into
// its node, and an application opened and stored without edits keeps its
// bytes.
#pragma once

#include <memory>

#include "scripts/model/ApplicationFile.h"
#include "uikit/EditorWindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vespera::ui {

class Latin1TextEdit;

class ApplicationEditorWindow : public EditorWindow {
  Q_OBJECT

 public:
  // nullptr (the user told why) when the application cannot be read.
  static ApplicationEditorWindow* Create(EditorHost& host, TTreeNode* node);
  ~ApplicationEditorWindow() override;

  // The caption message, " - " and the node as "module:file".
  QString CaptionText() const override;
  void CambiaIdioma() override;
  const TMHWApplication& Model() const { return *app_; }

  void Button3Click();  // add the class of ComboBox4
  void Button4Click();  // remove the selected classes

 protected:
  bool StoreModel() override;
  void CommitEdits() override;

 private:
  ApplicationEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWApplication> app);
  void CommitCombo(QComboBox* box, std::string& field);
  void CommitMemo();

  std::unique_ptr<TMHWApplication> app_;
  QComboBox* ComboBox1_;
  QComboBox* ComboBox2_;
  QComboBox* ComboBox3_;
  QComboBox* ComboBox4_;
  QListWidget* ListBox1_;
  Latin1TextEdit* Memo1_;
  QGroupBox* GroupBox1_;
  QLabel* Label1_;
  QLabel* Label2_;
  QLabel* Label3_;
  QLabel* Label4_;
  QLabel* Label5_;
  QLabel* Label6_;
  QPushButton* Button1_;
  QPushButton* Button2_;
  QPushButton* Button3_;
  QPushButton* Button4_;
};

}  // namespace vespera::ui
