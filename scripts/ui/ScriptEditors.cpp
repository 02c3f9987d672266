#include "scripts/ui/ScriptEditors.h"

#include "scripts/ui/ScriptListingWindow.h"
#include "scripts/ui/TForm16.h"
#include "scripts/ui/TForm17.h"
#include "scripts/ui/TForm18.h"
#include "uikit/EditorRegistry.h"

namespace vespera::ui {

void RegisterScriptEditors(EditorRegistry& registry) {
  registry.Register(
      ".cp", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return TForm17::Create(host, r.node); });
  registry.Register(
      ".cl", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return TForm16::Create(host, r.node); });
  registry.Register(
      ".ap", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return TForm18::Create(host, r.node); });
}

EditorWindow* OpenScriptListing(EditorHost& host, ScriptListingRequest request) {
  return ScriptListingWindow::Open(host, std::move(request));
}

}  // namespace vespera::ui
