// The editor windows of scripts_ui, registered by the extension keys they
// open: ".cp" script (ScriptEditorWindow: ".cpi", ".cpz"), ".cl" class (ClassEditorWindow) and
// ".ap" application (ApplicationEditorWindow); and the whole-image listing windows, which
// have no key: the job that makes a listing opens one here. The main
// window reaches them only through this header.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vespera {
class TTreeNode;
}

namespace vespera::ui {

class EditorHost;
class EditorRegistry;
class EditorWindow;

void RegisterScriptEditors(EditorRegistry& registry);

// A whole-image listing: the text of every decompiled script (AllScripts,
// lines handed over), or the ".ccc" or ".var" listing file of Zetra's
// whole-image decompile, which "Save changes?" writes back.
enum class ScriptListingKind { AllScripts = 0, Ccc = 1, Var = 2 };
struct ScriptListingRequest {
  ScriptListingKind Kind = ScriptListingKind::AllScripts;
  std::string FirmwareName;        // the caption names it
  std::filesystem::path File;      // Ccc, Var: read now, written by "Save changes?"
  std::vector<std::string> Lines;  // AllScripts: the text shown
  TTreeNode* Node = nullptr;       // AllScripts: the image root (nodoAbierto)
  std::function<void()> OnClosed;  // runs when the window goes (CccListingOpen, VarListingOpen)
};
// The listing window, not yet placed; nullptr (the user told why) when the
// listing file cannot be read.
EditorWindow* OpenScriptListing(EditorHost& host, ScriptListingRequest request);

}  // namespace vespera::ui
