/*
 * A modal dialog that edits the largest panel height and width held in the shared configuration.
 * The constructor builds a three-row grid: the height and width each get a label and an edit, with
 * OK and Cancel below them. Prepare must run before each showing, because it sets the title,
 * copies PanelAlt and PanelLarg into the edits and takes every text from the message table. OK
 * passes both edit texts to ApplyPanelDimensions and accepts; Cancel rejects and leaves the
 * configuration untouched.
 */
#include "shell/ui/MaximumDimensionsDialog.h"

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

// config_ is a reference, so the configuration must outlive the dialog.
MaximumDimensionsDialog::MaximumDimensionsDialog(TConfiguration& config, QWidget* parent) : QDialog(parent), config_(config) {
  setObjectName("Form26");
  setModal(true);
  auto* grid = new QGridLayout(this);
  heightLabel_ = new QLabel(this);
  heightLabel_->setObjectName("Label1");
  heightEdit_ = new QLineEdit(this);
  heightEdit_->setObjectName("Edit1");
  widthLabel_ = new QLabel(this);
  widthLabel_->setObjectName("Label2");
  widthEdit_ = new QLineEdit(this);
  widthEdit_->setObjectName("Edit2");
  okButton_ = new QPushButton(this);
  okButton_->setObjectName("Button1");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(this);
  cancelButton_->setObjectName("Button2");
  grid->addWidget(heightLabel_, 0, 0);
  grid->addWidget(heightEdit_, 0, 1);
  grid->addWidget(widthLabel_, 1, 0);
  grid->addWidget(widthEdit_, 1, 1);
  grid->addWidget(okButton_, 2, 0);
  grid->addWidget(cancelButton_, 2, 1);
  connect(okButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void MaximumDimensionsDialog::Prepare(const QString& menuCaption) {
  QString title = menuCaption;
  // The opening menu item's caption loses its mnemonic marks and trailing ellipsis, so
  // "&Dimensions..." gives the title "Dimensions".
  title.remove('&');
  if (title.endsWith("...")) title.chop(3);
  setWindowTitle(title);
  heightEdit_->setText(QString::number(config_.PanelAlt));
  widthEdit_->setText(QString::number(config_.PanelLarg));
  heightLabel_->setText(Q(Msg(kMsgHeight)));
  widthLabel_->setText(Q(Msg(kMsgWidth)));
  okButton_->setText(Q(Msg(kMsgOk)));
  cancelButton_->setText(Q(Msg(kMsgCancel)));
}

void MaximumDimensionsDialog::Button1Click() {
  // Both texts go to ApplyPanelDimensions just as typed, and it does whatever parsing is needed;
  // the dialog then accepts in every case.
  ApplyPanelDimensions(config_, heightEdit_->text().toStdString(), widthEdit_->text().toStdString());
  accept();
}

}  // namespace vespera::ui
