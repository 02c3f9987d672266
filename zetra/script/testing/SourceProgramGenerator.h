// Random valid programs of Zetra's source language for the property test of the source round
// trip: every statement form (assignments and compound assignments, if and else, while, do, for
// counting up and down, switch with case and default (now and then a comment first under a label)
// and an empty switch, nested in any block, break, continue,
// return, comments), calls with every kind of argument, ABS of large constants, reals, strings
// that hold every byte through the listing's escapes, array elements in one and two dimensions
// and the elements of a byte buffer. The same seed gives the same program.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zetra_test {

// The class the programs use, "Basic": each variable's name and descriptor word.
const std::vector<std::pair<std::string, std::uint16_t>>& ProgramClassVariables();

// The source block of one script named `name` (with its extension) of module `module` in volume
// `volume`, about `statements` statements long.
std::string GenerateSourceProgram(std::uint32_t seed, const std::string& name, const std::string& volume,
                                  const std::string& module, int statements = 14);

}  // namespace zetra_test
