/*
 * The maximum panel dimensions dialog. Prepare copies PanelAlt and PanelLarg from the
 * configuration into the two fields and sets the texts. OK passes both texts to
 * ApplyPanelDimensions and accepts. Cancel rejects without touching the configuration. Prepare is
 * the only place that refreshes the fields, so it must run before each showing.
 */
#include "shell/ui/TForm26.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "shell/core/SettingsDialogs.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TForm26::TForm26(TConfiguration& config, QWidget* parent) : QDialog(parent), config_(config) {
  setObjectName("Form26");
  setModal(true);
  auto* grid = new QGridLayout(this);
  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");
  edit1_ = new QLineEdit(this);
  edit1_->setObjectName("Edit1");
  label2_ = new QLabel(this);
  label2_->setObjectName("Label2");
  edit2_ = new QLineEdit(this);
  edit2_->setObjectName("Edit2");
  button1_ = new QPushButton(this);
  button1_->setObjectName("Button1");
  // OK is the default button, so Enter in either field applies the values.
  button1_->setDefault(true);
  button2_ = new QPushButton(this);
  button2_->setObjectName("Button2");
  grid->addWidget(label1_, 0, 0);
  grid->addWidget(edit1_, 0, 1);
  grid->addWidget(label2_, 1, 0);
  grid->addWidget(edit2_, 1, 1);
  grid->addWidget(button1_, 2, 0);
  grid->addWidget(button2_, 2, 1);
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm26::Prepare(const QString& menuCaption) {
  QString title = menuCaption;
  // The title is the menu caption without its accelerator marks and trailing ellipsis, so
  // "&Dimensions..." becomes "Dimensions".
  title.remove('&');
  if (title.endsWith("...")) title.chop(3);
  setWindowTitle(title);
  edit1_->setText(QString::number(config_.PanelAlt));
  edit2_->setText(QString::number(config_.PanelLarg));
  label1_->setText(Q(Msg(kMsgHeight)));
  label2_->setText(Q(Msg(kMsgWidth)));
  button1_->setText(Q(Msg(kMsgOk)));
  button2_->setText(Q(Msg(kMsgCancel)));
}

void TForm26::Button1Click() {
  // The texts are passed as typed, and the conversion from text is left to ApplyPanelDimensions.
  ApplyPanelDimensions(config_, edit1_->text().toStdString(), edit2_->text().toStdString());
  accept();
}

}  // namespace vespera::ui
