// Random code listings for the round-trip tests and the benchmark: a
// script of a module "gen" that uses the classes "Gen" (private, in its own
// module) and "Basic" (public, in "basic"), with every operand kind of the
// instruction table, forward and backward branches and loops.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera::script_testing {

struct GeneratedTree {
  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* module = nullptr;  // "gen": the class file and the scripts
};

// Builds the image root, the modules "gen" and "basic" and their class files.
void BuildGeneratedTree(GeneratedTree& tree);

// A listing of about `instructions` instructions. Strings hold no backslash
// other than "\n" escapes; reals are left out (the listing prints them with
// six decimals).
std::vector<std::string> GenerateListing(std::mt19937& rng, const std::string& scriptName, int instructions);

// Script source of about `statements` statements as the compiler takes it
// and the decompiler writes it back: assignments with expressions of every
// operator level, compound assignments, array elements, system calls, if/else,
// while and comments, nested up to three levels.
std::vector<std::string> GenerateSource(std::mt19937& rng, const std::string& scriptName, int statements);

}  // namespace vespera::script_testing
