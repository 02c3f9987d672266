// What the job tests share: a host that records what the jobs ask of the
// main window.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/process/ChildRunner.h"
#include "base/testing/ScriptedChildRunner.h"
#include "shell/core/JobLog.h"

namespace vespera::job_testing {

class RecordingHost : public shell::JobHost {
 public:
  bool NodeInUse(const TTreeNode* node) const override { return inUse.count(node) > 0; }
  void MarkModified() override { modified = true; }
  void SetProgressText(const std::string& text) override { progress.push_back(text); }
  void Pump() override {
    ++pumps;
    if (onPump) onPump();
  }

  std::set<const TTreeNode*> inUse;
  bool modified = false;
  std::vector<std::string> progress;
  int pumps = 0;
  std::function<void()> onPump;
};

// True when a line of `lines` contains `text`.
inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace vespera::job_testing
