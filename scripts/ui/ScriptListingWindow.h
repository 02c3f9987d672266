// The script editor's window over a whole-image listing (ScriptEditors.h):
// the text, search, bookmarks and printing of ScriptEditorWindow with no script, so
// no message list, compile, store or view switch. Its caption names the
// firmware (and " - CCC" or " - VAR"); Yes to "Save changes?" writes the
// lines with CR LF ends back to the listing file, or, for the text of all
// scripts, to a text file the user chooses. The window keeps its design
// name "Form17".
#pragma once

#include "scripts/ui/ScriptEditors.h"
#include "scripts/ui/ScriptEditorWindow.h"

namespace vespera::ui {

class ScriptListingWindow : public ScriptEditorWindow {
  Q_OBJECT

 public:
  // nullptr (the user told why) when the listing file cannot be read.
  static ScriptListingWindow* Open(EditorHost& host, ScriptListingRequest request);
  ~ScriptListingWindow() override;

  QString CaptionText() const override;
  ScriptListingKind Kind() const { return request_.Kind; }
  // Its edits go into the listing file, never into the image.
  bool EditsTheImage() const override { return false; }

 protected:
  bool StoreModel() override { return false; }  // a listing has no node to store into
  bool SaveOnClose() override;
  std::string PrintTitle() const override;

 private:
  ScriptListingWindow(EditorHost& host, ScriptListingRequest request);

  ScriptListingRequest request_;
};

}  // namespace vespera::ui
