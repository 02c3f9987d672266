#include "objects/ui/ObjectEditors.h"

#include "objects/ui/TForm3.h"
#include "uikit/EditorRegistry.h"

namespace vespera::ui {

void RegisterObjectEditors(EditorRegistry& registry) {
  registry.Register(".lu", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TForm3::Create(host, r.node);
  });
}

}  // namespace vespera::ui
