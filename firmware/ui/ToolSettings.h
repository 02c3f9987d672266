// What the firmware tool windows need of the program around them: the
// folders their file dialogs start in and the firmware kind last picked in
// the open dialog. The main window points these at its settings; tests at
// their own strings. The text and dialog helpers they use are uikit's.
#pragma once

#include <cstdint>
#include <string>

#include "uikit/FileDialogs.h"
#include "uikit/UiText.h"

namespace vespera::ui {

struct ToolSettings : DialogFolders {
  std::uint8_t* LastFirmwareTypeOpened = nullptr;
};

// Asks for a file to open with `filter`, starting in LastOpenedDirectory
// on row `initialFilterIndex`; "" when cancelled. `filterIndex` receives
// the row the user ended on.
std::string ChooseOpenFile(const ToolSettings& settings, const std::string& filter, int* filterIndex = nullptr,
                           int initialFilterIndex = 1);

}  // namespace vespera::ui
