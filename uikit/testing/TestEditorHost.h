// An EditorHost for window tests of editors, without the main window: it
// holds an MDI area in which the windows it opens sit as in the program,
// records what the editors ask of the main window, and passes the change
// notices to its open windows as the main window does.
//
//   TTreeModel tree;  ... build the nodes ...
//   TestEditorHost host(tree);
//   auto* w = host.Open(registry, node);      // through a registry, or
//   auto* w = host.Place(new PaletteEditorWindow(...));    // a window made by hand
//   ... click by object name, then check host.imageModified, host.notices ...
#pragma once

#include <QMdiArea>
#include <memory>
#include <string>
#include <vector>

#include "uikit/EditorHost.h"
#include "uikit/EditorRegistry.h"
#include "uikit/EditorWindow.h"

namespace vespera::ui::testing {

class TestEditorHost : public EditorHost {
 public:
  struct Notice {
    std::string kind;  // "palette", "image" or "icons"
    std::string name;
    bool operator==(const Notice&) const = default;
  };

  explicit TestEditorHost(TTreeModel& tree);
  ~TestEditorHost() override;

  // Opens `node` with the factory of its extension key in `registry`;
  // nullptr when none is registered or the window declined.
  EditorWindow* Open(const EditorRegistry& registry, TTreeNode* node);
  // Puts a window into the MDI area and shows it; returns it (nullptr for nullptr).
  EditorWindow* Place(EditorWindow* window);
  // The open editor windows, in creation order.
  std::vector<EditorWindow*> Windows() const;
  QMdiArea& Area() { return *area_; }

  TTreeModel& Tree() override { return tree_; }
  void MarkImageModified() override { imageModified = true; }
  void CambioColorPaleta(const std::string& name) override;
  void CambioImagen(const std::string& name) override;
  void CambioIcono(const std::string& name) override;
  DialogFolders FileFolders() override { return {&lastOpenedDirectory, &lastSavedDirectory}; }
  HexEditorLayout HexLayout() override { return hexLayout; }
  void KeepHexLayout(const HexEditorLayout& layout) override { hexLayout = layout; }
  ScriptEditorSettings ScriptSettings() override { return scripts; }
  PanelEditorSettings PanelSettings() override { return panels; }
  std::string CommandCaption(const std::string& name) const override;
  void OpenEditor(TTreeNode* node) override { openRequests.push_back(node); }
  bool NodeInEditor(const TTreeNode* node) const override;

  bool imageModified = false;
  std::vector<Notice> notices;
  std::vector<TTreeNode*> openRequests;
  // The settings handed out; a closing hex editor's layout is kept in `hexLayout`.
  ScriptEditorSettings scripts;
  PanelEditorSettings panels;
  HexEditorLayout hexLayout;
  std::string lastOpenedDirectory;
  std::string lastSavedDirectory;

 private:
  TTreeModel& tree_;
  std::unique_ptr<QMdiArea> area_;
};

}  // namespace vespera::ui::testing
