// The panel model: opening and storing a panel node, and the element and
// style operations of the panel editor.
#include "objects/model/Panel.h"

#include <algorithm>

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/PackedNode.h"

namespace vespera {

namespace {

std::uint8_t HexPair(std::string_view text, std::size_t at) {
  // A setting too short for the pair gives 0, and a pair HexToInt cannot read (negative result)
  // gives 0 too.
  if (text.size() < at + 2) return 0;
  const std::int64_t v = HexToInt(text.substr(at, 2));
  return v < 0 ? 0 : static_cast<std::uint8_t>(v);
}

// The screen is taken modulo 32, so screen 33 sets bit 1, the same bit as screen 1.
std::uint32_t ScreenBit(int screen) { return 1u << (static_cast<std::uint32_t>(screen) % 32); }

}  // namespace

Rgb PanelBackgroundFromSetting(std::string_view panelRgb) {
  // The pairs are blue, green, red from the left: "0000FF" gives red 255 and green and blue 0.
  return Rgb{HexPair(panelRgb, 4), HexPair(panelRgb, 2), HexPair(panelRgb, 0)};
}

// The settings' layout and background are copied into the public fields, and settings_ keeps the
// whole set.
TMHWPanel::TMHWPanel(const PanelSettings& settings)
    : RelativePositions(settings.RelativePositions),
      BackgroundRed(settings.Background.R),
      BackgroundGreen(settings.Background.G),
      BackgroundBlue(settings.Background.B),
      PanelWidth(settings.PanelWidth),
      PanelHeight(settings.PanelHeight),
      settings_(settings) {}

std::unique_ptr<TMHWPanel> TMHWPanel::Create(TTreeNode* node, const PanelSettings& settings, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> unpacked = UnpackedNodeBytes(node);
  if (!unpacked) {
    if (error) *error = "The panel file is empty or does not unpack.";
    return nullptr;
  }
  auto panel = std::make_unique<TMHWPanel>(settings);
  // Node is set before Parse, but a failed Parse drops the whole panel and the node is never
  // written.
  panel->Node = node;
  if (!panel->Parse(*unpacked, node->Text(), error)) return nullptr;
  return panel;
}

bool TMHWPanel::Save(std::string* error) {
  TNodeData* data = Node ? Node->Data() : nullptr;
  if (!data) {
    if (error) *error = "The panel has no file to be stored in.";
    return false;
  }
  // Serializing comes first, so the node is touched only once the complete bytes exist.
  const std::optional<std::vector<std::uint8_t>> bytes = Serialize(error);
  if (!bytes) return false;
  if (!AssignPacked(*data, *bytes)) {
    if (error) *error = "The panel could not be packed.";
    return false;
  }
  // Fonts are pruned only after the packed bytes are stored, so a failed save leaves the model's
  // font list as it was.
  RemoveUnusedFonts();
  return true;
}

void TMHWPanel::InitElement(TElemento& element, int screen, std::uint8_t widgetType) {
  // Resetting to a default TElemento first means any field not set below takes that type's
  // defaults.
  element = TElemento{};
  element.X2 = 50;
  element.Y2 = 50;
  element.Key = 0;
  element.Method = kNoMethod;
  element.Screens = ScreenBit(screen);
  element.WidgetType = widgetType;
  element.Status = 0;
  element.Styles = {TMHWElementStyle{0, 0, 1, 0, 0, 0}};
  element.FontIndex = 0;
  element.FontSize = 17;
  element.Position = 2;
  element.Priority = 1;
  element.Name = "NEW";
}

bool TMHWPanel::InsertNewElement(int index, int screen, std::uint8_t widgetType) {
  // Index -1 inserts at the front. With three elements, index 2 appends at position 3.
  if (index < -1 || index >= static_cast<int>(Elements.size())) return false;
  TElemento element;
  InitElement(element, screen, widgetType);
  Elements.insert(Elements.begin() + index + 1, std::move(element));
  return true;
}

bool TMHWPanel::InsertElementCopy(int index, int screen, const TElemento& source) {
  if (index < -1 || index >= static_cast<int>(Elements.size())) return false;
  TElemento element = source;
  // The copy keeps every field of its source except its screens, which become only the target
  // screen's bit.
  element.Screens = ScreenBit(screen);
  Elements.insert(Elements.begin() + index + 1, std::move(element));
  return true;
}

bool TMHWPanel::CloneElement(int index) {
  if (!validIndex(index)) return false;
  TElemento element = Elements[static_cast<std::size_t>(index)];
  // Wrapping like the 32-bit fields they are; no clamping.
  const auto moved = [](std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + 10u); };
  element.X1 = moved(element.X1);
  element.Y1 = moved(element.Y1);
  element.X2 = moved(element.X2);
  element.Y2 = moved(element.Y2);
  // The clone lands right after its source, and every later element moves one place down.
  Elements.insert(Elements.begin() + index + 1, std::move(element));
  return true;
}

bool TMHWPanel::DeleteElement(int index) {
  if (!validIndex(index)) return false;
  Elements.erase(Elements.begin() + index);
  return true;
}

bool TMHWPanel::MoveElement(int from, int to) {
  if (!validIndex(from) || !validIndex(to)) return false;
  // The element is erased first and then inserted at `to` in the shorter list, so `to` is its
  // final index: moving 0 to 2 in [A, B, C] gives [B, C, A].
  TElemento element = std::move(Elements[static_cast<std::size_t>(from)]);
  Elements.erase(Elements.begin() + from);
  Elements.insert(Elements.begin() + to, std::move(element));
  return true;
}

bool TMHWPanel::CopyElementNormalized(int index, TElemento& target) const {
  if (!validIndex(index)) return false;
  target = Elements[static_cast<std::size_t>(index)];
  const auto minus = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  };
  // The extents are taken before X1 and Y1 are zeroed; X1 = 100 and X2 = 150 give X2 = 50 and X1 =
  // 0.
  target.X2 = minus(target.X2, target.X1);
  target.Y2 = minus(target.Y2, target.Y1);
  target.X1 = 0;
  target.Y1 = 0;
  return true;
}

bool TMHWPanel::AddStyle(int index) {
  if (!validIndex(index)) return false;
  // The new style is value-initialised, so all six of its fields are zero.
  Elements[static_cast<std::size_t>(index)].Styles.push_back(TMHWElementStyle{});
  return true;
}

bool TMHWPanel::DeleteStyle(int index, int styleIndex) {
  if (!validIndex(index)) return false;
  std::vector<TMHWElementStyle>& styles = Elements[static_cast<std::size_t>(index)].Styles;
  // A bad style index is refused just as a bad element index is, and nothing is erased.
  if (styleIndex < 0 || static_cast<std::size_t>(styleIndex) >= styles.size()) return false;
  styles.erase(styles.begin() + styleIndex);
  return true;
}

}  // namespace vespera
