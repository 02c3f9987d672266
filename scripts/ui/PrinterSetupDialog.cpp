/*
 * Edits the paper size and orientation of a QPrinter in a small form. The constructor fills the
 * controls from the printer's current page layout; accept writes both choices back into the
 * printer before closing, and Cancel closes without touching it.
 */
#include "scripts/ui/PrinterSetupDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/messages/MessageIds.h"
#include "uikit/Controls.h"
#include "uikit/UiText.h"

namespace vespera::ui {

PrinterSetupDialog::PrinterSetupDialog(QPrinter& printer, const QString& title, QWidget* parent)
    : QDialog(parent), printer_(printer) {
  setObjectName("PrinterSetupDialog1");
  setWindowTitle(title);
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);

  // Every standard paper size Qt knows, by its name; the printer's first.
  paperSize_ = Make<QComboBox>(this, "ComboPaperSize");
  const QPageSize::PageSizeId current = printer_.pageLayout().pageSize().id();
  // Ids run from 0 to LastPageSize with Custom skipped, and each item keeps its id as data for
  // accept. A printer whose size is Custom matches no item, so the combo stays on its first item.
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const auto size = static_cast<QPageSize::PageSizeId>(id);
    if (size == QPageSize::Custom) continue;
    paperSize_->addItem(QPageSize::name(size), id);
    if (size == current) paperSize_->setCurrentIndex(paperSize_->count() - 1);
  }
  QLabel* sizeLabel = MakeLabel(this, "LabelPaperSize", paperSize_);
  sizeLabel->setText(MsgText(kMsgPaperSize));
  form->addRow(sizeLabel, paperSize_);

  auto* orientation = new QHBoxLayout;
  portrait_ = Make<QRadioButton>(this, "RadioPortrait");
  landscape_ = Make<QRadioButton>(this, "RadioLandscape");
  portrait_->setText(MsgText(kMsgPortrait));
  landscape_->setText(MsgText(kMsgLandscape));
  auto* group = new QButtonGroup(this);
  group->addButton(portrait_);
  group->addButton(landscape_);
  (printer_.pageLayout().orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
  orientation->addWidget(portrait_);
  orientation->addWidget(landscape_);
  orientation->addStretch(1);
  QLabel* orientationLabel = MakeLabel(this, "LabelOrientation", portrait_);
  orientationLabel->setText(MsgText(kMsgOrientation));
  form->addRow(orientationLabel, orientation);

  auto* buttons = new QHBoxLayout;
  QPushButton* ok = MakeButton(this, "OKBtn");
  QPushButton* cancel = MakeButton(this, "CancelBtn");
  ok->setText(MsgText(kMsgOk));
  cancel->setText(MsgText(kMsgCancel));
  ok->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PrinterSetupDialog::accept() {
  // The id stored in the item's data picks the size, not the row: skipping Custom shifts rows
  // against ids.
  const auto size = static_cast<QPageSize::PageSizeId>(paperSize_->currentData().toInt());
  printer_.setPageSize(QPageSize(size));
  printer_.setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  QDialog::accept();
}

}  // namespace vespera::ui
