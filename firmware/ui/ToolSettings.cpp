#include "firmware/ui/ToolSettings.h"
#include "base/messages/MessageIds.h"

#include <filesystem>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"

namespace vespera::ui {

namespace {

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }
}  // namespace

QString MsgText(int messageId) { return QString::fromStdString(Msg(messageId)); }

QString Latin1Text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool SaveLogText(const ToolSettings& settings, const std::string& text) {
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.filter = Msg(kMsgTextFileFilter);
  request.filterIndex = 1;
  request.defaultExt = "txt";
  if (settings.LastSavedDirectory) request.initialDir = *settings.LastSavedDirectory;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  if (!choice.accepted || choice.path().empty()) return false;
  std::string error;
  if (!WriteFileReplacing(choice.path(), text, &error)) {
    ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {choice.path()}) + "\r\n" + error);
    return false;
  }
  if (settings.LastSavedDirectory) *settings.LastSavedDirectory = FolderOf(choice.path());
  return true;
}

std::string ChooseOpenFile(const ToolSettings& settings, const std::string& filter, int* filterIndex,
                           int initialFilterIndex) {
  FileRequest request;
  request.mode = FileRequest::Mode::Open;
  request.filter = filter;
  request.filterIndex = initialFilterIndex;
  if (settings.LastOpenedDirectory) request.initialDir = *settings.LastOpenedDirectory;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  if (!choice.accepted || choice.path().empty()) return {};
  if (filterIndex) *filterIndex = choice.filterIndex;
  return choice.path();
}

}  // namespace vespera::ui
