// mhwobj FAMILY FILE [--out OUT] [--bmp PICTURE]: prints an MHW object
// file through its model; see objects/tools/ObjectDump.h.
#include <iostream>
#include <string>
#include <vector>

#include "objects/tools/ObjectDump.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vespera::RunMhwObj(args, std::cout, std::cerr);
}
