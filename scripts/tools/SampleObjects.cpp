/*
 * Builds the three sample modules the test builders wrap, each object made through its own model
 * and, where the model can parse it, read back through it before it is used. SampleObjectModules
 * loads the instruction table first, because the scripts are compiled against it. It then makes
 * the objects in a chain where each builder runs only if the one before succeeded, so `error`
 * keeps the first failure's reason. The scripts are compiled in a scratch tree that holds the
 * packed class. Any failure returns an empty module list, which callers read as failure.
 */
#include "scripts/tools/SampleObjects.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "base/tables/InstructionTable.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/Palette.h"
#include "objects/model/Panel.h"
#include "objects/model/Still.h"
#include "objects/model/Strings.h"
#include "objects/model/tests/Mpeg2StillWriter.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/Compiler.h"

namespace vespera::samples {

namespace {

using Bytes = std::vector<std::uint8_t>;
using testimage::TestFile;
using testimage::TestModule;

// Every file but the still goes into a module in its packed form, through this helper.
Bytes Packed(const Bytes& plain) { return PackBytes(plain.data(), plain.size()); }

// The colours of a new palette, every entry opaque.
PaletteEntries SamplePalette() {
  static const std::uint8_t rgb[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF}, {0x29, 0x94, 0x6B}, {0xCE, 0x9C, 0x8C},
      {0xD6, 0x94, 0x63}, {0xD6, 0x94, 0x6B}, {0xD6, 0xAD, 0xA5}, {0xD6, 0xD6, 0xCE},
      {0xDE, 0xBD, 0xB5}, {0xE7, 0x9C, 0x42}, {0xE7, 0x9C, 0x5A}, {0xE7, 0xC6, 0xAD},
      {0xE7, 0xCE, 0xC6}, {0xEF, 0x5A, 0x18}, {0xFF, 0x5A, 0x31}, {0xFF, 0xFF, 0x00}};
  PaletteEntries entries;
  // Only the first 16 entries are set from the table; any further entries keep the values
  // PaletteEntries starts with.
  for (std::size_t k = 0; k < 16; ++k) entries[k] = PaletteEntry{rgb[k][0], rgb[k][1], rgb[k][2], 1};
  entries[0].Mode = 0;  // transparent: the panel shows through
  return entries;
}

std::optional<Bytes> PaletteFile(std::string* error) {
  // A zero-filled buffer is parsed only to get a palette model; its entries are then replaced and
  // the model writes the file.
  auto palette = TMHWPalette::FromBytes(Bytes(kPaletteBytes, 0), error);
  if (!palette) return std::nullopt;
  palette->Entries = SamplePalette();
  const auto bytes = palette->Bytes();
  return Bytes(bytes.begin(), bytes.end());
}

// Pixel rows of a `size` × `size` picture: a ring of colour 13 round a disc of
// colour 15 on a background of colour 7, two pixels a byte.
Bytes DiscRows(int size) {
  Bytes rows;
  // The limits compare squared distances from the centre. For size 48: centre 24, inner 2304/9 =
  // 256 (radius 16), outer 4608/9 = 512 (radius about 22.6).
  const int centre = size / 2, outer = size * size * 2 / 9, inner = size * size / 9;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; x += 2) {
      auto colour = [&](int px) {
        const int d = (px - centre) * (px - centre) + (y - centre) * (y - centre);
        return d < inner ? 15 : d < outer ? 13 : 7;
      };
      // The left pixel takes the high nibble, so an even `size` gives size/2 bytes a row; 48 gives
      // 24 bytes × 48 rows = 1152 bytes.
      rows.push_back(static_cast<std::uint8_t>(colour(x) << 4 | colour(x + 1)));
    }
  return rows;
}

std::optional<Bytes> ImageFile(std::string* error) {
  Bytes file = {0, 48, 0, 48};
  const Bytes rows = DiscRows(48);
  file.insert(file.end(), rows.begin(), rows.end());
  // The file is checked by the image model, and what is returned is the model's data, not the
  // bytes built here.
  auto image = TMHWImage::FromBytes(file, error);
  if (!image) return std::nullopt;
  return image->Data();
}

