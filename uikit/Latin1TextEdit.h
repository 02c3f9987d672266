// A multi-line editor of an 8-bit object text (a text string, a panel
// element's text, an application's comments): its text is bytes shown
// through Latin-1, so characters outside Latin-1 are refused when typed,
// pasted or dropped (never replaced by "?"), and the user is told so
// (TypingLimits.h: the message of every 8-bit field, or the one the window
// names with SetRefusalMessage). Characters beyond Latin-1 that reach the
// text another way (the accessibility interface inserts through a cursor,
// a text set by the program) are taken out again at once, and told the same. Bytes() gives the text
// back byte for byte, a line break as one line feed (non-breaking spaces
// stay what they are).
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
  // True when every character of `text` has a Latin-1 byte (line and
  // paragraph separators stand for line feeds).
  static bool IsLatin1(const QString& text);
  // The message-table entry a refusal shows (kMsgLatin1Only unless set).
  void SetRefusalMessage(int messageId) { refusalMessage_ = messageId; }

 signals:
  // Text was refused: it holds characters outside Latin-1 (the user has been told).
  void Refused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void Refuse();
  // A change of the document added `added` characters from `from` on:
  // notes whether one is beyond Latin-1. Those are taken out
  // (TakeOutBeyondLatin1) when the change is done, before the window's own
  // handlers of a changed text run.
  void CheckAdded(int from, int added);
  void TakeOutBeyondLatin1();

  int refusalMessage_;
  bool beyondLatin1Added_ = false;
};

}  // namespace vespera::ui
