/*
 * Shows a list of option lines as check boxes, reusing the same ten boxes on every page. Box k on
 * page p stands for line p*10+k, and checked_ keeps each line's mark across page changes. Prepare
 * must run before exec, to load the texts, list and marks and to draw page 0. OK turns checked_
 * back into a word, while Cancel leaves Result as the word given.
 */
#include "shell/ui/ZetraOptionsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "shell/core/ZetraOptions.h"
#include "uikit/Controls.h"
#include "uikit/UiText.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {
// Must match the ten entries of boxes_.
constexpr int kPerPage = 10;

// The text of a message before its "|" (the hint part of a button text goes).
QString BeforeBar(int messageId) {
  const std::string& text = Msg(messageId);
  // With no bar, find gives npos and the whole text is kept.
  return QString::fromStdString(text.substr(0, text.find('|')));
}
}  // namespace

ZetraOptionsDialog::ZetraOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form28");
  setModal(true);
  auto* top = new QVBoxLayout(this);
  for (int k = 0; k < kPerPage; ++k) {
    const std::string name = "CheckBox" + std::to_string(k + 1);
    boxes_[k] = Make<QCheckBox>(this, name.c_str());
    top->addWidget(boxes_[k]);
    connect(boxes_[k], &QCheckBox::toggled, this, [this, k](bool on) {
      // The line is worked out from page_ at the moment of the click, and the size check keeps the
      // write inside checked_.
      const std::size_t line = static_cast<std::size_t>(page_ * kPerPage + k);
      if (line < checked_.size()) checked_[line] = on;
    });
  }
  auto* buttons = new QHBoxLayout;
  previous_ = MakeButton(this, "Button1");
  next_ = MakeButton(this, "Button2");
  ok_ = MakeButton(this, "Button3");
  cancel_ = MakeButton(this, "Button4");
  ok_->setDefault(true);
  for (QPushButton* b : {previous_, next_}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {ok_, cancel_}) buttons->addWidget(b);
  top->addLayout(buttons);
  connect(previous_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(next_, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ok_, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void ZetraOptionsDialog::Prepare(const std::string& word, const std::vector<std::string>& list) {
  setWindowTitle(QString::fromStdString("Zetra " + Msg(kMsgOptions)));
  previous_->setText(BeforeBar(kMsgPreviousPage));
  next_->setText(BeforeBar(kMsgNextPage));
  ok_->setText(MsgText(kMsgOk));
  cancel_->setText(MsgText(kMsgCancel));
  list_ = list;
  word_ = word;
  result_ = word;
  checked_ = MarkZetraOptions(list_, word_);
  // The dialog still opens on page 0, with every box hidden and both page buttons off.
  if (list_.empty())
    CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok, kMsgZetraOptionCount,
                          Msg(kMsgZetraOptionCount) + "\n" + Msg(kMsgCheckZetraOpt));
  ShowRightCheckBox(0);
}

void ZetraOptionsDialog::ShowRightCheckBox(int page) {
  page_ = page;
  for (int k = 0; k < kPerPage; ++k) {
    const std::size_t line = static_cast<std::size_t>(page * kPerPage + k);
    QCheckBox* box = boxes_[k];
    const bool shown = line < list_.size();
    box->setVisible(shown);
    if (!shown) continue;
    // Blocks toggled while the box is refilled, so only the user's clicks reach checked_.
    const QSignalBlocker quiet(box);
    box->setText(QString::fromStdString(list_[line]));
    box->setChecked(checked_[line]);
  }
  // Next stays on while a later page has lines: with 25 lines, page 1 allows it (20 < 25) and page
  // 2 does not (30).
  next_->setEnabled(static_cast<std::size_t>((page + 1) * kPerPage) < list_.size());
  previous_->setEnabled(page > 0);
}

void ZetraOptionsDialog::Button1Click() {
  if (page_ > 0) ShowRightCheckBox(page_ - 1);
}

void ZetraOptionsDialog::Button2Click() {
  // This is the same bound as the Next button's state, so a direct call on the last page does
  // nothing.
  if (static_cast<std::size_t>((page_ + 1) * kPerPage) < list_.size()) ShowRightCheckBox(page_ + 1);
}

void ZetraOptionsDialog::Button3Click() {
  result_ = list_.empty() ? word_ : JoinZetraOptions(list_, checked_);
  accept();
}

std::optional<std::string> PickZetraOptions(QWidget* parent, const std::string& word) {
  ZetraOptionsDialog picker(parent);
  picker.Prepare(word, ZetraOptionList);
  // Cancel, closing the window or Escape all give a rejected result, hence nullopt.
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.Result();
}

}  // namespace vespera::ui
