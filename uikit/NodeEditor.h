// An editor window bound to one tree node. The main window finds the editor
// of a node through this, to close it before the node is replaced and to
// refuse deleting a node that is being edited.
#pragma once

namespace vespera {
class TTreeNode;
}

namespace vespera::ui {

class NodeEditor {
 public:
  virtual ~NodeEditor() = default;
  // The node the window edits (nodoAbierto); nullptr for windows without one.
  virtual TTreeNode* nodoAbierto() const = 0;
};

}  // namespace vespera::ui
