// The search, replace and confirmation dialogs of the script editor. The
// editor creates each for one command and frees it afterwards; the
// settings they show and take back are the run's SearchSettings.
#pragma once

#include <QDialog>

#include "scripts/ui/TextSearch.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vespera::ui {

class TTextSearchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TTextSearchDialog(QWidget* parent = nullptr) : TTextSearchDialog(parent, false) {}

  // Fills the controls from `s`; the regular-expression box starts cleared.
  void LoadFrom(const SearchSettings& s);
  // Takes every setting back (history lists included).
  void StoreTo(SearchSettings& s) const;
  void accept() override;

 protected:
  TTextSearchDialog(QWidget* parent, bool replace);
  virtual void CambiaIdioma();
  void showEvent(QShowEvent* e) override;

  QLabel* label1_;
  QComboBox* cbSearchText_;
  QGroupBox* gbSearchOptions_;
  QCheckBox* cbSearchCaseSensitive_;
  QCheckBox* cbSearchWholeWords_;
  QCheckBox* cbSearchFromCursor_;
  QCheckBox* cbSearchSelectedOnly_;
  QCheckBox* cbRegularExpression_;
  QGroupBox* rgSearchDirection_;
  QRadioButton* rbForward_;
  QRadioButton* rbBackward_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
  QLabel* label2_ = nullptr;
  QComboBox* cbReplaceText_ = nullptr;
};

class TTextReplaceDialog : public TTextSearchDialog {
  Q_OBJECT

 public:
  explicit TTextReplaceDialog(QWidget* parent = nullptr) : TTextSearchDialog(parent, true) { CambiaIdioma(); }

 protected:
  void CambiaIdioma() override;
};

// "Replace this ...?" next to the occurrence: Yes, No, Cancel, Yes to all.
class TConfirmReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TConfirmReplaceDialog(QWidget* parent = nullptr);

  // Places the box by the occurrence: `area` is the editor's client area on
  // the screen, (x, upperY) the occurrence's top left corner and lowerY its
  // line's bottom, in screen coordinates.
  void PrepareShow(const QRect& area, int x, int lowerY, int upperY, const QString& found);
  // Shows it modally and gives the answer (closing it is Cancel).
  ReplaceAnswer Ask();

  // Where the box of `size` goes (see PrepareShow).
  static QPoint Position(const QRect& area, QSize size, int x, int lowerY, int upperY);

 private:
  QLabel* image1_;
  QLabel* lblConfirmation_;
  QPushButton* btnReplace_;
  QPushButton* btnSkip_;
  QPushButton* btnCancel_;
  QPushButton* btnReplaceAll_;
  ReplaceAnswer answer_ = ReplaceAnswer::Cancel;
};

}  // namespace vespera::ui
