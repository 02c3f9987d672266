// What the window tests of the object editors share: a tree with a module
// "basic" and a module "game", objects packed into nodes, the registry of
// objects_ui, a TestEditorHost and a ScriptedPrompter, and finding controls
// by their design names.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/model/tests/ObjectBuilders.h"
#include "objects/ui/ObjectEditors.h"
#include "uikit/EditorRegistry.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui::testing {

class ObjectWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    RegisterObjectEditors(registry);
    root = Dir(tree, nullptr, "fw.bin");
    basic = Dir(tree, root, "basic");
    game = Dir(tree, root, "game");
  }
  // A node holding `plain` packed (as stored unless `pack` is false).
  TTreeNode* Object(TTreeNode* module, const std::string& name, const testobjects::Bytes& plain,
                    bool pack = true) {
    return File(tree, module, name, pack ? PackBytes(plain.data(), plain.size()) : plain);
  }

  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* basic = nullptr;
  TTreeNode* game = nullptr;
  EditorRegistry registry;
  TestEditorHost host{tree};
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

}  // namespace vespera::ui::testing
