// fwmake KIND OUT [--fonts]: writes a small firmware file of kind KIND
// (1..47) to OUT, built by the test-image builders: three modules of packed
// sample objects ("boot", "MENUS", "GAMES"), with a font table when asked
// and the kind carries fonts. For trying the programs by hand and for the
// screenshots; built with the tests, not installed. Usage errors exit with 2,
// a failed write with 1.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/SafeFile.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/testing/TestPatchBuilder.h"

namespace {

using namespace vespera::testimage;

int Usage() {
  std::cerr << "usage: fwmake KIND OUT [--fonts]\n";
  return 2;
}

std::vector<std::uint8_t> PatchFile(int kind) {
  std::vector<TestModule> modules = SampleModules();
  modules.resize(2);  // one 64 KB section holds two small modules
  PatchSection section;
  section.number = kind == 43 ? 1 : 0;
  section.modules = modules;
  return BuildTestPatch(kind, {section});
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
  std::vector<std::uint8_t> bytes;
  if (kind >= 43) {
    bytes = PatchFile(static_cast<int>(kind));
  } else if (kind >= 36 && kind <= 41) {
    DumpOptions options;
    options.fonts = fonts;
    bytes = BuildTestDump(static_cast<int>(kind), SampleModules(), options).bytes;
  } else {
    ImageOptions options;
    options.fonts = fonts;
    options.hdl = fonts && kind == 5;
    bytes = BuildTestImage(static_cast<int>(kind), SampleModules(), options).bytes;
  }
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!vespera::WriteFileReplacing(argv[2], text, &error)) {
    std::cerr << "fwmake: " << argv[2] << ": " << error << "\n";
    return 1;
  }
  return 0;
}
