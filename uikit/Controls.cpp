#include "uikit/Controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "base/messages/MessageIds.h"
#include "uikit/UiText.h"

namespace vespera::ui {

QLabel* MakeLabel(QWidget* parent, const char* name, QWidget* field) {
  auto* label = Make<QLabel>(parent, name);
  if (field) label->setBuddy(field);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
  auto* button = Make<QPushButton>(parent, name);
  button->setAutoDefault(false);
  return button;
}

ImportExportRow AddImportExportRow(QWidget* parent, QBoxLayout* outer) {
  const ImportExportRow row{MakeButton(parent, "Button3"), MakeButton(parent, "Button4"), MakeButton(parent, "Button1"),
                            MakeButton(parent, "Button2")};
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(row.importButton);
  buttons->addWidget(row.exportButton);
  buttons->addStretch(1);
  buttons->addWidget(row.okButton);
  buttons->addWidget(row.cancelButton);
  outer->addLayout(buttons);
  return row;
}

void ImportExportRow::SetTexts() const {
  okButton->setText(MsgText(kMsgOk));
  cancelButton->setText(MsgText(kMsgCancel));
  importButton->setText(MsgText(kMsgImport));
  exportButton->setText(MsgText(kMsgExport));
}

}  // namespace vespera::ui
