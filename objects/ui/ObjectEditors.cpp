#include "objects/ui/ObjectEditors.h"

#include "objects/ui/TForm3.h"
#include "objects/ui/TForm4.h"
#include "objects/ui/TForm5.h"
#include "objects/ui/TForm6.h"
#include "objects/ui/TForm7.h"
#include "objects/ui/TForm9.h"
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
  registry.Register(".mp", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TForm6::Create(host, r.node);
  });
  registry.Register(std::string(kHexEditorKey), [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TForm7::Create(host, r);
  });
  registry.Register(".pa", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* {
    return TForm9::Create(host, r.node);
  });
}

}  // namespace vespera::ui
