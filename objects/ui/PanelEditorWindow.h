// TForm9 of the design.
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
// marks it modified. Every handler follows the change of its control's
// value, not a click, so a change made by the mouse, the keyboard, a screen
// reader's action or a program is taken alike. Values typed into fields are
// committed when the field is left, and before any selection change, store
// or close.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "objects/model/PaletteChooser.h"
#include "objects/model/PanelEditorState.h"
#include "objects/model/PanelPreview.h"
#include "uikit/EditorWindow.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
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
class ScreenVisibilityDialog;
class WrappingRow;

class PanelEditorWindow : public EditorWindow {
  Q_OBJECT

 public:
  // Opens the window on a panel node; nullptr (the reason told) when the node holds no readable panel.
  static PanelEditorWindow* Create(EditorHost& host, TTreeNode* node);
  ~PanelEditorWindow() override;

  PanelEditorState& State() { return *state_; }
  const TMHWPanel& Panel() const { return state_->Panel(); }
  const PanelPreview& Preview() const { return preview_; }
  // The palette the preview is drawn with; FallbackPalette() says it is the frame's fallback.
  const PaletteEntries& Palette() const { return palette_.entries; }
  bool FallbackPalette() const { return palette_.fallback; }
  // The element selected; -1 for none.
  int Selected() const { return state_->Canvas().Selected(); }

  void CambiaIdioma() override;
  // The keyboard starts on the canvas (the arrows move the selection).
  QWidget* MainControl() const override;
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
  void resizeEvent(QResizeEvent* event) override;

