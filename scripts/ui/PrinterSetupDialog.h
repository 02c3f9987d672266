// The printer setup of the script editor for a printer that is not one of
// the system's (the PDF file the print command writes where the system has
// no printer): the paper size and the orientation of its pages. Qt's own
// page dialog serves only a system printer, so a window whose printer is
// a PDF file sets its page up here; OK puts the choice into the printer,
// Cancel changes nothing.
#pragma once

#include <QDialog>

class QComboBox;
class QPrinter;
class QRadioButton;

namespace vespera::ui {

class PrinterSetupDialog : public QDialog {
  Q_OBJECT

 public:
  // `title`: the window's caption, from the language tables.
  PrinterSetupDialog(QPrinter& printer, const QString& title, QWidget* parent = nullptr);

  void accept() override;

 private:
  QPrinter& printer_;
  QComboBox* paperSize_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
};

}  // namespace vespera::ui
