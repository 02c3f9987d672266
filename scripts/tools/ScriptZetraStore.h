// mhwobj script FILE --out OUT --zetra ZETRA [--classes DIR]... [--source TEXTFILE]: stores the
// script of FILE as the script editor with compiler Zetra does (ZetraDriver: decompile, compile,
// rebuild and the check of RebuiltScriptCheck.h), with the Zetra program ZETRA. Without --source
// the decompiled text is compiled unchanged; with it, TEXTFILE holds the edited source block (the
// text the editor would hold; an empty one holds no script and is refused). FILE's folder stands
// for the module: the classes and the panel of the script are looked up among its files, then
// among those of each --classes folder (a module named after the folder), as the built-in path
// does.
//
// Prints "script N" and the N lines of the source of what is stored, as Zetra decompiles it.
// Exit status: 0 stored (OUT holds the script's file as the node holds it then, packed), 4
// refused (the reason on the error stream, nothing written), 1 a file or Zetra could not be
// used (a class of the script not found among those folders, with where it was looked for),
// 2 a usage error. Every message that stopped it is on the error stream.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "scripts/tools/ScriptArguments.h"

namespace vespera {

// The arguments as ParseScriptArguments read them, with Zetra and OUT; the
// instruction table and the variable types loaded (RunScriptFamily).
int RunScriptZetraStore(const ScriptArguments& args, std::ostream& out, std::ostream& err);

}  // namespace vespera
