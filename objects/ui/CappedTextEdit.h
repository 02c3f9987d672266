// The multi-line editor of a panel element's text: an 8-bit text editor
// (Latin-1 characters only) that also never grows past the length its
// field in the panel file holds. A text set from code is never cut.
#pragma once

#include "uikit/Latin1TextEdit.h"

namespace vespera::ui {

class CappedTextEdit : public Latin1TextEdit {
  Q_OBJECT

 public:
  CappedTextEdit(int maxBytes, QWidget* parent = nullptr);

  // How many more bytes fit, after the selection is replaced.
  int Room() const;

  // Pasted or dropped text: refused whole when it does not fit.
  void insertFromMimeData(const QMimeData* source) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int maxBytes_;
};

}  // namespace vespera::ui
