/*
 * Wraps the prompter's file chooser. ChooseOpenFile and ChooseSaveFile copy a DialogSpec into a
 * FileRequest, start it in the remembered open or save folder, and return the chosen path. The BMP
 * and log-text helpers build their specs from message-table filters, and SaveLogText then writes
 * the text and records its folder.
 */
#include "uikit/FileDialogs.h"

#include <filesystem>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera::ui {

namespace {
std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

std::string Choose(FileRequest::Mode mode, std::string* folder, const DialogSpec& spec, int* filterIndex,
                   bool remember) {
  FileRequest request;
  request.mode = mode;
  request.filter = spec.filter;
  request.filterIndex = spec.filterIndex;
  request.defaultExt = spec.defaultExt;
  request.fileName = spec.fileName;
  if (folder) request.initialDir = *folder;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  // A cancelled dialog or an empty path returns "" and leaves both the caller's filter index and
  // the remembered folder as they were.
  if (!choice.accepted || choice.path().empty()) return {};
  if (filterIndex) *filterIndex = choice.filterIndex;
  // The folder changes only when the caller asks for it and passed one; a bare file name with no
  // directory part gives an empty folder.
  if (remember && folder) *folder = FolderOf(choice.path());
  return choice.path();
}
}  // namespace

std::string ChooseOpenFile(const DialogFolders& folders, const DialogSpec& spec, int* filterIndex, bool remember) {
  return Choose(FileRequest::Mode::Open, folders.LastOpenedDirectory, spec, filterIndex, remember);
}

std::string ChooseSaveFile(const DialogFolders& folders, const DialogSpec& spec, bool remember) {
  return Choose(FileRequest::Mode::Save, folders.LastSavedDirectory, spec, nullptr, remember);
}

namespace {
DialogSpec BmpSpec() {
  DialogSpec spec;
  spec.filter = Msg(kMsgBmpFilter);
  spec.defaultExt = "bmp";
  return spec;
}
}  // namespace

std::string ChooseBmpToOpen(const DialogFolders& folders) { return ChooseOpenFile(folders, BmpSpec()); }

std::string ChooseBmpToSave(const DialogFolders& folders) { return ChooseSaveFile(folders, BmpSpec()); }

bool SaveLogText(const DialogFolders& folders, const std::string& text) {
  DialogSpec spec;
  spec.filter = Msg(kMsgTextFileFilter);
  spec.defaultExt = "txt";
  const std::string path = ChooseSaveFile(folders, spec);
  if (path.empty()) return false;
  std::string error;
  if (!WriteFileReplacing(path, text, &error)) {
    ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {path}) + "\r\n" + error);
    return false;
  }
  // The save folder is recorded here only after a successful write, because ChooseSaveFile was
  // called without `remember`; a failed write leaves it unchanged.
  if (folders.LastSavedDirectory) *folders.LastSavedDirectory = FolderOf(path);
  return true;
}

}  // namespace vespera::ui
