// TForm7 of the design.
// The hex editor window: the bytes of one node (unpacked, or as stored), of
// the whole image (the tree's root, edited in place: overwrite only), or
// the code of an HDL procedure with its trailer decoded beside it
// (read-only). Menus for import and export, the edit commands, the text and
// hexadecimal searches with their search dialog (HexSearchDialog), go to position,
// the layout of the grid and its font; a status line with the caret's
// position and the values of the selection (one above the other in a
// narrow window). OK stores the bytes into the
// node (packed again for the unpacked view) or into the image.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <functional>
#include <string>

#include "base/hex/HexFormat.h"
#include "objects/model/HexSource.h"
#include "uikit/EditorWindow.h"

class QAction;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;

namespace vespera::ui {

struct EditorRequest;
class HexView;

class HexEditorWindow : public EditorWindow {
  Q_OBJECT

 public:
  // Opens the window for a request of the hex editor's key; nullptr, after
  // a message, when the node cannot be shown that way.
  static HexEditorWindow* Create(EditorHost& host, const EditorRequest& request);
  ~HexEditorWindow() override;

  HexView* HexEditor1() const { return grid_; }
  const HexSource& Source() const { return source_; }
  // A command of the menus or the grid's pop-up menu by its design name.
  QAction* Action(const QString& name) const { return actions_.value(name); }

  void CambiaIdioma() override;
  // The keyboard starts in the grid.
  QWidget* MainControl() const override;

  // The commands (menu items and the OK button).
  void Abrir1Click();
  void Guardarcomo1Click();
  void Buscar1Click();
  void BuscarHexadecimal1Click();
  void Cercasuccessivo1Click();
  void CercaSuccHex1Click();
  void Vaiallaposizione1Click();
  void Fuente1Click();
  void Button1Click();
  // The status line: caret position, big- and little-endian value of the selection.
  void etiq();

  // The search settings and histories of every hex window, for the run.
  static HexSearchState& SearchState();

 protected:
  bool StoreModel() override;
  void ArrangeForWidth(int width) override;

 private:
  HexEditorWindow(EditorHost& host, HexSource source);
  QAction* AddCommand(QMenu* menu, const char* name, const QKeySequence& keys, std::function<void()> handler);
  void BuildMenus();
  void BuildProcPanel(QWidget* panel);
  void UpdateCommands();
  void SetBytesPerRow(int bytes);
  void SetBytesPerColumn(int bytes);
  void Search(bool hex);
  void SourceLost();

  HexSource source_;
  HexView* grid_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QMenu* popup_ = nullptr;
  QHash<QString, QAction*> actions_;
  QHash<QString, QMenu*> menus_;
  QWidget* procPanel_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* positionLabel_ = nullptr;
  QBoxLayout* status_ = nullptr;  // the status line's three values
  QLabel* positionValue_ = nullptr;
  QLabel* valueBELabel_ = nullptr;
  QLabel* valueBEValue_ = nullptr;
  QLabel* valueLELabel_ = nullptr;
  QLabel* valueLEValue_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  // The procedure view's panel.
  QLabel* paramCountLabel_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* addressLabel_ = nullptr;
  QLabel* symbolicNameLabel_ = nullptr;
  QLabel* assemblyLabel_ = nullptr;
  QGroupBox* grTPar_ = nullptr;
  bool searchedText_ = false;
  bool searchedHex_ = false;
};

}  // namespace vespera::ui
