// TForm14 of the design.
// The font editor: a modal dialog over a private copy of the image's font
// table (FontEditSession). Pick a font and a character (from the list or
// from the character picker, CharacterPickerDialog), flip its pixels with the mouse at a
// zoom, change its width or the font's height, name and size, import and
// export the character as a 1-bit BMP. OK (or Yes on closing) puts an
// edited copy back into the image's font table and marks the image
// modified; OK without an edit changes nothing.
#pragma once

#include <QDialog>
#include <memory>

#include "objects/model/FontEditing.h"
#include "uikit/Controls.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace vespera::ui {

class EditorHost;
class GlyphCanvas;

class FontEditorDialog : public QDialog {
  Q_OBJECT

 public:
  // Edits `table` (the image's font table, kind `fwType`).
  FontEditorDialog(EditorHost& host, TMHWFont& table, int fwType, QWidget* parent = nullptr);
  ~FontEditorDialog() override;

  const FontEditSession& Session() const { return *session_; }
  int Zoom() const { return zoom_; }

  // The handlers of the controls.
  void ComboBox1Change();  // font
  void ComboBox2Change();  // character
  void ComboBox3Change();  // zoom
  void ComboBox4Change();  // width
  void ComboBox5Change();  // height
  void Edit1Exit();        // size
  // name; false when the name is refused (the field shows the old name again)
  bool Edit2Exit();
  void Image2MouseDown(int x, int y);
  void BitBtn1Click();  // the character picker
  void Button3Click();  // import
  void Button4Click();  // export
  void Button1Click();  // OK
  // Draws the current character and shows its width and the font's height.
  void DibujaCaracter();

 public slots:
  // Cancel, Escape and the close box: asks about unsaved edits first.
  void reject() override;

 private:
  void FillFontList();
  void ShowFont();
  void ApplyControls();
  void SelectValue(QComboBox* box, int value, int firstExtra);
  void Commit();
  // Asks about unsaved edits; false when the editor stays open.
  bool FormCloseQuery();

  EditorHost& host_;
  TMHWFont& table_;
  std::unique_ptr<FontEditSession> session_;
  int zoom_ = 10;
  bool updating_ = false;
  QComboBox* fontCombo_ = nullptr;
  QComboBox* characterCombo_ = nullptr;
  QComboBox* zoomCombo_ = nullptr;
  QComboBox* widthCombo_ = nullptr;
  QComboBox* heightCombo_ = nullptr;
  QLineEdit* fontSizeEdit_ = nullptr;
  QLineEdit* fontNameEdit_ = nullptr;
  QScrollArea* glyphScroll_ = nullptr;
  GlyphCanvas* glyphCanvas_ = nullptr;
  QPushButton* pickCharacterButton_ = nullptr;
  ImportExportRow buttons_;
};

// The main window's font command: the editor on the open image's font
// table; without fonts, a message and no editor.
void ShowFontEditor(EditorHost& host, QWidget* parent);

}  // namespace vespera::ui
