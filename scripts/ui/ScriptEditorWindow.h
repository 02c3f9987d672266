// TForm17 of the design.
// The script editor window, bound to a compiled-script node (".cpi",
// ".cpz"): it owns the script object, shows its decompiled source (or its
// PCode listing), compiles the edited text with the compiler in use when it
// opened (the built-in one, or Zetra through the script's driver in a work
// folder of its own that goes when the window closes), lists the
// compiler's messages (Enter or a double click on a message goes to its
// line) and stores the compiled script into the node: the text shown, so
// any typing after a compile takes "Save Modifications" away until the text
// is compiled again. Whether a compile
// found errors and the line of a message are scripts/model/ScriptEditing.h's,
// the store scripts/model/ScriptStore.h's (the one store path): a source that
// does not compile back to its script shows read-only, its code view does
// not. Glimmet does not exist here: with it
// chosen, the window says so and does not open. Yes to "Save changes?"
// stores nothing: the user compiles and stores with the window's commands.
//
// The same window without a script shows a whole-image listing
// (ScriptListingWindow). Text is the script's bytes through Latin-1
// (ScriptEditControl). Search, replace, go to line and bookmarks are the
// window's own commands; the completion list, the parameter hint and the
// constant hint come from the instruction table and the constant tables.
// The sources: ScriptEditorWindow.cpp (opening, compile, store, messages, closing),
// ScriptEditorWindowLayout.cpp (controls, menus, texts, command states) and
// ScriptEditorWindowCommands.cpp (search, bookmarks, hints, printing, keys).
//
// While a compile or store runs (RunBusy) the window's commands are
// disabled and a close is put off until it ends; while Zetra runs the
// windows take no input from the user (they still paint).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptEditing.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStore.h"
#include "scripts/model/ZetraDriver.h"
#include "scripts/ui/TextSearch.h"
#include "uikit/ChildProcessRunner.h"
#include "uikit/EditorWindow.h"

class QAction;
class QBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;
class QWidget;

namespace vespera::ui {

class HighlightLexer;
class ScriptEditControl;
class ScriptPrinter;

class ScriptEditorWindow : public EditorWindow {
  Q_OBJECT

 public:
  // Decompiles the script of `node` with the compiler in use
  // (the built-in decompiler, or Zetra); nullptr (the user told why) when
  // it cannot be read.
  static ScriptEditorWindow* Create(EditorHost& host, TTreeNode* node);

  ~ScriptEditorWindow() override;

  QString CaptionText() const override;
  void CambiaIdioma() override;
  // The keyboard starts in the text.
  QWidget* MainControl() const override;
  QSize sizeHint() const override;  // the designed 647 x 573 at least

  // Commands (the buttons and menu items run these).
  void Compile(TCompileMode mode);   // SpeedButton1..3
  void GuardaDatos();                // SpeedButton4: store
  void SwitchView();                 // SpeedButton7
  void Search(bool replace);         // Cerca1, Sostituisci1
  void SearchAgain(bool backwards);  // Cercasuccessivo1, Cercaprecedente1
  void GoToLine();
  void ToggleBookmark();
  void GutterClick(int line);
  void NextBookmark();
  void PreviousBookmark();
  void DeleteAllBookmarks();
  void ShowCompletionList();  // Ctrl+Space
  void ShowParameterHint();   // Shift+Ctrl+Space
  void ShowConstantHint();    // Shift+Ctrl+V
  void JumpToMessage(int row, bool warningsToo);
  // Printing (File menu): page setup, printer setup, preview, print.
  void Impostazionipagina1Click();
  void Impostazionistampante1Click();
  void Anteprimadistampa1Click();
  void Stampa1Click();
  // The window's print component: its settings stay while the window is open.
  ScriptPrinter& Printer();

  // Runs `work` with the window's commands disabled; a close asked for
  // meanwhile happens when it ends. Nests. The commands come back however
  // the work ends, by an exception too.
  void RunBusy(const std::function<void()>& work);
  bool Busy() const { return busy_ > 0; }

