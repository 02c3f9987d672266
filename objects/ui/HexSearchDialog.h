// TForm8 of the design.
// The search dialog of the hex editor windows: a text or a hexadecimal
// value (its caption tells which), with the history of earlier searches and
// three options. OK runs one search in the grid of the window that opened
// it; the settings and histories are kept by the hex windows for the run.
#pragma once

#include <QDialog>
#include <string>

#include "base/hex/HexFormat.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace vespera::ui {

class HexView;

class HexSearchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit HexSearchDialog(QWidget* parent = nullptr);

  // Caption message 43 ("Search hexadecimal values") or 42 ("Search text").
  void SetHexMode(bool hex);
  bool HexMode() const;
  // The grid OK searches in.
  void SetTarget(HexView* view) { target_ = view; }

  // The dialog's field, history and options from `state` (text or hex), and back.
  void Fill(const HexSearchState& state);
  void TakeInto(HexSearchState& state) const;

  // One search in `view` for `text` (a text, or hexadecimal digits), with
  // the options of `state`; found: the match becomes the selection; not
  // found (also for an empty pattern): message 18. A search that did not
  // start from the cursor makes the next one do so.
  static bool FindInHexEditor(HexView& view, const std::string& text, bool isText, HexSearchState& state);

  QComboBox* Edit1() const { return searchCombo_; }

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FilterHex();

  HexView* target_ = nullptr;
  QLabel* searchLabel_ = nullptr;
  QComboBox* searchCombo_ = nullptr;
  QGroupBox* options_ = nullptr;
  QCheckBox* caseSensitive_ = nullptr;
  QCheckBox* fromCursor_ = nullptr;
  QCheckBox* selectedOnly_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace vespera::ui
