// The editor windows of objects_ui, registered by the extension keys they
// open: ".lu" palette (TForm3), ".im" image (TForm4), ".ic" icon library
// (TForm5), ".fn" MPEG-2 still (TViewForm), ".mp" text strings (TForm6),
// ".pa" panel (TForm9) and the hex editor's key (TForm7). The main window
// calls this once.
#pragma once

namespace vespera::ui {

class EditorRegistry;

void RegisterObjectEditors(EditorRegistry& registry);

}  // namespace vespera::ui
