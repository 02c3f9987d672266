// Compares two firmware image files: both are loaded into trees of their
// own (kept out of the open image's StillFileList), their modules and files
// are matched by name and every matched pair of files is compared by its
// stored bytes, when the stored sizes differ by its unpacked bytes, and a
// pair of compiled scripts that still differs by its decompiled source. The
// log lines of the compare window (UTF-8, names read through Latin-1) come
// out one by one through a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera {

// One log line.
using CompareLogSink = std::function<void(const std::string& line)>;

struct CompareCounts {
  int differentFiles = 0;
  int missingFiles = 0;
  bool stopped = false;  // the step asked to stop: the counts are of the files before it
};

// Called after every file of the walk with the share done (0..100); false
// stops the walk there. The window pumps its events here and asks its Stop.
using CompareStepFn = std::function<bool(int percent)>;

// The child of `parent` whose lower-cased text matches `wanted` (already
// lower case): whole, or without the last letter on both sides when
// `wanted` names an object of type 1..8 (.cpi matches .CPZ, .dat does not
// match .daz). The first match in tree order; nullptr when none.
TTreeNode* CompareName(const TTreeNode* parent, std::string_view wanted);

// The source lines of the compiled script of a node; empty when it cannot
// be read. The decompiler lives above this library, so whoever makes the
// compare (the window layer) hands it in.
using ScriptSourceFn = std::function<std::vector<std::string>(const TTreeNode& script)>;

// A matched pair of files: equal stored bytes; or, when the stored sizes
// differ, equal unpacked bytes; or else, when the first one's name ends in
// ".cpi" or ".cpz" (exact case) and `scriptSource` is set, the same source
// lines in the same order. A script that gives no source never equals
// another. A directory counts as an empty file, so two directories compare
// equal.
bool FilesCompareEqual(const TTreeNode& file1, const TTreeNode& file2, const ScriptSourceFn& scriptSource = {});

// The walk over two image roots: counts and logs the modules and files
// missing on either side and the matched files that differ.
CompareCounts CompareTrees(const TTreeNode& root1, const TTreeNode& root2, const CompareLogSink& log,
                           const ScriptSourceFn& scriptSource = {}, const CompareStepFn& step = {});

// The whole compare of two files of the given firmware kinds, with the two
// trees it loads them into. The trees stay filled until the next Run or
// Clear.
class FirmwareComparer {
 public:
  FirmwareComparer();
  // Loads both files (a file that does not load shows the loader's own
  // messages and stops the compare), walks the trees and logs the totals;
  // stopped by `step`, it logs that it stopped instead of totals.
  CompareCounts Run(const std::string& path1, int type1, const std::string& path2, int type2,
                    const CompareLogSink& log, const CompareStepFn& step = {});
  // Empties both trees.
  void Clear();
  // How compiled scripts that differ in their bytes are decompiled; unset,
  // they compare by their bytes only.
  void SetScriptSource(ScriptSourceFn scriptSource) { scriptSource_ = std::move(scriptSource); }
  const ScriptSourceFn& ScriptSource() const { return scriptSource_; }
  const TTreeModel& Tree1() const { return tree1_; }

 private:
  TTreeModel tree1_;
  TTreeModel tree2_;
  ScriptSourceFn scriptSource_;
};

}  // namespace vespera
