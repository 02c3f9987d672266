// Zetra: turns the objects of an exported firmware volume into text listings and back.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "zetra/codecs/AppCodec.h"
#include "zetra/codecs/ClassCodec.h"
#include "zetra/codecs/DataCodec.h"
#include "zetra/codecs/PanelCodec.h"
#include "zetra/core/ZetraRun.h"
#include "zetra/script/ScriptFamily.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> words(argv, argv + argc);
  // Every codec is installed into the one set before the run, which receives the whole set.
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::DataCodec>());
  codecs.Install(std::make_unique<zetra::ClassCodec>());
  codecs.Install(std::make_unique<zetra::AppCodec>());
  codecs.Install(std::make_unique<zetra::PanelCodec>());
  codecs.Install(std::make_unique<zetra::ScriptFamily>());
  // A std::exception escaping the run is printed to standard output as a single ERROR line, and
  // the exit status is then 1.
  try {
    return zetra::RunZetra(words, std::cout, codecs);
  } catch (const std::exception& fault) {
    std::cout << "ERROR " << fault.what() << '\n';
  }
  return 1;
}
