// The panel editor's state and commands without a display: the panel, the
// screen shown and the elements listed for it (the canvas controller holds
// the list and the selection), and the element commands: create, delete,
// clone, copy, paste, move to a position and the screens of an element.
//
// The screen shown is one of the screens in use, as two upper-case
// hexadecimal digits ("00" .. "1F"), or "FF" for the elements shown on no
// screen. The elements listed are those of that screen in index order
// (the drawing order); list entry 0 is element 0, the panel's box,
// whenever the box is listed (it is on every screen but "FF").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/model/Panel.h"
#include "objects/model/PanelCanvas.h"

namespace vespera {

// A panel holds at most this many elements (its box included) while the
// setting LimitPanelsWith183Widgets is on.
constexpr std::size_t kWidgetLimit = 183;
bool OverWidgetLimit(const TMHWPanel& panel);

// The screens in use: every set bit of the elements' masks as two digits,
// "FF" for an element on no screen, nothing for an element on all 32;
// sorted, "00" when nothing else. The elements shown on a screen.
std::vector<std::string> ScreensInUse(const TMHWPanel& panel);
std::vector<int> ElementsOnScreen(const TMHWPanel& panel, std::string_view screen);

// True when the element's text of `language` is written to the file: an
// InputBox has none; languages 1..4 only for a multi-language element whose
// language is in the panel's mask.
bool TextIsStored(const TMHWPanel& panel, const TElemento& element, int language);

// Why a pasted element text is refused: "" when it is an element the panel
// can hold (type 1..19, at most 3 styles, every style value 0..15, corners
// within the file's 10 bits).
std::string PastedElementFault(const TElemento& element);

class PanelEditorState {
 public:
  explicit PanelEditorState(std::unique_ptr<TMHWPanel> panel);

  TMHWPanel& Panel() { return *panel_; }
  const TMHWPanel& Panel() const { return *panel_; }
  PanelCanvas& Canvas() { return canvas_; }
  const PanelCanvas& Canvas() const { return canvas_; }

  const std::vector<std::string>& Screens() const { return screens_; }
  const std::string& Screen() const { return screen_; }
  // The screen number the commands give new elements: the shown screen read
  // as hexadecimal, modulo 32 ("FF" gives 31).
  int ScreenNumber() const;
  // Shows a screen of the list and lists its elements, entry 0 selected. False for a screen not in the list.
  bool ShowScreen(const std::string& screen);
  // Rebuilds the screen list, keeping the shown screen (or, when it is no longer used, showing the first).
  void RefreshScreens();
  // Lists the elements of the shown screen and selects `entry` (clamped to the list).
  void ListElements(int entry);
  // The positions an element can be moved to: 1 .. N - 1.
  std::vector<int> MoveTargets() const;

  // The commands act on the selected element; each returns true when it
  // changed the panel (the caller marks it modified and redraws) and
  // selects the element it made or the entry the command names. With no
  // element selected they do nothing; element 0, the panel's box, is never
  // deleted, cloned, copied or moved.
  bool Create(std::uint8_t widgetType);
  bool Delete();
  bool Clone();
  // The clipboard text of the selected element moved to the origin;
  // "" (and the reason in `error`) when there is none or a string is too long for the text.
  std::string Copy(std::string* error) const;
  // Inserts the element of a clipboard text after the selected one, on the
  // shown screen. A text that is not a whole element, or an element the
  // panel cannot hold, is refused with the reason in `error`.
  bool Paste(std::string_view text, std::string* error);
  // Moves the selected element to index `target` (1 .. N - 1, not its own).
  bool MoveTo(int target);
  // Sets the selected element's screen mask (the visibility window).
  bool SetScreens(std::uint32_t mask);

 private:
  // Selects the entry listing element `index`, else entry `fallback` (clamped).
  void selectElement(int index, int fallback);

  std::unique_ptr<TMHWPanel> panel_;
  PanelCanvas canvas_;
  std::vector<std::string> screens_;
  std::string screen_;
};

}  // namespace vespera
