// TForm16 of the design.
// The class editor window: the variables of one class file node (".cla",
// ".clz") in a grid whose rows can be dragged to a new place, the class
// name, the selected variable's name, type, dimensions, length and
// attribute, insert, delete and sort by name, the list of duplicated names,
// and the textual view of the class (its struct listing as read, with
// indexes and sorted by name, coloured by "Class.hgl" and searchable). The
// textual view is read-only: it is never stored. The grid always shows its
// three columns whole; in a window too narrow for the grid and the fields
// side by side, the fields stand below the grid.
//
// Numbers are held to the width the class file stores them with for the
// variable's type; a value out of range brings back the stored one. The
// class name, every field, a row move and the sort mark the window
// modified; OK stores the class into its node. When variables moved under
// scripts of the image that use the class, OK asks whether those scripts
// are compiled again to keep their variables, the class goes alone, or
// nothing is stored (the window stays open then).
#pragma once

#include <memory>

#include "scripts/model/ClassEditing.h"
#include "scripts/model/ClassFile.h"
#include "uikit/EditorWindow.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace vespera::ui {

class HighlightLexer;
class ScriptEditControl;

class ClassEditorWindow : public EditorWindow {
  Q_OBJECT

 public:
  // nullptr (the user told why) when the class cannot be read.
  static ClassEditorWindow* Create(EditorHost& host, TTreeNode* node);
  ~ClassEditorWindow() override;

  // The caption message, " - " and the node as "module:file".
  QString CaptionText() const override;
  void CambiaIdioma() override;
  const TMHWClass& Model() const { return *class_; }
  // The variable shown in the panel (-1 for a class without variables).
  int Shown() const { return shown_; }

  // Handlers (the controls run these).
  void StringGrid1Click(int row);
  // A grid row dragged from position `from` to `to` (variable indexes); a
  // place outside the variables (the header) does nothing.
  void StringGrid1RowMoved(int from, int to);
  void BitBtn1Click();     // insert after the selected variable
  void BitBtn2Click();     // delete the selected variable (one always stays)
  void SpeedButton1Click();  // duplicated names into Memo1
  void SpeedButton2Click();  // show or hide the textual view
  void SpeedButton3Click();  // sort by name
  void Button3Click();       // search the view
  void Button4Click();       // fill the view by its options

 protected:
  bool StoreModel() override;
  void CommitEdits() override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ArrangeForWidth(int width) override;

 private:
  ClassEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWClass> cls);
  void BuildControls();
  void BuildViewMenu();
  void MostrarVariables();
  // The grid's columns as designed, or (`narrow`, a window narrower than
  // them) each as wide as its cells and title need; the grid is never
  // narrower than its columns.
  void FitGridColumns(bool narrow);
  void MostrarDatos(int index);
  void ShowTypePanel();
  void FillGridRow(int row);
  void SelectRow(int row);
  TVariables* Current();
  // Commits each field whose text differs from the stored value.
  void CommitName();
  void CommitNumber(QLineEdit* edit, ClassField field);
  void CommitClassName();
  void NumberEdited(QLineEdit* edit, ClassField field);
  void ComboBox1Change(int index);
  void UpdateViewMenu();
  void ShowView(const std::vector<std::string>& lines);

  std::unique_ptr<TMHWClass> class_;
  int shown_ = -1;
  bool rulesLoaded_ = false;

  QBoxLayout* body_ = nullptr;  // the grid (or the view) and the fields
  QTableWidget* StringGrid1_;
  bool narrowGrid_ = false;
  QGroupBox* GroupBox1_;
  QGroupBox* GroupBox2_;
  QGroupBox* GroupBox3_;
  QGroupBox* GroupBox4_;
  QLineEdit* Edit7_;
  QLineEdit* Edit1_;
  QComboBox* ComboBox1_;
  QLineEdit* Edit3_;
  QLineEdit* Edit4_;
  QLineEdit* Edit5_;
  QLineEdit* Edit6_;
  QCheckBox* CheckBox1_;
  QLabel* Label1_;
  QLabel* Label2_;
  QLabel* Label3_;
  QLabel* Label4_;
  QLabel* Label5_;
  QLabel* Label6_;
  QLabel* Label7_;
  QLabel* Label8_;
  QLabel* Label9_;
  QPushButton* BitBtn1_;
  QPushButton* BitBtn2_;
  QToolButton* SpeedButton1_;
  QToolButton* SpeedButton2_;
  QToolButton* SpeedButton3_;
  QPlainTextEdit* Memo1_;
  ScriptEditControl* SynEdit1_;
  HighlightLexer* lexer_;
  QCheckBox* CheckBox2_;
  QCheckBox* CheckBox3_;
  QCheckBox* CheckBox4_;
  QPushButton* Button4_;
  QLineEdit* Edit2_;
  QPushButton* Button3_;
  QPushButton* Button1_;
  QPushButton* Button2_;
  QMenu* PopupMenu1_;
};

}  // namespace vespera::ui
