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
  // Into a row of its own below the controls, or into the row `outer` is
  // (an editor's button row, which wraps its buttons in a narrow window).
  const bool across = outer->direction() == QBoxLayout::LeftToRight || outer->direction() == QBoxLayout::RightToLeft;
  QBoxLayout* buttons = across ? outer : new QHBoxLayout;
  buttons->addWidget(row.importButton);
  buttons->addWidget(row.exportButton);
  buttons->addStretch(1);
  buttons->addWidget(row.okButton);
  buttons->addWidget(row.cancelButton);
  if (!across) outer->addLayout(buttons);
  return row;
}

void ImportExportRow::SetTexts() const {
  okButton->setText(MsgText(kMsgOk));
  cancelButton->setText(MsgText(kMsgCancel));
  importButton->setText(MsgText(kMsgImport));
  exportButton->setText(MsgText(kMsgExport));
}

}  // namespace vespera::ui
