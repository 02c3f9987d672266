// Compares two firmware image files: both are loaded into trees of their
// own (kept out of the open image's StillFileList), their modules and files
// are matched by name and every matched pair of files is compared by its
// stored bytes and, when the stored sizes differ, by its unpacked bytes. The
// log lines of the compare window (UTF-8, names read through Latin-1) come
// out one by one through a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "firmware/tree/TreeModel.h"

namespace vespera {

// One log line.
using CompareLogSink = std::function<void(const std::string& line)>;

struct CompareCounts {
  int differentFiles = 0;
  int missingFiles = 0;
};

// The child of `parent` whose lower-cased text matches `wanted` (already
// lower case): whole, or without the last letter on both sides when
// `wanted` names an object of type 1..8 (.cpi matches .CPZ, .dat does not
// match .daz). The first match in tree order; nullptr when none.
TTreeNode* CompareName(const TTreeNode* parent, std::string_view wanted);

// A matched pair of files: equal stored bytes; or, when the stored sizes
// differ, equal unpacked bytes. A directory counts as an empty file, so two
// directories compare equal. Compiled scripts compare the same way (their
// decompiled source is not consulted).
bool FilesCompareEqual(const TTreeNode& file1, const TTreeNode& file2);

// The walk over two image roots: counts and logs the modules and files
// missing on either side and the matched files that differ.
CompareCounts CompareTrees(const TTreeNode& root1, const TTreeNode& root2, const CompareLogSink& log);

// The whole compare of two files of the given firmware kinds, with the two
// trees it loads them into. The trees stay filled until the next Run or
// Clear.
class FirmwareComparer {
 public:
  FirmwareComparer();
  // Loads both files (a file that does not load shows the loader's own
  // messages and stops the compare), walks the trees and logs the totals.
  CompareCounts Run(const std::string& path1, int type1, const std::string& path2, int type2,
                    const CompareLogSink& log);
  // Empties both trees.
  void Clear();
  const TTreeModel& Tree1() const { return tree1_; }
  const TTreeModel& Tree2() const { return tree2_; }

 private:
  TTreeModel tree1_;
  TTreeModel tree2_;
};

}  // namespace vespera
