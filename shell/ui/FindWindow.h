// TForm20 of the design.
// The Find window: a text, a case-sensitivity check and where to search
// (names and contents, names only, contents only). Each search step
// selects the next matching node of the main window's tree after the
// selected one. Modeless and on top; it keeps its text between uses.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vespera {
class TTreeNode;
}

namespace vespera::ui {

class THETreeView;

class FindWindow : public QDialog {
  Q_OBJECT

 public:
  FindWindow(THETreeView* tree, QWidget* parent = nullptr);
  // Caption (the Find tool button's hint) and message-table texts.
  void Prepare(const QString& caption);
  // One search step; message 273 when nothing is found.
  void FindNextMatch();

  // Whether found files open in their editors (OpenSearchResults) and how.
  std::function<bool()> OpenResults;
  std::function<void(vespera::TTreeNode*)> OpenNode;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  THETreeView* tree_;
  QLabel* searchLabel_;
  QLineEdit* searchEdit_;
  QPushButton* okButton_;
  QCheckBox* caseSensitiveCheck_;
  QRadioButton* radio_[3];
};

}  // namespace vespera::ui