std::optional<Bytes> IconLibraryFile(std::string* error) {
  auto library = TMHWIconLib::FromBytes(Bytes{0, 0, 0, 0}, error);
  if (!library) return std::nullopt;
  // The icons reuse the disc pattern at their own sizes; 16 gives inner 28 and outer 56 around
  // centre 8.
  for (const auto& [name, size] : {std::pair<const char*, int>{"play", 16}, {"stop", 16}, {"logo", 24}}) {
    TIcono icon;
    icon.Name = name;
    icon.Width = static_cast<std::uint8_t>(size);
    icon.Height = static_cast<std::uint8_t>(size);
    icon.Pixels = DiscRows(size);
    library->Icons.push_back(std::move(icon));
  }
  // Sorting happens before Serialise, so the written order is the library's, not the order the
  // icons were added.
  library->Sort();
  Bytes out;
  if (!library->Serialise(out, error)) return std::nullopt;
  return out;
}

std::optional<Bytes> StringsFile(std::string* error) {
  // The starting bytes only have to parse; the list is replaced before it is written.
  auto strings = TMHWStringsList::FromBytes(Bytes{0, 2, 1, 0}, error);
  if (!strings) return std::nullopt;
  strings->Strings = {"Welcome", "Play a game", "Settings", "Exit", "Made by fwmake\nfor trying the editors"};
  Bytes out;
  if (!strings->Serialise(out, error)) return std::nullopt;
  return out;
}

Bytes StillFile() {
  testobjects::StillParams still;
  still.Width = 96;
  still.Height = 64;
  still.Left = {60, 110, 140};
  still.Right = {150, 90, 170};
  // The still is returned unpacked and goes into its module as it is.
  return testobjects::MakeMpeg2Still(still);
}

TElemento Element(std::uint8_t type, const char* name, int x1, int y1, int x2, int y2, const char* text,
                  std::uint8_t fill, std::uint8_t border, std::uint8_t ink) {
  TElemento e;
  TMHWPanel::InitElement(e, 0, type);
  e.Name = name;
  e.X1 = x1;
  e.Y1 = y1;
  e.X2 = x2;
  e.Y2 = y2;
  // Only text slot 0 is set; every other text keeps what InitElement gave it.
  e.Texts[0] = text;
  e.Status = kStatusEnabled;
  // Every style the type has: normal, then focused and pressed in brighter fills.
  e.Styles.clear();
  // Style 0 takes `fill`, style 1 colour 15 and every later style colour 14, all with the same
  // border and ink.
  for (int k = 0; k < MaxStylesOfType(type); ++k)
    e.Styles.push_back(TMHWElementStyle{static_cast<std::uint8_t>(k == 0 ? fill : k == 1 ? 15 : 14), border, ink,
                                        kBorderRounded, 1, 1});
  return e;
}

// A panel of `fileName` with a title and the given buttons under it.
std::optional<Bytes> PanelFile(const std::string& fileName, const std::string& className, const char* title,
                               const std::vector<const char*>& buttons, std::string* error) {
  TMHWPanel panel{PanelSettings{}};
  panel.FileName = fileName;
  panel.PanelClassName = className;
  panel.IconLibrary = "icons";
  panel.InitializationMethod = 0;
  // "arial", a font of every test image that carries fonts. Not "fudemi":
  // the font table is found by the first "fudemi" in the image, and the test
  // images keep their fonts behind the modules (real images have them in the
  // code, in front).
  panel.AddFontName("arial");
  TElemento box = Element(kPanbox, "PANEL", 60, 60, 460, 320, "", 7, 9, 1);
  box.Styles[0].BorderType = kBorderRaised;
  panel.Elements.push_back(box);
  panel.Elements.push_back(Element(kTextBox, "TITLE", 80, 76, 440, 110, title, 12, 9, 1));
  // Buttons start at y 130, are 34 tall and 48 apart, and take keys from 601. With three buttons
  // they sit at 130, 178 and 226, the last ending at 260, inside the panel box that ends at 320,
  // with keys 601 to 603.
  int y = 130;
  int key = 601;
  for (const char* text : buttons) {
    TElemento button = Element(kButton, text, 150, y, 370, y + 34, text, 10, 13, 0);
    button.Key = key++;
    panel.Elements.push_back(button);
    y += 48;
  }
  // ElementCount is set by hand from the list, so it must follow every push above.
  panel.ElementCount = static_cast<std::int32_t>(panel.Elements.size());
  auto bytes = panel.Serialize(error);
  if (!bytes) return std::nullopt;
  // Read back as the editors read it.
  TMHWPanel check{PanelSettings{}};
  // A panel the parser rejects is dropped, with the parser's reason left in `error`.
  if (!check.Parse(*bytes, fileName, error)) return std::nullopt;
  return bytes;
}

