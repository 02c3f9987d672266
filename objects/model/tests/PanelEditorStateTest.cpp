/*
 * Tests PanelEditorState, which owns a panel, tracks the screen being shown and keeps a
 * PanelCanvas listing that screen's elements. Screens are named by two hex digits taken from each
 * element's Screens bit mask, and "FF" lists the elements on no screen. Commands such as Create,
 * Delete, Clone, MoveTo, Copy/Paste and SetScreens edit the panel through the canvas selection.
 * They then refresh the screen list, the listed items and the selection, and each test checks all
 * three. ScreensPanel gives every test the same four elements to start from.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/model/ElementClipboard.h"
#include "objects/model/PanelEditorState.h"

using namespace vespera;

namespace {

// The box, element 1 on screens 0 and 2, element 2 on screen 0, element 3 on no screen.
std::unique_ptr<TMHWPanel> ScreensPanel(bool relative = true) {
  // Each added element is 50 × 20 from its given corner; the box is then widened to (500,400) so
  // the others lie inside it.
  auto panel = std::make_unique<TMHWPanel>();
  panel->RelativePositions = relative;
  const auto add = [&](std::uint8_t type, std::uint32_t screens, std::int32_t x1, std::int32_t y1) {
    TElemento e;
    TMHWPanel::InitElement(e, 0, type);
    e.Screens = screens;
    e.X1 = x1, e.Y1 = y1, e.X2 = x1 + 50, e.Y2 = y1 + 20;
    panel->Elements.push_back(e);
  };
  add(kPanbox, 0xFFFFFFFFu, 20, 30);
  panel->Elements[0].X2 = 500, panel->Elements[0].Y2 = 400;
  add(kButton, 0x5, 10, 10);
  add(kTextBox, 0x1, 100, 100);
  add(kFrame, 0, 200, 200);
  return panel;
}

TEST(PanelEditorState, ScreensAndTheElementsListedForThem) {
  PanelEditorState state(ScreensPanel());
  // The box is on all 32 screens but adds none to the list; only element 1's screens 0 and 2 and
  // element 3's lack of a screen appear. The first screen is shown at first.
  EXPECT_EQ(state.Screens(), (std::vector<std::string>{"00", "02", "FF"}));
  EXPECT_EQ(state.Screen(), "00");
  EXPECT_EQ(state.Canvas().Items(), (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(state.ShowScreen("FF"));
  EXPECT_EQ(state.Canvas().Items(), (std::vector<int>{3}));  // not the box
  // FF maps to screen number 31; an element created there gets bit 31.
  EXPECT_EQ(state.ScreenNumber(), 31);
  ASSERT_TRUE(state.ShowScreen("02"));
  EXPECT_EQ(state.Canvas().Items(), (std::vector<int>{0, 1}));
  // A screen that no element uses is refused.
  EXPECT_FALSE(state.ShowScreen("05"));
  EXPECT_EQ(state.MoveTargets(), (std::vector<int>{1, 2, 3}));

  // A panel with only the box still lists screen "00", so there is always a screen to show.
  auto boxOnly = std::make_unique<TMHWPanel>();
  boxOnly->Elements.resize(1);
  boxOnly->Elements[0].Screens = 0xFFFFFFFFu;
  EXPECT_EQ(ScreensInUse(*boxOnly), std::vector<std::string>{"00"});
}

TEST(PanelEditorState, ElementCommands) {
  struct Case {
    const char* what;
    std::string screen;
    int entry;
    std::function<bool(PanelEditorState&)> command;
    bool done;
    std::vector<std::uint8_t> types;  // of the elements afterwards
    int selected;                     // element selected afterwards
  };
  // Create inserts after the selected element and selects the new one, unless its screen is not
  // listed. On FF it gets screen 31, so the frame stays selected. Delete selects the entry before.
  // Deleting the last element on FF leaves FF unused, so screen 00 is shown again. MoveTo refuses
  // the box's position 0, an index past the last element (3), and the element's own position.
  const Case cases[] = {
      {"create after the selected",
       "00",
       1,
       [](PanelEditorState& s) { return s.Create(kSlider); },
       true,
       {kPanbox, kButton, kSlider, kTextBox, kFrame},
       2},
      {"create on FF: screen 31, not listed there",
       "FF",
       0,
       [](PanelEditorState& s) { return s.Create(kSlider); },
       true,
       {kPanbox, kButton, kTextBox, kFrame, kSlider},
       3},
      {"delete selects the entry before",
       "00",
       2,
       [](PanelEditorState& s) { return s.Delete(); },
       true,
       {kPanbox, kButton, kFrame},
       1},
      {"the box is never deleted",
       "00",
       0,
       [](PanelEditorState& s) { return s.Delete(); },
       false,
       {kPanbox, kButton, kTextBox, kFrame},
       0},
      {"on FF the first entry is no box and is deleted",
       "FF",
       0,
       [](PanelEditorState& s) { return s.Delete(); },
       true,
       {kPanbox, kButton, kTextBox},
       0},  // FF is no longer used: screen 00 is shown
      {"clone",
       "00",
       1,
       [](PanelEditorState& s) { return s.Clone(); },
       true,
       {kPanbox, kButton, kButton, kTextBox, kFrame},
       2},
      {"the box is never cloned",
       "00",
       0,
       [](PanelEditorState& s) { return s.Clone(); },
       false,
       {kPanbox, kButton, kTextBox, kFrame},
       0},
      {"move to position 3",
       "00",
       1,
       [](PanelEditorState& s) { return s.MoveTo(3); },
       true,
       {kPanbox, kTextBox, kFrame, kButton},
       0},
      {"move to its own position",
       "00",
       1,
       [](PanelEditorState& s) { return s.MoveTo(1); },
       false,
       {kPanbox, kButton, kTextBox, kFrame},
       1},
      {"move to position 0",
       "00",
       1,
       [](PanelEditorState& s) { return s.MoveTo(0); },
       false,
       {kPanbox, kButton, kTextBox, kFrame},
       1},
      {"move past the last position",
       "00",
       1,
       [](PanelEditorState& s) { return s.MoveTo(4); },
       false,
       {kPanbox, kButton, kTextBox, kFrame},
       1},
      {"the box is never moved",
       "00",
       0,
       [](PanelEditorState& s) { return s.MoveTo(2); },
       false,
       {kPanbox, kButton, kTextBox, kFrame},
       0},
  };
  // Each case starts from a fresh panel, shows its screen and selects its entry by list position
  // before running the command.
  for (const Case& c : cases) {
    PanelEditorState state(ScreensPanel());
    ASSERT_TRUE(state.ShowScreen(c.screen)) << c.what;
    state.Canvas().Select(c.entry);
    EXPECT_EQ(c.command(state), c.done) << c.what;
    std::vector<std::uint8_t> types;
    for (const TElemento& e : state.Panel().Elements) types.push_back(e.WidgetType);
    EXPECT_EQ(types, c.types) << c.what;
    EXPECT_EQ(state.Canvas().Selected(), c.selected) << c.what;
  }

  // The created element on FF went to screen 31, which is now in the list.
  PanelEditorState state(ScreensPanel());
  state.ShowScreen("FF");
  ASSERT_TRUE(state.Create(kSlider));
  EXPECT_EQ(state.Panel().Elements[4].Screens, 0x80000000u);
  EXPECT_EQ(state.Screens(), (std::vector<std::string>{"00", "02", "1F", "FF"}));

  // A clone 10 pixels lower right is pushed back inside the box.
  PanelEditorState clone(ScreensPanel());
  clone.Panel().Elements[2].X1 = 440, clone.Panel().Elements[2].X2 = 475;  // canvas 460..495 in a box ending at 500
  clone.Canvas().Select(2);
  ASSERT_TRUE(clone.Clone());
  EXPECT_EQ(clone.Panel().Elements[3].X1, 445);
  EXPECT_EQ(clone.Panel().Elements[3].X2, 480);
  EXPECT_EQ(clone.Panel().Elements[3].Y1, 110);

  // No element listed: the commands do nothing.
  PanelEditorState empty(ScreensPanel());
  empty.Panel().Elements[3].Screens = 1;
  empty.ShowScreen("00");
  empty.Canvas().SetItems({}, 0);
  EXPECT_FALSE(empty.Create(kButton));
  EXPECT_FALSE(empty.Paste(empty.Copy(nullptr), nullptr));
  EXPECT_EQ(empty.Panel().Elements.size(), 4u);
}

// Copy turns the selected element into text that Paste reads back; a null error pointer is
// accepted.
TEST(PanelEditorState, CopyAndPasteCarryAnElementThatIsCheckedFirst) {
  PanelEditorState source(ScreensPanel());
  source.Canvas().Select(2);
  std::string error;
  const std::string text = source.Copy(&error);
  ASSERT_FALSE(text.empty()) << error;
  EXPECT_TRUE(source.Copy(nullptr).size() > 11);

  // Pasted into another panel on screen 02: after the selection, at the box's corner, on that screen only.
  PanelEditorState target(ScreensPanel());
  target.ShowScreen("02");
  target.Canvas().Select(1);
  ASSERT_TRUE(target.Paste(text, &error)) << error;
  const TElemento& pasted = target.Panel().Elements[2];
  EXPECT_EQ(pasted.WidgetType, kTextBox);
  EXPECT_EQ(pasted.X1, 0);
  EXPECT_EQ(pasted.X2, 50);
  EXPECT_EQ(pasted.Screens, 0x4u);
  EXPECT_EQ(target.Canvas().Selected(), 2);

  TElemento e;
  TMHWPanel::InitElement(e, 0, kButton);
  struct Case {
    const char* what;
    std::function<void(TElemento&)> change;
  };
  // Each case encodes a bad element with ElementToHex, which accepts it, while Paste refuses it.
  // The error must contain the case's text, and the panel must keep 4 elements. The corner cases
  // use 1024, past the 10 bits a corner is stored in, and -1.
  const Case cases[] = {
      {"widget type", [](TElemento& x) { x.WidgetType = 0; }},
      {"widget type", [](TElemento& x) { x.WidgetType = 20; }},
      {"styles", [](TElemento& x) { x.Styles.resize(4); }},
      {"style value", [](TElemento& x) { x.Styles[0].BorderWidth2 = 16; }},
      {"corner", [](TElemento& x) { x.X2 = 1024; }},
      {"corner", [](TElemento& x) { x.Y1 = -1; }},
  };
  for (const Case& c : cases) {
    TElemento bad = e;
    c.change(bad);
    std::string badText;
    ASSERT_TRUE(ElementToHex(bad, badText, nullptr));
    PanelEditorState state(ScreensPanel());
    state.Canvas().Select(1);
    error.clear();
    EXPECT_FALSE(state.Paste(badText, &error)) << c.what;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(state.Panel().Elements.size(), 4u) << c.what;
  }
  PanelEditorState state(ScreensPanel());
  state.Canvas().Select(1);
  // An empty string, plain text and a string holding no element are all refused without adding
  // anything.
  for (const std::string bad : {"", "some text", "CF_ELEMENTO0000"}) {
    EXPECT_FALSE(state.Paste(bad, &error)) << bad;
    EXPECT_EQ(state.Panel().Elements.size(), 4u);
  }
  // The box is not copied.
  state.Canvas().Select(0);
  EXPECT_EQ(state.Copy(&error), "");
}

// Setting an element's current mask again reports no change. Removing it from screen 2, which no
// other element uses, drops "02" from the list and shows the first screen. With a mask of 0 the
// element leaves screen 00's list and is listed under FF with element 3; the selection falls back
// to entry 0.
TEST(PanelEditorState, ScreensOfAnElement) {
  PanelEditorState state(ScreensPanel());
  state.ShowScreen("02");
  state.Canvas().Select(1);  // element 1, on screens 0 and 2
  EXPECT_FALSE(state.SetScreens(0x5));
  // Off screen 2, which no other element uses: the first screen is shown.
  ASSERT_TRUE(state.SetScreens(0x1));
  EXPECT_EQ(state.Screens(), (std::vector<std::string>{"00", "FF"}));
  EXPECT_EQ(state.Screen(), "00");
  // On no screen: listed under FF, and screen 00 is still shown.
  state.Canvas().Select(1);
  ASSERT_TRUE(state.SetScreens(0));
  EXPECT_EQ(state.Screen(), "00");
  EXPECT_EQ(state.Canvas().Items(), (std::vector<int>{0, 2}));
  EXPECT_EQ(state.Canvas().SelectedEntry(), 0);
  EXPECT_EQ(ElementsOnScreen(state.Panel(), "FF"), (std::vector<int>{1, 3}));
}

// The element limit is crossed at 184 elements. A multi-language element stores only the languages
// whose bits are set in LanguageMask 0x13, which are 0, 1 and 4. A single-language element stores
// only language 0, and an InputBox stores no text.
TEST(PanelEditorState, WidgetLimitAndStoredTexts) {
  TMHWPanel panel;
  panel.Elements.resize(183);
  EXPECT_FALSE(OverWidgetLimit(panel));
  panel.Elements.resize(184);
  EXPECT_TRUE(OverWidgetLimit(panel));

  panel.LanguageMask = 0x13;  // languages 0, 1, 4
  TElemento multi;
  TMHWPanel::InitElement(multi, 0, kTextBox);
  multi.Status = kStatusMultiLanguage;
  TElemento single = multi;
  single.Status = 0;
  TElemento input = multi;
  input.WidgetType = kInputBox;
  struct Case {
    const TElemento* element;
    int language;
    bool stored;
  };
  const Case cases[] = {{&multi, 0, true},  {&multi, 1, true},  {&multi, 2, false},  {&multi, 4, true},
                        {&multi, 5, false}, {&single, 0, true}, {&single, 1, false}, {&input, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(TextIsStored(panel, *c.element, c.language), c.stored) << int(c.element->WidgetType) << " " << c.language;
}

}  // namespace
