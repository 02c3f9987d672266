// The page setup of the script editor's printing (TPageSetupDlg): the
// margins in the chosen unit (switching the unit converts what the edits
// show) with the options of the printed text, and the header and footer:
// three boxes each (left, centre, right), one header or footer line per
// line of a box with its own font, the macros put in at the caret, the
// frame (line, box, shadow) with its colours and the mirrored position.
// SetValues and GetValues copy a window's print settings in and out.
// Numbers are read and written with the same locale.
#pragma once

#include <QDialog>
#include <QLocale>
#include <array>

#include "scripts/model/PrintSettings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTextEdit;
class QToolBar;

namespace vespera::ui {

class ColorPreview;

class TPageSetupDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPageSetupDlg(QWidget* parent = nullptr);
  ~TPageSetupDlg() override;

  void SetValues(const PrintSettings& settings);
  // False when a margin is no number: "Invalid number!" was shown, the
  // margins before it were taken, the others keep their values.
  bool GetValues(PrintSettings& settings);

  // Makes `box` the one the header and footer commands work on.
  void SetCurrentBox(QTextEdit* box);
  // PageNumCmd .. TitleCmd: the macro in place of the current box's selection.
  void InsertMacro(const QString& macro);
  // BoldCmd, ItalicCmd, UnderlineCmd: toggles the style of the caret's whole line.
  void ToggleLineStyle(int style);  // 0 bold, 1 italic, 2 underline

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PartControls {
    std::array<QTextEdit*, 3> Boxes{};  // left, centre, right
    QCheckBox* Mirror = nullptr;
    QCheckBox* Line = nullptr;
    QCheckBox* Box = nullptr;
    QCheckBox* Shadow = nullptr;
    ColorPreview* LineColor = nullptr;
    ColorPreview* ShadowColor = nullptr;
  };
  QWidget* BuildMarginsTab();
  QWidget* BuildHeaderFooterTab();
  QWidget* BuildPart(const char* prefix, PartControls& part, bool header);
  bool ReadMargins(PrintMargins& margins);
  void WriteMargins(const PrintMargins& margins);
  void UnitsChanged(int index);
  void PartToBoxes(const HeaderFooter& part, PartControls& controls);
  void BoxesToPart(const PartControls& controls, HeaderFooter& part) const;
  void UpdateCommands();
  void ChooseLineFont();

  QLocale locale_;
  PrintMargins margins_;  // converts between units
  bool converting_ = false;
  QTextEdit* current_ = nullptr;

  QTabWidget* PageControl_;
  // The application's focus changes, followed while the dialog lives: a
  // dialog going away with the focus in it hears of none.
  QMetaObject::Connection focusWatch_;
  std::array<QLineEdit*, PrintMargins::kCount> edits_{};
  QComboBox* CBUnits_;
  QCheckBox* CBMirrorMargins_;
  QCheckBox* CBLineNumbers_;
  QCheckBox* CBLineNumbersInMargin_;
  QCheckBox* CBHighlight_;
  QCheckBox* CBColors_;
  QCheckBox* CBWrap_;
  PartControls header_;
  PartControls footer_;
  QToolBar* toolBar_;
  std::vector<QAction*> commands_;
};

}  // namespace vespera::ui
