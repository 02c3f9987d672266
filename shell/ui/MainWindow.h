// TMainForm of the design.
// The main window: a multiple-document frame with the workspace tree on the
// left, the main menu, two tool bars and a three-panel status bar. Menu
// items and tool buttons are QActions whose object names are the command
// names, so the rules, the language texts and the tests reach them by name.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/core/CommandRules.h"
#include "shell/core/Configuration.h"
#include "shell/core/FileCommands.h"
#include "shell/core/NewObjects.h"
#include "shell/core/TreeCommands.h"

class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace vespera::ui {

class EditorDispatch;
class JobCommands;
class THETreeView;
class InformationWindow;
class AboutWindow;
class FindWindow;
class FirmwareCompareWindow;
class SettingsWindow;
class MaximumDimensionsDialog;
class ProcHdlPatchWindow;
class ProcedureTableWindow;
class AreaAddressesDialog;

class MainWindow : public QMainWindow, public shell::FileCommandHost {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up work of the window: folders, configuration, language, session
  // folder, compiler commands. Run once, right after construction.
  void FormCreate();

  THETreeView* HETreeView1() const { return tree_; }
  QMdiArea* MdiArea() const { return mdi_; }
  QMenu* PopupMenu1() const { return popup_; }
  // A command (menu item or tool button) by object name; nullptr if unknown.
  QAction* Action(const QString& name) const;
  QMenu* Menu(const QString& name) const;
  QToolBar* ToolBar(const QString& name) const;

  // Status bar panels 0..2.
  QString StatusText(int panel) const;
  void SetStatusText(int panel, const QString& text);

  // The unsaved-changes flag: the enabled state of Salva1 and ToolButton2.
  bool IsModified() const override;
  void SetModified(bool modified) override;

  // Main-window texts by "Name.caption" / "Name.hint"; names that are not
  // commands or menus of this window are skipped.
  void ApplyTexts(const std::map<std::string, std::string>& texts);

  // Settings held by menu items.
  int CheckedLanguageSlot() const;  // 1..10, 3 when none is checked
  void CheckLanguageSlot(int slot);
  int CheckedCompilerKind() const;  // 1, 3 or 4; 1 when none is checked
  void CheckCompilerKind(int kind);

  // The settings kept in menu items: into the items after loading, back
  // into the settings before saving.
  void ShowSettingsInMenus(const shell::TConfiguration& config);
  void TakeSettingsFromMenus(shell::TConfiguration& config) const;

  // Applies a list of command changes by object name. Commands whose
  // window or job does not exist yet stay disabled.
  void ApplyChanges(const shell::CommandChanges& changes) override;
  // True for such a command, and for a command whose editor window no
  // window library has registered.
  bool NotYetAvailable(const QString& name) const;
  // The menu item whose command a tool button runs ("" for none).
  static QString PairedMenuItem(const QString& tool);

  // Recomputes the command states and the status text for the selected node.
  void UpdateActions() override;

  // The editor windows: their registry, the dispatch (AbreHijo), the
  // change notices, and the host the editors reach this window through.
  EditorDispatch& Editors() { return *editors_; }

  // The file commands (open, save, insert, extract, lists) of this window.
  shell::FileCommands& Files() { return *files_; }
  // The whole-image jobs of the Compiler and Edit menus and their log window.
  JobCommands& Jobs() { return *jobs_; }
  // File > Open; FileOpen1Execute.
  void FileOpen1Execute();
  // Opens `path` as `kind` without the dialogs (the --open start option).
  bool OpenFirmware(const QString& path, int kind);
  // Widens the tree pane until its shown names fit (never narrower than its
  // starting 177 pixels, nor wider than half the window); a pane the user
  // made wider stays as it is. Runs after an open and when a node unfolds.
  void FitTreeToContent();

  // ---- What the file commands need of the window. ----
  shell::FileOptions Options() const override;
  void SetProgressText(const std::string& text) override;
  void SetCaption(const std::string& caption) override;
  shell::SettledEdits CloseAllEditors() override;
  shell::SettledEdits SettleEditorEdits() override;
  bool CloseNodeEditor(TTreeNode* node) override;
  bool NodeInUse(const TTreeNode* node) const override;
  void RefreshNodeStatus() override;
  void ForceExternalFonts() override;
  std::string InsertMenuCaption() const override;
  // Status panel 0 for the selected node of an ordinary / a sectioned image.
  void ShowNodeStatus();
  void ShowNodeStatusSectioned();
  void UsaZetra1Click();
  // Lays the compiler menu out anew after its items were shown or hidden.
  void RelayoutCompilerMenu();
  // Language switch: loads the checked slot's language, applies its texts
  // and re-applies the texts of every open editor window.
  void N11Click();
  // The Window menu opens: its commands need an editor window; the open
  // editor windows are listed below them.
  void Ventana1Click();
  // Tools > HPanel/PCBoot: starts the tool, or says where its folder is set.
  void HPanel1Click();
  // The firmware tool windows, shown window-modal by their commands:
  // compare (Compararfirmwares1), area addresses (ModificaFATaddresses1),
  // the procedure-table editor (DuzIdeded1) and the proc_ HDL and patch
  // tool (NuovaprocHDL1). The first two and the last need an open image.
  void Compararfirmwares1Click();
  void ModificaFATaddresses1Click();
  void DuzIdeded1Click();
  void NuovaprocHDL1Click();
  // The eight new-object commands (NuovaApp1 .. NuovoPan1 and their tool
  // buttons): the new node, then its editor; enabled once its editor is registered.
  void NewObjectClick(const shell::NewObjectKind& kind);
  // The settings (Settings1), panel dimensions (Dimensionimassime1) and
  // information (Informacin1, needs an open image) windows.
  void Settings1Click();
  void Dimensionimassime1Click();
  void Informacin1Click();
  // Find (Buscar1, ToolButton24: modeless, on top) and About (HelpAboutItem).
  void Buscar1Click();
  void HelpAboutItemClick();
  // The rule designer (ModificaColorazione1) on the rule file of the compiler in use.
  void ModificaColorazione1Click();
  FindWindow* FindPanel();
  AboutWindow* AboutPanel();
  InformationWindow* InformationPanel();
  SettingsWindow* SettingsPanel();
  MaximumDimensionsDialog* DimensionsPanel();
  FirmwareCompareWindow* CompareTool();
  ProcHdlPatchWindow* ProcHdlTool();
  ProcedureTableWindow* ProcedureTableTool();
  AreaAddressesDialog* AreaAddressesTool();
  // "Vespera - " + the open image's file name, or "Vespera".
  void ShowImageCaption();

