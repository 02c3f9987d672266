// fwmake KIND OUT [--fonts]: writes a small firmware file of kind KIND
// (1..47) to OUT, built by the test-image builders around real objects made
// by our models (SampleObjects.h): three modules, "boot", "MENUS" and
// "GAMES" (a patch file's one section holds the first two), with a font
// table when asked and the kind carries fonts, and for kind 5 its HDL
// procedure table. For trying the programs by hand and for the screenshots;
// built with the tests (and by "./build.sh tools"), not installed. Usage
// errors exit with 2, an object that cannot be made or a failed write with 1.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/SafeFile.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/testing/TestPatchBuilder.h"
#include "scripts/tools/SampleObjects.h"

namespace {

using namespace vespera::testimage;

int Usage() {
  std::cerr << "usage: fwmake KIND OUT [--fonts]\n";
  return 2;
}

std::vector<std::uint8_t> PatchFile(int kind, std::vector<TestModule> modules) {
  modules.resize(2);  // one 64 KB section holds the first two modules
  PatchSection section;
  section.number = kind == 43 ? 1 : 0;
  section.modules = modules;
  return BuildTestPatch(kind, {section});
}

// The instruction table the scripts are compiled with: beside the program
// (as in a program folder), else the one of the source tree.
std::filesystem::path InstructionTable(const char* program) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path beside = fs::path(program).parent_path() / "INIs" / "asm_inst.ini";
  return fs::exists(beside, ec) ? beside : fs::path(VESPERA_DATA_DIR) / "INIs" / "asm_inst.ini";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return Usage();
  char* end = nullptr;
  const long kind = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || kind < 1 || kind > 47) {
    std::cerr << "fwmake: KIND must be a number 1..47\n";
    return 2;
  }
  bool fonts = false;
  if (argc == 4) {
    if (std::string(argv[3]) != "--fonts") return Usage();
    fonts = true;
  }
  std::string error;
  const std::vector<TestModule> modules = vespera::samples::SampleObjectModules(InstructionTable(argv[0]), &error);
  if (modules.empty()) {
    std::cerr << "fwmake: " << error << "\n";
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  if (kind >= 43) {
    bytes = PatchFile(static_cast<int>(kind), modules);
  } else if (kind >= 36 && kind <= 41) {
    DumpOptions options;
    options.fonts = fonts;
    bytes = BuildTestDump(static_cast<int>(kind), modules, options).bytes;
  } else {
    ImageOptions options;
    options.fonts = fonts;
    options.hdl = kind == 5;
    bytes = BuildTestImage(static_cast<int>(kind), modules, options).bytes;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!vespera::WriteFileReplacing(argv[2], text, &error)) {
    std::cerr << "fwmake: " << argv[2] << ": " << error << "\n";
    return 1;
  }
  return 0;
}
