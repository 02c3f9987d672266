// Where Vespera finds and keeps its files.
//
// ExeDir is the folder of the running program; "INIs" and "Highlighters"
// sit beside it. When that folder can be written, "Temp" and Vespera.ini are
// there too ("INIs/Vespera.ini"). When it cannot (an installed copy),
// "Temp" goes to the user's cache folder and Vespera.ini is read from and
// written to the user's configuration folder; until the user has one, the
// shipped INIs/Vespera.ini is read.
#pragma once

#include <filesystem>
#include <string>

namespace vespera::shell {

struct AppFolders {
  std::filesystem::path ExeDir;             // program folder
  std::filesystem::path INIsDir;            // ExeDir/INIs
  std::filesystem::path HighlightersDir;    // ExeDir/Highlighters
  std::filesystem::path TempDir;            // session folders live here
  std::filesystem::path ConfigFile;         // Vespera.ini, read and written
  std::filesystem::path ShippedConfigFile;  // INIs/Vespera.ini, read while ConfigFile is absent

  // ExeDir as text with a trailing separator (the default of the settings
  // that remember a folder).
  std::string ExeDirText() const;
  // The file Vespera.ini is read from: ConfigFile, or the shipped one while
  // ConfigFile does not exist.
  std::filesystem::path ConfigFileToRead() const;
};

// The folders for a program in `exeDir`. `userConfigDir` and `userCacheDir`
// are the user's configuration and cache folders (the "Vespera" folder is
// made inside them); they are used only when `exeDirWritable` is false.
AppFolders ResolveAppFolders(const std::filesystem::path& exeDir, bool exeDirWritable,
                             const std::filesystem::path& userConfigDir,
                             const std::filesystem::path& userCacheDir);

// The folders of this run: the running program's folder, the XDG
// configuration and cache folders of the user.
AppFolders DefaultAppFolders();

// The folder of the running program (from /proc/self/exe).
std::filesystem::path ExecutableFolder();
// True when a file can be created in `folder`.
bool IsFolderWritable(const std::filesystem::path& folder);

// The folders of the running program, set once at start-up.
AppFolders& Folders();

}  // namespace vespera::shell
