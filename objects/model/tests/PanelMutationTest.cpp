// Damaged panels and clipboard texts: every truncation and many changed
// bytes must be refused or read without touching memory outside the input
// (the tests run under AddressSanitizer), and nothing is changed by a refusal.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/ElementClipboard.h"
#include "objects/model/Panel.h"
#include "objects/model/PanelRender.h"
#include "objects/model/testing/PanelTestPictures.h"
#include "objects/model/testing/PanelBytes.h"

using namespace vespera;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Parses the full fixture once to record its elements, then gives the same panel every shorter
// prefix, from zero bytes to one byte short. Each prefix must fail with an error containing
// "damaged", and Elements must still equal the recorded list.
TEST(PanelMutation, EveryTruncationIsRefusedAndLeavesThePanelAsItWas) {
  const Bytes file = fixtures::RichPanel();
  TMHWPanel panel;
  ASSERT_TRUE(panel.Parse(file, "MAIN.pan", nullptr));
  const TVectorElementos elements = panel.Elements;
  for (std::size_t length = 0; length < file.size(); ++length) {
    std::string error;
    EXPECT_FALSE(panel.Parse(std::span(file.data(), length), "MAIN.pan", &error)) << length;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(panel.Elements, elements);
  }
}

// Each byte position gets six variants: 0xFF, 0x00, then four values from a generator with a fixed
// seed, so failures repeat from run to run. A read variant must render and serialize back to
// exactly the damaged bytes. Both counters must end above zero, so both the refusal path and the
// reading path are exercised.
TEST(PanelMutation, ChangedBytesAreReadOrRefusedAndWhatIsReadIsDrawnAndWrittenBackUnchanged) {
  const Bytes file = fixtures::RichPanel();
  std::mt19937 random(15);
  const TMHWFont fonts = fixtures::SolidLetterFonts();
  PanelRenderer renderer;
  renderer.SetFonts(&fonts);
  PaletteEntries palette{};
  int read = 0, refused = 0;
  for (std::size_t at = 0; at < file.size(); ++at)
    for (int round = 0; round < 6; ++round) {
      Bytes damaged = file;
      damaged[at] = round < 2 ? static_cast<std::uint8_t>(round == 0 ? 0xFF : 0x00)
                              : static_cast<std::uint8_t>(random());
      TMHWPanel panel;
      panel.RelativePositions = true;
      std::string error;
      if (!panel.Parse(damaged, "MAIN.pan", &error)) {
        EXPECT_FALSE(error.empty());
        ++refused;
        continue;
      }
      ++read;
      std::vector<int> items;
      for (std::size_t i = 0; i < panel.Elements.size(); ++i) items.push_back(static_cast<int>(i));
      // Every element is passed to the renderer, so values that parse but lie out of range are
      // still drawn.
      renderer.Render(panel, items, palette, PreviewView{80, 60, 80, 60, 1, round % 6, true, false});
      // Whatever is read is written back unchanged.
      const auto written = panel.Serialize(&error);
      ASSERT_TRUE(written) << error;
      EXPECT_EQ(*written, damaged) << "byte " << at;
    }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

// Stores 400 damaged packed copies in one node in turn. Each round changes one random byte, and
// every third round also cuts the copy short. Create must return a panel or set an error, and the
// node's buffer must be unchanged by the call.
TEST(PanelMutation, DamagedStreamsInANodeAreRefusedAndTheNodeKeepsItsBytes) {
  const Bytes file = fixtures::RichPanel();
  const Bytes packed = PackBytes(file.data(), file.size());
  std::mt19937 random(7);
  TTreeModel tree;
  TTreeNode* node = tree.AddChild(nullptr, "MAIN.pan");
  node->SetData(std::make_unique<TNodeData>());
  for (int round = 0; round < 400; ++round) {
    Bytes damaged = packed;
    damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
    // random() % size + 1 gives a length from 1 to the full size, so the copy is never emptied.
    if (round % 3 == 0) damaged.resize(random() % damaged.size() + 1);
    node->Data()->Assign(damaged.data(), static_cast<std::int32_t>(damaged.size()));
    const std::vector<std::uint8_t> before = node->Data()->Buffer;
    std::string error;
    auto panel = TMHWPanel::Create(node, {}, &error);
    EXPECT_TRUE(panel || !error.empty());
    EXPECT_EQ(node->Data()->Buffer, before);
  }
}

TEST(PanelMutation, ClipboardTextsAreTakenOnlyWhole) {
  TElemento source;
  TMHWPanel::InitElement(source, 3, kButton);
  source.Texts = {"A\nB", "", "c", "", "e"};
  source.Styles.push_back({1, 2, 3, 4, 5, 6});
  std::string text;
  ASSERT_TRUE(ElementToHex(source, text, nullptr));
  std::mt19937 random(3);
  // Hex digits in both cases plus a space, a newline and a non-hex letter, so some changes are
  // taken and others refused.
  const std::string alphabet = "0123456789ABCDEFaf \nZ";
  int taken = 0;
  // Characters before index 11 are never changed. In round 3 the replaced character is then
  // erased, which removes it from the text.
  for (std::size_t at = 11; at < text.size(); ++at)
    for (int round = 0; round < 4; ++round) {
      std::string damaged = text;
      damaged[at] = alphabet[random() % alphabet.size()];
      if (round == 3) damaged.erase(at, 1);
      TElemento element;
      // A marker, so a field written by a failing HexToElement shows up in the comparison.
      element.Name = "UNTOUCHED";
      const TElemento before = element;
      std::string error;
      if (HexToElement(damaged, element, &error)) {
        ++taken;
        std::string again;
        ASSERT_TRUE(ElementToHex(element, again, nullptr));
        EXPECT_EQ(again, damaged);  // a text that is taken is exactly one element
      } else {
        EXPECT_EQ(element, before);
      }
    }
  EXPECT_GT(taken, 0);
}

}  // namespace
