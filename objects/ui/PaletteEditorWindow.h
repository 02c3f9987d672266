// TForm3 of the design.
// The palette window: the 16 entries of a palette file as swatches, each
// with its title and its mode; a click on a swatch picks its colour, a
// right click (or the context-menu key) opens the entry's mode menu;
// import from a JASC-PAL file or a 16-colour BMP, export to JASC-PAL; OK
// stores the palette and tells the open windows that draw with it. The
// entries stand in two rows of eight, or in four rows of four in a window
// too narrow for eight columns.
#pragma once

#include <array>
#include <memory>

#include "objects/model/Palette.h"
#include "uikit/Controls.h"
#include "uikit/EditorWindow.h"

class QLabel;
class QMenu;
class QPushButton;
class QFrame;
class QGridLayout;

namespace vespera::ui {

class PaletteEditorWindow : public EditorWindow {
  Q_OBJECT

 public:
  // Opens the window on a palette node; nullptr, after message 12 ("The
  // color palette length is incorrect!"), when the node holds no palette.
  static PaletteEditorWindow* Create(EditorHost& host, TTreeNode* node);

  const TMHWPalette& Palette() const { return *palette_; }

  void CambiaIdioma() override;
  // Swatch k + 1 clicked (Panel1Click .. Panel16Click): the colour dialog for entry k.
  void PanelClick(int entry);
  // Item `mode` of entry `entry`'s mode menu.
  void SetMode(int entry, int mode);
  void Button3Click();  // import
  void Button4Click();  // export
  // Swatch colours and mode labels from the entries.
  void ColorPaneles();
  void EtiqModos();

 protected:
  bool StoreModel() override;
  void SendChangeNotice() override;
  void ArrangeForWidth(int width) override;

 private:
  PaletteEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWPalette> palette);
  // The entries in two rows of eight columns, or four rows of four.
  void PlaceSwatches(int columns);

  std::unique_ptr<TMHWPalette> palette_;
  std::array<QFrame*, 16> panels_{};
  std::array<QLabel*, 16> titles_{};
  std::array<QLabel*, 16> modes_{};
  std::array<QMenu*, 16> menus_{};
  QFrame* swatchFrame_ = nullptr;
  QGridLayout* swatchGrid_ = nullptr;
  int columns_ = 8;
  ImportExportRow buttons_;
  std::string exportName_;  // the export dialog keeps its last file name
};

}  // namespace vespera::ui
