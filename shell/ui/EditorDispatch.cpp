/*
 * Connects tree nodes to editor windows in the main window's MDI area. AbreHijo and OpenHexEditor
 * first look for a frame already showing the node (FrameOf, in creation order) and bring it
 * forward; otherwise they fill an EditorRequest and Launch runs the registry's factory, and Place
 * puts the window in the area. The close and save commands walk the frames in creation order, and
 * Stop turns each window's answer into a SettledEdits that ends the walk at the first refusal. As
 * EditorHost it broadcasts change notices to every editor and builds settings from the stored
 * configuration plus the menus' current state.
 */
#include "shell/ui/EditorDispatch.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <optional>

#include "firmware/tree/TreeModel.h"
#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "shell/core/FileCommands.h"
#include "shell/core/SessionFolder.h"
#include "shell/ui/MainWindow.h"
#include "uikit/EditorWindow.h"
#include "uikit/NodeEditor.h"
#include "uikit/WindowFit.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {

// Null when the frame is null, when its widget is not a NodeEditor, or when that editor has no
// open node.
TTreeNode* EditedNode(QMdiSubWindow* frame) {
  auto* editor = frame ? dynamic_cast<NodeEditor*>(frame->widget()) : nullptr;
  return editor ? editor->nodoAbierto() : nullptr;
}

// Walks from n up through its parents, so a node counts as at or below itself; a null n never
// matches, which leaves frames without a node out.
bool IsAtOrBelow(const TTreeNode* n, const TTreeNode* node) {
  for (; n; n = n->Parent())
    if (n == node) return true;
  return false;
}

}  // namespace

EditorDispatch::EditorDispatch(MainWindow& form, QMdiArea& area, TTreeModel& tree)
    : form_(form), area_(area), tree_(tree) {}

// Only the first match counts. For hex commands, an EditorWindow that does not serve them is
// skipped so a later frame or a new hex editor is used; a NodeEditor that is not an EditorWindow
// still matches.
QMdiSubWindow* EditorDispatch::FrameOf(const TTreeNode* node, bool forHexCommand) const {
  if (!node) return nullptr;
  for (QMdiSubWindow* frame : area_.subWindowList(QMdiArea::CreationOrder)) {
    if (EditedNode(frame) != node) continue;
    auto* editor = qobject_cast<EditorWindow*>(frame->widget());
    if (forHexCommand && editor && !editor->ServesHexCommands()) continue;
    return frame;
  }
  return nullptr;
}

// A minimized frame is restored first, then activated and raised so it sits on top.
void EditorDispatch::BringForward(QMdiSubWindow* frame) {
  if (frame->isMinimized()) frame->showNormal();
  frame->show();
  area_.setActiveSubWindow(frame);
  frame->raise();
}

EditorWindow* EditorDispatch::Launch(std::string_view key, const EditorRequest& request) {
  const EditorFactory* factory = registry_.Find(key);
  // A key without a factory, or a factory returning nullptr, places nothing.
  if (!factory) return nullptr;
  EditorWindow* window = (*factory)(*this, request);
  if (!window) return nullptr;
  Place(window);
  return window;
}

void EditorDispatch::Place(EditorWindow* window) {
  QMdiSubWindow* frame = PlaceEditorWindow(area_, window);
  if (frame) area_.setActiveSubWindow(frame);
}

void EditorDispatch::AbreHijo(TTreeNode* node) {
  if (!node) return;
  // Any existing window on the node wins, whatever its kind.
  if (QMdiSubWindow* frame = FrameOf(node, false)) {
    BringForward(frame);
    return;
  }
  EditorRequest request;
  request.node = node;
  // A child of a node whose text is "HDL" always opens in the hex editor, as stored and in
  // procedure view, whatever its own name.
  if (node->Parent() && node->Parent()->Text() == "HDL") {
    request.unpack = false;
    request.procView = true;
    Launch(kHexEditorKey, request);
    return;
  }
  Launch(EditorKeyOfName(node->Text()), request);
}