 private:
  PanelEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWPanel> panel);

  // Building the window (PanelEditorWindowLayout.cpp).
  void buildCanvasAndBar();
  // The property tabs beside the canvas and its bar where `width` leaves
  // them room (the bar in two columns when four are too wide), else below
  // the canvas (a narrow window), with the bar as their first page; the
  // bar is their first page beside the canvas too where the window is too
  // low for it below the canvas: so the tabs stay in view however low the
  // window is, and the canvas gives way.
  void arrangeForWidth(int width);
  // The rows of the pages' forms: a label too long for its row above its
  // field (`wrap`), or every label beside its field.
  void wrapPageForms(bool wrap);
  // The lists of the window as wide as their longer items (`!narrow`), or
  // as a few characters, the rest shown when the list opens.
  void narrowLists(bool narrow);
  // The coordinate fields in two rows of two, or (`narrow`) in four rows.
  void placeCoordinates(bool narrow);
  // The captions of the check boxes and the lock, in two lines where they
  // are long (`narrow`), or in one.
  void fitCaptions(bool narrow);
  // The command bar's controls in four columns (`wide`), or in two.
  void placeBar(bool wide);
  // The command bar as the first page of the property tabs (`inTabs`), or
  // below the canvas.
  void placeBarPage(bool inTabs);
  // The captions of the property tabs (and of the bar's page).
  void setTabTexts();
  void buildPanelTab(QWidget* tab);
  void buildLookTab(QWidget* tab);
  void buildBehaviourTab(QWidget* tab);
  void connectHandlers();
  // A group box whose title is message `message`.
  QGroupBox* titledGroup(QWidget* parent, const char* name, int message);
  // A row of `form`: the label `label` (message `message`), the buddy of
  // `field`, before `field`, or before `fieldRow` when it holds the field.
  QLabel* labelledRow(QFormLayout* form, QWidget* field, const char* label, int message, QLayout* fieldRow = nullptr);
  // Check boxes CheckBox<firstNumber>.. in `parent`, titled by the messages from `firstMessage`.
  void titledCheckBoxes(QWidget* parent, int firstNumber, int firstMessage, std::span<QCheckBox*> boxes);

  // Redraw sequences.
  void render();
  void reframe();
  void frameRefresh(bool advance);
  void fullRedraw(bool withReframe);
  void showPicture();

  // Lists and the property controls (PanelEditorWindowProperties.cpp).
  void fillScreens();
  void fillElementList();
  void MuestraDatosElemento();
  void MuestraPosicion();
  void MuestraEstilo();
  void showTexts(const TElemento& e);
  void showMemoText();
  // The note below the text: why the text shown is not stored, if it is not.
  void showTextNote();
  void fillFonts();
  void AnadeTamanos();
  void refreshPasteButton();
  void updateCommandButtons();
  void afterListChange();
  TElemento* selectedElement();
  // The shown style of the selected element (the last when ComboBox9 shows
  // beyond it); nullptr without an element or styles.
  TMHWElementStyle* selectedStyle();
  int shownStyle() const;
  int shownLanguage() const;

  // Palette: the shared chooser on ComboBox4 (PanelEditorWindowCommands.cpp).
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
  void statusBitToggled(int bit, bool on);
  void languageBitToggled(int bit, bool on);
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
  // Fields whose text changed (typed, or set by a screen reader or a
  // program) since their value was last committed or shown.
  std::set<const QLineEdit*> typed_;

  // Not a child of this window: its boxes' design names are those of the status bits.
  std::unique_ptr<ScreenVisibilityDialog> screensWindow_;
  QTimer* frameTimer_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PanelCanvasView* canvasView_ = nullptr;
  QTabWidget* propertyTabs_ = nullptr;
  // The three property pages (each in its scroll area), and the bar's page
  // while the bar is one of the tabs (null otherwise).
  std::array<QWidget*, 3> propertyPages_ = {};
  QScrollArea* barPage_ = nullptr;
  // The rows of fields on the pages that go on in a further line in a
  // narrow window (wrapPageForms).
  std::vector<WrappingRow*> fieldRows_;
  // The coordinates (label, field, corner in hexadecimal for X, Y, width
  // and height): X and Y beside width and height, or each in a row of its
  // own in a narrow window.
  QGridLayout* coordinateGrid_ = nullptr;
  std::array<std::array<QWidget*, 3>, 4> coordinateRows_{};
  QBoxLayout* body_ = nullptr;  // the canvas and its bar, and the tabs
  QBoxLayout* left_ = nullptr;  // the canvas and its bar
  // Where each control of the command bar goes in two and in four columns.
  struct BarCell {
    struct Place {
      int row, column, columns;
    };
    QWidget* control;
    Place narrow, wide;
  };
  std::vector<BarCell> barCells_;
  QGridLayout* barGrid_ = nullptr;
  bool barWide_ = true;
  // The bar in one column, a control in each row (a window where two
  // columns do not fit); its background row then wraps.
  bool barSingle_ = false;
  WrappingRow* backgroundRow_ = nullptr;
  int barWidths_[2] = {0, 0};  // the bar's least width in two and in four columns; 0: to measure
  int barHeights_[2] = {0, 0};  // and its least height

  // Command bar.
  QComboBox* screenCombo_ = nullptr;   // screen shown
  QComboBox* elementCombo_ = nullptr;   // element selected
  QComboBox* newElementTypeCombo_ = nullptr;  // type of a new element
  QComboBox* moveToCombo_ = nullptr;  // move-to positions
  QComboBox* backgroundCombo_ = nullptr;  // MPEG-2 background
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* createButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* cloneButton_ = nullptr;
  QPushButton* moveToButton_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPushButton* pasteButton_ = nullptr;
  QPushButton* viewBackgroundButton_ = nullptr;
  QSlider* gridSizeSlider_ = nullptr;
  QCheckBox* drawGridCheck_ = nullptr;
  QCheckBox* relativePositionsCheck_ = nullptr;
  QToolButton* lockButton_ = nullptr;
  QLabel* paletteNote_ = nullptr;

  // Panel tab.
  QLineEdit* initMethodEdit_ = nullptr;
  QLineEdit* refreshMethodEdit_ = nullptr;
  QLineEdit* finalMethodEdit_ = nullptr;
  QLineEdit* classNameEdit_ = nullptr;
  QLineEdit* backgroundColourEdit_ = nullptr;
  QLineEdit* gridColourEdit_ = nullptr;
  QComboBox* defaultLanguageCombo_ = nullptr;
  QComboBox* paletteCombo_ = nullptr;
  QComboBox* iconLibraryCombo_ = nullptr;
  std::array<QCheckBox*, 5> languageBoxes_{};
  QPushButton* backgroundColourButton_ = nullptr;
  QPushButton* gridColourButton_ = nullptr;

  // Look tab.
  QComboBox* elementTypeCombo_ = nullptr;  // type
  QLineEdit* elementNameEdit_ = nullptr;       // name
  QComboBox* shownLanguageCombo_ = nullptr;   // shown language
  QLineEdit* xEdit_ = nullptr;
  QLineEdit* yEdit_ = nullptr;
  QLineEdit* widthEdit_ = nullptr;
  QLineEdit* heightEdit_ = nullptr;
  std::array<QLabel*, 4> hexCorners_{};  // Label28, Label29, Label39, Label36
  QComboBox* fontNameCombo_ = nullptr;      // font name
  QComboBox* fontSizeCombo_ = nullptr;      // font size
  QComboBox* alignmentCombo_ = nullptr;      // alignment
  QComboBox* styleCombo_ = nullptr;       // shown style
  QComboBox* borderTypeCombo_ = nullptr;      // border type
  QSlider* borderWidth1Slider_ = nullptr;
  QSlider* borderWidth2Slider_ = nullptr;
  QLabel* borderWidth2Label_ = nullptr;
  std::array<QPushButton*, 3> colourButtons_{};  // fill (BitBtn4), border (BitBtn3), text (BitBtn2)
  QPushButton* newStyleButton_ = nullptr;
  QPushButton* eraseStyleButton_ = nullptr;
  QPushButton* visibilityButton_ = nullptr;
  QLabel* textKindLabel_ = nullptr;
  CappedTextEdit* textMemo_ = nullptr;
  QPushButton* keyboardButton_ = nullptr;
  QComboBox* textChoiceCombo_ = nullptr;
  QLabel* textNote_ = nullptr;

  // Behaviour tab.
  QComboBox* keyCombo_ = nullptr;   // key
  QLineEdit* methodEdit_ = nullptr;       // method
  QComboBox* priorityCombo_ = nullptr;   // priority
  QLineEdit* groupEdit_ = nullptr;       // group
  QComboBox* positionCombo_ = nullptr;  // position
  QLineEdit* arrayIndexEdit_ = nullptr;      // array index
  QLineEdit* variableEdit_ = nullptr;       // variable
  QComboBox* nextPanelCombo_ = nullptr;   // next panel
  std::array<QCheckBox*, 8> statusBoxes_{};

  // Every labelled control's label, by design name, for CambiaIdioma.
  std::vector<std::pair<QWidget*, int>> texts_;
  QGroupBox* gridColourGroup_ = nullptr;
};

}  // namespace vespera::ui
