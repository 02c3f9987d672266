/*
 * Keeps a panel, the screens its elements use and the shown screen, and gives the shown screen's
 * element indexes to the PanelCanvas, which owns the selection. Each element command reads the
 * selected element and changes the panel. It then rebuilds the screen list and the element list
 * and reselects by element index or list entry. Free helpers list screens, decide whether a text
 * is stored and check a pasted element.
 */
#include "objects/model/PanelEditorState.h"

#include <algorithm>

#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "objects/model/ElementClipboard.h"

namespace vespera {

namespace {

constexpr const char* kNoScreen = "FF";
// An all-ones mask puts an element on all 32 screens, so it adds no screen number.
constexpr std::uint32_t kAllScreens = 0xFFFFFFFFu;

}  // namespace

bool OverWidgetLimit(const TMHWPanel& panel) { return panel.Elements.size() > kWidgetLimit; }

std::vector<std::string> ScreensInUse(const TMHWPanel& panel) {
  std::vector<std::string> screens;
  const auto add = [&](std::string s) {
    if (std::find(screens.begin(), screens.end(), s) == screens.end()) screens.push_back(std::move(s));
  };
  for (const TElemento& e : panel.Elements) {
    if (e.Screens == 0) add(kNoScreen);
    if (e.Screens == kAllScreens) continue;
    for (std::uint32_t bit = 0; bit < 32; ++bit)
      if (e.Screens & (1u << bit)) add(UpperHexText(bit, 2));
  }
  // "00" is the fallback when every mask is all-ones. After sorting, two-digit upper-case hex is
  // in numeric order and "FF" comes last. For example, masks 0b101 and 0 give "00", "02", "FF".
  if (screens.empty()) screens.push_back("00");
  std::sort(screens.begin(), screens.end());
  return screens;
}

std::vector<int> ElementsOnScreen(const TMHWPanel& panel, std::string_view screen) {
  std::vector<int> items;
  const bool none = screen == kNoScreen;
  const std::int64_t number = HexToInt(screen);
  for (std::size_t i = 0; i < panel.Elements.size(); ++i) {
    const std::uint32_t mask = panel.Elements[i].Screens;
    // Screen "FF" lists only mask-0 elements. Any other screen must read as 0..31, so an all-ones
    // element is listed on every numbered screen.
    const bool shown = none ? mask == 0 : number >= 0 && number < 32 && (mask & (1u << number));
    if (shown) items.push_back(static_cast<int>(i));
  }
  return items;
}

bool TextIsStored(const TMHWPanel& panel, const TElemento& element, int language) {
  if (element.WidgetType == kInputBox || language < 0 || language >= kLanguageCount) return false;
  if (language == 0) return true;
  // Languages 1..4 need both the element's multi-language status bit and the language's bit in the
  // panel mask. For example, language 2 needs mask bit value 4.
  return (element.Status & kStatusMultiLanguage) && (panel.LanguageMask & (1 << language));
}

std::string PastedElementFault(const TElemento& e) {
  // The checks run in order and only the first fault is reported.
  if (e.WidgetType < 1 || e.WidgetType > kWidgetTypeCount)
    return "the widget type " + std::to_string(e.WidgetType) + " is not one of 1 to 19";
  if (e.Styles.size() > 3) return std::to_string(e.Styles.size()) + " styles are more than the 3 an element may have";
  for (const TMHWElementStyle& s : e.Styles)
    for (std::uint8_t v : {s.FillColour, s.BorderColour, s.TextColour, s.BorderType, s.BorderWidth1, s.BorderWidth2})
      if (v > 15) return "a style value of " + std::to_string(v) + " is more than 15";
  for (std::int32_t corner : {e.X1, e.Y1, e.X2, e.Y2})
    if (corner < 0 || corner > kMaxCorner)
      return "the corner " + std::to_string(corner) + " lies outside 0 to " + std::to_string(kMaxCorner);
  return {};
}

// canvas_ holds a reference to *panel_, so panel_ must stay declared before canvas_. ScreensInUse
// always returns at least one screen for front().
PanelEditorState::PanelEditorState(std::unique_ptr<TMHWPanel> panel) : panel_(std::move(panel)), canvas_(*panel_) {
  screens_ = ScreensInUse(*panel_);
  screen_ = screens_.front();
  ListElements(0);
}

int PanelEditorState::ScreenNumber() const {
  const std::int64_t n = HexToInt(screen_);
  // "FF" reads as 255, and 255 % 32 gives 31.
  return n < 0 ? 0 : static_cast<int>(n % 32);
}

bool PanelEditorState::ShowScreen(const std::string& screen) {
  if (std::find(screens_.begin(), screens_.end(), screen) == screens_.end()) return false;
  screen_ = screen;
  ListElements(0);
  return true;
}

void PanelEditorState::RefreshScreens() {
  screens_ = ScreensInUse(*panel_);
  if (std::find(screens_.begin(), screens_.end(), screen_) == screens_.end()) {
    screen_ = screens_.front();
    ListElements(0);
  }
}

void PanelEditorState::ListElements(int entry) {
  std::vector<int> items = ElementsOnScreen(*panel_, screen_);
  const int last = static_cast<int>(items.size()) - 1;
  // An empty list gives last = -1 and clamps the entry to 0. Select then finds 0 out of range and
  // selects nothing.
  canvas_.SetItems(std::move(items), std::clamp(entry, 0, std::max(last, 0)));
}

std::vector<int> PanelEditorState::MoveTargets() const {
  std::vector<int> targets;
  for (int t = 1; t < static_cast<int>(panel_->Elements.size()); ++t) targets.push_back(t);
  return targets;
}

void PanelEditorState::selectElement(int index, int fallback) {
  const std::vector<int>& items = canvas_.Items();
  const auto at = std::find(items.begin(), items.end(), index);
  if (at != items.end()) {
    canvas_.Select(static_cast<int>(at - items.begin()));
    return;
  }
  const int last = static_cast<int>(items.size()) - 1;
  canvas_.Select(std::clamp(fallback, 0, std::max(last, 0)));
}

bool PanelEditorState::Create(std::uint8_t widgetType) {
  const int e = canvas_.Selected();
  if (e < 0 || !panel_->InsertNewElement(e, ScreenNumber(), widgetType)) return false;
  // The entry is read before RefreshScreens and ListElements replace the list and reset the
  // selection.
  const int entry = canvas_.SelectedEntry();
  RefreshScreens();
  ListElements(entry);
  // The new element sits at index e + 1 and is reselected by index. If it is not listed, the old
  // entry is kept.
  selectElement(e + 1, entry);
  return true;
}

bool PanelEditorState::Delete() {
  const int e = canvas_.Selected();
  // e <= 0 keeps element 0 from being deleted. Afterwards the preceding entry is selected, clamped
  // to 0.
  if (e <= 0 || !panel_->DeleteElement(e)) return false;
  const int entry = canvas_.SelectedEntry();
  RefreshScreens();
  ListElements(entry - 1);
  return true;
}

bool PanelEditorState::Clone() {
  const int e = canvas_.Selected();
  if (e <= 0 || !panel_->CloneElement(e)) return false;
  // The copy lies 10 pixels lower right: pushed back inside the panel, its size kept.
  canvas_.KeepInside(e + 1);
  const int entry = canvas_.SelectedEntry();
  RefreshScreens();
  ListElements(entry);
  selectElement(e + 1, entry);
  return true;
}

std::string PanelEditorState::Copy(std::string* error) const {
  const int e = canvas_.Selected();
  TElemento normalized;
  std::string text;
  if (e <= 0 || !panel_->CopyElementNormalized(e, normalized)) {
    if (error) *error = "No element to copy is selected.";
    return {};
  }
  if (!ElementToHex(normalized, text, error)) return {};
  return text;
}

bool PanelEditorState::Paste(std::string_view text, std::string* error) {
  const int e = canvas_.Selected();
  if (e < 0) return false;
  if (!IsElementText(text)) {
    if (error) *error = "The clipboard holds no element.";
    return false;
  }
  TElemento element;
  if (!HexToElement(text, element, error)) return false;
  if (const std::string fault = PastedElementFault(element); !fault.empty()) {
    if (error) *error = "The element on the clipboard cannot be pasted: " + fault + ".";
    return false;
  }
  if (!panel_->InsertElementCopy(e, ScreenNumber(), element)) return false;
  // The shared clipboard copy is updated only after the insert succeeds.
  ElementClipboard = element;
  const int entry = canvas_.SelectedEntry();
  RefreshScreens();
  ListElements(entry);
  selectElement(e + 1, entry);
  return true;
}

bool PanelEditorState::MoveTo(int target) {
  const int e = canvas_.Selected();
  const int count = static_cast<int>(panel_->Elements.size());
  if (e <= 0 || target < 1 || target >= count || target == e) return false;
  if (!panel_->MoveElement(e, target)) return false;
  // The move shifts indexes, so the list restarts at entry 0 rather than reselecting.
  ListElements(0);
  return true;
}

bool PanelEditorState::SetScreens(std::uint32_t mask) {
  const int e = canvas_.Selected();
  if (e < 0) return false;
  TElemento& element = panel_->Elements[static_cast<std::size_t>(e)];
  if (element.Screens == mask) return false;
  element.Screens = mask;
  const int entry = canvas_.SelectedEntry();
  const std::string shown = screen_;
  RefreshScreens();
  if (screen_ == shown) {
    // Still on the shown screen: it stays selected; else the list starts again at its first entry.
    ListElements(entry);
    // The element drops off the shown list when its mask loses the shown screen's bit, or when it
    // leaves "FF" by gaining screens. Entry 0 is then selected.
    if (!(mask & (1u << ScreenNumber())) || (shown == kNoScreen && mask != 0)) ListElements(0);
  }
  return true;
}

}  // namespace vespera
