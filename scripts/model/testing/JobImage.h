// A generated image tree for the tests and the benchmark of the whole-image
// jobs: the module "basic" with the class Basic, the module "mod0" with the
// class menu, then scripts (Zetra's generated scripts, whose default class
// is Basic and whose private class is menu) and further classes spread
// over modules "mod0" to "mod3", and one picture file that no job touches.
//
// The scripts are in the form Zetra's source compiler gives them (the
// generated code compiled once through Zetra), so that decompiling and
// compiling an untouched image changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera::job_testing {

struct JobImageShape {
  std::string imageName = "genimage.bin";
  int scripts = 8;
  int classes = 4;                 // Basic and menu count among them (at least 2)
  std::size_t scriptBytes = 1024;  // code bytes of the smallest script
  std::uint32_t seed = 7;
  // The generated texts pushed and dropped ("note 12";), which no source of
  // the built-in compiler writes, stored to Basic's NAME instead: the form
  // of the built-in compiler's jobs, whose source carries every script.
  bool textsStored = false;
};

// The Zetra program the scripts are compiled with once.
std::string ZetraProgram();

// Builds the image under a new root of `tree`; returns the root.
TTreeNode* BuildJobImage(TTreeModel& tree, const JobImageShape& shape = {});

// The stored bytes of every class and script node, by "module/file".
std::vector<std::pair<std::string, std::string>> StoredObjects(const TTreeModel& tree);

// The node "module/file" of the image.
TTreeNode* NodeAt(const TTreeModel& tree, const std::string& module, const std::string& file);

// A user's honest edit of a decompiled source: the first " = 0x" of `lines` becomes
// " = 1 + 0x". False when no line holds one.
bool AddOneToFirstConstant(std::vector<std::string>& lines);

// Honest edits of a decompiled source, each a block a user puts before a statement of the
// script's body (Basic's COUNT and TOTAL, one tab in): a switch nested in an if, an else, each
// loop and another switch's case, with a statement after it, and comments first under a case
// label, beside one and under default. `Typed` as the user types it, `Listed` as Zetra lists the
// rebuilt script again, every line at its depth and every comment where it was put.
struct SourceEdit {
  std::string What, Typed, Listed;
};
const std::vector<SourceEdit>& NestedSwitchEdits();

}  // namespace vespera::job_testing
