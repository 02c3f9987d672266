// What the image and icon-library windows share: the picture (Image1 in
// the panel Panel1), the palette chooser (Label1, ComboBox1) with the
// palette it draws with, the width and height labels, the button panel
// Panel2 with its Import, Export, OK and Cancel buttons, the layout after
// every change of the picture (ActualizaTamanos) and the redraw on a
// palette notice (Redibuja). When no palette of the
// image loads, the picture is drawn with the template palette and the
// window says so below the chooser.
#pragma once

#include <QString>
#include <string>

#include "firmware/raster/Raster24.h"
#include "objects/model/PaletteChooser.h"
#include "uikit/Controls.h"
#include "uikit/EditorWindow.h"

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;

namespace vespera::ui {
class PictureView;
}

namespace vespera::ui {

class PictureWindow : public EditorWindow {
  Q_OBJECT

 public:
  // Redraws with the palette reloaded when `name` ("module:file") is the palette in use.
  void Redibuja(const std::string& name) override;
  void CambiaIdioma() override;

  // The palette drawn with.
  const DrawingPalette& PaletteInUse() const { return palette_; }
  // The picture as shown (the drawn raster).
  const Raster24& Shown() const { return shown_; }

  // Chooses and loads the palette, then draws; run once the model exists.
  void ChooseAndDraw();
  // ComboBox1Change: loads the chosen palette (a failed load keeps the
  // palette in use) and draws again; not a change of the object.
  void ComboBox1Change();
  // Draws the picture with the palette in use, then ActualizaTamanos.
  void Redraw();
  // The layout after the shown picture changed: Panel1 16 pixels larger
  // than the picture, Panel2 7 pixels below it, both centred; the width
  // and height labels.
  void ActualizaTamanos();

 protected:
  PictureWindow(EditorHost& host, TTreeNode* node, int captionMessage);

  // Draws the current picture into `out`; false when there is none (an
  // empty icon library) or it is too large to draw.
  virtual bool DrawPicture(Raster24& out, const PaletteEntries& palette) const = 0;

  // The grid of the button panel: rows 0.. for the subclass's own
  // controls; PaletteRow .. are the chooser, the note and the sizes;
  // ButtonRow the buttons. `widthLabel` and `heightLabel` are the design
  // names of the labels before the two sizes.
  static constexpr int kPaletteRow = 1;
  static constexpr int kButtonRow = 4;
  QGridLayout* Panel2Grid() const { return grid_; }
  void BuildSizeRow(const char* widthLabel, const char* heightLabel);
  // The Import, Export, OK and Cancel buttons in ButtonRow under their
  // design names, their texts set by CambiaIdioma; OK and Cancel close the
  // window, the subclass connects the other two.
  void BuildButtonRow(const char* importName, const char* exportName, const char* okName, const char* cancelName);
  const ImportExportRow& BottomButtons() const { return buttons_; }
  QFrame* Panel2() const { return panel2_; }

  QLabel* widthLabel_ = nullptr;
  QLabel* heightLabel_ = nullptr;

 private:
  DrawingPalette palette_;
  Raster24 shown_;
  ImportExportRow buttons_;
  QFrame* panel1_ = nullptr;
  PictureView* image1_ = nullptr;
  QFrame* panel2_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QLabel* label1_ = nullptr;
  QComboBox* comboBox1_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* label5_ = nullptr;
  QLabel* label4_ = nullptr;
};

}  // namespace vespera::ui