void EditorDispatch::OpenHexEditor(TTreeNode* node, bool unpack) {
  if (!node) return;
  if (QMdiSubWindow* frame = FrameOf(node, true)) {
    BringForward(frame);
    return;
  }
  EditorRequest request;
  request.node = node;
  request.unpack = unpack;
  // Procedure view needs both no unpacking and an "HDL" parent, so unpack=true gives false even
  // under "HDL".
  request.procView = !unpack && node->Parent() && node->Parent()->Text() == "HDL";
  Launch(kHexEditorKey, request);
}

std::vector<EditorWindow*> EditorDispatch::Windows() const {
  std::vector<EditorWindow*> out;
  for (QMdiSubWindow* frame : area_.subWindowList(QMdiArea::CreationOrder))
    if (auto* w = qobject_cast<EditorWindow*>(frame->widget())) out.push_back(w);
  return out;
}

bool EditorDispatch::CloseNodeEditor(TTreeNode* node) {
  if (!node) return true;
  bool allClosed = true;
  for (QMdiSubWindow* frame : area_.subWindowList(QMdiArea::CreationOrder))
    if (IsAtOrBelow(EditedNode(frame), node) && !frame->close()) allClosed = false;
  return allClosed;
}

namespace {

// What a window's answer to its close question means for a command that
// settles every window's edits: nullopt goes on to the next window; else
// the command stops, naming the window and why where Yes left its edit
// out of the image (a Cancel, the user's own choice, needs no word; nor
// does a window whose edits go elsewhere, which told why in its own box).
std::optional<shell::SettledEdits> Stop(EditorWindow& w, EditorWindow::EditsAnswer answer) {
  switch (answer) {
    case EditorWindow::EditsAnswer::Cancelled: return shell::SettledEdits{false, {}, {}};
    case EditorWindow::EditsAnswer::NotStored:
      if (!w.EditsTheImage()) return shell::SettledEdits{false, {}, {}};
      return shell::SettledEdits{false, w.CaptionText().toStdString(), w.NotStoredReason()};
    default: return std::nullopt;
  }
}

}  // namespace

shell::SettledEdits EditorDispatch::CloseAll() {
  // One window after the other, each asked once: the first that stays open
  // ends the command, and no later window is asked.
  for (QMdiSubWindow* frame : area_.subWindowList(QMdiArea::CreationOrder)) {
    // Editor windows answer through CloseAsked so their answer can name a reason; any other frame
    // is just closed, and if it refuses the command stops with no name.
    if (auto* w = qobject_cast<EditorWindow*>(frame->widget())) {
      if (const auto stop = Stop(*w, w->CloseAsked())) return *stop;
    } else if (!frame->close()) {
      return {false, {}, {}};
    }
  }
  // A frame kept after closing (one not deleted on close) must at least be hidden.
  for (QMdiSubWindow* frame : area_.subWindowList())
    if (frame->isVisible()) return {false, {}, {}};
  return {};
}

shell::SettledEdits EditorDispatch::SettleEditsBeforeSave() {
  for (EditorWindow* w : Windows()) {
    // Windows whose edits go elsewhere are never asked before a save.
    if (!w->EditsTheImage()) continue;
    if (const auto stop = Stop(*w, w->AskAboutEdits())) return *stop;
  }
  return {};
}

bool EditorDispatch::NodeInUse(const TTreeNode* node) const {
  if (!node) return false;
  for (QMdiSubWindow* frame : area_.subWindowList())
    if (IsAtOrBelow(EditedNode(frame), node)) return true;
  return false;
}

void EditorDispatch::DestroyAll() {
  // Deleting frames directly sends no close events, so no editor can ask about its edits or keep
  // itself open.
  for (QMdiSubWindow* frame : area_.findChildren<QMdiSubWindow*>()) delete frame;
}

// Any editor's change marks the whole image as modified in the main window.
void EditorDispatch::MarkImageModified() { form_.SetModified(true); }

void EditorDispatch::CambioColorPaleta(const std::string& name) {
  // Each open editor gets the notice in creation order and decides by the name whether to redraw.
  for (EditorWindow* w : Windows()) w->Redibuja(name);
}

