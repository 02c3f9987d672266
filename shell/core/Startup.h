// Everything Vespera reads from its INIs folder at start-up, in order:
// the settings of Vespera.ini with the language menu, the language of the
// checked slot, ZetraOpt.ini, Var.ini, asm_inst.ini and the completion lists.
#pragma once

#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "shell/core/Language.h"

namespace vespera::shell {

// Fills `config` and the shared tables, and returns the main-window texts
// of the loaded language. Problems are shown through the Prompter:
// asm_inst.ini that cannot be read ("Cannot open file ...") or holds a bad
// number ("'x' is not a valid integer value"); the completion lists are then
// left empty. A missing Vespera.ini, Var.ini, ZetraOpt.ini or language file
// just gives the defaults.
MainWindowTexts LoadConfiguration(const AppFolders& folders, TConfiguration& config);

}  // namespace vespera::shell
