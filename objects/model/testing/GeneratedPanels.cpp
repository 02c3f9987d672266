/*
 * Builds the bytes of a pseudo-random test panel from a seed. Dice draws every value from one
 * mt19937, so the same seed and shape always give the same panel, and the order of the draws is
 * part of the result: moving, adding or removing a draw changes everything drawn after it.
 * GeneratedPanel draws the flags, the fonts, a box and the other elements, computes the table
 * sizes, and writes them through PanelBytes. Without AllInside, some values may fall out of range
 * or disagree with the content.
 */
#include "objects/model/testing/GeneratedPanels.h"

#include <random>
#include <string>

#include "objects/model/testing/PanelBytes.h"

namespace vespera::fixtures {

namespace {

using Element = PanelBytes::Element;

class Dice {
 public:
  explicit Dice(unsigned seed) : random_(seed) {}
  // Inclusive: Upto(3) is the generator's value modulo 4, so 0..3. n must not be negative.
  int Upto(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n + 1)); }  // 0..n
  bool Chance(int percent) { return Upto(99) < percent; }
  std::uint32_t Bits32() { return static_cast<std::uint32_t>(random_()); }
  // The length is 0..maxLength. With latin1, each character has a 10% chance of being a byte from
  // 0xC0 to 0xFF.
  std::string Word(int maxLength, bool latin1 = false) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789abcdefghijklmnopqrstuvwxyz";
    std::string w;
    const int length = Upto(maxLength);
    for (int i = 0; i < length; ++i)
      w.push_back(latin1 && Chance(10) ? static_cast<char>(0xC0 + Upto(63)) : kLetters[Upto(sizeof kLetters - 2)]);
    return w;
  }

 private:
  std::mt19937 random_;
};

std::uint16_t Aligned(const std::string& s) {
  // At least one byte more than the string, rounded down to a multiple of 4: 3 characters take 4,
  // 4 to 7 take 8, and an empty string takes 0.
  return s.empty() ? 0 : static_cast<std::uint16_t>((s.size() + 4) / 4 * 4);
}

// How many 3-byte styles an element of each type may get.
int MaxStyles(int type) {
  switch (type) {
    case 2:
    case 14: return 3;
    case 3:
    case 7:
    case 8:
    case 11:
    case 13:
    case 15:
    case 16: return 2;
    default: return 1;
  }
}

}  // namespace

