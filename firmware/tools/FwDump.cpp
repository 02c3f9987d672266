// fwdump KIND FILE [--fonts] [--delete PATH]... [--insert PATH LOCALFILE]...
// [--extract PATH OUT]... [--save OUT]: loads FILE as firmware kind KIND
// (1..47), applies the edits in the order given (--delete removes the file
// or folder at PATH, --insert adds LOCALFILE's bytes as stored as file PATH
// of an existing module, its name shaped and checked by the window's insert
// rule: 8.3, the image's extensions, the name the tree will hold, without
// the "~" of a reserved device name, so that "~.." and "~." are refused;
// --extract writes the stored bytes of file PATH to OUT), saves the image
// with the kind's saver to OUT when asked (its fonts written back as the
// window writes them, old data kept), and prints the tree in the
// stable text form of DumpTree; --fonts adds a line per font of the image's
// font table (from the external font files beside FILE where the image says
// so). What a load tells goes to standard error. A failed load, a refused
// edit or a refused save prints the message to standard error and exits with 1;
// usage errors exit with 2. "fwdump --kinds" prints the table of the 47 kinds
// that docs/Kinds.md holds.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "firmware/tools/DumpTree.h"
#include "firmware/tools/KindTable.h"

namespace {

int Usage() {
  std::cerr << "usage: fwdump KIND FILE [--fonts] [--delete PATH]... [--insert PATH LOCALFILE]... "
               "[--extract PATH OUT]... [--save OUT]\n"
               "       fwdump --kinds\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--kinds") {
    std::cout << vespera::KindTableMarkdown();
    return 0;
  }
  if (argc < 3) return Usage();
  char* end = nullptr;
  long kind = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || kind < 1 || kind > 47) {
    std::cerr << "fwdump: KIND must be a number 1..47\n";
    return 2;
  }
  bool fonts = false;
  std::vector<vespera::TreeEdit> edits;
  std::string saveTo;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fonts") {
      fonts = true;
    } else if (a == "--delete" && i + 1 < argc) {
      edits.push_back({vespera::TreeEdit::Kind::Delete, argv[i + 1], {}});
      i += 1;
    } else if (a == "--insert" && i + 2 < argc) {
      edits.push_back({vespera::TreeEdit::Kind::Insert, argv[i + 1], argv[i + 2]});
      i += 2;
    } else if (a == "--extract" && i + 2 < argc) {
      edits.push_back({vespera::TreeEdit::Kind::Extract, argv[i + 1], argv[i + 2]});
      i += 2;
    } else if (a == "--save" && i + 1 < argc && saveTo.empty()) {
      saveTo = argv[i + 1];
      i += 1;
    } else {
      return Usage();
    }
  }
  return vespera::DumpEditedFirmwareFile(static_cast<int>(kind), argv[2], edits, saveTo, std::cout, std::cerr, fonts);
}
