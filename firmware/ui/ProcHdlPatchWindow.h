// TForm23 of the design.
// The proc_ HDL and patch window: replaces a procedure's code and rewrites
// its table entry, adds binary patches, applies patch-address files, cuts
// the image back to its base firmware and keeps a log; closing it pads the
// image and rebuilds the "HDL" branch. The work is ProcPatchTool's; the
// window holds the fields and shows the log.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "firmware/tools/ProcPatchTool.h"
#include "firmware/ui/ToolSettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vespera::ui {

class ProcHdlPatchWindow : public QDialog {
  Q_OBJECT

 public:
  ProcHdlPatchWindow(const ToolSettings& settings, QWidget* parent = nullptr);
  // The open image and the main tree; set before showing.
  void SetTarget(TFirmware* firmware, TTreeModel* tree);
  // Called on every change of the image (the main window enables Save).
  std::function<void()> MarkModified;
  // Called after closing has rebuilt the "HDL" branch.
  std::function<void()> AfterClose;

  void ComboBox1Change();
  void ComboBox2Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Memo1DblClick();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox4Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowProcedure(int index);
  void ShowProposedAddresses();
  void Edit3Change();
  void Edit4Change();
  void SetCaptions();

  ToolSettings settings_;
  TFirmware* firmware_ = nullptr;
  TTreeModel* tree_ = nullptr;
  std::unique_ptr<ProcPatchTool> tool_;
  std::vector<ProcChoice> procs_;
  bool shown_ = false;

  QGroupBox *procHdlGroup_, *patchAddressGroup_, *deletingHdlGroup_, *patchGroup_, *codeModeGroup_;
  QLabel* labels_[16] = {};
  QCheckBox *usePatchFileCheck_, *editHdlCheck_, *replaceBinaryCheck_, *editTableCheck_;
  QComboBox *procedureCombo_, *instructionCombo_;
  QLineEdit* edits_[9] = {};
  QSpinBox* paramCountSpin_;
  QRadioButton *radioThumb_, *radioArm_;
  QPushButton* buttons_[8] = {};
  QPlainTextEdit* logMemo_;
};

}  // namespace vespera::ui
