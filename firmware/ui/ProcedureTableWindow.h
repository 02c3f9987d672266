// TForm25 of the design.
// The procedure-table window ("DuzIdeded"): opens a ".prt" file and lists
// its procedures (number, section, name with parameter types), sorts the
// list by a column, exports the table as fixed-column text, builds a table
// from such a text and saves the table under another name. It works on
// files only.
#pragma once

#include <QDialog>

#include "firmware/tools/PrtEditor.h"
#include "firmware/ui/ToolSettings.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeWidget;

namespace vespera::ui {

class ProcedureTableWindow : public QDialog {
  Q_OBJECT

 public:
  ProcedureTableWindow(const ToolSettings& settings, QWidget* parent = nullptr);

  // Captions the main window lends: its DuzIdeded1, File1, FileOpenItem and
  // FileSaveAsItem items (empty: the design captions).
  QString Caption, FileCaption, OpenCaption, SaveAsCaption;

  void Open1Click();
  void Import1Click();
  void Saveas1Click();
  void Export1Click();
  void ListView1ColumnClick(int column);

  const PrtEditor& Editor() const { return editor_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillList();
  std::string ChooseSave(const std::string& filter);

  ToolSettings settings_;
  PrtEditor editor_;
  QMenuBar* menu_;
  QMenu* fileMenu_;
  QAction* openAction_;
  QAction* importAction_;
  QAction* saveAsAction_;
  QAction* exportAction_;
  QTreeWidget* procedureList_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace vespera::ui