  // ---- Tree commands ----
  // The popup rules: remembers `node` as the popup's node and sets the
  // popup items; true when the popup is offered for it.
  bool EnablePopUpMenuRules(TTreeNode* node);
  TTreeNode* PopupNode() const { return popupNode_; }
  const shell::NodeClipboard& Clipboard() const { return clipboard_; }
  void Taglia1Click();
  void Copia1Click();
  void Incolla1Click();
  void Rinomina1Click();
  // Drag and drop of the tree (HETreeView1DragOver / HETreeView1DragDrop).
  bool HETreeView1DragOver(TTreeNode* dragged, TTreeNode* target);
  void HETreeView1DragDrop(TTreeNode* dragged, TTreeNode* target);
  // The label edit's end (HETreeView1Edited).
  void HETreeView1Edited(TTreeNode* node, const std::string& text);
  void ExpandModules(bool expand);
  // The image facts the tree commands read.
  shell::TreeImage TreeImageNow();

  // Returns whether the window may close (asks about unsaved changes).
  bool FormCloseQuery();
  // Frees the tree and the image object, writes the settings and deletes
  // the session folders.
  void FormClose();

  // Hooks of commands that later parts of the program provide.
  std::function<void()> SaveAsCommand;                  // FileSaveAsItem
  std::function<void(TTreeNode*)> OpenNodeEditor;       // AbreHijo (Editors().AbreHijo unless replaced)
  std::function<bool(TTreeNode*)> EnablePopUpMenu;      // tree popup rules
  // Texts of a language slot; unset: the language files of the INIs folder.
  std::function<std::map<std::string, std::string>(int slot)> LoadLanguage;
  // Starts a tool without a shell; returns whether it started
  // (StartDetachedTool unless replaced).
  std::function<bool(const shell::ToolLaunch&)> StartTool;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBars();
  void BuildStatusBar();
  void BuildPopup();
  void ConnectCommands();
  void ApplyDesignState();
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption);
  QMenu* AddMenu(QMenu* parentMenu, const char* name, const QString& caption);
  QAction* AddTool(QToolBar* bar, const char* name, const QString& hint);
  void OnCommand(const char* menuName, std::function<void()> handler);
  void ArrangeEditors(Qt::Orientation orientation);
  void OnTreeDoubleClick();
  void OnTreeRightRelease(TTreeNode* node, const QPoint& globalPos);
  shell::ActionContext Context() const;
  void ShowOpenedTree();
  static shell::StatusWords StatusWordsNow();

  THETreeView* tree_ = nullptr;
  QMdiArea* mdi_ = nullptr;
  QMenu* popup_ = nullptr;
  QLabel* panels_[3] = {nullptr, nullptr, nullptr};
  QHash<QString, QAction*> actions_;
  QHash<QString, QMenu*> menus_;
  QActionGroup* languageGroup_ = nullptr;
  QActionGroup* compilerGroup_ = nullptr;
  QActionGroup* importCompileGroup_ = nullptr;
  QList<QAction*> windowListEntries_;
  bool closing_ = false;
  InformationWindow* informationWindow_ = nullptr;
  AboutWindow* aboutWindow_ = nullptr;
  FindWindow* findWindow_ = nullptr;
  SettingsWindow* settingsWindow_ = nullptr;
  MaximumDimensionsDialog* maximumDimensionsDialog_ = nullptr;
  FirmwareCompareWindow* compareWindow_ = nullptr;
  ProcHdlPatchWindow* procHdlPatchWindow_ = nullptr;
  ProcedureTableWindow* procedureTableWindow_ = nullptr;
  AreaAddressesDialog* areaAddressesDialog_ = nullptr;
  std::unique_ptr<EditorDispatch> editors_;
  std::unique_ptr<shell::FileCommands> files_;
  std::unique_ptr<JobCommands> jobs_;
  shell::NodeClipboard clipboard_;
  TTreeNode* popupNode_ = nullptr;
};

}  // namespace vespera::ui
