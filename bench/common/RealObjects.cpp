/*
 * Builds a benchmark input of a given size from generated objects of five kinds in turn: script,
 * class, panel, picture and strings. Every choice draws on one std::mt19937 seeded by the caller,
 * so the same seed gives the same bytes on each run. The objects are concatenated until the size
 * is reached, and the last one is cut to fit.
 */
#include "bench/common/RealObjects.h"

#include <algorithm>
#include <random>
#include <string>

#include "objects/model/tests/ObjectBuilders.h"
#include "objects/model/testing/PanelBytes.h"
#include "scripts/model/testing/ScriptTree.h"
#include "zetra/script/testing/ScriptGenerator.h"

namespace vespera::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The pool every generated name and text picks from.
const char* const kWords[] = {"Guide",  "Channel", "Volume", "Menu",    "Event",  "Timer",   "Record", "Favourites",
                              "Canal",  "Hora",    "Lista",  "Salir",   "Aceptar", "Cancel", "Audio",  "Subtitles",
                              "Parental", "Lock",  "Info",   "Program", "Next",   "Previous", "Sport", "News"};

// Picks count words at random, joined by gap; a count of 0 gives an empty string.
std::string Words(std::mt19937& rng, int count, const char* gap) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    if (k) s += gap;
    s += kWords[rng() % std::size(kWords)];
  }
  return s;
}

// The generator's second argument falls between 2048 and 8047.
Bytes Script(std::mt19937& rng) { return zetra_test::GenerateScript(rng(), 2048 + rng() % 6000); }

Bytes Class(std::mt19937& rng) {
  std::vector<TVariables> vars;
  // 4 to 43 variables; type 2 is picked for about one in four plus its share of the rest, and one
  // variable in five gets a dimension of 1 to 20.
  const int count = 4 + static_cast<int>(rng() % 40);
  for (int k = 0; k < count; ++k) {
    const auto type = static_cast<std::uint8_t>(rng() % 4 == 0 ? 2 : 1 + rng() % 6);
    const int dim = rng() % 5 == 0 ? 1 + static_cast<int>(rng() % 20) : 1;
    std::string name = Words(rng, 1, "");
    name += '_';
    // The index suffix keeps names unique when the same word comes up twice.
    name += std::to_string(k);
    vars.push_back(script_testing::Variable(name, type, dim));
  }
  std::string className = "Cls";
  className += std::to_string(rng() % 100);
  return script_testing::ClassBytes(className, vars);
}

Bytes Panel(std::mt19937& rng) {
  using Element = fixtures::PanelBytes::Element;
  std::vector<Element> elements;
  Element panbox;
  panbox.Type = 0x01;
  panbox.X1 = 40, panbox.Y1 = 40, panbox.X2 = 680, panbox.Y2 = 520;
  panbox.Texts = {Words(rng, 2, " ")};
  elements.push_back(panbox);
  // 5 to 44 elements after the first, placed in 18 rows 24 apart that repeat from the nineteenth
  // element on.
  const int count = 5 + static_cast<int>(rng() % 40);
  for (int k = 0; k < count; ++k) {
    Element e;
    e.Type = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0x10 : 0x02);  // windows and buttons
    e.X1 = 60 + rng() % 500, e.Y1 = 60 + 24 * (k % 18);
    e.X2 = e.X1 + 40 + rng() % 160, e.Y2 = e.Y1 + 22;
    e.FontIndex = static_cast<std::uint8_t>(rng() % 2);
    e.Key = static_cast<std::uint16_t>(rng() % 3 == 0 ? 600 + rng() % 40 : 0);
    e.Name = 'B';
    e.Name += std::to_string(k);
    if (rng() % 2) {
      e.Variable = "sel.";
      e.Variable += Words(rng, 1, "");
    }
    e.Texts = {Words(rng, 1 + static_cast<int>(rng() % 3), " "), Words(rng, 1, "")};
    elements.push_back(e);
  }
  // The header's sizes are not what the reader checks here: the bytes are what counts.
  fixtures::PanelBytes p;
  // The last header argument is the number of elements added next.
  p.Header(0x0012, 0x0034, 0xFFFF, 0x0003, 0, "Menu", "MOD:ICONS", 0, {0, 0, 0, 0, 0},
           static_cast<std::uint16_t>(elements.size()));
  for (const Element& e : elements) p.Add(e);
  p.Fonts({"fudemi", "eurost"});
  return p.bytes;
}

// A 4-bit picture as panels show them: a background, framed boxes, and a
// little dithering along their edges.
Bytes Image(std::mt19937& rng) {
  // An even width from 32 to 330 makes every row a whole number of bytes at two pixels per byte.
  const auto width = static_cast<std::uint32_t>(32 + 2 * (rng() % 150));
  const auto height = static_cast<std::uint32_t>(16 + rng() % 120);
  std::vector<std::uint8_t> pixel(width * height, static_cast<std::uint8_t>(rng() % 16));
  for (int box = 0, boxes = 1 + static_cast<int>(rng() % 6); box < boxes; ++box) {
    const auto left = static_cast<std::uint32_t>(rng() % width), top = static_cast<std::uint32_t>(rng() % height);
    // Boxes are clipped at the right and bottom edges of the picture.
    const std::uint32_t right = std::min<std::uint32_t>(width, left + 4 + rng() % 80);
    const std::uint32_t bottom = std::min<std::uint32_t>(height, top + 4 + rng() % 40);
    const auto fill = static_cast<std::uint8_t>(rng() % 16), frame = static_cast<std::uint8_t>(rng() % 16);
    for (std::uint32_t y = top; y < bottom; ++y)
      for (std::uint32_t x = left; x < right; ++x) {
        const bool edge = x == left || y == top || x + 1 == right || y + 1 == bottom;
        // About one inner pixel in 23 takes the frame colour, which gives the dithering.
        pixel[y * width + x] = edge ? frame : (rng() % 23 == 0 ? frame : fill);
      }
  }
  Bytes rows;
  // Two pixels per byte, the first in the high nibble: pixels 3 and 10 give 0x3A.
  for (std::uint32_t k = 0; k + 1 < pixel.size(); k += 2)
    rows.push_back(static_cast<std::uint8_t>(pixel[k] << 4 | pixel[k + 1]));
  return testobjects::ImageBytes(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), rows);
}

Bytes Strings(std::mt19937& rng) {
  std::vector<std::string> texts;
  for (int k = 0, n = 10 + static_cast<int>(rng() % 80); k < n; ++k)
    texts.push_back(Words(rng, 1 + static_cast<int>(rng() % 6), " "));
  return testobjects::StringsBytes(texts, rng() % 4 == 0);
}

}  // namespace

std::vector<std::uint8_t> RealObjects(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  // The kinds cycle in a fixed order; a size of 0 gives an empty result.
  for (int kind = 0; out.size() < size; kind = (kind + 1) % 5) {
    Bytes object;
    switch (kind) {
      case 0: object = Script(rng); break;
      case 1: object = Class(rng); break;
      case 2: object = Panel(rng); break;
      case 3: object = Image(rng); break;
      default: object = Strings(rng);
    }
    out.insert(out.end(), object.begin(), object.end());
  }
  // Truncates the last object so that exactly size bytes remain.
  out.resize(size);
  return out;
}

}  // namespace vespera::bench
