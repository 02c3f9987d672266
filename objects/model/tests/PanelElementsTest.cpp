/*
 * Checks TMHWPanel's element-list operations: the defaults InitElement gives, and how insert,
 * clone, delete and move change indexes while the other elements keep their order. It also covers
 * copying an element to the origin and adding and deleting styles. Elements are named by their
 * first index, and Names joins the names in order, so a whole reordering is checked with one
 * string compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/model/Panel.h"

using namespace vespera;

namespace {

// A panel whose elements are named E0 .. E(n-1).
TMHWPanel NamedElements(int n) {
  // Element 0 is the Panbox and every later one a Button, so the list looks like a real panel.
  TMHWPanel panel;
  for (int i = 0; i < n; ++i) {
    TElemento e;
    TMHWPanel::InitElement(e, 0, i == 0 ? kPanbox : kButton);
    e.Name = "E" + std::to_string(i);
    panel.Elements.push_back(e);
  }
  return panel;
}

std::string Names(const TMHWPanel& panel) {
  std::string names;
  // Every name is followed by a space, so expected strings end with one.
  for (const TElemento& e : panel.Elements) names += e.Name + " ";
  return names;
}

TEST(PanelElements, NewElementDefaults) {
  TElemento e;
  e.Styles.resize(3);
  e.Texts[2] = "old";
  // Called on an element that was already used: InitElement resets the corners to (0,0)-(50,50),
  // keeps a single default style and clears the texts. It sets the screen bit to 37 mod 32 = 5.
  TMHWPanel::InitElement(e, 37, kCheckBox);
  EXPECT_EQ(e.X1, 0);
  EXPECT_EQ(e.Y1, 0);
  EXPECT_EQ(e.X2, 50);
  EXPECT_EQ(e.Y2, 50);
  EXPECT_EQ(e.Method, 0xFFFF);
  EXPECT_EQ(e.Screens, 1u << 5);  // screen 37 mod 32
  EXPECT_EQ(e.WidgetType, kCheckBox);
  ASSERT_EQ(e.Styles.size(), 1u);
  EXPECT_EQ(e.Styles[0], (TMHWElementStyle{0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(e.FontSize, 17);
  EXPECT_EQ(e.Position, 2);
  EXPECT_EQ(e.Priority, 1);
  EXPECT_EQ(e.Name, "NEW");
  EXPECT_EQ(e.Texts[2], "");
}

TEST(PanelElements, InsertCloneDeleteAndMoveKeepTheOtherElementsInOrder) {
  TMHWPanel panel = NamedElements(5);
  panel.Elements[3].X1 = panel.Elements[3].Y1 = 10;
  panel.Elements[3].X2 = panel.Elements[3].Y2 = 60;
  // The clone is inserted right after its source and shifted 10 in both axes: corners 10..60
  // become 20..70. The source keeps 10.
  ASSERT_TRUE(panel.CloneElement(3));
  EXPECT_EQ(Names(panel), "E0 E1 E2 E3 E3 E4 ");
  EXPECT_EQ(panel.Elements[4].X1, 20);
  EXPECT_EQ(panel.Elements[4].Y2, 70);
  EXPECT_EQ(panel.Elements[3].X1, 10);

  ASSERT_TRUE(panel.DeleteElement(4));
  EXPECT_EQ(Names(panel), "E0 E1 E2 E3 E4 ");
  ASSERT_TRUE(panel.MoveElement(1, 3));
  EXPECT_EQ(Names(panel), "E0 E2 E3 E1 E4 ");
  ASSERT_TRUE(panel.MoveElement(4, 1));
  EXPECT_EQ(Names(panel), "E0 E4 E2 E3 E1 ");

  // New elements are inserted after the given index, so -1 puts one first; the same rule places
  // the copy after index 5, at 6.
  ASSERT_TRUE(panel.InsertNewElement(-1, 0, kFrame));
  EXPECT_EQ(Names(panel), "NEW E0 E4 E2 E3 E1 ");
  TElemento source = panel.Elements[2];
  source.Screens = 0xFFFF;
  ASSERT_TRUE(panel.InsertElementCopy(5, 2, source));
  EXPECT_EQ(Names(panel), "NEW E0 E4 E2 E3 E1 E4 ");
  // InsertElementCopy replaces the source's screens 0xFFFF with the bit of the given screen 2,
  // which is 4.
  EXPECT_EQ(panel.Elements[6].Screens, 4u);

  // Indexes past the last element (6) or below 0 are refused, and the list keeps its 7 elements.
  EXPECT_FALSE(panel.DeleteElement(7));
  EXPECT_FALSE(panel.MoveElement(0, 7));
  EXPECT_FALSE(panel.CloneElement(-1));
  EXPECT_FALSE(panel.InsertNewElement(7, 0, kFrame));
  EXPECT_EQ(panel.Elements.size(), 7u);
}

TEST(PanelElements, NormalizedCopyAndStyles) {
  TMHWPanel panel = NamedElements(2);
  TElemento& e = panel.Elements[1];
  e.X1 = 30, e.Y1 = 40, e.X2 = 100, e.Y2 = 45;
  e.Texts[3] = "three";
  TElemento copy;
  // The copy is moved to (0,0) and keeps its size of 70 × 5 and its texts; the panel's own element
  // is left where it was.
  ASSERT_TRUE(panel.CopyElementNormalized(1, copy));
  EXPECT_EQ(copy.X1, 0);
  EXPECT_EQ(copy.Y1, 0);
  EXPECT_EQ(copy.X2, 70);
  EXPECT_EQ(copy.Y2, 5);
  EXPECT_EQ(copy.Texts[3], "three");

  // Two added styles make three. Deleting index 1 shifts the former third style, which has
  // FillColour 10, down to index 1. The first keeps the default TextColour 1. An index past the
  // end and element 2, which does not exist, are refused.
  ASSERT_TRUE(panel.AddStyle(1));
  ASSERT_TRUE(panel.AddStyle(1));
  e.Styles[1].FillColour = 9;
  e.Styles[2].FillColour = 10;
  ASSERT_TRUE(panel.DeleteStyle(1, 1));
  ASSERT_EQ(e.Styles.size(), 2u);
  EXPECT_EQ(e.Styles[0].TextColour, 1);
  EXPECT_EQ(e.Styles[1].FillColour, 10);
  EXPECT_FALSE(panel.DeleteStyle(1, 2));
  EXPECT_FALSE(panel.AddStyle(2));
}

}  // namespace
