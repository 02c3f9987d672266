// The window side of the file commands, recorded, for the tests of the
// commands without a window.
#pragma once

#include <string>
#include <vector>

#include "shell/core/FileCommands.h"

namespace vespera::shell {

// The window side of the commands, recorded.
struct TestHost : FileCommandHost {
  FileOptions options;
  bool modified = false;
  bool refuseClose = false;
  const TTreeNode* inUse = nullptr;
  std::string caption = "Vespera";
  std::vector<std::string> progress;
  std::vector<const TTreeNode*> closed;
  CommandChanges changes;
  int closeAllCalls = 0;
  SettledEdits closeRefusal{false, {}, {}};  // what CloseAllEditors gives while refuseClose
  SettledEdits settled;  // what the editors' edits came to before a save
  int settleCalls = 0;

  FileOptions Options() const override { return options; }
  bool IsModified() const override { return modified; }
  void SetModified(bool m) override { modified = m; }
  void SetProgressText(const std::string& text) override { progress.push_back(text); }
  void SetCaption(const std::string& c) override { caption = c; }
  SettledEdits CloseAllEditors() override {
    ++closeAllCalls;
    return refuseClose ? closeRefusal : SettledEdits{};
  }
  bool CloseNodeEditor(TTreeNode* node) override {
    closed.push_back(node);
    return !refuseClose;
  }
  bool NodeInUse(const TTreeNode* node) const override { return node == inUse; }
  SettledEdits SettleEditorEdits() override {
    ++settleCalls;
    return settled;
  }
  void ApplyChanges(const CommandChanges& c) override { changes.insert(changes.end(), c.begin(), c.end()); }
  void UpdateActions() override {}
};

}  // namespace vespera::shell
