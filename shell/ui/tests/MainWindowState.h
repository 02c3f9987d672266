// Set-up and tear-down shared by the main-window tests: every test starts
// from default messages and settings, an empty still-file list and, where
// it needs one, its own program folder; the window and the open image are
// released afterwards so that no test sees another's state.
#pragma once

#include <filesystem>
#include <memory>

#include "base/messages/LangMessages.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "shell/core/SessionFolder.h"
#include "shell/ui/MainWindow.h"

namespace vespera::ui::testing {

// Default messages and settings and no still files.
inline void ResetWindowSettings() {
  ResetMessagesToDefaults();
  shell::Configuration() = shell::TConfiguration{};
  StillFileList.clear();
}

// Makes `programDir` (given an INIs folder) the program folder, with its
// own configuration and cache folders, and leaves no session open.
inline void UseProgramFolder(const std::filesystem::path& programDir) {
  std::filesystem::create_directories(programDir / "INIs");
  shell::Folders() = shell::ResolveAppFolders(programDir, true, programDir / "config", programDir / "cache");
  shell::SessionName().clear();
}

// Closes the window before the image it may still point at.
inline void ReleaseWindow(std::unique_ptr<MainWindow>& form) {
  form.reset();
  delete CurrentFirmware;
  CurrentFirmware = nullptr;
}

}  // namespace vespera::ui::testing
