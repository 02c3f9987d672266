// Names and style limits of the widget types.
#include "objects/model/PanelElement.h"

namespace vespera {

namespace {

// One row per widget type, read at type - 1, holding its display name and the most styles an
// element of that type may use.
struct WidgetTypeInfo {
  const char* Name;
  int MaxStyles;
};

// clang-format off
constexpr WidgetTypeInfo kWidgetTypes[kWidgetTypeCount] = {
    {"Panbox", 1},   {"Button", 3},   {"InputBox", 2}, {"TextBox", 1},  {"Frame", 1},
    {"SPanel", 1},   {"ListBox", 2},  {"EnumBox", 2},  {"Counter", 1},  {"SubPanel", 1},
    {"CheckBox", 2}, {"RadioBox", 1}, {"BarGraph", 2}, {"IconBox", 3},  {"EditBox", 2},
    {"Window", 2},   {"Slider", 1},   {"Panel", 1},    {"PoList", 1},
};
// clang-format on

}  // namespace

// A type outside 1..kWidgetTypeCount gives an empty name.
const char* WidgetTypeName(int type) {
  return type >= 1 && type <= kWidgetTypeCount ? kWidgetTypes[type - 1].Name : "";
}

// Out-of-range types give 0 styles. For example, type 2 reads row 1, a Button, which allows 3.
int MaxStylesOfType(int type) { return type >= 1 && type <= kWidgetTypeCount ? kWidgetTypes[type - 1].MaxStyles : 0; }

}  // namespace vespera
