// fwdump KIND FILE [--fonts]: loads FILE as firmware kind KIND (1..47) and
// prints its tree in the stable text form of DumpTree; --fonts adds a line
// per font of the image's font table. A failed load prints the message
// to standard error and exits with 1.
#include <cstdlib>
#include <iostream>
#include <string>

#include "firmware/tools/DumpTree.h"

int main(int argc, char** argv) {
  const bool fonts = argc == 4 && std::string(argv[3]) == "--fonts";
  if (argc != 3 && !fonts) {
    std::cerr << "usage: fwdump KIND FILE [--fonts]\n";
    return 2;
  }
  char* end = nullptr;
  long kind = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || kind < 1 || kind > 47) {
    std::cerr << "fwdump: KIND must be a number 1..47\n";
    return 2;
  }
  return vespera::DumpFirmwareFile(static_cast<int>(kind), argv[2], std::cout, std::cerr, fonts);
}
