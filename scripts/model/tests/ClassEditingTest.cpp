// The class editor's rules without its window: the range of each number
// field by type, names, duplicates and the textual view.
#include <gtest/gtest.h>

#include "base/tables/VariableTypes.h"
#include "scripts/model/ClassEditing.h"

namespace vespera {
namespace {

// Builds a variable named "V" with the given type, so that only the type decides which limits
// apply.
TVariables OfType(std::uint8_t type) {
  TVariables v;
  v.Name = "V";
  v.VarType = type;
  return v;
}

// Every field of every type: its largest value is taken, one more is
// refused and leaves the stored value; the class file keeps what was taken.
TEST(ClassEditing, EachFieldHoldsTheWidthItsTypeStores) {
  // Each row pairs a type and a field with the largest value that field may hold. A maximum of 0
  // means any positive value is refused: for type 2 the Attribute field takes no value above 0.
  const struct {
    std::uint8_t type;
    ClassField field;
    std::int32_t max;
  } cases[] = {
      {0, ClassField::Dim1, 65535},     {0, ClassField::Dim2, 65535},     {0, ClassField::Length, 65535},
      {0, ClassField::Attribute, 255},  {1, ClassField::Length, 65535},   {1, ClassField::Attribute, 255},
      {2, ClassField::Length, 255},     {2, ClassField::Attribute, 0},    {3, ClassField::Length, 15},
      {3, ClassField::Attribute, 15},   {4, ClassField::Length, 65535},   {5, ClassField::Length, 255},
      {5, ClassField::Attribute, 0},    {6, ClassField::Attribute, 255},  {7, ClassField::Length, 65535},
      {8, ClassField::Attribute, 255},  {9, ClassField::Length, 65535},   {9, ClassField::Attribute, 255},
      {10, ClassField::Length, 15},     {10, ClassField::Attribute, 15},  {11, ClassField::Length, 0},
      {15, ClassField::Attribute, 0},   {15, ClassField::Dim1, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " field " << int(c.field));
    EXPECT_EQ(ClassFieldMaximum(c.type, c.field), c.max);
    TVariables v = OfType(c.type);
    ASSERT_TRUE(SetClassField(v, c.field, c.max));
    EXPECT_EQ(ClassFieldValue(v, c.field), c.max);
    // Widened to 64 bits, so the test passes exactly max + 1 (for example 65536 or 256). A refused
    // set must leave the stored max untouched, as the next checks confirm.
    EXPECT_FALSE(SetClassField(v, c.field, std::int64_t{c.max} + 1));
    EXPECT_FALSE(SetClassField(v, c.field, -1));
    EXPECT_EQ(ClassFieldValue(v, c.field), c.max);
    // Types 11 and 15 are only checked against the editing limits. They are not written to and
    // read back from a class file.
    if (c.type > 10) continue;  // such types store no length or attribute
    // What the field took is what the class file gives back.
    TMHWClass cls;
    cls.ClassName = "C";
    cls.Variables = {v};
    cls.Count = 1;
    // The class file for a single-variable class; the field must come back from Parse with the
    // same value.
    const auto bytes = cls.Serialize(nullptr);
    ASSERT_TRUE(bytes);
    TMHWClass back;
    ASSERT_TRUE(back.Parse(*bytes, nullptr));
    EXPECT_EQ(ClassFieldValue(back.Variables[0], c.field), c.max);
  }
}

// Length 300 is legal for type 0 but above type 3's limit of 15, so switching to type 3 clamps it
// to 15 and HoldToType reports a change. Attribute 1 stays because it is within 15. Switching back
// to type 0 changes nothing and returns false. Type 2 allows no attribute, so the 1 becomes 0.
TEST(ClassEditing, ATypeChangeHoldsTheNumbersToTheNewType) {
  TVariables v = OfType(0);
  v.Length = 300;
  v.Attribute = 1;
  v.VarType = 3;
  EXPECT_TRUE(HoldToType(v));
  EXPECT_EQ(v.Length, 15);
  EXPECT_EQ(v.Attribute, 1);
  v.VarType = 0;
  EXPECT_FALSE(HoldToType(v));
  v.VarType = 2;
  EXPECT_TRUE(HoldToType(v));
  EXPECT_EQ(v.Attribute, 0);
}

// Sixteen characters is the longest name accepted; the seventeen-character one is refused.
TEST(ClassEditing, NamesTakeLettersDigitsUnderscorePlusAndDot) {
  for (const char* good : {"A", "count_1", "x+y.z", "ABCDEFGHIJKLMNOP"}) EXPECT_TRUE(IsVariableNameText(good)) << good;
  for (const char* bad : {"", "with blank", "hy-phen", "ABCDEFGHIJKLMNOPQ", "\xE9t\xE9"})
    EXPECT_FALSE(IsVariableNameText(bad)) << bad;
}

// Of the names A, B, A, A, b, index 0 and index 2 each have a later "A" and are listed as
// four-digit indexes. Index 3 has no later match, and "b" differs from "B", so matching is
// case-sensitive. Cutting the list to A, B leaves no duplicates.
TEST(ClassEditing, DuplicatesAreListedAtEachEarlierOccurrence) {
  std::vector<TVariables> vars;
  for (const char* n : {"A", "B", "A", "A", "b"}) vars.push_back(TVariables{.Name = n});
  EXPECT_EQ(DuplicateVariableLines(vars), (std::vector<std::string>{"A - 0000", "A - 0002"}));
  vars.pop_back();
  vars.erase(vars.begin() + 2, vars.end());
  EXPECT_TRUE(DuplicateVariableLines(vars).empty());
}

TEST(ClassEditing, ATypeAboveTheTableHasALabelOfItsOwn) {
  VariableTypeTable[2].type = "INTEGER";
  EXPECT_EQ(VariableTypeLabel(2), "INTEGER");
  // 12 lies beyond the table, so its label is "?" followed by the type in hex (12 is C).
  EXPECT_EQ(VariableTypeLabel(12), "? C");
}

// The first flag prefixes each variable line with its original index, such as "(0001)". The second
// flag sorts by the variable's name, not its type word. ALPHA, MID and ZED order the lines, even
// though one line's type is ALPHA. The struct line and the brace stay in place.
TEST(ClassEditing, TheViewShowsIndexesAndSortsByTheNamesItsLinesHold) {
  const std::vector<std::string> listing = {"struct\tK {", "\tALPHA\tZED[0x14];", "\tINTEGER\tALPHA;",
                                            "\tREAL\tMID[0x2][0x3];", "}"};
  EXPECT_EQ(ClassViewLines(listing, false, false), listing);
  EXPECT_EQ(ClassViewLines(listing, true, true),
            (std::vector<std::string>{"struct\tK {", "(0001)\tINTEGER\tALPHA;", "(0002)\tREAL\tMID[0x2][0x3];",
                                      "(0000)\tALPHA\tZED[0x14];", "}"}));
  // Sorting without indexes still moves the ALPHA variable to the first line.
  EXPECT_EQ(ClassViewLines(listing, false, true)[1], "\tINTEGER\tALPHA;");
  // A class without variables: nothing to sort.
  const std::vector<std::string> empty = {"struct\tK {", "}"};
  EXPECT_EQ(ClassViewLines(empty, true, true), empty);
}

}  // namespace
}  // namespace vespera
