// Starts an outside tool as a detached process: program path and argument
// list (no shell in between), its own working folder, standard input closed.
#pragma once

#include "shell/core/CommandRules.h"

namespace vespera::ui {

// Returns whether the process started.
bool StartDetachedTool(const shell::ToolLaunch& launch);

}  // namespace vespera::ui
