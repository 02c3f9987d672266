// The panel editor: one panel file of the image on a canvas, with the
// command bar below it and three tabs of properties beside it (the panel;
// the element's look; the element's behaviour).
//
// The canvas shows the elements of the chosen screen with an animated
// frame around the selected one; a press selects the topmost element under
// the pointer, a drag moves it or the edge band it was pressed on, the
// arrow keys move it (with Shift by the grid size, with Ctrl its right and
// bottom edges). What the mouse, the keys and the position fields do is
// PanelCanvas's; the element commands and screens are PanelEditorState's;
// the picture is PanelPreview's. This window maps its controls onto them.
//
// One guard, the base's updating flag, is set while the window fills its
// controls from the model: no change handler then writes into the panel or
// marks it modified. Values typed into fields are committed when the field
// is left, and before any selection change, store or close.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "objects/model/PaletteChooser.h"
#include "objects/model/PanelEditorState.h"
#include "objects/model/PanelPreview.h"
#include "uikit/EditorWindow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vespera::ui {

class CappedTextEdit;
class PanelCanvasView;
class TForm13;

class TForm9 : public EditorWindow {
  Q_OBJECT

 public:
  // Opens the window on a panel node; nullptr (the reason told) when the node holds no readable panel.
  static TForm9* Create(EditorHost& host, TTreeNode* node);
  ~TForm9() override;

  PanelEditorState& State() { return *state_; }
  const TMHWPanel& Panel() const { return state_->Panel(); }
  const PanelPreview& Preview() const { return preview_; }
  // The palette the preview is drawn with; FallbackPalette() says it is the frame's fallback.
  const PaletteEntries& Palette() const { return palette_.entries; }
  bool FallbackPalette() const { return palette_.fallback; }
  // The element selected; -1 for none.
  int Selected() const { return state_->Canvas().Selected(); }

  void CambiaIdioma() override;
  void Redibuja(const std::string& name) override;
  void RedibujaImagen(const std::string& name) override;
  void RedibujaIcono(const std::string& name) override;

