// The editor windows of objects_ui, registered by the extension keys they
// open: ".lu" palette (PaletteEditorWindow), ".im" image (ImageEditorWindow), ".ic" icon library
// (IconLibraryWindow), ".fn" MPEG-2 still (StillViewerWindow), ".mp" text strings (StringsEditorWindow),
// ".pa" panel (PanelEditorWindow) and the hex editor's key (HexEditorWindow). The main window
// calls this once.
#pragma once

namespace vespera::ui {

class EditorRegistry;

void RegisterObjectEditors(EditorRegistry& registry);

}  // namespace vespera::ui
