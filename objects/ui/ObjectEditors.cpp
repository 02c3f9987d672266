#include "objects/ui/ObjectEditors.h"

#include "objects/ui/TForm3.h"
#include "objects/ui/TForm4.h"
#include "objects/ui/TForm5.h"
#include "objects/ui/TViewForm.h"
#include "uikit/EditorRegistry.h"

namespace vespera::ui {

void RegisterObjectEditors(EditorRegistry& registry) {
  registry.Register(".lu", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TForm3::Create(host, r.node);
  });
  registry.Register(".im", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TForm4::Create(host, r.node);
  });
  registry.Register(".ic", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TForm5::Create(host, r.node);
  });
  registry.Register(".fn", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TViewForm::Create(host, r.node);
  });
}

}  // namespace vespera::ui
