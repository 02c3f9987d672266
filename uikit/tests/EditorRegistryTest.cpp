// The extension key of a node text and the registry of factories by key.
#include <gtest/gtest.h>

#include "firmware/tree/TreeModel.h"
#include "uikit/EditorRegistry.h"
#include "uikit/testing/TestEditorHost.h"

namespace vespera::ui {
namespace {

TEST(EditorKey, IsTheThreeCharactersBeforeTheLastLowerCased) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"menu.pan", ".pa"}, {"LOGO.IMZ", ".im"}, {"intro.fnu", ".fn"}, {"x.lut", ".lu"},
      {"a.cpz", ".cp"},    {"menu", "men"},     {"x.dat", ".da"},     {"abc", ""},
      {"", ""},            {".ico", ".ic"},
  };
  // A key needs at least four characters: "menu" gives "men", while "abc" and "" give an empty
  // key. "LOGO.IMZ" shows the lowering to ".im".
  for (const auto& c : cases) EXPECT_EQ(EditorKeyOfName(c.text), c.key) << c.text;
}

TEST(EditorRegistryTest, FindsWhatWasRegisteredAndALaterRegistrationReplaces) {
  EditorRegistry registry;
  EXPECT_FALSE(registry.Has(".lu"));
  EXPECT_EQ(registry.Find(".lu"), nullptr);
  int made = 0;
  registry.Register(".lu", [&](EditorHost&, const EditorRequest&) -> EditorWindow* {
    made = 1;
    return nullptr;
  });
  // This registers the same key again, so it replaces the first factory; `made` ending at 2 shows
  // only this one runs.
  registry.Register(".lu", [&](EditorHost&, const EditorRequest&) -> EditorWindow* {
    made = 2;
    return nullptr;
  });
  registry.Register(".im", {});  // an empty factory counts as none
  ASSERT_TRUE(registry.Has(".lu"));
  EXPECT_FALSE(registry.Has(".im"));
  // Keys are matched case by case, so callers must look up the lowered key from EditorKeyOfName.
  EXPECT_FALSE(registry.Has(".LU"));
  TTreeModel tree;
  testing::TestEditorHost host(tree);
  (*registry.Find(".lu"))(host, EditorRequest{});
  EXPECT_EQ(made, 2);
  // Keys still lists ".im", sorted, although Has treats its empty factory as none.
  EXPECT_EQ(registry.Keys(), (std::vector<std::string>{".im", ".lu"}));
}

}  // namespace
}  // namespace vespera::ui
