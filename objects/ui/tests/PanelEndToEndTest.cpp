// The panel editor from end to end, on an image file: a generated panel is
// opened from the loaded image, one element is dragged, OK stores it, the
// image is saved and loaded again; mhwobj's printout of the panel shows
// exactly that element's corners changed. Opened and stored without an
// edit, the panel keeps its bytes through the save.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/image/TFirmware.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/testing/GeneratedPanels.h"
#include "objects/model/tests/ObjectBuilders.h"
#include "objects/tools/ObjectDump.h"
#include "objects/ui/ObjectEditors.h"
#include "objects/ui/PanelEditorWindow.h"
#include "uikit/EditorRegistry.h"
#include "uikit/testing/TestEditorHost.h"

namespace vespera::ui {
namespace {

constexpr int kKind = 2;

TTreeNode* FindFile(const TTreeModel& tree, const std::string& module, const std::string& file) {
  for (TTreeNode* m = tree.Root(0)->GetFirstChild(); m; m = m->GetNextSibling())
    if (m->Text() == module)
      for (TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling())
        if (f->Text() == file) return f;
  return nullptr;
}

// mhwobj's lines for the panel node's stored bytes.
std::vector<std::string> Printed(const TTreeNode* node, const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "MAIN.pan";
  testobjects::WriteBytes(file,
                          std::vector<std::uint8_t>(node->Data()->data(), node->Data()->data() + node->Data()->Size));
  std::ostringstream out, err;
  EXPECT_EQ(RunMhwObj({"panel", file.string()}, out, err), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PanelEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    RegisterObjectEditors(registry);
    auto modules = testimage::SampleModules();
    const auto packed = [](const std::vector<std::uint8_t>& b) { return PackBytes(b.data(), b.size()); };
    modules[1].files.push_back({"MAIN.lut", packed(testobjects::PaletteBytes())});
    modules[1].files.push_back({"MAIN.pan", packed(panel)});
    module = modules[1].name;
    image = dir.path() / "image.bin";
    testobjects::WriteBytes(image, testimage::BuildTestImage(kKind, modules).bytes);
  }

  // Loads `path`, runs `edit` on the panel editor opened from it, saves it to `saved` and loads that.
  void EditAndSave(const std::function<void(PanelEditorWindow&)>& edit) {
    TTreeModel tree;
    TFirmware fw(image.string(), kKind, tree, false);
    ASSERT_TRUE(fw.Loaded);
    before = Printed(FindFile(tree, module, "MAIN.pan"), dir.path());
    {
      testing::TestEditorHost host(tree);
      auto* w = qobject_cast<PanelEditorWindow*>(host.Open(registry, FindFile(tree, module, "MAIN.pan")));
      ASSERT_NE(w, nullptr);
      edit(*w);
      w->OkClick();
      ASSERT_TRUE(host.imageModified);
    }
    fw.SavePath = (dir.path() / "saved.bin").string();
    ASSERT_TRUE(fw.Save(false, nullptr));
    TTreeModel again;
    TFirmware reloaded(fw.SavePath, kKind, again, false);
    ASSERT_TRUE(reloaded.Loaded);
    const TTreeNode* node = FindFile(again, module, "MAIN.pan");
    ASSERT_NE(node, nullptr);
    after = Printed(node, dir.path());
    stored = testobjects::NodeContent(node);
  }

  const std::vector<std::uint8_t> panel = fixtures::GeneratedPanel(17, {20, true});
  TestDir dir{"panel-end-to-end"};
  std::filesystem::path image;
  std::string module;
  EditorRegistry registry;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  std::vector<std::string> before, after;
  std::vector<std::uint8_t> stored;
};

TEST_F(PanelEndToEnd, ADraggedElementIsAllThatChangesThroughTheSavedImage) {
  int moved = -1;
  EditAndSave([&](PanelEditorWindow& w) {
    // The topmost element at its middle, away from its edges, dragged 12 pixels left and 8 up.
    const PanelCanvas& canvas = w.State().Canvas();
    for (int i = static_cast<int>(w.Panel().Elements.size()) - 1; i > 0 && moved < 0; --i) {
      const ElementRect r = canvas.AbsoluteRect(i);
      const int x = static_cast<int>((r.X1 + r.X2) / 2), y = static_cast<int>((r.Y1 + r.Y2) / 2);
      const ElementRect box = canvas.AbsoluteRect(0);
      if (r.X2 - r.X1 > 8 && r.Y2 - r.Y1 > 8 && r.X1 - 12 >= box.X1 && r.Y1 - 8 >= box.Y1 &&
          canvas.EntryAt(x, y) == i) {
        moved = i;
        w.Image1MouseDown(x, y);
        w.Image1MouseMove(x - 12, y - 8, true);
        w.Image1MouseUp();
      }
    }
  });
  ASSERT_GT(moved, 0);
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ++changed;
    std::istringstream b(before[i]), a(after[i]);
    int index = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, ax1 = 0, ay1 = 0, ax2 = 0, ay2 = 0;
    std::string type, rest, restAfter;
    b >> index >> type >> x1 >> y1 >> x2 >> y2;
    a >> index >> type >> ax1 >> ay1 >> ax2 >> ay2;
    std::getline(b, rest);
    std::getline(a, restAfter);
    EXPECT_EQ(index, moved);
    EXPECT_EQ(ax1, x1 - 12);
    EXPECT_EQ(ay1, y1 - 8);
    EXPECT_EQ(ax2, x2 - 12);
    EXPECT_EQ(ay2, y2 - 8);
    EXPECT_EQ(restAfter, rest);
  }
  EXPECT_EQ(changed, 1);
}

TEST_F(PanelEndToEnd, OpenedAndStoredWithoutAnEditThePanelKeepsItsBytes) {
  EditAndSave([](PanelEditorWindow&) {});
  EXPECT_EQ(after, before);
  EXPECT_EQ(stored, panel);
}

}  // namespace
}  // namespace vespera::ui
