/*
 * Registers each object editor window with the editor registry under its key, as a factory called
 * with the host and the request.
 */
#include "objects/ui/ObjectEditors.h"

#include "objects/ui/PaletteEditorWindow.h"
#include "objects/ui/ImageEditorWindow.h"
#include "objects/ui/IconLibraryWindow.h"
#include "objects/ui/StringsEditorWindow.h"
#include "objects/ui/HexEditorWindow.h"
#include "objects/ui/PanelEditorWindow.h"
#include "objects/ui/StillViewerWindow.h"
#include "uikit/EditorRegistry.h"

namespace vespera::ui {

void RegisterObjectEditors(EditorRegistry& registry) {
  // Each factory passes only the request's node, except the hex editor's, which gets the whole
  // request; each returns what its Create returns.
  registry.Register(".lu", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return PaletteEditorWindow::Create(host, r.node);
  });
  registry.Register(".im", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return ImageEditorWindow::Create(host, r.node);
  });
  registry.Register(".ic", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return IconLibraryWindow::Create(host, r.node);
  });
  registry.Register(".fn", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return StillViewerWindow::Create(host, r.node);
  });
  registry.Register(".mp", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return StringsEditorWindow::Create(host, r.node);
  });
  registry.Register(std::string(kHexEditorKey), [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return HexEditorWindow::Create(host, r);
  });
  registry.Register(".pa", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return PanelEditorWindow::Create(host, r.node);
  });
}

}  // namespace vespera::ui
