// Loading a language: the message table and the texts of the main window.
//
// The texts come from "<name>.ini" in the INIs folder, section <name>. Every
// text has a built-in English default, so a missing file, section or key
// never leaves a text empty. The main-window texts are returned as a map
// from "<object name>.caption" / "<object name>.hint" to the text (for
// example "File1.caption", "FileOpenItem.hint"); the window applies them to
// its menu items and tool buttons. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"

namespace vespera::shell {

using MainWindowTexts = std::map<std::string, std::string>;

// Fills LangMessages and returns the main-window texts of the language
// `name` from `inisDir`. A name that is empty or not a plain file name
// gives the English texts.
MainWindowTexts LoadLanguageFile(const std::filesystem::path& inisDir, const std::string& name);

// The language of menu slot `slot` (1..10): its name is the slot's caption
// without the "&k - " prefix, so a slot outside 1..10 or one that still has
// its design caption gives the English texts.
MainWindowTexts LoadLanguage(int slot, const TConfiguration& config, const AppFolders& folders);

// The code of Qt's own translation ("qtbase_<code>") of the language our
// language file `languageName` holds (the ten shipped, by their file's
// name, case aside: "French" gives "fr", "Gallego" "gl"); "" for English
// and for a name that is not one of ours.
std::string QtLanguageCode(const std::string& languageName);

// Every property name LoadLanguage sets, for windows that want to check
// they have an object for each.
std::vector<std::string> MainWindowTextTargets();

}  // namespace vespera::shell
