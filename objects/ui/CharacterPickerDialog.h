// TForm22 of the design.
// The character picker of the font editor: the map of the 256 characters
// of one font of the image; a click picks the character and closes it.
#pragma once

#include <QDialog>

class QScrollArea;
class QStatusBar;

namespace vespera {
class TMHWFont;
}

namespace vespera::ui {

class GlyphMap;

class CharacterPickerDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CharacterPickerDialog(QWidget* parent = nullptr);

  // Shows font `slot` of `fonts` modally; the picked code, or -1 when the
  // window was closed without a click. A font that cannot be mapped shows
  // its message and opens nothing (-1).
  int Mostrar(const TMHWFont* fonts, int slot);
  // The map of `slot`, ready to be shown; false (after its message) when
  // there is none to draw.
  bool Prepare(const TMHWFont* fonts, int slot);
  int SelectedCode() const { return selected_; }
  GlyphMap* Image1() const { return map_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  GlyphMap* map_ = nullptr;
  QScrollArea* area_ = nullptr;
  QStatusBar* status_ = nullptr;
  int selected_ = -1;
};

}  // namespace vespera::ui
