// The file dialogs of the windows, through the Prompter: they start in the
// folders the settings remember (LastOpenedDirectory for opening,
// LastSavedDirectory for saving). The firmware tool windows remember the
// folder a file was chosen in; the object editors only read the two
// settings (they pass `remember` false).
#pragma once

#include <string>

namespace vespera::ui {

// Pointers to the two remembered folders of the settings; either may be
// nullptr (the dialog then starts where the system puts it).
struct DialogFolders {
  std::string* LastOpenedDirectory = nullptr;
  std::string* LastSavedDirectory = nullptr;
};

// What a dialog shows: the filter rows ("Text|*.txt|All|*.*"), the row it
// starts on (1-based), the default extension and the proposed file name.
struct DialogSpec {
  std::string filter;
  int filterIndex = 1;
  std::string defaultExt;
  std::string fileName;
};

// Asks for a file to open, starting in LastOpenedDirectory; "" when
// cancelled or no name was given. `filterIndex` receives the row the user
// ended on. With `remember` the chosen file's folder becomes LastOpenedDirectory.
std::string ChooseOpenFile(const DialogFolders& folders, const DialogSpec& spec, int* filterIndex = nullptr,
                           bool remember = false);
// The same for a file to save, starting in LastSavedDirectory.
std::string ChooseSaveFile(const DialogFolders& folders, const DialogSpec& spec, bool remember = false);

// Asks for a BMP file (filter message 39, default extension "bmp") to
// open or to save; "" when cancelled.
std::string ChooseBmpToOpen(const DialogFolders& folders);
std::string ChooseBmpToSave(const DialogFolders& folders);

// Asks for a text file (filter message 310, default extension "txt",
// starting in LastSavedDirectory) and writes `text` to it; remembers the
// folder. False when cancelled or not written (the failure is told).
bool SaveLogText(const DialogFolders& folders, const std::string& text);

}  // namespace vespera::ui
