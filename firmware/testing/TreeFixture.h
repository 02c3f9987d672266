// Small workspace trees for the tests of the main window's rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera::ui::testing {

// A directory node (record with IsDir 1, no bytes).
inline TTreeNode* Dir(TTreeModel& tree, TTreeNode* parent, const std::string& name) {
  TTreeNode* n = tree.AddChild(parent, name);
  auto d = std::make_unique<TNodeData>();
  d->IsDir = 1;
  n->SetData(std::move(d));
  return n;
}

// A file node holding `bytes` (its Size is their count).
inline TTreeNode* File(TTreeModel& tree, TTreeNode* parent, const std::string& name,
                       const std::vector<std::uint8_t>& bytes, int imageIndex = 10) {
  TTreeNode* n = tree.AddChild(parent, name);
  auto d = std::make_unique<TNodeData>();
  d->Assign(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  n->SetData(std::move(d));
  n->ImageIndex = imageIndex;
  return n;
}

inline TTreeNode* FileOfSize(TTreeModel& tree, TTreeNode* parent, const std::string& name, std::size_t size) {
  return File(tree, parent, name, std::vector<std::uint8_t>(size, 0x11));
}

// An HDL proc node: `codeLength` code bytes, then the trailer with
// `paramTypes` parameter types (mode THUMB).
inline TTreeNode* Proc(TTreeModel& tree, TTreeNode* hdl, const std::string& name, std::size_t codeLength,
                       std::uint8_t paramTypes) {
  std::vector<std::uint8_t> bytes(codeLength, 0x22);
  for (char c : std::string("12C000100")) bytes.push_back(static_cast<std::uint8_t>(c));
  bytes.push_back(1);
  for (std::uint8_t i = 0; i < paramTypes; ++i) bytes.push_back(static_cast<std::uint8_t>(i + 1));
  bytes.push_back(paramTypes);
  return File(tree, hdl, name, bytes, 11);
}

}  // namespace vespera::ui::testing