std::optional<Bytes> ClassFile(std::string* error) {
  TMHWClass cls;
  cls.ClassName = "counter";  // lower case, as the compilers write class names into scripts
  auto variable = [](const char* name, std::uint8_t type, std::int32_t length, std::int32_t dim1) {
    TVariables v;
    v.Name = name;
    v.VarType = type;
    v.Length = length;
    v.Dim1 = dim1;
    // Only a variable with more than one element is marked as an array: SCORES (8) is, while
    // COUNT, LIMIT and PLAYER are not.
    v.ArrayKind = dim1 > 1 ? 1 : 0;
    return v;
  };
  cls.Variables = {variable("COUNT", 2, 10, 1), variable("LIMIT", 2, 10, 1), variable("SCORES", 2, 10, 8),
                   variable("PLAYER", 0, 20, 1)};
  // Count is set from the list so that it matches the four variables.
  cls.Count = static_cast<std::int32_t>(cls.Variables.size());
  auto bytes = cls.Serialize(error);
  if (!bytes) return std::nullopt;
  TMHWClass check;
  if (!check.Parse(*bytes, error)) return std::nullopt;
  return bytes;
}

std::optional<Bytes> ApplicationFile(const std::string& module, std::string* error) {
  TMHWApplication app;
  // boot gets panel and script "start"; MENUS gets panel "menu1" with script "start"; GAMES gets
  // "game" for both, matching the panels and scripts placed in each module below.
  app.PanInit = module == "MENUS" ? "menu1" : module == "GAMES" ? "game" : "start";
  app.CpiInit = module == "GAMES" ? "game" : "start";
  app.LutFile = "colors";
  app.Classes = {"counter"};
  app.SetComments({"A program file made by fwmake."});
  auto bytes = app.Serialize(error);
  if (!bytes) return std::nullopt;
  TMHWApplication check;
  if (!check.Parse(*bytes, error)) return std::nullopt;
  return bytes;
}

// Compiled into boot, where the tree below also holds the class file.
const std::vector<std::string> kStartSource = {
    "#Script start()",
    "{",
    "#Default Class Counter",
    "#Private Class Counter",
    "// Counts up to the limit and leaves a trace of each step.",
    "LIMIT = 5;",
    "COUNT = 0;",
    "while (COUNT < LIMIT) {",
    "SCORES[COUNT] = COUNT * 10;",
    "Write_Trace(3, \"step\");",
    "COUNT++;",
    "}",
    "}",
};

// Compiled into GAMES, a sibling of boot in the scratch tree.
const std::vector<std::string> kGameSource = {
    "#Script game()",
    "{",
    "#Default Class Counter",
    "#Public Class Counter",
    "if (COUNT > LIMIT) { COUNT = 0; } else { COUNT = COUNT + 1; }",
    "Write_Trace(COUNT, \"game\");",
    "}",
};

