/*
 * Works out where the program's files live. DefaultAppFolders finds the executable's folder
 * through /proc/self/exe, tests whether that folder can be written and takes the user's XDG
 * configuration and cache folders. ResolveAppFolders then builds every path from those inputs
 * without touching the file system. The result is kept in the single static object that Folders
 * returns; it holds empty paths until a caller assigns it.
 */
#include "shell/core/AppFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace vespera::shell {

std::string AppFolders::ExeDirText() const {
  std::string s = ExeDir.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::filesystem::path AppFolders::ConfigFileToRead() const {
  std::error_code ec;
  // The existence test runs only when the two paths differ. An error from exists counts as absent,
  // so a user file that is missing or cannot be checked falls back to the shipped one.
  if (ConfigFile != ShippedConfigFile && !std::filesystem::exists(ConfigFile, ec)) return ShippedConfigFile;
  return ConfigFile;
}

AppFolders ResolveAppFolders(const std::filesystem::path& exeDir, bool exeDirWritable,
                             const std::filesystem::path& userConfigDir,
                             const std::filesystem::path& userCacheDir) {
  AppFolders f;
  f.ExeDir = exeDir;
  f.INIsDir = exeDir / "INIs";
  f.HighlightersDir = exeDir / "Highlighters";
  f.ShippedConfigFile = f.INIsDir / "Vespera.ini";
  if (exeDirWritable) {
    f.TempDir = exeDir / "Temp";
    f.ConfigFile = f.ShippedConfigFile;
  } else {
    f.TempDir = userCacheDir / "Vespera" / "Temp";
    f.ConfigFile = userConfigDir / "Vespera" / "Vespera.ini";
  }
  return f;
}

namespace {
std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* v = std::getenv(variable); v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  // A variable counts only when it holds an absolute path. Otherwise the fallback goes under
  // $HOME, or under the system temp folder when HOME is unset or relative. For example, with
  // XDG_CONFIG_HOME unset and HOME=/home/u, the result is /home/u/.config.
  std::filesystem::path base = (home && home[0] == '/') ? home : std::filesystem::temp_directory_path();
  return base / fallbackUnderHome;
}
}  // namespace

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the current folder is used instead. If that also fails, the
  // error overload returns an empty path.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

bool IsFolderWritable(const std::filesystem::path& folder) {
  // Creating an entry needs both write and search permission on the folder, and access checks the
  // real user's rights.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

AppFolders DefaultAppFolders() {
  const auto exeDir = ExecutableFolder();
  return ResolveAppFolders(exeDir, IsFolderWritable(exeDir), XdgFolder("XDG_CONFIG_HOME", ".config"),
                           XdgFolder("XDG_CACHE_HOME", ".cache"));
}

AppFolders& Folders() {
  static AppFolders folders;
  return folders;
}

}  // namespace vespera::shell