void EditorDispatch::CambioImagen(const std::string& name) {
  for (EditorWindow* w : Windows()) w->RedibujaImagen(name);
}

void EditorDispatch::CambioIcono(const std::string& name) {
  for (EditorWindow* w : Windows()) w->RedibujaIcono(name);
}

namespace {

// The configuration as the program runs it: the check items and radio
// groups hold some settings while the program runs.
TConfiguration RunningConfiguration(MainWindow& form) {
  // A copy of the stored configuration with the menu states laid over it; the stored configuration
  // itself is not changed.
  TConfiguration now = Configuration();
  form.TakeSettingsFromMenus(now);
  return now;
}

}  // namespace

DialogFolders EditorDispatch::FileFolders() {
  TConfiguration& config = Configuration();
  // Pointers into the stored configuration, so file dialogs can update the last folders in place.
  return {&config.LastOpenedDirectory, &config.LastSavedDirectory};
}

HexEditorLayout EditorDispatch::HexLayout() {
  const TConfiguration& config = Configuration();
  return {config.BytesPerLine, config.ColumnWidth, config.HexEditorWidth};
}

// Written into the stored configuration, so the next HexLayout call returns these values.
void EditorDispatch::KeepHexLayout(const HexEditorLayout& layout) {
  TConfiguration& config = Configuration();
  config.BytesPerLine = layout.BytesPerLine;
  config.ColumnWidth = layout.ColumnWidth;
  config.HexEditorWidth = layout.Width;
}

ScriptEditorSettings EditorDispatch::ScriptSettings() {
  // The running configuration is used so that settings held only in the menus are current.
  const TConfiguration now = RunningConfiguration(form_);
  ScriptEditorSettings s;
  s.Compilator = static_cast<int>(now.Compilator);
  s.ZetraFolder = now.Zetra;
  s.ZetraDecompile = now.ZetraDecompile;
  s.ZetraCompile = now.ZetraCompile;
  s.ZetraNoComm = now.ZetraNoComm;
  s.ZetraNoTraces = now.ZetraNoTraces;
  s.ZetraMem = now.ZetraMem;
  s.HPanelWork = now.HPanelWork;
  s.ProgHPanel = now.ProgHPanel;
  s.EditorFont = now.EditorFont;
  s.MnemActivated = now.MnemActivated;
  s.GutterHidden = now.GutterHidden;
  s.ViewScriptMaxim = now.ViewScriptMaxim;
  const AppFolders& folders = Folders();
  s.ExeDir = folders.ExeDir;
  s.HighlightersDir = folders.HighlightersDir;
  // A session folder is given only when both the session name and the temp folder are non-empty;
  // otherwise SessionDir keeps its default.
  if (!SessionName().empty() && !folders.TempDir.empty()) s.SessionDir = folders.TempDir / SessionName();
  return s;
}

PanelEditorSettings EditorDispatch::PanelSettings() {
  const TConfiguration now = RunningConfiguration(form_);
  PanelEditorSettings s;
  s.PanelRGB = now.PanelRGB;
  s.GridRGB = now.GridRGB;
  s.GridDimension = now.GridDimension;
  s.PanelLarg = now.PanelLarg;
  s.PanelAlt = now.PanelAlt;
  s.LimitPanelsWith183Widgets = now.LimitPanelsWith183Widgets;
  s.GridActivated = now.GridActivated;
  s.ElementRel = now.ElementRel;
  return s;
}

std::string EditorDispatch::CommandCaption(const std::string& name) const {
  const QString qname = QString::fromStdString(name);
  // Actions are looked up before menus; a name matching neither gives an empty caption.
  if (QAction* a = form_.Action(qname)) return a->text().toStdString();
  if (QMenu* m = form_.Menu(qname)) return m->title().toStdString();
  return {};
}

// Editors opening a node go through AbreHijo, so a window already editing it is reused.
void EditorDispatch::OpenEditor(TTreeNode* node) { AbreHijo(node); }

}  // namespace vespera::ui
