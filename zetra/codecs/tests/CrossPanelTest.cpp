// Panels stored by the panel editor's model, listed and rebuilt by Zetra: every panel the editor
// can store comes back byte for byte through the panel listing, also one stored while an element
// held a text the file leaves out (whose size the editor counts), and the editor reads Zetra's
// rebuild back to the same bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "objects/model/Panel.h"
#include "objects/model/PanelFile.h"
#include "zetra/codecs/tests/CodecFixture.h"

namespace zetra_test {
namespace {

using vespera::TElemento;
using vespera::TMHWPanel;

TElemento Element(std::uint8_t type, int x1, int y1, int x2, int y2, const std::string& text) {
  TElemento e;
  TMHWPanel::InitElement(e, 0, type);
  e.X1 = x1, e.Y1 = y1, e.X2 = x2, e.Y2 = y2;
  e.Texts[0] = text;
  return e;
}

// A panel as the editor holds it: a window, a text box and an input box, fonts named.
TMHWPanel EditedPanel(const std::string& fileName) {
  TMHWPanel p;
  p.FileName = fileName;
  p.Elements.push_back(Element(vespera::kPanbox, 0, 0, 719, 575, ""));
  p.Elements.push_back(Element(vespera::kTextBox, 10, 10, 200, 60, "Main menu"));
  p.Elements.push_back(Element(vespera::kInputBox, 10, 100, 200, 160, ""));
  p.FontNames = {"Arial"};
  return p;
}

std::vector<std::uint8_t> Stored(const TMHWPanel& p) {
  std::string error;
  const auto bytes = p.Serialize(&error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(std::vector<std::uint8_t>{});
}

using CrossPanelTest = CodecTest;

TEST_F(CrossPanelTest, PanelsTheEditorStoresComeBackThroughZetraByteForByte) {
  std::map<std::string, std::vector<std::uint8_t>> panels;
  panels["main/plain.pan"] = Stored(EditedPanel("plain.pan"));
  // Texts the editor holds but does not store: one of a language outside the mask, one of a
  // language in the mask on an element without MultiLang, and an input box's.
  TMHWPanel outside = EditedPanel("outside.pan");
  outside.Elements[1].Texts[2] = "Hauptmenu";
  panels["main/outside.pan"] = Stored(outside);
  TMHWPanel single = EditedPanel("single.pan");
  single.LanguageMask = 0x7;
  single.Elements[1].Texts[1] = "Menu principal";
  panels["main/single.pan"] = Stored(single);
  TMHWPanel input = EditedPanel("input.pan");
  input.Elements[2].Texts[0] = "typed before the type changed";
  panels["main/input.pan"] = Stored(input);
  // A multi-language element whose languages the mask holds, and one it does not.
  TMHWPanel multi = EditedPanel("multi.paa");
  multi.LanguageMask = 0x3;
  multi.Elements[1].Status |= vespera::kStatusMultiLanguage;
  multi.Elements[1].Texts[1] = "Menu principal";
  multi.Elements[1].Texts[4] = "Menu";
  panels["main/multi.paa"] = Stored(multi);

  WriteVolume(panels);
  std::string output;
  const auto rebuilt = RoundTrip('p', &output);
  EXPECT_FALSE(ReportsAnError(output)) << output;
  EXPECT_NE(ReadText("vol.pas").find("SizeAdj"), std::string::npos);
  for (const auto& [name, bytes] : panels) {
    ASSERT_TRUE(rebuilt.count(name)) << name << "\n" << output;
    EXPECT_EQ(rebuilt.at(name), bytes) << name;
    // The editor reads Zetra's rebuild and stores it again unchanged.
    TMHWPanel again;
    std::string error;
    ASSERT_TRUE(again.Parse(rebuilt.at(name), name.substr(name.find('/') + 1), &error)) << error;
    EXPECT_EQ(Stored(again), bytes) << name;
  }
}

}  // namespace
}  // namespace zetra_test
