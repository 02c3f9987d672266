// TForm19 of the design.
// The Information window: how much of the open image's module directory,
// file tables and data area the tree uses, as three texts and three pie
// gauges. The measures come from shell/core/ImageUsage.h.
#pragma once

#include <QDialog>
#include <functional>

#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

class QLabel;

namespace vespera::ui {

class TSimplePie;

class InformationWindow : public QDialog {
  Q_OBJECT

 public:
  explicit InformationWindow(QWidget* parent = nullptr);
  // Measures `fw` with its tree and shows the results.
  void Prepare(TFirmware& fw, const TTreeModel& tree);
  // The count of files beyond the file tables (CountFilesBeyondCapacity).
  std::function<std::uint32_t(std::uint8_t)> BeyondCapacity;

 private:
  QLabel* titles_[3];
  QLabel* results_[3];
  TSimplePie* pies_[3];
};

}  // namespace vespera::ui
