// A stand-in for the HPanel tool in the exchange tests: given its work
// folder and a script's base name B, it reads B_4.isc there (every line
// must end in a line feed alone) and writes its result B_4.isu: the same
// lines with the code line "COMPILED_BY_TOOL;" added before the code's
// closing separator line. Exit status 0, or 1 with a reason on stderr.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hpanel_standin FOLDER BASENAME\n";
    return 1;
  }
  const std::string folder = argv[1];
  const std::string base = argv[2];
  std::ifstream in(folder + "/" + base + "_4.isc", std::ios::binary);
  if (!in) {
    std::cerr << "no exchange text\n";
    return 1;
  }
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  if (text.find('\r') != std::string::npos || (!text.empty() && text.back() != '\n')) {
    std::cerr << "line ends are not line feeds\n";
    return 1;
  }
  std::vector<std::string> lines;
  std::string line;
  std::istringstream split(text);
  while (std::getline(split, line)) lines.push_back(line);
  std::ofstream out(folder + "/" + base + "_4.isu", std::ios::binary);
  for (const std::string& l : lines) {
    if (l == "\x03") out << "COMPILED_BY_TOOL;\n";
    out << l << "\n";
  }
  return out ? 0 : 1;
}
