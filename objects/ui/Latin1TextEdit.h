// A multi-line text field for the 8-bit texts of objects: what is typed or
// pasted keeps only the characters Latin-1 holds, and the text never grows
// past its byte limit (a text set from code is never cut).
#pragma once

#include <QPlainTextEdit>

namespace vespera::ui {

class Latin1TextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit Latin1TextEdit(int maxLength, QWidget* parent = nullptr);

  // What of `typed` may go in at the caret: its Latin-1 characters, as many as the limit leaves room for.
  QString Admissible(const QString& typed) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  int maxLength_;
};

}  // namespace vespera::ui
