/*
 * Tests class and handle name lookup against a run context seeded with three class entries:
 * "Basic", "menu", and a second "Basic". FindClassIndex and FindVarIndex are checked for
 * exact-case matches, a start index, the first unused entry and "_ERROR_" hex names. ResolveHandle
 * is checked through a compiled script's class list, including a variable name taken from a later
 * class of the same name. It is also checked that one HandleNames record reused across calls keeps
 * nothing from the call before.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "zetra/core/RunContext.h"
#include "zetra/script/ClassSymbols.h"

namespace {

class ClassSymbols : public ::testing::Test {
 protected:
  // The three Enter calls land at indexes 0, 1 and 2 in call order, which every index the tests
  // expect depends on.
  ClassSymbols() : run(out, zetra::Options::Parse("q"), "vol", "vol", "date\n") {
    // Variable 1 has an empty name here, so FindVarIndex stops before "y", and ResolveHandle takes
    // variable 1's name from the later "Basic".
    run.Classes.Enter(run, {"Basic", "basic.cla", "basic", 1, {}, {}}, {{"x", 0x0200}, {"", 0}, {"y", 0x0300}});
    run.Classes.Enter(run, {"menu", "menu.cla", "extra", 2, {}, {}}, {{"item", 0x0100}});
    run.Classes.Enter(run, {"Basic", "basic2.cla", "extra", 3, {}, {}}, {{"a", 0}, {"z", 0x0800}});
  }
  // Declared before run because run's constructor takes out, and members are initialized in
  // declaration order.
  std::ostringstream out;
  zetra::RunContext run;
};

TEST_F(ClassSymbols, ClassAndVariableIndexes) {
  const zetra::ClassTable& classes = run.Classes;
  EXPECT_EQ(zetra::FindClassIndex(classes, "Basic"), 0);
  EXPECT_EQ(zetra::FindClassIndex(classes, "Basic", 1), 2);  // a second class of that name
  EXPECT_EQ(zetra::FindClassIndex(classes, "menu"), 1);
  EXPECT_EQ(zetra::FindClassIndex(classes, "MENU"), -1);
  // The third argument is the index the search starts from: "" from 7 gives 7, from
  // kClassTableCapacity gives -1, and "menu" from 2 misses index 1.
  EXPECT_EQ(zetra::FindClassIndex(classes, ""), 3);  // the first unused entry
  EXPECT_EQ(zetra::FindClassIndex(classes, "", 7), 7);
  EXPECT_EQ(zetra::FindClassIndex(classes, "", zetra::kClassTableCapacity - 1), zetra::kClassTableCapacity - 1);
  EXPECT_EQ(zetra::FindClassIndex(classes, "", zetra::kClassTableCapacity), -1);
  EXPECT_EQ(zetra::FindClassIndex(classes, "menu", 2), -1);
  // An "_ERROR_" name followed by hex digits gives that number as the index, even 0x12AB, far past
  // the three entries; a non-hex suffix gives -1.
  EXPECT_EQ(zetra::FindClassIndex(classes, "_ERROR_0002"), 2);
  EXPECT_EQ(zetra::FindClassIndex(classes, "_ERROR_12AB"), 0x12AB);
  EXPECT_EQ(zetra::FindClassIndex(classes, "_ERROR_x"), -1);
  EXPECT_EQ(zetra::FindVarIndex(classes, 0, "x"), 0);
  EXPECT_EQ(zetra::FindVarIndex(classes, 0, "y"), -1);  // the search stops at the unnamed variable
  EXPECT_EQ(zetra::FindVarIndex(classes, 0, "_ERROR_0007"), 7);
  // Class 5 holds no entry, so no variable of it is found.
  EXPECT_EQ(zetra::FindVarIndex(classes, 5, "x"), -1);
  EXPECT_EQ(zetra::FindVarIndex(classes, 2, "z"), 1);
}

TEST_F(ClassSymbols, HandlesOfAScript) {
  zetra::CompiledScript script;
  // Slot 0 names a class in the table and slot 1 a class that is not in it.
  script.Classes = {{"Basic", false}, {"nowhere", false}};
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(script.Write(file));
  const auto view = zetra::CompiledScriptView::Read(file);
  ASSERT_TRUE(view);
  const zetra::HandleNames x = zetra::ResolveHandle(run.Classes, *view, 0, 0);
  EXPECT_EQ(x.Class + "." + x.Variable, "Basic.x");
  EXPECT_EQ(x.Type, 0x0200);
  // Variable 1 has no name in the first "Basic", the later one of that name gives it.
  const zetra::HandleNames z = zetra::ResolveHandle(run.Classes, *view, 0, 1);
  EXPECT_EQ(z.Class + "." + z.Variable, "Basic.z");
  // Index 9 lies past the variables of both "Basic" entries, so the name falls back to its hex
  // number and Type stays empty.
  const zetra::HandleNames missing = zetra::ResolveHandle(run.Classes, *view, 0, 9);
  EXPECT_EQ(missing.Class + "." + missing.Variable, "Basic._ERROR_0009");
  EXPECT_FALSE(missing.Type);
  const zetra::HandleNames unknown = zetra::ResolveHandle(run.Classes, *view, 1, 0);
  EXPECT_EQ(unknown.Class + "." + unknown.Variable, "_ERROR_0001._ERROR_0000");
  // Slot 2 lies past the script's two classes; 600 is 0x0258 in the fallback name.
  const zetra::HandleNames outside = zetra::ResolveHandle(run.Classes, *view, 2, 600);
  EXPECT_EQ(outside.Class + "." + outside.Variable, "_ERROR_0002._ERROR_0258");
  // Names resolved into the same record, one after the other, keep nothing of the one before.
  zetra::HandleNames names;
  // An untyped result sits between typed ones, so a Type or name left over from the call before
  // would show.
  for (const auto& [slot, index, expected, typed] :
       {std::tuple{0, 0, "Basic.x", true}, std::tuple{0, 9, "Basic._ERROR_0009", false},
        std::tuple{0, 1, "Basic.z", true}, std::tuple{1, 0, "_ERROR_0001._ERROR_0000", false}}) {
    zetra::ResolveHandle(run.Classes, *view, static_cast<std::uint16_t>(slot), static_cast<std::uint16_t>(index), names);
    EXPECT_EQ(names.Class + "." + names.Variable, expected);
    EXPECT_EQ(names.Type.has_value(), typed) << expected;
  }
}

}  // namespace
