// What an editor window may ask of the main window, and all it may ask:
// the workspace tree, the image's unsaved-changes flag, the change notices
// to the other open editors, the settings of each kind of editor, the
// captions of the main window's commands, and opening another node in its
// editor. The main window implements it; window tests use
// uikit/testing/TestEditorHost.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/messages/EditorFont.h"
#include "uikit/FileDialogs.h"

namespace vespera {
class TTreeModel;
class TTreeNode;
}  // namespace vespera

namespace vespera::ui {

// The settings editors read, each family's in its own small struct, as
// they stand when the host is asked (the check items of the main window
// included). Read them when they are needed; do not keep them.

// The hex editor's layout: bytes per row, bytes per column group, window
// width (0 or less: the editor's own).
struct HexEditorLayout {
  std::uint8_t BytesPerLine = 16;
  std::uint8_t ColumnWidth = 2;
  std::int32_t Width = 600;
};

// Scripts: the compiler kind checked (1 built-in, 3 Glimmet, 4 Zetra), the
// folder of the Zetra program, its option words, the HPanel tool, the
// editor's font and check items, and the folders of the program: the
// program folder, "Highlighters" and this run's session folder ("" until
// one is claimed).
struct ScriptEditorSettings {
  int Compilator = 1;
  std::string ZetraFolder;
  std::string ZetraDecompile, ZetraCompile, ZetraNoComm, ZetraNoTraces, ZetraMem;
  std::string HPanelWork, ProgHPanel;
  TEditorFont EditorFont;
  bool MnemActivated = true;    // MnemonicsAttivati1
  bool GutterHidden = false;    // Gutternascosto1
  bool ViewScriptMaxim = false; // VisualizzafinestraEditormassimizzata1
  std::filesystem::path ExeDir, HighlightersDir, SessionDir;
};

// Panels.
struct PanelEditorSettings {
  std::string PanelRGB = "000000";  // blue, green, red
  std::string GridRGB = "FFFFFF";
  int GridDimension = 1;
  int PanelLarg = 576;
  int PanelAlt = 486;
  bool LimitPanelsWith183Widgets = false;  // Limitarpanelescon183elementos1
  bool GridActivated = false;              // Grigliaattiva1
  bool ElementRel = true;                  // ElRelPan1
};

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // The workspace tree of the open image (the palette chooser walks it).
  virtual TTreeModel& Tree() = 0;
  // Enables the main window's Save command (Salva1, ToolButton2): an
  // editor stored into its node.
  virtual void MarkImageModified() = 0;
  // The change notices, sent after a store: the name goes to every open
  // editor, which decides whether it concerns it. Palette and image:
  // "module:file"; icon library: the file's node text.
  virtual void CambioColorPaleta(const std::string& name) = 0;
  virtual void CambioImagen(const std::string& name) = 0;
  virtual void CambioIcono(const std::string& name) = 0;
  // The two folders the file dialogs start in (the object editors only read them).
  virtual DialogFolders FileFolders() = 0;
  // The hex editor's layout; a closing hex editor keeps its own for the next.
  virtual HexEditorLayout HexLayout() = 0;
  virtual void KeepHexLayout(const HexEditorLayout& layout) = 0;
  virtual ScriptEditorSettings ScriptSettings() = 0;
  virtual PanelEditorSettings PanelSettings() = 0;
  // The text of a main-window menu item or menu by its design name
  // ("Edicin1", "Buscar1", "Coloregriglia1" ...), "&" included; "" when unknown.
  virtual std::string CommandCaption(const std::string& name) const = 0;
  // Opens `node` in its editor, or brings forward the window that edits it.
  virtual void OpenEditor(TTreeNode* node) = 0;
  // True while an editor window is open on `node` or a node below it: a
  // store into it now would be overwritten by that window's own store.
  virtual bool NodeInEditor(const TTreeNode* node) const = 0;
};

}  // namespace vespera::ui
