/*
 * Loads everything the program reads at start, in order: settings, the language, the tool options,
 * variable types and the instruction table. The language is loaded right after the settings, so
 * the error boxes shown by the later steps use its messages. A failed step shows its error and the
 * next steps still run. The main-window texts are returned for the window to apply.
 */
#include "shell/core/Startup.h"

#include <system_error>

#include "base/tables/InstructionTable.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/VariableTypes.h"
#include "shell/core/ZetraOptions.h"

namespace vespera::shell {

MainWindowTexts LoadConfiguration(const AppFolders& folders, TConfiguration& config) {
  ReadSettings(folders, config);
  MainWindowTexts texts = LoadLanguage(config.LanguageUsedRead, config, folders);

  std::error_code ec;
  // Clearing first means a missing ZetraOpt.ini leaves an empty list rather than an earlier one.
  ZetraOptionList.clear();
  const auto options = folders.INIsDir / "ZetraOpt.ini";
  // A missing options file is not an error; only a file that exists but fails to load is reported.
  if (std::filesystem::exists(options, ec)) {
    std::string reason;
    if (!LoadZetraOptionList(options, &reason))
      ShowError(kMsgCannotOpenFileReason, FormatMsg(kMsgCannotOpenFileReason, {options.string(), reason}));
  }

  LoadVariableTypes(folders.INIsDir / "Var.ini");

  // Reset before loading, so a failed load leaves no earlier instructions; the completion lists
  // are built only from a table that loaded.
  ResetInstructionTable();
  ClearCompletionLists();
  const InstructionLoadResult loaded = LoadInstructionTable(folders.INIsDir / "asm_inst.ini");
  if (loaded.ok)
    BuildCompletionLists();
  else
    ShowError(loaded.messageId, loaded.error);
  return texts;
}

}  // namespace vespera::shell
