// The modules of the test images a user can try (fwmake): real objects made
// through our models, so that every file opens in its editor and Zetra's
// listings of an exported image say something:
//
//   boot   boot.app (application), start.cpz (script) with its panel
//          start.paz, counter.clz (class "counter")
//   MENUS  MENUS.app, menu1.paz (panel), menu.mpg (text strings),
//          logo.imz (image), icons.icz (icon library), colors.luz (palette),
//          back.fnu (MPEG-2 still, stored unpacked)
//   GAMES  GAMES.app, game.cpz (script using the public class "counter")
//          with its panel game.paz
//
// Every module holds "<module>.app", the program file the Nokia kinds (5,
// 6) want of each module. The scripts are compiled by the built-in compiler,
// which needs the instruction table ("asm_inst.ini"). No object holds the
// text "boot": several loaders find the module directory by the first
// "boot" of the image, and an object's bytes lie in front of it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "firmware/testing/TestImageBuilder.h"

namespace vespera::samples {

// The three modules, every file as it is stored in an image (packed, the
// still as it is). Empty, with `error` set, when an object cannot be made
// (the instruction table cannot be read, or a script does not compile).
std::vector<testimage::TestModule> SampleObjectModules(const std::filesystem::path& instructionTable,
                                                       std::string* error);

}  // namespace vespera::samples
