// The registry of editor windows by extension key. A window library
// registers a factory for each key it opens (objects_ui: ".lu", ".im",
// ".ic", ...; scripts_ui: ".cl", ".cp", ".ap"), and the main window opens a
// node with the factory of its key; the new-object commands are enabled
// once their kind's key has a factory.
//
// The key of a file is the three characters that end one before the last
// character of its name, lower-cased: ".pa" for menu.pan and MENU.PAZ,
// ".fn" for a still (.fnu). The hex editor, which the main window opens by
// command and for the procedures under "HDL" rather than by extension,
// registers under kHexEditorKey.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {
class TTreeNode;
}

namespace vespera::ui {

class EditorHost;
class EditorWindow;

inline constexpr std::string_view kHexEditorKey = "hex";

// What a window is opened on, with the options some windows take.
struct EditorRequest {
  TTreeNode* node = nullptr;
  bool unpack = true;     // hex editor: the unpacked bytes (false: as stored)
  bool procView = false;  // hex editor: the procedure view of an "HDL" node
};

// Creates the window for a request, without a parent and not yet shown
// (the host places and shows it). Returns nullptr when the window declines
// to open (a palette of the wrong length); it has then told the user why.
using EditorFactory = std::function<EditorWindow*(EditorHost& host, const EditorRequest& request)>;

class EditorRegistry {
 public:
  // Registers the factory of `key`; registering a key again replaces it.
  void Register(std::string key, EditorFactory factory);
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // The factory of `key`; nullptr when none is registered.
  const EditorFactory* Find(std::string_view key) const;
  std::vector<std::string> Keys() const;

 private:
  std::map<std::string, EditorFactory, std::less<>> factories_;
};

// The extension key of a node text (see above); "" for a text of fewer
// than 4 characters, which has no extension key.
std::string EditorKeyOfName(std::string_view text);

}  // namespace vespera::ui
