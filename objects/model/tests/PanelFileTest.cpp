/*
 * Reads panel files with Parse, writes them with Serialize, and stores them through tree nodes
 * whose data is packed, using Create to read and Save to write back. Inputs come from hand-built
 * PanelBytes, the RichPanel fixture and seeded GeneratedPanel files. The panel and its elements
 * keep a ReadForm of what reading had to change, such as clamped corners, cut target names and
 * stored sizes. That lets an unedited panel be stored byte for byte and an edit touch only the
 * bytes it changed. Fields too wide for their bytes make Save fail and leave the node's data as it
 * was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Panel.h"
#include "objects/model/PanelFile.h"
#include "objects/model/testing/GeneratedPanels.h"
#include "objects/model/testing/PanelBytes.h"

using namespace vespera;
using fixtures::PanelBytes;
using Bytes = std::vector<std::uint8_t>;

namespace {

using Element = PanelBytes::Element;

// A parse failure is recorded as a non-fatal expectation and the panel is still returned, so the
// caller's own checks also report.
TMHWPanel ParsedPanel(const Bytes& bytes, const std::string& name = "MAIN.pan", PanelSettings settings = {}) {
  TMHWPanel panel(settings);
  std::string error;
  EXPECT_TRUE(panel.Parse(bytes, name, &error)) << error;
  return panel;
}

// On a failed write an empty vector is returned, so byte comparisons fail instead of reading a
// missing value.
Bytes Written(const TMHWPanel& panel) {
  std::string error;
  auto bytes = panel.Serialize(&error);
  EXPECT_TRUE(bytes.has_value()) << error;
  return bytes.value_or(Bytes{});
}

TEST(PanelFile, RichPanelReadsEveryFieldAndWritesTheSameBytes) {
  const Bytes file = fixtures::RichPanel();
  const TMHWPanel panel = ParsedPanel(file);
  EXPECT_EQ(panel.InitializationMethod, 0x12);
  EXPECT_EQ(panel.RefreshMethod, 0x34);
  EXPECT_EQ(panel.FinalizationMethod, 0xFFFF);
  EXPECT_EQ(panel.LanguageMask, 0x13);
  EXPECT_EQ(panel.DefaultLanguage, 1);
  EXPECT_EQ(panel.PanelClassName, "CLS");
  EXPECT_EQ(panel.IconLibrary, "MOD:ICONS");
  EXPECT_EQ(panel.ElementCount, 4);
  ASSERT_EQ(panel.Elements.size(), 4u);
  EXPECT_EQ(panel.FontNames, (std::vector<std::string>{"f1", "f2"}));

  EXPECT_EQ(panel.Elements[0].Screens, 0xFFFFFFFFu);
  const TElemento& b = panel.Elements[1];
  EXPECT_EQ(b.X1, 10);
  EXPECT_EQ(b.Y2, 40);
  EXPECT_EQ(b.Screens, 0x28u);  // screens 3 and 5
  EXPECT_EQ(b.Alignment, 1);
  EXPECT_EQ(b.FontSize, 20);
  EXPECT_EQ(b.Key, 630);
  EXPECT_EQ(b.ArrayIndex, 0x34);
  EXPECT_EQ(b.Method, 0x42);
  ASSERT_EQ(b.Styles.size(), 3u);
  EXPECT_EQ(b.Styles[1], (TMHWElementStyle{6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(b.Texts[0], "AB\nCD");
  EXPECT_EQ(b.Texts[1], "uno");
  EXPECT_EQ(b.Texts[4], "\xe9t\xe9");
  EXPECT_EQ(b.Texts[2], "");
  EXPECT_EQ(panel.Elements[3].Texts[0], "IMG:PIC.rf4");

  // A full read and write gives the file's own bytes back.
  EXPECT_EQ(Written(panel), file);
}

TEST(PanelFile, KeptFieldsSurviveAStoreThroughTheNode) {
  TTreeModel tree;
  TTreeNode* module = tree.AddChild(nullptr, "MOD");
  TTreeNode* node = tree.AddChild(module, "MAIN.pan");
  const Bytes file = fixtures::RichPanel();
  const Bytes packed = PackBytes(file.data(), file.size());
  node->SetData(std::make_unique<TNodeData>());
  node->Data()->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));

  std::string error;
  auto panel = TMHWPanel::Create(node, {}, &error);
  ASSERT_TRUE(panel) << error;
  // Only the low byte of Idx0 is changed. The high byte 0x12 read from the file must be kept, so
  // the expected bytes differ from the file in one place only.
  panel->Elements[1].ArrayIndex = 0x99;  // the editor changes the low byte only
  ASSERT_TRUE(panel->Save(&error)) << error;

  Bytes stored = UnpackBytes(node->Data()->data(), static_cast<std::size_t>(node->Data()->Size));
  Bytes expected = file;
  // Header 25 + 3 + 9 bytes, the Panbox record 40, then Idx0 at 21 + 3 × 3 in the Button record.
  const std::size_t idx0 = 25 + 3 + 9 + 40 + 30;
  ASSERT_EQ(expected[idx0], 0x12);
  expected[idx0 + 1] = 0x99;
  EXPECT_EQ(stored, expected);

  // The name table counts the node's current name: MAIN.paa counts 12 where MAIN counted 8.
  node->SetText("MAIN.paa");
  ASSERT_TRUE(panel->Save(&error)) << error;
  stored = UnpackBytes(node->Data()->data(), static_cast<std::size_t>(node->Data()->Size));
  // The name table follows the methods, mask, language and both strings: 11 bytes plus the two
  // names' 3 + 9. Renaming the node to MAIN.paa raises the stored size from 72 to 76, the same 4
  // that NameTableSize adds for that name.
  const std::size_t nameTable = 11 + 3 + 9;
  EXPECT_EQ(stored[nameTable] << 8 | stored[nameTable + 1], 72 + 4);
}

TEST(PanelFile, NameTableCountsTheFileNameAndInputBoxes) {
  Element panbox;
  panbox.Type = kPanbox;
  PanelBytes p;
  p.Header(0xFFFF, 0xFFFF, 0xFFFF, 1, 0, "", "", 0, {0, 0, 0, 0, 0}, 1);
  p.Add(panbox).Fonts({});
  // A Panbox alone counts 8 for MAIN.pan and 12 for MAIN.paa, so the size depends on the file name
  // itself.
  EXPECT_EQ(NameTableSize("MAIN.pan", ParsedPanel(p.bytes).Elements), 8u);
  EXPECT_EQ(NameTableSize("MAIN.paa", ParsedPanel(p.bytes).Elements), 12u);

  TMHWPanel panel = ParsedPanel(p.bytes);
  // An InputBox inserted after the box, with no name, raises the stored name table to 40,
  // big-endian at offsets 11 and 12. Its text is not written, since an InputBox stores none.
  ASSERT_TRUE(panel.InsertNewElement(0, 0, kInputBox));
  panel.Elements[1].Name.clear();
  panel.Elements[1].Texts[0] = "never written";
  const Bytes out = Written(panel);
  EXPECT_EQ(out[11], 0);  // name-table size 8 + 32
  EXPECT_EQ(out[12], 40);
  // The InputBox record ends with its three empty names: no text follows, only the font count.
  EXPECT_EQ(out[out.size() - 4], 0);
  EXPECT_EQ(out.back(), 0);
  // The added record is 15 fixed bytes, one 3-byte style, 12 bytes of screens, key and indexes,
  // and three one-byte empty names, for 33 bytes. The last four bytes of the file are those three
  // name lengths and the font count.
  EXPECT_EQ(out.size(), p.bytes.size() + 15 + 3 + 12 + 3);
}

// The settings give 576 × 486, but the box's X2 of 700 widens the panel to 701. Other corners are
// clamped to the last column and row: 800 and 900 become 700, and a Y2 of 1000 becomes 485. A
// corner already inside, such as 650, is kept.
TEST(PanelFile, CoordinatesAreClampedToThePanelThatElementZeroMayEnlarge) {
  Element panbox;
  panbox.Type = kPanbox;
  panbox.X2 = 700;
  Element far;
  far.X1 = 800, far.X2 = 900, far.Y2 = 1000;
  Element inside;
  inside.X1 = 650, inside.X2 = 700;
  PanelBytes p;
  p.Header(0xFFFF, 0xFFFF, 0xFFFF, 1, 0, "", "", 0, {0, 0, 0, 0, 0}, 3);
  p.Add(panbox).Add(far).Add(inside).Fonts({});
  PanelSettings settings;
  settings.PanelWidth = 576;
  settings.PanelHeight = 486;
  const TMHWPanel panel = ParsedPanel(p.bytes, "MAIN.pan", settings);
  EXPECT_EQ(panel.PanelWidth, 701);
  EXPECT_EQ(panel.PanelHeight, 486);
  EXPECT_EQ(panel.Elements[0].X2, 700);
  EXPECT_EQ(panel.Elements[1].X1, 700);
  EXPECT_EQ(panel.Elements[1].X2, 700);
  EXPECT_EQ(panel.Elements[1].Y2, 485);
  EXPECT_EQ(panel.Elements[2].X1, 650);
}

// The mask is written as a shift byte and a 32-bit value. For 0x28, shift 3 leaves 5. An empty
// mask gives shift 32 and value 0, a full mask shift 0 and value 1, and bit 31 is written as shift
// 32 with the unshifted value. Reading back gives each original mask.
TEST(PanelFile, ScreenMasksAreStoredShiftedByTheirLowestBit) {
  struct Case {
    std::uint8_t type;
    std::uint32_t screens;
    std::uint8_t shift;
    std::uint32_t value;
  };
  const Case cases[] = {
      {kButton, 0x1, 0, 1}, {kButton, 0x28, 3, 5}, {kButton, 0, 32, 0}, {kButton, 0x80000000u, 32, 0x80000000u},
      {kPanbox, 0xFFFFFFFFu, 0, 1},
  };
  for (const Case& c : cases) {
    TMHWPanel panel;
    panel.FileName = "X.pan";
    TElemento e;
    TMHWPanel::InitElement(e, 0, c.type);
    e.Screens = c.screens;
    e.Name.clear();
    panel.Elements = {e};
    const Bytes out = Written(panel);
    // Element at 25: shift at +8; style count 1 at +14, screens at +18.
    EXPECT_EQ(out[25 + 8], c.shift) << c.screens;
    EXPECT_EQ(out[25 + 18] << 24 | out[25 + 19] << 16 | out[25 + 20] << 8 | out[25 + 21], c.value) << c.screens;
    TMHWPanel back;
    ASSERT_TRUE(back.Parse(out, "X.pan", nullptr));
    EXPECT_EQ(back.Elements[0].Screens, c.screens);
  }
}

// Both elements hold all five texts. Only the multi-language one writes languages 1 and 4 from
// mask 0x13, and language 2 is written by neither. Reading fills what was not written with empty
// strings.
TEST(PanelFile, OnlyMultiLanguageElementsStoreTheMaskedLanguages) {
  TMHWPanel panel;
  panel.FileName = "X.pan";
  panel.LanguageMask = 0x13;
  TElemento e;
  TMHWPanel::InitElement(e, 0, kTextBox);
  e.Name.clear();
  e.Texts = {"zero", "one", "two", "three", "four"};
  panel.Elements = {e, e};
  panel.Elements[0].Status = kStatusMultiLanguage;
  const Bytes out = Written(panel);
  TMHWPanel back;
  ASSERT_TRUE(back.Parse(out, "X.pan", nullptr));
  EXPECT_EQ(back.Elements[0].Texts, (std::array<std::string, 5>{"zero", "one", "", "", "four"}));
  EXPECT_EQ(back.Elements[1].Texts, (std::array<std::string, 5>{"zero", "", "", "", ""}));
  // Text sizes count every in-memory text: language 2 holds "two" twice, though it is never stored.
  EXPECT_EQ(out[13 + 4], 0);
  EXPECT_EQ(out[13 + 5], 8);
}

// Packs unpacked file bytes into node data, the form Create expects to find in a node.
TNodeData PackedData(const Bytes& unpacked) {
  TNodeData data;
  const Bytes packed = PackBytes(unpacked.data(), unpacked.size());
  data.Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  return data;
}

Bytes StoredBytes(const TTreeNode* node) {
  return UnpackBytes(node->Data()->data(), static_cast<std::size_t>(node->Data()->Size));
}

// Forty seeded panels, each with 2 + seed × 7 mod 60 elements and the second option set on every
// fifth seed. The "shown" copy has no node and empty ReadForms, so writing it reflects only what
// the editor shows. Most files come out different that way, yet Save on the panel read from the
// node gives every original file back.
TEST(PanelFile, UneditedGeneratedPanelsAreStoredByteForByte) {
  TTreeModel tree;
  TTreeNode* node = tree.AddChild(tree.AddChild(nullptr, "MOD"), "MAIN.pan");
  node->SetData(std::make_unique<TNodeData>());
  int changedByReading = 0;
  for (unsigned seed = 0; seed < 40; ++seed) {
    const Bytes file = fixtures::GeneratedPanel(seed, {2 + static_cast<int>(seed * 7 % 60), seed % 5 == 0});
    *node->Data() = PackedData(file);
    std::string error;
    auto panel = TMHWPanel::Create(node, {}, &error);
    ASSERT_TRUE(panel) << seed << ": " << error;
    // Written from what the editor shows alone, most of these panels would change ...
    TMHWPanel shown = *panel;
    shown.Node = nullptr;
    shown.FileName = "MAIN.pan";
    shown.ReadForm = {};
    for (TElemento& e : shown.Elements) e.ReadForm = {};
    if (Written(shown) != file) ++changedByReading;
    // ... and yet storing the panel unedited gives back what was read.
    ASSERT_TRUE(panel->Save(&error)) << seed << ": " << error;
    EXPECT_EQ(StoredBytes(node), file) << "seed " << seed;
  }
  EXPECT_GT(changedByReading, 20);
}

TEST(PanelFile, AnEditWritesOnlyWhatWasEdited) {
  const Bytes file = fixtures::GeneratedPanel(3, {30, false});
  const TMHWPanel read = ParsedPanel(file);
  // An element whose corners, screens and target reading changed, and one that reading left alone.
  int far = -1, window = -1;
  for (int i = 1; i < static_cast<int>(read.Elements.size()); ++i) {
    const TElemento& e = read.Elements[static_cast<std::size_t>(i)];
    if (far < 0 && (e.X1 == read.PanelWidth - 1 || e.Y1 == read.PanelHeight - 1)) far = i;
    if (window < 0 && e.WidgetType == kWindow && e.ReadForm.CutTarget) window = i;
  }
  ASSERT_GT(far, 0);
  ASSERT_GT(window, 0);
  struct Case {
    const char* what;
    std::function<void(TMHWPanel&)> edit;
    std::size_t bytesChanged;  // at most, in a file of the same length
  };
  const std::size_t w = static_cast<std::size_t>(window), f = static_cast<std::size_t>(far);
  // Each edit keeps the file length and changes at most the listed bytes. Moving X by 2 touches
  // the low bytes of X1 and X2 and the shared high-bits byte. A new Y1 touches its low byte and
  // that shared byte. A new mask touches the shift byte and up to four value bytes.
  const Case cases[] = {
      {"a moved element: its X corners and their high bits", [&](TMHWPanel& p) { p.Elements[w].X1 += 2, p.Elements[w].X2 += 2; }, 3},
      {"the clamped element's Y1 typed anew", [&](TMHWPanel& p) { p.Elements[f].Y1 = 5; }, 2},
      {"a priority", [&](TMHWPanel& p) { p.Elements[w].Priority ^= 1; }, 1},
      {"screens: shift and value", [&](TMHWPanel& p) { p.Elements[w].Screens = 0x30; }, 5},
  };
  for (const Case& c : cases) {
    TMHWPanel panel = read;
    c.edit(panel);
    const Bytes out = Written(panel);
    ASSERT_EQ(out.size(), file.size()) << c.what;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < out.size(); ++i) changed += out[i] != file[i];
    EXPECT_GT(changed, 0u) << c.what;
    EXPECT_LE(changed, c.bytesChanged) << c.what;
    // Read back, the edited panel is the edited model, every other field as read.
    TMHWPanel back = ParsedPanel(out);
    EXPECT_EQ(back.Elements[w].Screens, panel.Elements[w].Screens) << c.what;
    for (std::size_t i = 0; i < back.Elements.size(); ++i) {
      if (i == w || i == f) continue;
      EXPECT_EQ(back.Elements[i], read.Elements[i]) << c.what << ", element " << i;
    }
  }

  // A target name typed anew is written as typed; the name table follows a renamed element.
  TMHWPanel panel = read;
  // A target name typed after reading is written as typed, and the stored name-table size follows
  // the renamed element.
  panel.Elements[w].Texts[0] = "IMG:NEWPIC.rf4";
  panel.Elements[w].Name += "XXXX";  // four more characters: its aligned size grows by 4
  const TMHWPanel back = ParsedPanel(Written(panel));
  EXPECT_EQ(back.Elements[w].Texts[0], "IMG:NEWPIC.rf4");
  EXPECT_EQ(back.ReadForm.StoredSizes[0], NameTableSize("MAIN.pan", panel.Elements));
}

// Names read from the file are kept even when unused, so the file writes back unchanged. Of the
// names added later, only the used one survives RemoveUnusedFonts, and the box's index follows E
// from 4 to 3.
TEST(PanelFile, FontNamesReadAreKeptAndUnusedNamesAddedAreDropped) {
  Element box;
  box.Type = kPanbox;
  box.FontIndex = 2;
  PanelBytes p;
  p.Header(0xFFFF, 0xFFFF, 0xFFFF, 1, 0, "", "", 8, {0, 0, 0, 0, 0}, 1);
  p.Add(box).Fonts({"A", "B", "C"});
  TMHWPanel panel = ParsedPanel(p.bytes);
  EXPECT_EQ(Written(panel), p.bytes);
  panel.AddFontName("D");
  panel.AddFontName("E");
  panel.Elements[0].FontIndex = 4;  // E used, D not
  panel.RemoveUnusedFonts();
  EXPECT_EQ(panel.FontNames, (std::vector<std::string>{"A", "B", "C", "E"}));
  EXPECT_EQ(panel.Elements[0].FontIndex, 3);
}

// A panel not read from a file keeps only the names in use when written: index 2 leaves "C" at
// index 0. An index past the three names keeps none and comes back as 5. RemoveUnusedFonts in
// memory gives the same names and index that writing does.
TEST(PanelFile, UnusedFontNamesAreDroppedOnStoring) {
  struct Case {
    std::uint8_t used;
    std::vector<std::string> left;
    std::uint8_t index;
  };
  const Case cases[] = {{2, {"C"}, 0}, {0, {"A"}, 0}, {1, {"B"}, 0}, {7, {}, 5}};
  for (const Case& c : cases) {
    TMHWPanel panel;
    panel.FileName = "X.pan";
    TElemento e;
    TMHWPanel::InitElement(e, 0, kPanbox);
    e.FontIndex = c.used;
    panel.Elements = {e};
    panel.FontNames = {"A", "B", "C"};
    const Bytes out = Written(panel);
    TMHWPanel back;
    ASSERT_TRUE(back.Parse(out, "X.pan", nullptr));
    EXPECT_EQ(back.FontNames, c.left) << int(c.used);
    EXPECT_EQ(back.Elements[0].FontIndex, c.index) << int(c.used);
    panel.RemoveUnusedFonts();
    EXPECT_EQ(panel.FontNames, c.left);
    EXPECT_EQ(panel.Elements[0].FontIndex, c.index);
  }
}

TEST(PanelFile, TargetNamesAreCutToEightCharacters) {
  // The file name after an optional module prefix is cut to 8 characters and the extension to 3.
  // Names without a dot, and "A.rf4:LONGERNAME", whose colon comes after the dot, are kept as they
  // are.
  const std::pair<std::string, std::string> windows[] = {
      {"MOD:PICTURELONG.rf4", "MOD:PICTUREL.rf4"}, {"DIR:LONGNAME9.rf4x", "DIR:LONGNAME.rf4"},
      {"PICTURELONG.rf4", "PICTUREL.rf4"},         {"MOD:NOEXT", "MOD:NOEXT"},
      {"plain", "plain"},                          {"A.rf4:LONGERNAME", "A.rf4:LONGERNAME"},
  };
  for (const auto& [in, out] : windows) EXPECT_EQ(CutWindowTarget(in), out) << in;
  EXPECT_EQ(CutSubPanelTarget("MOD:SUBPANELNAME"), "MOD:SUBPANEL");
  EXPECT_EQ(CutSubPanelTarget("SUBPANELNAME"), "SUBPANEL");

  Element sub;
  sub.Type = kSubPanel;
  sub.Texts = {"MOD:SUBPANELNAME"};
  Element after;
  after.Name = "AFTER";
  PanelBytes p;
  p.Header(0xFFFF, 0xFFFF, 0xFFFF, 1, 0, "", "", 0, {0, 0, 0, 0, 0}, 2);
  // The SubPanel's target is cut on reading, but reading moves on by the stored length. The next
  // element's name and the font names are therefore read whole.
  p.Add(sub).Add(after).Fonts({"F"});
  const TMHWPanel panel = ParsedPanel(p.bytes);
  EXPECT_EQ(panel.Elements[0].Texts[0], "MOD:SUBPANEL");
  EXPECT_EQ(panel.Elements[1].Name, "AFTER");  // read on from the stored length
  EXPECT_EQ(panel.FontNames, std::vector<std::string>{"F"});
}

TEST(PanelFile, FieldsThatDoNotFitAreRefusedAndTheNodeKeepsItsBytes) {
  TTreeModel tree;
  TTreeNode* node = tree.AddChild(nullptr, "MAIN.pan");
  node->SetData(std::make_unique<TNodeData>());
  const Bytes file = fixtures::RichPanel();
  const Bytes packed = PackBytes(file.data(), file.size());
  node->Data()->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  // The packed bytes before any Save, compared after each refused store.
  const std::vector<std::uint8_t> before = node->Data()->Buffer;

  struct Case {
    const char* what;
    void (*change)(TMHWPanel&);
  };
  // Each change overflows one stored field: a name of 256 characters in a one-byte length, a text
  // of 65536 in a two-byte length, 256 styles, 257 font names, or three 30000-character texts
  // summing to 90000 for language 0. Save must name that field in its error and leave both the
  // node's bytes and the font-name list unchanged.
  const Case cases[] = {
      {"the name length of element 1", [](TMHWPanel& p) { p.Elements[1].Name.assign(256, 'n'); }},
      {"the class-name length", [](TMHWPanel& p) { p.PanelClassName.assign(300, 'c'); }},
      // A text too long for its field makes its language's text size too large as well.
      {"the text size of language 4", [](TMHWPanel& p) { p.Elements[1].Texts[4].assign(65536, 't'); }},
      {"the style count of element 2", [](TMHWPanel& p) { p.Elements[2].Styles.resize(256); }},
      {"the text size of language 0",
       [](TMHWPanel& p) {
         for (int i = 0; i < 3; ++i) p.Elements[static_cast<std::size_t>(i)].Texts[0].assign(30000, 'x');
       }},
      {"the font-name count",
       [](TMHWPanel& p) {
         p.FontNames.assign(256, "F");
         p.FontNames.push_back("G");
       }},
      {"a font-name length of the font names", [](TMHWPanel& p) { p.FontNames[1].assign(256, 'f'); }},
  };
  for (const Case& c : cases) {
    std::string error;
    auto panel = TMHWPanel::Create(node, {}, &error);
    ASSERT_TRUE(panel) << error;
    c.change(*panel);
    const std::vector<std::string> fonts = panel->FontNames;
    EXPECT_FALSE(panel->Save(&error)) << c.what;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(node->Data()->Buffer, before) << c.what;
    EXPECT_EQ(panel->FontNames, fonts) << c.what;
  }
}

// The largest values that still fit (255-character names, 255 styles, a 65000-character text) must
// be written and read back equal.
TEST(PanelFile, WidestValuesThatFitAreWritten) {
  TMHWPanel panel;
  panel.FileName = "X.pan";
  TElemento e;
  TMHWPanel::InitElement(e, 0, kTextBox);
  e.Name.assign(255, 'n');
  e.Texts[0].assign(65000, 't');
  e.Styles.resize(255);
  panel.Elements = {e};
  panel.FontNames = {std::string(255, 'f')};
  const Bytes out = Written(panel);
  TMHWPanel back;
  std::string error;
  ASSERT_TRUE(back.Parse(out, "X.pan", &error)) << error;
  EXPECT_EQ(back.Elements[0], panel.Elements[0]);
  EXPECT_EQ(back.FontNames, panel.FontNames);
}

// A node without data, a null node, and a panel never bound to a node are all refused.
TEST(PanelFile, EmptyOrMissingNodeIsRefused) {
  TTreeModel tree;
  TTreeNode* node = tree.AddChild(nullptr, "MAIN.pan");
  std::string error;
  EXPECT_FALSE(TMHWPanel::Create(node, {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(TMHWPanel::Create(nullptr, {}, &error));
  TMHWPanel unbound;
  EXPECT_FALSE(unbound.Save(&error));
}

// The setting holds blue, green and red as hex pairs, so "0A141E" gives red 0x1E. A pair that is
// not hex, and an empty setting, give 0 for those components.
TEST(PanelFile, BackgroundSettingIsBlueGreenRed) {
  EXPECT_EQ(PanelBackgroundFromSetting("0A141E"), (Rgb{0x1E, 0x14, 0x0A}));
  EXPECT_EQ(PanelBackgroundFromSetting("zz1400"), (Rgb{0, 0x14, 0}));
  EXPECT_EQ(PanelBackgroundFromSetting(""), (Rgb{0, 0, 0}));
}

}  // namespace
