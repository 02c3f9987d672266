// The static Create of an editor window over a model read from its node:
// the model first, then the window; a node the model cannot be read from
// is told with a message of the table (the model's reason as "%1") and
// opens no window.
//
//   ImageEditorWindow* ImageEditorWindow::Create(EditorHost& host, TTreeNode* node) {
//     return CreateOverModel(node, kMsgImageCannotOpen, TMHWImage::Create,
//                            [&](std::unique_ptr<TMHWImage> image) { return new ImageEditorWindow(host, node, std::move(image)); });
//   }
#pragma once

#include <string>
#include <utility>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"

namespace vespera {
class TTreeNode;
}  // namespace vespera

namespace vespera::ui {

// `read(node, &error)` gives the model (empty when it cannot be read),
// `make(model)` the window; nullptr after message `refusal` when there is
// no model.
template <class Read, class Make>
auto CreateOverModel(TTreeNode* node, int refusal, Read&& read, Make&& make)
    -> decltype(make(read(node, static_cast<std::string*>(nullptr)))) {
  std::string error;
  auto model = read(node, &error);
  if (!model) {
    ShowError(refusal, FormatMsg(refusal, {error}));
    return nullptr;
  }
  return make(std::move(model));
}

}  // namespace vespera::ui