// Compiles `source` as script `name` of `module` in `tree` (its classes are
// looked up from there).
std::optional<Bytes> CompiledScript(TTreeModel& tree, TTreeNode* module, const std::string& name,
                                    const std::vector<std::string>& source, std::string* error) {
  // The empty node gives the compiler a place in the tree to look up the script's classes from; it
  // stays in the scratch tree after the compile.
  TTreeNode* node = AddFileNode(nullptr, 0, name + ".cpz", module, tree);
  const CompileOutcome out = CompileScript(node, name, source);
  // A compile without errors that assembles nothing is also a failure, so no empty script reaches
  // a module.
  if (out.Errors > 0 || out.Assembled.Bytes.empty()) {
    if (error) {
      *error = "the script " + name + " does not compile:";
      // Each compiler message is added on its own indented line, so the whole report ends up in
      // one error string.
      for (const std::string& line : out.Messages) *error += "\n  " + line;
    }
    return std::nullopt;
  }
  return out.Assembled.Bytes;
}

}  // namespace

std::vector<TestModule> SampleObjectModules(const std::filesystem::path& instructionTable, std::string* error) {
  // The table is reset before loading, so an earlier load never leaks into this one.
  ResetInstructionTable();
  const InstructionLoadResult loaded = LoadInstructionTable(instructionTable);
  if (!loaded.ok) {
    if (error) *error = loaded.error;
    return {};
  }
  const auto palette = PaletteFile(error);
  // Each step runs only if the previous one produced a value; once one fails, the rest stay empty
  // and `error` keeps that first reason.
  const auto image = palette ? ImageFile(error) : std::nullopt;
  const auto icons = image ? IconLibraryFile(error) : std::nullopt;
  const auto strings = icons ? StringsFile(error) : std::nullopt;
  const auto menu = strings ? PanelFile("menu1.paz", "counter", "Main menu", {"Play", "Settings", "Exit"}, error)
                            : std::nullopt;
  const auto startPanel = menu ? PanelFile("start.paz", "counter", "Starting...", {"OK"}, error) : std::nullopt;
  const auto gamePanel = startPanel ? PanelFile("game.paz", "counter", "Game", {"Start", "Back"}, error)
                                   : std::nullopt;
  const auto counter = gamePanel ? ClassFile(error) : std::nullopt;
  if (!counter) return {};

  // The scripts are compiled in a tree that holds their class, as in an image.
  TTreeModel tree;
  TTreeNode* root = AddFileNode(nullptr, 0, "fwmake", nullptr, tree);
  TTreeNode* boot = AddFileNode(nullptr, 0, "boot", root, tree);
  // MENUS has no script, so it has no node here; only boot and GAMES take compiles.
  TTreeNode* games = AddFileNode(nullptr, 0, "GAMES", root, tree);
  const Bytes packedClass = Packed(*counter);
  // The class is added already packed, as in an image, and the same packed bytes go into boot
  // below.
  AddFileNode(packedClass.data(), static_cast<std::int32_t>(packedClass.size()), "counter.clz", boot, tree);
  const auto startScript = CompiledScript(tree, boot, "start", kStartSource, error);
  const auto gameScript = startScript ? CompiledScript(tree, games, "game", kGameSource, error) : std::nullopt;
  if (!gameScript) return {};

  std::vector<TestModule> modules(3);
  modules[0].name = "boot";
  modules[1].name = "MENUS";
  modules[2].name = "GAMES";
  for (TestModule& m : modules) {
    const auto app = ApplicationFile(m.name, error);
    if (!app) return {};
    // Each module's program file is named after the module and comes first among its files.
    m.files.push_back({m.name + ".app", Packed(*app)});
  }
  modules[0].files.insert(modules[0].files.end(), {TestFile{"start.cpz", Packed(*startScript)},
                                                   TestFile{"start.paz", Packed(*startPanel)},
                                                   TestFile{"counter.clz", packedClass}});
  modules[1].files.insert(modules[1].files.end(),
                          {TestFile{"menu1.paz", Packed(*menu)}, TestFile{"menu.mpg", Packed(*strings)},
                           TestFile{"logo.imz", Packed(*image)}, TestFile{"icons.icz", Packed(*icons)},
                           TestFile{"colors.luz", Packed(*palette)}, TestFile{"back.fnu", StillFile()}});
  modules[2].files.insert(modules[2].files.end(),
                          {TestFile{"game.cpz", Packed(*gameScript)}, TestFile{"game.paz", Packed(*gamePanel)}});
  return modules;
}

}  // namespace vespera::samples
