// TForm12 of the design.
// The virtual keyboard: the map of the 256 characters of one font of the
// image; each click appends the character under the mouse to the text
// field, which can also be typed into (Latin-1 characters only). Accept
// keeps the text; closing otherwise empties it. Used by the text-strings
// editor and the panel editor to type characters a keyboard has not.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;
class QStatusBar;

namespace vespera {
class TMHWFont;
}

namespace vespera::ui {

class GlyphMap;

class VirtualKeyboardDialog : public QDialog {
  Q_OBJECT

 public:
  explicit VirtualKeyboardDialog(QWidget* parent = nullptr);

  // Shows font `slot` of `fonts` modally and returns the dialog's result;
  // Text() then holds the accepted text (empty when it was not accepted).
  // A font that cannot be mapped shows its message and opens nothing.
  int Mostrar(const TMHWFont* fonts, int slot);
  // The map of `slot` and an empty field, ready to be shown; false (after
  // its message) when there is no map to draw.
  bool Prepare(const TMHWFont* fonts, int slot);
  // The text as bytes (each character one byte).
  std::string Text() const;

  GlyphMap* Image1() const { return map_; }
  QLineEdit* Edit1() const { return textEdit_; }

 public slots:
  void accept() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  GlyphMap* map_ = nullptr;
  QLineEdit* textEdit_ = nullptr;
  QPushButton* acceptButton_ = nullptr;
  QStatusBar* status_ = nullptr;
  bool accepted_ = false;
};

}  // namespace vespera::ui
