// The main window's side of the editor windows: the registry that the
// window libraries fill, opening a node in the editor of its key or
// bringing forward the window that already edits it (AbreHijo), the hex
// commands, closing the windows bound to a node, the change notices, and
// the EditorHost through which every editor reaches the main window.
//
// Editor windows sit in the main window's MDI area, each in a frame that
// is deleted when it closes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "uikit/EditorHost.h"
#include "uikit/EditorRegistry.h"

class QMdiArea;
class QMdiSubWindow;

namespace vespera::shell {
struct SettledEdits;
}

namespace vespera::ui {

class EditorWindow;
class MainWindow;

class EditorDispatch : public EditorHost {
 public:
  EditorDispatch(MainWindow& form, QMdiArea& area, TTreeModel& tree);

  EditorRegistry& Registry() { return registry_; }
  const EditorRegistry& Registry() const { return registry_; }

  // AbreHijo: with a node, shows the window that already edits it, or
  // opens the hex editor on a procedure under "HDL" (as stored, procedure
  // view), or the editor of the node's extension key; a key without an
  // editor opens nothing.
  void AbreHijo(TTreeNode* node);
  // The hex commands on `node`: a window that edits it (the still viewer
  // excepted) comes forward; else the hex editor opens, unpacked or as stored.
  void OpenHexEditor(TTreeNode* node, bool unpack);
  // Runs the factory of `key` and shows its window; nullptr when there is
  // no factory or the window declined.
  EditorWindow* Launch(std::string_view key, const EditorRequest& request);
  // Places a window made elsewhere (a listing window) in the area and shows it.
  void Place(EditorWindow* window);

  // The open editor windows, in creation order.
  std::vector<EditorWindow*> Windows() const;

  // Closes every window bound to `node` or to a node below it (each asks
  // its own question); true when none remains.
  bool CloseNodeEditor(TTreeNode* node);
  // Closes every window, in creation order, each asking its own close
  // question once; the first window that stays open (Cancel, or Yes that
  // left its edit unstored) ends it, no later window asked: not settled
  // then, naming that window and why as SettleEditsBeforeSave does.
  shell::SettledEdits CloseAll();
  // Before the image is saved: every window whose edits go into the image
  // asks about the edit it holds, as it does when it closes (Yes stores it,
  // No leaves it out of the save), in creation order; not settled as soon
  // as one is answered Cancel, or Yes leaves its edit unstored (that
  // window's caption and its reason given): nothing is to be saved then.
  shell::SettledEdits SettleEditsBeforeSave();
  // True when a window edits `node` or a node below it.
  bool NodeInUse(const TTreeNode* node) const;
  // Deletes every window at once, without questions (before the tree goes).
  void DestroyAll();

  // ---- EditorHost ----
  TTreeModel& Tree() override { return tree_; }
  void MarkImageModified() override;
  void CambioColorPaleta(const std::string& name) override;
  void CambioImagen(const std::string& name) override;
  void CambioIcono(const std::string& name) override;
  DialogFolders FileFolders() override;
  HexEditorLayout HexLayout() override;
  void KeepHexLayout(const HexEditorLayout& layout) override;
  ScriptEditorSettings ScriptSettings() override;
  PanelEditorSettings PanelSettings() override;
  std::string CommandCaption(const std::string& name) const override;
  void OpenEditor(TTreeNode* node) override;
  bool NodeInEditor(const TTreeNode* node) const override { return NodeInUse(node); }

 private:
  // The frame of the first window bound to `node` (for the hex commands,
  // not a still viewer); nullptr when none.
  QMdiSubWindow* FrameOf(const TTreeNode* node, bool forHexCommand) const;
  void BringForward(QMdiSubWindow* frame);

  MainWindow& form_;
  QMdiArea& area_;
  TTreeModel& tree_;
  EditorRegistry registry_;
};

}  // namespace vespera::ui
