/*
 * Builds an editor host for tests around an MDI area that is sized and shown at construction.
 * Windows come in through a registry factory (Open) or by hand (Place), and both end in Place.
 * Each change notice is recorded first and then forwarded to every open window, in creation order.
 * Windows() reads the area's sub-windows on each call, so the notices and NodeInEditor reach only
 * windows still in the area.
 */
#include "uikit/testing/TestEditorHost.h"

#include <QMdiSubWindow>

#include "firmware/tree/TreeModel.h"
#include "uikit/WindowFit.h"

namespace vespera::ui::testing {

TestEditorHost::TestEditorHost(TTreeModel& tree) : tree_(tree), area_(std::make_unique<QMdiArea>()) {
  area_->resize(1000, 760);
  area_->show();
}

TestEditorHost::~TestEditorHost() {
  // The windows go before the tree they point into.
  area_.reset();
}

EditorWindow* TestEditorHost::Open(const EditorRegistry& registry, TTreeNode* node) {
  // A null node gives nullptr without a lookup; otherwise the key comes from the node text, e.g.
  // "menu.pan" looks up ".pa".
  const EditorFactory* factory = node ? registry.Find(EditorKeyOfName(node->Text())) : nullptr;
  if (!factory) return nullptr;
  EditorRequest request;
  request.node = node;
  // A factory that declines returns nullptr, which Place passes straight back.
  return Place((*factory)(*this, request));
}

EditorWindow* TestEditorHost::Place(EditorWindow* window) {
  if (!window) return nullptr;
  PlaceEditorWindow(*area_, window);
  return window;
}

std::vector<EditorWindow*> TestEditorHost::Windows() const {
  std::vector<EditorWindow*> out;
  // Sub-windows whose widget is not an EditorWindow are left out.
  for (QMdiSubWindow* frame : area_->subWindowList(QMdiArea::CreationOrder))
    if (auto* w = qobject_cast<EditorWindow*>(frame->widget())) out.push_back(w);
  return out;
}

bool TestEditorHost::NodeInEditor(const TTreeNode* node) const {
  // Walks up from each window's open node, so an ancestor folder of an open file also counts as in
  // an editor.
  for (const EditorWindow* w : Windows())
    for (const TTreeNode* n = w->nodoAbierto(); n; n = n->Parent())
      if (n == node) return true;
  return false;
}

void TestEditorHost::CambioColorPaleta(const std::string& name) {
  // The notice is recorded even when no window is open.
  notices.push_back({"palette", name});
  for (EditorWindow* w : Windows()) w->Redibuja(name);
}

void TestEditorHost::CambioImagen(const std::string& name) {
  notices.push_back({"image", name});
  for (EditorWindow* w : Windows()) w->RedibujaImagen(name);
}

void TestEditorHost::CambioIcono(const std::string& name) {
  notices.push_back({"icons", name});
  for (EditorWindow* w : Windows()) w->RedibujaIcono(name);
}

std::string TestEditorHost::CommandCaption(const std::string& name) const { return name; }

}  // namespace vespera::ui::testing
