// A multi-line editor of an 8-bit object text (a text string, a panel
// element's text): its text is bytes shown through Latin-1, so characters
// outside Latin-1 are refused when typed, pasted or dropped (never replaced
// by "?"). Bytes() gives the text back byte for byte, a line break as one
// line feed (non-breaking spaces stay what they are).
#pragma once

#include <QPlainTextEdit>
#include <string>

namespace vespera::ui {

class Latin1TextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit Latin1TextEdit(QWidget* parent = nullptr);

  // The bytes shown (each byte one Latin-1 character, a line feed a line break).
  void SetBytes(const std::string& bytes);
  std::string Bytes() const;
  // True when every character of `text` has a Latin-1 byte.
  static bool IsLatin1(const QString& text);

 signals:
  // Typed, pasted or dropped text was refused: it holds characters outside Latin-1.
  void Refused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace vespera::ui
