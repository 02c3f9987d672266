// Zetra: turns the objects of an exported firmware volume into text listings and back.
#include <iostream>
#include <string>
#include <vector>

#include "core/ZetraRun.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> words(argv, argv + argc);
  zetra::CodecSet codecs;
  return zetra::RunZetra(words, std::cout, codecs);
}
