// TForm13 of the design.
// The visibility window of the panel editor: 32 check boxes, box k for
// screen k - 1 of an element's screen mask. Shown modally; it has no
// buttons and what its boxes show when it is closed is the new mask.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;

namespace vespera::ui {

class ScreenVisibilityDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ScreenVisibilityDialog(QWidget* parent = nullptr);

  // Checks box k + 1 exactly when bit k of `mask` is set, shows the window
  // modally and returns the mask its boxes show when it is closed.
  std::uint32_t Mostrar(std::uint32_t mask);
  std::uint32_t Mask() const;
  void SetMask(std::uint32_t mask);
  void CambiaIdioma();

 private:
  std::array<QCheckBox*, 32> boxes_{};
};

}  // namespace vespera::ui
