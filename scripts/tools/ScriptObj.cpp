// scriptobj FAMILY FILE [--out OUT] [--from-source]: prints a class,
// application or compiled script through its model; see
// scripts/tools/ScriptObjDump.h.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "scripts/tools/ScriptObjDump.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  const fs::path beside = fs::path(argv[0]).parent_path() / "INIs" / "asm_inst.ini";
  const fs::path table = fs::exists(beside, ec) ? beside : fs::path(VESPERA_DATA_DIR) / "INIs" / "asm_inst.ini";
  return vespera::RunScriptObj(args, std::cout, std::cerr, table);
}
