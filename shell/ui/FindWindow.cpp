/*
 * Builds a modeless, always-on-top tool dialog that holds a search field, a case-sensitivity check
 * and three radio choices for where to search, and runs one search step each time OK is clicked or
 * Enter is pressed in the field. Prepare fills in the caption and all texts from the message
 * table. A step asks the core search for the next match after the tree's current selection. On
 * success it moves the main window's focus, selection and scroll position to the found node, and
 * it may also open that node.
 */
#include "shell/ui/FindWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "shell/core/FindCommand.h"
#include "shell/ui/THETreeView.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {
// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

FindWindow::FindWindow(THETreeView* tree, QWidget* parent) : QDialog(parent, Qt::Tool), tree_(tree) {
  setObjectName("Form20");
  setModal(false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle("Cerca...");
  auto* column = new QVBoxLayout(this);
  searchLabel_ = new QLabel(this);
  searchLabel_->setObjectName("Label1");
  searchEdit_ = new QLineEdit(this);
  searchEdit_->setObjectName("Edit1");
  okButton_ = new QPushButton(this);
  okButton_->setObjectName("Button1");
  caseSensitiveCheck_ = new QCheckBox("Sensibile a maiuscole/minuscole", this);
  caseSensitiveCheck_->setObjectName("CheckBox1");
  auto* group = new QGroupBox(this);
  group->setObjectName("RadioGroup1");
  auto* groupColumn = new QVBoxLayout(group);
  // The three buttons are siblings in one group box, so Qt keeps them mutually exclusive.
  for (int i = 0; i < 3; ++i) {
    radio_[i] = new QRadioButton(group);
    radio_[i]->setObjectName(QString("RadioButton%1").arg(i + 1));
    groupColumn->addWidget(radio_[i]);
  }
  // One choice is always set; the first radio maps to names and contents in FindNextMatch.
  radio_[0]->setChecked(true);
  column->addWidget(searchLabel_);
  column->addWidget(searchEdit_);
  column->addWidget(caseSensitiveCheck_);
  column->addWidget(group);
  column->addWidget(okButton_);
  connect(okButton_, &QPushButton::clicked, this, [this] { FindNextMatch(); });
  // Enter in the text field searches; the dialog's default button does not.
  okButton_->setAutoDefault(false);
  connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { FindNextMatch(); });
}

void FindWindow::Prepare(const QString& caption) {
  setWindowTitle(caption);
  searchLabel_->setText(Q(Msg(kMsgSearch)));
  okButton_->setText(Q(Msg(kMsgOk)));
  caseSensitiveCheck_->setText(Q(Msg(kMsgCaseSensitive)));
  // The radios' parent is the group box made in the constructor, so the cast holds; the spaces pad
  // the title away from the frame.
  static_cast<QGroupBox*>(radio_[0]->parentWidget())->setTitle(Q(" " + Msg(kMsgSearchOptions) + " "));
  // The three place texts sit at consecutive message ids, so radio i takes kMsgFirstSearchPlace +
  // i.
  for (int i = 0; i < 3; ++i) radio_[i]->setText(Q(Msg(kMsgFirstSearchPlace + i)));
}

void FindWindow::FindNextMatch() {
  const QString text = searchEdit_->text();
  // An empty field does nothing and shows no message.
  if (text.isEmpty()) return;
  // The second radio gives Names, the third Contents, and the first (or none) NamesAndContents.
  const SearchWhere where = radio_[1]->isChecked()   ? SearchWhere::Names
                            : radio_[2]->isChecked() ? SearchWhere::Contents
                                                     : SearchWhere::NamesAndContents;
  // Node texts are Latin-1, so the search text is too.
  TTreeNode* found = vespera::shell::FindNextMatch(tree_->Items(), tree_->Selected(), text.toLatin1().toStdString(),
                                                   caseSensitiveCheck_->isChecked(), where);
  if (!found) {
    ShowError(kMsgTextNotFound);
    return;
  }
  // Only files are opened, and only when both callbacks are set and OpenResults answers true; a
  // found directory is just selected.
  if (!found->IsDirectory() && OpenResults && OpenResults() && OpenNode) OpenNode(found);
  // The dialog stays on top and holds focus, so the main window is activated first; otherwise the
  // tree could not take the focus.
  if (QWidget* main = tree_->window()) main->activateWindow();
  tree_->setFocus();
  tree_->SetSelected(found);
  tree_->scrollTo(tree_->ItemModel().IndexOf(found));
}

void FindWindow::keyPressEvent(QKeyEvent* event) {
  // Escape closes (hides) the dialog; every other key gets QDialog's own handling.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace vespera::ui
