/*
 * A non-modal, always-on-top find window for the workspace tree. The text is searched through the
 * core FindNextMatch, starting from the tree's selected node, when the user presses Enter in the
 * field or clicks the button. The radio group picks names, contents or both, and the checkbox
 * picks case sensitivity. A match is selected and scrolled to in the tree, and opened through
 * OpenResults and OpenNode when they allow it. Escape closes the window.
 */
#include "shell/ui/TForm20.h"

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
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TForm20::TForm20(THETreeView* tree, QWidget* parent) : QDialog(parent, Qt::Tool), tree_(tree) {
  setObjectName("Form20");
  setModal(false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle("Cerca...");
  auto* column = new QVBoxLayout(this);
  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");
  edit1_ = new QLineEdit(this);
  edit1_->setObjectName("Edit1");
  button1_ = new QPushButton(this);
  button1_->setObjectName("Button1");
  checkBox1_ = new QCheckBox("Sensibile a maiuscole/minuscole", this);
  checkBox1_->setObjectName("CheckBox1");
  auto* group = new QGroupBox(this);
  group->setObjectName("RadioGroup1");
  auto* groupColumn = new QVBoxLayout(group);
  for (int i = 0; i < 3; ++i) {
    radio_[i] = new QRadioButton(group);
    radio_[i]->setObjectName(QString("RadioButton%1").arg(i + 1));
    groupColumn->addWidget(radio_[i]);
  }
  radio_[0]->setChecked(true);
  column->addWidget(label1_);
  column->addWidget(edit1_);
  column->addWidget(checkBox1_);
  column->addWidget(group);
  column->addWidget(button1_);
  connect(button1_, &QPushButton::clicked, this, [this] { FindNextMatch(); });
  // Enter in the text field searches; the dialog's default button does not.
  button1_->setAutoDefault(false);
  connect(edit1_, &QLineEdit::returnPressed, this, [this] { FindNextMatch(); });
}

void TForm20::Prepare(const QString& caption) {
  setWindowTitle(caption);
  label1_->setText(Q(Msg(kMsgSearch)));
  button1_->setText(Q(Msg(kMsgOk)));
  checkBox1_->setText(Q(Msg(kMsgCaseSensitive)));
  // The group box is reached as the first radio's parent, and its title gets a space on each side.
  static_cast<QGroupBox*>(radio_[0]->parentWidget())->setTitle(Q(" " + Msg(kMsgSearchOptions) + " "));
  // The three option texts are consecutive message ids starting at kMsgFirstSearchPlace, in radio
  // order.
  for (int i = 0; i < 3; ++i) radio_[i]->setText(Q(Msg(kMsgFirstSearchPlace + i)));
}

void TForm20::FindNextMatch() {
  const QString text = edit1_->text();
  // Empty text does nothing, and no error is shown.
  if (text.isEmpty()) return;
  // The first radio, which is checked at construction, maps to NamesAndContents.
  const SearchWhere where = radio_[1]->isChecked()   ? SearchWhere::Names
                            : radio_[2]->isChecked() ? SearchWhere::Contents
                                                     : SearchWhere::NamesAndContents;
  // Node texts are Latin-1, so the search text is too.
  TTreeNode* found = vespera::shell::FindNextMatch(tree_->Items(), tree_->Selected(), text.toLatin1().toStdString(),
                                                   checkBox1_->isChecked(), where);
  // When nothing matches, only the error is shown and the tree's selection stays where it was.
  if (!found) {
    ShowError(kMsgTextNotFound);
    return;
  }
  // Directories are never opened. A file is opened only when both callbacks are set and
  // OpenResults returns true; otherwise it is only selected.
  if (!found->IsDirectory() && OpenResults && OpenResults() && OpenNode) OpenNode(found);
  // Focus returns to the main window and the tree while the find window stays open. The found node
  // becomes the selection, and the next search starts from it.
  if (QWidget* main = tree_->window()) main->activateWindow();
  tree_->setFocus();
  tree_->SetSelected(found);
  tree_->scrollTo(tree_->ItemModel().IndexOf(found));
}

void TForm20::keyPressEvent(QKeyEvent* event) {
  // Escape closes the window; every other key goes to the dialog's usual handling.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace vespera::ui
