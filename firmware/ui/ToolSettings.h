// What the firmware tool windows need of the program around them: the
// folders their file dialogs start in and remember, and the firmware kind
// last picked in the open dialog. The main window points these at its
// settings; tests at their own strings.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace vespera::ui {

struct ToolSettings {
  std::string* LastOpenedDirectory = nullptr;
  std::string* LastSavedDirectory = nullptr;
  std::uint8_t* LastFirmwareTypeOpened = nullptr;
};

// A message-table text (UTF-8) for a control.
QString MsgText(int messageId);
// An 8-bit name from an image or a table file, shown through Latin-1.
QString Latin1Text(const std::string& bytes);

// Asks for a text file (filter message 310, default extension "txt",
// starting in LastSavedDirectory) and writes `text` to it; remembers the
// folder. False when cancelled or not written (the failure is told).
bool SaveLogText(const ToolSettings& settings, const std::string& text);
// Asks for a file to open with `filter`, starting in LastOpenedDirectory;
// "" when cancelled. `filterIndex` receives the row the user ended on.
std::string ChooseOpenFile(const ToolSettings& settings, const std::string& filter, int* filterIndex = nullptr,
                           int initialFilterIndex = 1);

}  // namespace vespera::ui
