/*
 * Finds a still in an image tree by a case-insensitive "parent:file" name and decodes a node's
 * bytes into a Raster24 picture. A caller passes the node that FindNodeByFullName returns on to
 * DecodeStillNode.
 */
#include "objects/model/PanelBackground.h"

#include <span>

#include "base/text/AsciiCase.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Still.h"

namespace vespera {

TTreeNode* FindNodeByFullName(const TTreeNode* imageRoot, std::string_view name) {
  if (!imageRoot) return nullptr;
  const std::string wanted = AsciiLower(name);
  // Only two levels are searched. A file directly under a module matches as "module:file", and a
  // file inside a folder matches as "folder:file" without the module's name. The first match in
  // tree order wins.
  for (const TTreeNode* module = imageRoot->GetFirstChild(); module; module = module->GetNextSibling()) {
    for (TTreeNode* c = module->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (!c->IsDirectory()) {
        if (AsciiLower(module->Text() + ":" + c->Text()) == wanted) return c;
        continue;
      }
      for (TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling())
        if (!f->IsDirectory() && AsciiLower(c->Text() + ":" + f->Text()) == wanted) return f;
    }
  }
  return nullptr;
}

std::optional<Raster24> DecodeStillNode(const TTreeNode* node, std::string* error) {
  const TNodeData* data = node ? node->Data() : nullptr;
  // Size must be positive and no larger than the buffer. Only the first Size bytes are decoded, so
  // any extra buffer bytes are ignored.
  if (!data || data->Size <= 0 || data->Buffer.size() < static_cast<std::size_t>(data->Size)) {
    if (error) *error = "The still file is empty.";
    return std::nullopt;
  }
  StillFrame frame;
  if (!DecodeStillFrame(std::span(data->Buffer.data(), static_cast<std::size_t>(data->Size)), frame, error))
    return std::nullopt;
  return std::move(frame.Picture);
}

}  // namespace vespera