std::vector<std::uint8_t> GeneratedPanel(unsigned seed, GeneratedPanelShape shape) {
  Dice dice(seed);
  const bool inside = shape.AllInside;
  // Bit 0 is always set and bits 1 to 4 are random; these bits decide which extra texts the
  // elements carry.
  std::uint16_t mask = static_cast<std::uint16_t>(1 | (dice.Upto(31) & 0x1E));
  if (!inside && dice.Chance(20)) mask |= static_cast<std::uint16_t>(dice.Upto(0x7FF) << 5);
  const std::vector<std::string> fonts = [&] {
    std::vector<std::string> names;
    const int count = 1 + dice.Upto(3);
    for (int i = 0; i < count; ++i) names.push_back("font" + std::to_string(i) + dice.Word(3));
    return names;
  }();

  std::vector<Element> elements;
  Element box;
  // Type 1 is the box, the first element.
  box.Type = 1;
  box.X1 = static_cast<std::uint32_t>(10 + dice.Upto(60));
  box.Y1 = static_cast<std::uint32_t>(10 + dice.Upto(40));
  // Inside, the box is at least 410 wide and 330 high, which the element offsets below rely on.
  box.X2 = static_cast<std::uint32_t>(inside ? 480 + dice.Upto(90) : 500 + dice.Upto(300));
  box.Y2 = static_cast<std::uint32_t>(inside ? 380 + dice.Upto(100) : 400 + dice.Upto(200));
  box.Shift = static_cast<std::uint8_t>(dice.Chance(70) ? 0 : dice.Upto(32));
  box.ScreenValue = dice.Chance(70) ? 1 : dice.Bits32();
  box.StyleBytes = {static_cast<std::uint8_t>(dice.Upto(255)), static_cast<std::uint8_t>(dice.Upto(255)),
                    static_cast<std::uint8_t>(dice.Upto(255))};
  box.Name = "PANEL";
  box.Texts = {""};
  elements.push_back(box);

  // Starts at 1 because shape.Elements counts the box.
  for (int i = 1; i < shape.Elements; ++i) {
    Element e;
    // Types 2 to 19, then overridden on a fixed pattern; when several rules match, the last one
    // wins.
    e.Type = static_cast<std::uint8_t>(2 + dice.Upto(17));
    if (i % 7 == 1) e.Type = 2;  // Buttons, many of them with a single style
    if (i % 11 == 3) e.Type = 3;
    if (i % 9 == 4) e.Type = 16;
    if (i % 13 == 5) e.Type = 10;
    if (inside) {  // offsets from the Panbox's corner that stay inside it
      // An offset of up to the box width less 70, plus at most 64, ends an element at least 6
      // short of the box's far side.
      e.X1 = static_cast<std::uint32_t>(dice.Upto(static_cast<int>(box.X2 - box.X1) - 70));
      e.Y1 = static_cast<std::uint32_t>(dice.Upto(static_cast<int>(box.Y2 - box.Y1) - 70));
      e.X2 = e.X1 + static_cast<std::uint32_t>(4 + dice.Upto(60));
      e.Y2 = e.Y1 + static_cast<std::uint32_t>(4 + dice.Upto(60));
    } else {
      // Now and then coordinates reach 1023, and X2 or Y2 may fall below X1 or Y1.
      e.X1 = static_cast<std::uint32_t>(dice.Upto(dice.Chance(15) ? 1023 : 500));
      e.Y1 = static_cast<std::uint32_t>(dice.Upto(dice.Chance(15) ? 1023 : 400));
      e.X2 = static_cast<std::uint32_t>(dice.Chance(15) ? dice.Upto(1023) : e.X1 + dice.Upto(120));
      e.Y2 = static_cast<std::uint32_t>(dice.Chance(15) ? dice.Upto(1023) : e.Y1 + dice.Upto(80));
    }
    e.FontId = static_cast<std::uint8_t>(inside ? 0 : dice.Upto(255));
    e.Group = static_cast<std::uint8_t>(dice.Upto(255));
    std::uint32_t screens = 0;
    if (!dice.Chance(10)) {
      // 90% of elements get one screen of 0..5, sometimes plus one of 0..31; the rest get none.
      screens = 1u << dice.Upto(5);
      if (dice.Chance(30)) screens |= 1u << dice.Upto(31);
    }
    if (inside) screens |= 1;  // every element on screen 0
    // The lowest set bit of `screens`, or 0 when no bit is set.
    int low = 0;
    while (low < 31 && screens && !(screens & (1u << low))) ++low;
    if (!inside && dice.Chance(15)) {  // stored with another shift than the lowest bit's
      e.Shift = 0;
      e.ScreenValue = screens;
    } else {
      // 0b1000 gives Shift 3 and ScreenValue 1. No screen gives Shift 32, whose % 32 is 0, and a
      // value of 0.
      e.Shift = static_cast<std::uint8_t>(screens ? low : 32);
      e.ScreenValue = screens >> (e.Shift % 32);
    }
    e.Priority = static_cast<std::uint8_t>(dice.Upto(15));
    e.Status = static_cast<std::uint8_t>(dice.Upto(255));
    e.Position = static_cast<std::uint8_t>(dice.Chance(80) ? dice.Upto(15) : dice.Upto(255));
    // The rest get fonts.size() to fonts.size() + 3, outside the table.
    e.FontIndex = static_cast<std::uint8_t>(dice.Chance(85) ? dice.Upto(static_cast<int>(fonts.size()) - 1)
                                                            : static_cast<int>(fonts.size()) + dice.Upto(3));
    const int align = dice.Upto(3);
    // Alignment sits in the low 2 bits, with a size of 0..63 above it.
    e.AlignAndSize = static_cast<std::uint8_t>(align | (dice.Upto(63) << 2));
    // Half of the buttons get exactly one style; other elements get 1 to MaxStyles.
    const int styles = e.Type == 2 && dice.Chance(50) ? 1 : 1 + dice.Upto(MaxStyles(e.Type) - 1);
    e.StyleBytes.clear();
    for (int s = 0; s < 3 * styles; ++s) e.StyleBytes.push_back(static_cast<std::uint8_t>(dice.Upto(255)));
    e.Key = static_cast<std::uint16_t>(dice.Chance(50) ? 0 : 601 + dice.Upto(29));
    e.Idx0 = static_cast<std::uint16_t>(dice.Upto(inside ? 255 : 0xFFFF));
    e.Idx1 = static_cast<std::uint16_t>(inside ? 0 : dice.Upto(0xFFFF));
    e.Method = static_cast<std::uint16_t>(dice.Chance(50) ? 0xFFFF : dice.Upto(300));
    e.Name = dice.Word(12);
    e.Variable = dice.Chance(30) ? dice.Word(10) : "";
    e.NextPanel = dice.Chance(20) ? "MOD:" + dice.Word(8) : "";
    e.Texts.clear();
    if (e.Type != 3) {
      // Type 16 gets a picture name ending in ".rf4", type 10 a subpanel name, and the others one
      // text of one or two lines; type 3 gets none.
      if (e.Type == 16)
        e.Texts.push_back("MOD:" + (dice.Chance(60) ? std::string("LONGPICTURE") + dice.Word(4) : dice.Word(8)) +
                          ".rf4");
      else if (e.Type == 10)
        e.Texts.push_back("MOD:" + (dice.Chance(60) ? std::string("SUBPANELNAME") + dice.Word(4) : dice.Word(8)));
      else {
        // The second line drawn first, the order the seeds were made in.
        const std::string secondLine = dice.Chance(30) ? "\n" + dice.Word(12, true) : "";
        e.Texts.push_back(dice.Word(20, true) + secondLine);
      }
      // Status bit 2 adds one text for each set mask bit from 1 to 4, in bit order.
      if (e.Status & 0x04)
        for (int k = 1; k < 5; ++k)
          if (mask & (1u << k)) e.Texts.push_back(dice.Word(15, true));
    }
    elements.push_back(e);
  }

  // The sizes as the model computes them, then, for panels of other tools, off by a little.
  std::uint16_t nameTable = Aligned("MAIN");
  std::uint16_t textSizes[5] = {0, 0, 0, 0, 0};
  for (const Element& e : elements) {
    nameTable = static_cast<std::uint16_t>(nameTable + Aligned(e.Name) + Aligned(e.Variable) + Aligned(e.NextPanel) +
                                           (e.Type == 3 ? 32 : 0));
    if (e.Type == 3) continue;
    // textSizes[k] for k ≥ 1 sums the texts added for mask bit k, taken in the order they were
    // pushed.
    textSizes[0] = static_cast<std::uint16_t>(textSizes[0] + Aligned(e.Texts[0]));
    std::size_t t = 1;
    for (int k = 1; k < 5; ++k)
      if ((e.Status & 0x04) && (mask & (1u << k)))
        textSizes[k] = static_cast<std::uint16_t>(textSizes[k] + Aligned(e.Texts[t++]));
  }
  // Takes off 0, 32 or 64 and adds 0 to 12, so the stored size no longer matches.
  if (!inside && dice.Chance(50)) {
    const int less = 32 * dice.Upto(2);
    nameTable = static_cast<std::uint16_t>(nameTable - less + 4 * dice.Upto(3));
  }
  // One of the five text sizes grows by 4 to 24.
  if (!inside && dice.Chance(30)) textSizes[dice.Upto(4)] += static_cast<std::uint16_t>(4 * (1 + dice.Upto(5)));

  // The header's values drawn from the last to the first, the order the seeds were made in.
  const std::string iconLibrary = dice.Chance(50) ? "MOD:ICONS" : "ICONS";
  const std::string className = dice.Word(8);
  const auto defaultLanguage = static_cast<std::uint8_t>(dice.Upto(4));
  const auto fin = static_cast<std::uint16_t>(dice.Upto(0xFFFF));
  const auto init = static_cast<std::uint16_t>(dice.Chance(50) ? 0xFFFF : dice.Upto(200));
  PanelBytes p;
  p.Header(init, 0xFFFF, fin, mask, defaultLanguage, className, iconLibrary, nameTable, textSizes,
           static_cast<std::uint16_t>(elements.size()));
  for (const Element& e : elements) p.Add(e);
  p.Fonts(fonts);
  // Some panels end with 1 to 7 extra bytes after the font table.
  if (!inside && dice.Chance(15))
    for (int i = 0, n = 1 + dice.Upto(6); i < n; ++i) p.U8(static_cast<std::uint32_t>(dice.Upto(255)));
  return p.bytes;
}

}  // namespace vespera::fixtures
