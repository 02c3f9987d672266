/*
 * Registers one factory per extension key, each building the script, class or application editor
 * window for the request's node, and hands listing requests straight on to
 * ScriptListingWindow::Open.
 */
#include "scripts/ui/ScriptEditors.h"

#include "scripts/ui/ScriptListingWindow.h"
#include "scripts/ui/ClassEditorWindow.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "scripts/ui/ApplicationEditorWindow.h"
#include "uikit/EditorRegistry.h"

namespace vespera::ui {

void RegisterScriptEditors(EditorRegistry& registry) {
  registry.Register(
      ".cp", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return ScriptEditorWindow::Create(host, r.node); });
  registry.Register(
      ".cl", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return ClassEditorWindow::Create(host, r.node); });
  registry.Register(
      ".ap", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return ApplicationEditorWindow::Create(host, r.node); });
}

// The request is moved on whole, so its lines and OnClosed callback travel with it into the
// window.
EditorWindow* OpenScriptListing(EditorHost& host, ScriptListingRequest request) {
  return ScriptListingWindow::Open(host, std::move(request));
}

}  // namespace vespera::ui
