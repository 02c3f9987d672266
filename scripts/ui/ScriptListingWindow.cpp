/*
 * Shows a whole-image listing in the script editor window and writes it back when the user agrees
 * to save. Open reads the listing file for the Ccc and Var kinds, or takes the handed-over lines
 * for AllScripts, then builds the window and fills it. SaveOnClose writes the editor's lines with
 * CR LF ends, either to the listing file or to a text file the user picks. The request's OnClosed
 * callback runs when the window is destroyed.
 */
#include "scripts/ui/ScriptListingWindow.h"

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/TextLines.h"
#include "scripts/ui/ScriptEditControl.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/UiText.h"

namespace vespera::ui {

// Only AllScripts passes its root node to the base. request is read for the base before request_
// moves it, which the base-before-member order of initialization guarantees.
ScriptListingWindow::ScriptListingWindow(EditorHost& host, ScriptListingRequest request)
    : ScriptEditorWindow(host, request.Kind == ScriptListingKind::AllScripts ? request.Node : nullptr),
      request_(std::move(request)) {}

ScriptListingWindow::~ScriptListingWindow() {
  // Runs only when a callback was given.
  if (request_.OnClosed) request_.OnClosed();
}

ScriptListingWindow* ScriptListingWindow::Open(EditorHost& host, ScriptListingRequest request) {
  // The lines are taken out before the request is moved into the window; the Ccc and Var kinds
  // replace them with the file's lines.
  std::vector<std::string> lines = std::move(request.Lines);
  if (request.Kind != ScriptListingKind::AllScripts) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(request.File, bytes, &error)) {
      // The message names the file and the read error, and no window is made.
      ShowError(kMsgListingNotOpened, FormatMsg(kMsgListingNotOpened, {request.File.string(), error}));
      return nullptr;
    }
    lines = SplitLines(bytes);
  }
  auto* w = new ScriptListingWindow(host, std::move(request));
  // Text first, then command states, which hide what a listing lacks, then the texts.
  w->ShowText(lines);
  w->UpdateCommandStates();
  w->CambiaIdioma();
  return w;
}

QString ScriptListingWindow::CaptionText() const {
  QString caption = MsgText(kMsgScriptEditor) + " - " + Latin1Text(request_.FirmwareName);
  if (request_.Kind == ScriptListingKind::Ccc) caption += " - CCC";
  if (request_.Kind == ScriptListingKind::Var) caption += " - VAR";
  return caption;
}

// A listing has no script node under a module: its title is its caption.
std::string ScriptListingWindow::PrintTitle() const { return Latin1Bytes(CaptionText()); }

bool ScriptListingWindow::SaveOnClose() {
  // Ccc and Var write back to their own file; AllScripts asks for a file first, and a cancelled
  // dialog (an empty choice) returns false without writing.
  std::filesystem::path file = request_.File;
  if (request_.Kind == ScriptListingKind::AllScripts) {
    DialogSpec spec;
    spec.filter = Msg(kMsgTextFileFilter);
    spec.defaultExt = "txt";
    const std::string chosen = ChooseSaveFile(Host().FileFolders(), spec);
    if (chosen.empty()) return false;
    file = chosen;
    // "out" becomes "out.txt", while "out.log" is kept as it is.
    if (file.extension().empty()) file += ".txt";  // only when it has none
  }
  std::string error;
  if (!WriteFileReplacing(file, JoinCrLf(Editor().Lines()), &error)) {
    // A failed write names the file and the reason, then returns false.
    ShowError(kMsgListingNotWritten, FormatMsg(kMsgListingNotWritten, {file.string(), error}));
    return false;
  }
  return true;
}

}  // namespace vespera::ui