  // The canvas (Image1): a press, a move (with the left button held or not) and a release.
  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y, bool leftButton);
  void Image1MouseUp();
  // The arrow keys on the canvas.
  void Image1Key(int dx, int dy, bool resize);
  // The 500 ms tick of the selection frame.
  void Timer1Timer();

  // Element commands: create, erase, clone, copy, paste, move to position; the visibility window.
  void Button3Click();
  void Button4Click();
  void Button6Click();
  void Button8Click();
  void Button9Click();
  void Button7Click();
  void Button5Click();
  // The MPEG-2 background of ComboBox19.
  void BitBtn7Click();
  // The colour buttons: text (2), border (1) and fill (0) colour of the shown style.
  void ColourClick(int which);
  void BitBtn5Click();  // new style
  void BitBtn6Click();  // erase style
  // Characters from the virtual keyboard, inserted into the text at the caret.
  void BitBtn1Click();

 protected:
  bool StoreModel() override;
  void CommitEdits() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TForm9(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWPanel> panel);

  // Building the window (TForm9Layout.cpp).
  void buildCanvasAndBar();
  void buildPanelTab(QWidget* tab);
  void buildLookTab(QWidget* tab);
  void buildBehaviourTab(QWidget* tab);
  void connectHandlers();
  // A group box whose title is message `message`.
  QGroupBox* titledGroup(QWidget* parent, const char* name, int message);

  // Redraw sequences.
  void render();
  void reframe();
  void frameRefresh(bool advance);
  void fullRedraw(bool withReframe);
  void showPicture();

  // Lists and the property controls (TForm9Properties.cpp).
  void fillScreens();
  void fillElementList();
  void selectEntry(int entry);
  void MuestraDatosElemento();
  void MuestraPosicion();
  void MuestraEstilo();
  void showTexts(const TElemento& e);
  void showMemoText();
  void fillFonts();
  void AnadeTamanos();
  void refreshPasteButton();
  void updateCommandButtons();
  void afterListChange();
  TElemento* selectedElement();
  int shownStyle() const;
  int shownLanguage() const;

  // Palette: the shared chooser on ComboBox4 (TForm9Commands.cpp).
  void fillPalettes();
  void CargaPaleta();

  // Commits.
  void commitHexFields();
  void commitPositionFields();
  void commitPositionField(int field);
  void commitPositionText();

  // Property handlers.
  void typeChanged(int index);
  void fontNameChanged();
  void fontSizeChanged();
  void memoChanged();
  void textChoiceChanged();
  void borderTypeChanged(int index);
  void borderWidthChanged(int which, int value);
  void styleShown();
  void languageShown();
  void statusBitClicked(int bit, bool on);
  void languageBitClicked(int bit, bool on);
  void gridSizeChanged(int size);
  void backgroundColourLeft(bool grid);
  void chooseColour(bool grid);
  void storeFailed(const std::string& error);

  std::unique_ptr<PanelEditorState> state_;
  PanelPreview preview_;
  QImage image_;  // the preview's picture as Qt shows it (shares its bytes)
  DrawingPalette palette_;  // the palette in use (the chooser's; the template palette when none loads)
  bool shown_ = false;
  int dragShown_ = 0;  // the drag redrew the picture
  std::vector<std::string> paletteItems_;  // the chooser's items, as bytes
  // Fields the user typed into since their value was last committed or shown.
  std::set<const QLineEdit*> typed_;

  // Not a child of this window: its boxes' design names are those of the status bits.
  std::unique_ptr<TForm13> screensWindow_;
  QTimer* timer1_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PanelCanvasView* image1_ = nullptr;
  QTabWidget* pageControl1_ = nullptr;

  // Command bar.
  QComboBox* comboBox1_ = nullptr;   // screen shown
  QComboBox* comboBox2_ = nullptr;   // element selected
  QComboBox* comboBox14_ = nullptr;  // type of a new element
  QComboBox* comboBox18_ = nullptr;  // move-to positions
  QComboBox* comboBox19_ = nullptr;  // MPEG-2 background
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QPushButton* button3_ = nullptr;
  QPushButton* button4_ = nullptr;
  QPushButton* button6_ = nullptr;
  QPushButton* button7_ = nullptr;
  QPushButton* button8_ = nullptr;
  QPushButton* button9_ = nullptr;
  QPushButton* bitBtn7_ = nullptr;
  QSlider* trackBar3_ = nullptr;
  QCheckBox* checkBox14_ = nullptr;
  QCheckBox* checkBox15_ = nullptr;
  QToolButton* speedButton1_ = nullptr;
  QLabel* paletteNote_ = nullptr;

  // Panel tab.
  QLineEdit* edit3_ = nullptr;
  QLineEdit* edit4_ = nullptr;
  QLineEdit* edit5_ = nullptr;
  QLineEdit* edit6_ = nullptr;
  QLineEdit* edit7_ = nullptr;
  QLineEdit* edit11_ = nullptr;
  QComboBox* comboBox3_ = nullptr;
  QComboBox* comboBox4_ = nullptr;
  QComboBox* comboBox15_ = nullptr;
  std::array<QCheckBox*, 5> languageBoxes_{};
  QPushButton* button10_ = nullptr;
  QPushButton* button11_ = nullptr;

  // Look tab.
  QComboBox* comboBox10_ = nullptr;  // type
  QLineEdit* edit9_ = nullptr;       // name
  QComboBox* comboBox7_ = nullptr;   // shown language
  QLineEdit* edit12_ = nullptr;
  QLineEdit* edit13_ = nullptr;
  QLineEdit* edit14_ = nullptr;
  QLineEdit* edit15_ = nullptr;
  std::array<QLabel*, 4> hexCorners_{};  // Label28, Label29, Label39, Label36
  QComboBox* comboBox11_ = nullptr;      // font name
  QComboBox* comboBox12_ = nullptr;      // font size
  QComboBox* comboBox16_ = nullptr;      // alignment
  QComboBox* comboBox9_ = nullptr;       // shown style
  QComboBox* comboBox13_ = nullptr;      // border type
  QSlider* trackBar1_ = nullptr;
  QSlider* trackBar2_ = nullptr;
  QLabel* label30_ = nullptr;
  std::array<QPushButton*, 3> colourButtons_{};  // fill (BitBtn4), border (BitBtn3), text (BitBtn2)
  QPushButton* bitBtn5_ = nullptr;
  QPushButton* bitBtn6_ = nullptr;
  QPushButton* button5_ = nullptr;
  QLabel* label23_ = nullptr;
  CappedTextEdit* memo1_ = nullptr;
  QPushButton* bitBtn1_ = nullptr;
  QComboBox* comboBox17_ = nullptr;
  QLabel* textNote_ = nullptr;

  // Behaviour tab.
  QComboBox* comboBox8_ = nullptr;   // key
  QLineEdit* edit8_ = nullptr;       // method
  QComboBox* comboBox5_ = nullptr;   // priority
  QLineEdit* edit2_ = nullptr;       // group
  QComboBox* comboBox20_ = nullptr;  // position
  QLineEdit* edit10_ = nullptr;      // array index
  QLineEdit* edit1_ = nullptr;       // variable
  QComboBox* comboBox6_ = nullptr;   // next panel
  std::array<QCheckBox*, 8> statusBoxes_{};

  // Every labelled control's label, by design name, for CambiaIdioma.
  std::vector<std::pair<QWidget*, int>> texts_;
  QGroupBox* groupBox12_ = nullptr;
};

}  // namespace vespera::ui
