// Random valid programs of the built-in compiler's script language, for the
// property tests of the built-in compiler and decompiler: a program is made
// from a seed alone, and the same seed always gives the same text.
//
// A program is written as a user writes it, not as the decompiler does: it
// mixes every statement form (assignments, compound assignments, "++" and
// "--", if/else, unless, while, do, for up and down with each comparison,
// "Break;" anywhere, methods, abs, comments, calls with every argument
// kind) and every operator and unary form, with and without brackets, over
// constants (decimal, hexadecimal, up to 0xFFFFFFFF and after a minus down
// to -0x80000000, the int's range, "$" names, reals such as 1/3, 1e-07,
// 5e-324 and the largest double, strings that hold every byte) and over the
// variables of the classes below: scalars of each type, arrays of one and
// two dimensions, MEMORY variables and their elements, in the default class
// (named or not) and in another class.
//
// The classes are three class files: "prog" (the default class, private,
// in module "prog" beside the scripts), "other" (public, in module
// "other") and "shared" (private, in module "basic").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"
#include "scripts/model/ClassFile.h"

namespace vespera::script_testing {

// A class file the generated programs use.
struct ProgramClass {
  std::string Module;  // the module folder that holds it
  std::string File;    // its file name
  std::string Name;    // the class name stored in it
  std::vector<TVariables> Variables;
};

// The classes of every generated program; the first is the default class.
const std::vector<ProgramClass>& ProgramClasses();

// An image tree holding the class files; the scripts go into `scripts`
// (the module of the default class).
struct ProgramTree {
  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* scripts = nullptr;
};
void BuildProgramTree(ProgramTree& tree);

// The source lines of program `seed` named `scriptName`: the "#Script"
// line, "{", the class lines, about `statements` statements (blocks count
// with what they hold) and the closing "}". It compiles without errors
// against the classes above.
std::vector<std::string> GenerateProgram(std::uint32_t seed, const std::string& scriptName, int statements = 14);

// An edit of a program's source: one operator call given one argument
// more or fewer than its entry of the instruction table takes. The store
// refuses it by the operator's name.
struct ArgumentEdit {
  std::vector<std::string> Text;  // the source with the edit
  std::size_t Line = 0;           // the edited line, from 0
  std::string Operator;           // the operator's name in the table
  int Arguments = 0;              // the arguments it is now given
};

// The edit of one operator call of `source` picked by `seed`: written with
// its name and brackets (as the operators of the table's call ranges are),
// outside strings and comments; an argument 0x1 added after the last, or
// the last removed. nullopt when no line holds such a call.
std::optional<ArgumentEdit> OperatorArgumentEdit(const std::vector<std::string>& source, std::uint32_t seed);

}  // namespace vespera::script_testing
