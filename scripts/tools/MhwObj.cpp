// mhwobj FAMILY FILE [options]: prints an MHW object file through its
// model. The object families (panel, image, icons, palette, strings, still)
// are objects/tools/ObjectDump.h, the script families (class, app, script)
// scripts/tools/ScriptFamilyDump.h.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "scripts/tools/ScriptFamilyDump.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  const fs::path beside = fs::path(argv[0]).parent_path() / "INIs" / "asm_inst.ini";
  const fs::path table = fs::exists(beside, ec) ? beside : fs::path(VESPERA_DATA_DIR) / "INIs" / "asm_inst.ini";
  return vespera::RunMhwObjProgram(args, std::cout, std::cerr, table);
}