  // A whole-image listing (ScriptListingWindow): no script.
  bool ListingMode() const { return !script_; }
  bool PCodeView() const { return pcodeView_; }
  // "Save Modifications" stores the text shown: a compile of it reported
  // no errors and nothing was typed since. A compiled code listing is
  // stored from the code view only; a compiled source from either view
  // (the code view then shows that compile's listing).
  bool StoreAllowed() const { return storeEnabled_ && !(lastCompile_ && lastCompile_->Listing && !pcodeView_); }
  // The last compile with the built-in compiler, its text and outcome:
  // what "Save Modifications" stores (none: nothing compiled since the
  // window opened or last stored; an empty text compiled is a compile).
  const std::optional<ScriptEdit>& LastCompile() const { return lastCompile_; }
  // The source view takes no edits: its text does not compile back to the
  // stored script (the code view still does).
  bool SourceViewReadOnly() const;
  const TMHWScript* Script() const { return script_.get(); }
  TCompilerKind CompilerKind() const { return compilerKind_; }
  // The Zetra driver of a window opened with Zetra (nullptr otherwise).
  const ZetraDriver* Zetra() const { return zetra_.get(); }
  ScriptEditControl& Editor() const { return *SynEdit1_; }
  // The text of the last hint shown (parameter or constant), for tests.
  const QString& LastHint() const { return lastHint_; }

 protected:
  // The window on `node` (null for some listings) with its controls and
  // no script yet: Create gives it one, a listing window none.
  ScriptEditorWindow(EditorHost& host, TTreeNode* node);
  void ShowText(const std::vector<std::string>& lines);
  void UpdateCommandStates();
  // The title of printed pages: the node as "module:file".
  virtual std::string PrintTitle() const;

  bool StoreModel() override;
  // Yes to "Save changes?" keeps a script window open, storing nothing.
  bool SaveOnClose() override { return false; }
  // What stores the script instead: a compile without errors, then "Save
  // Modifications" (the compile may already be there).
  std::string NotStoredReason() const override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ArrangeForWidth(int width) override;
  // The window's own keys come before the main window's: Ctrl+S is Replace
  // here and Save there, and a key claimed twice would do neither.
  bool event(QEvent* event) override;

 private:
  static constexpr int kCompletionListId = 1;

  static ScriptEditorWindow* CreateWithZetra(EditorHost& host, TTreeNode* node);
  void ShowScript();
  // Opens the script shown for storing; a source that does not compile
  // back to it is read-only, the message list telling why.
  void OpenShownScript();
  void JudgeCompile();
  bool StoreWithZetra();
  void BuildControls();
  void BuildMenus();
  QAction* AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut, void (ScriptEditorWindow::*handler)());
  void ShowMessages();
  void UpdateEditItems();
  void UpdateBookmarkItems();
  void StepBookmark(bool forward);  // NextBookmark, PreviousBookmark
  void UpdateCaretLabel();
  void LoadRules();
  void SearchWith(bool replace, bool backwards);
  void ShowHint(long position, const QString& text, int highlightStart, int highlightEnd);
  // The text, font and colouring go to the print component with the title.
  void AttachPrinter();

  std::unique_ptr<TMHWScript> script_;
  // Zetra windows: the runner of the driver's runs and the driver (its work folder).
  std::unique_ptr<ChildProcessRunner> runner_;
  std::unique_ptr<ZetraDriver> zetra_;
  TCompilerKind compilerKind_ = TCompilerKind::BuiltIn;
  bool pcodeView_ = false;
  bool searchFromCaret_ = false;
  bool storeEnabled_ = false;
  // The stored script as it was opened (its source compiled once: only a
  // faithful one can be edited), and the last compile, what it took and
  // what it gave: the store checks that code against what was opened and
  // stores it, without compiling the text again.
  OpenedScript opened_;
  std::optional<ScriptEdit> lastCompile_;
  // The source compile whose listing the code view holds (none: it holds
  // the listing as decompiled): a listing compiled there was edited from it.
  std::shared_ptr<const ScriptEdit> pcodeFrom_;
  int busy_ = 0;
  bool closePending_ = false;
  bool shownOnce_ = false;
  int keyTaken_ = 0;  // a key whose command ran before its key press arrived
  std::filesystem::path rulesFile_;
  struct LastFound {
    qsizetype start = -1;
    qsizetype length = 0;
  } lastFound_;
  QString lastHint_;
  std::unique_ptr<ScriptPrinter> printer_;

  QMenuBar* menuBar_;
  ScriptEditControl* SynEdit1_;
  HighlightLexer* lexer_;
  QBoxLayout* bar_ = nullptr;  // the command bar: the tool buttons and Panel1
  QWidget* Panel1_;
  QLabel* Label1_;
  QLabel* Label2_;
  QPushButton* Button1_;
  QPushButton* Button2_;
  QToolButton* SpeedButton1_;
  QToolButton* SpeedButton2_;
  QToolButton* SpeedButton3_;
  QToolButton* SpeedButton4_;
  QToolButton* SpeedButton7_;
  QListWidget* ListBox1_;
  QMenu* File1_;
  QMenu* Modifica1_;
  QMenu* PopupMenu1_;
  QMenu* PopupMenu2_;
  std::vector<QAction*> commands_;  // disabled while busy
};

}  // namespace vespera::ui
