// TForm11 of the design.
// The colour popup of the panel editor: the 16 colours of the palette as a
// 4 x 4 grid of swatches, the current one marked with a blinking "X". A
// click on a swatch chooses it; a click anywhere else keeps the current
// colour. Shown modally, it returns the chosen index + 1 (the current
// index + 1 for a click outside the swatches), or 0 when it is closed
// without a click (Escape). The arrow keys move the marker and Enter or
// Space choose it. Every swatch tells its index, red, green, blue and
// opacity in its tool tip.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "firmware/raster/Blend.h"

class QFrame;
class QLabel;
class QTimer;

namespace vespera::ui {

class ColourPopup : public QDialog {
  Q_OBJECT

 public:
  ColourPopup(const PaletteEntries& entries, int colourIndex, QWidget* parent = nullptr);

  // The swatch under a point of the window; -1 for none.
  int SwatchAt(const QPoint& at) const;
  // The description of entry i ("Color: 3 -- Red: FF -- ...").
  static QString Describe(const PaletteEntry& entry, int index);
  // One blink step of the marker: the grey level goes up or down by 30.
  void Timer1Timer();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void markSwatch();

  PaletteEntries entries_;
  int indice_;
  int grey_ = 0;
  bool rising_ = true;
  QFrame* swatchPanel_ = nullptr;
  std::array<QFrame*, 16> swatches_{};
  std::array<QLabel*, 16> marks_{};
  QTimer* timer_ = nullptr;
};

}  // namespace vespera::ui
