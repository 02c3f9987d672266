#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "zetra/codecs/tests/CodecFixture.h"

namespace zetra_test {
namespace {

struct TestElement {
  int Type = 4;
  int X1 = 10, Y1 = 10, X2 = 100, Y2 = 40;
  unsigned FontByte = 0, Group = 0, Shift = 0, Priority = 1, Status = 1, Position = 2, FontIndex = 0;
  unsigned AlignSize = 20 << 2;
  std::vector<std::array<unsigned, 3>> Styles = {{0x12, 0x30, 0x11}};
  std::uint32_t Screens = 1;
  unsigned Key = 0, Idx0 = 0, Idx1 = 0, Method = 0xFFFF;
  std::string Name, Variable, JmpPanel;
  std::array<std::string, 5> Texts;
};

struct TestPanel {
  unsigned MetInit = 0xFFFF, MetRefr = 0xFFFF, MetEnd = 0xFFFF, Mask = 1, DefLang = 0;
  std::string Class, IconLibrary;
  std::vector<TestElement> Elements;
  std::vector<std::string> Fonts = {"Arial"};
  // Texts an element holds but the file does not (a language outside the mask or without
  // MultiLang, an input box's), which the panel editor counts in the size of their language.
  int ExtraTextSize = 0;
  unsigned ExtraLanguage = 1;
};

unsigned A(const std::string& s) { return s.empty() ? 0 : static_cast<unsigned>((s.size() + 4) & ~3u); }

// A panel file as the IDE writes it, with its name-table and text-size rules.
std::vector<std::uint8_t> PanelFile(const std::string& fileName, const TestPanel& p) {
  const bool paa = fileName.back() == 'a' || fileName.back() == 'A';
  unsigned names = A(paa ? fileName : fileName.substr(0, fileName.size() - 4));
  std::array<unsigned, 5> texts{};
  texts[p.ExtraLanguage] = static_cast<unsigned>(p.ExtraTextSize);
  Bytes body;
  for (const TestElement& e : p.Elements) {
    body.U8(static_cast<unsigned>(e.Type));
    body.U8((e.X1 >> 8 & 3) | (e.Y1 >> 8 & 3) << 2 | (e.X2 >> 8 & 3) << 4 | (e.Y2 >> 8 & 3) << 6);
    body.U8(e.X1 & 0xFF).U8(e.Y1 & 0xFF).U8(e.X2 & 0xFF).U8(e.Y2 & 0xFF);
    body.U8(e.FontByte).U8(e.Group).U8(e.Shift).U8(e.Priority).U8(e.Status).U8(e.Position).U8(e.FontIndex);
    body.U8(e.AlignSize).U8(static_cast<unsigned>(e.Styles.size()));
    for (const auto& s : e.Styles) body.U8(s[0]).U8(s[1]).U8(s[2]);
    body.U32(e.Screens).U16(e.Key).U16(e.Idx0).U16(e.Idx1).U16(e.Method);
    body.Str8(e.Name).Str8(e.Variable).Str8(e.JmpPanel);
    names += A(e.Name) + A(e.Variable) + A(e.JmpPanel) + (e.Type == 3 ? 32 : 0);
    if (e.Type == 3) continue;
    for (unsigned k = 0; k < 5; ++k) {
      if (k > 0 && (!(e.Status & 4) || !(p.Mask >> k & 1))) continue;
      body.Str16(e.Texts[k]);
      texts[k] += A(e.Texts[k]);
    }
  }
  Bytes out;
  out.U16(p.MetInit).U16(p.MetRefr).U16(p.MetEnd).U16(p.Mask).U8(p.DefLang).Str8(p.Class).Str8(p.IconLibrary);
  out.U16(names & 0xFFFF);
  for (unsigned size : texts) out.U16(size & 0xFFFF);
  out.U16(static_cast<unsigned>(p.Elements.size()));
  out.Data.insert(out.Data.end(), body.Data.begin(), body.Data.end());
  out.U8(static_cast<unsigned>(p.Fonts.size()));
  for (const std::string& font : p.Fonts) out.Str8(font);
  return out.Data;
}

TestElement Panbox(int x1, int y1, int x2, int y2) {
  TestElement e;
  e.Type = 1;
  e.X1 = x1, e.Y1 = y1, e.X2 = x2, e.Y2 = y2;
  return e;
}

TestPanel EveryKind() {
  TestPanel p;
  p.MetInit = 1, p.MetEnd = 2, p.MetRefr = 3, p.Mask = 0x0005, p.DefLang = 2;
  p.Class = "MAINCL", p.IconLibrary = "icons:lib";
  p.Elements.push_back(Panbox(100, 80, 620, 500));
  for (int type = 2; type <= 19; ++type) {
    TestElement e;
    e.Type = type;
    e.X1 = 110 + type, e.Y1 = 90 + type * 4, e.X2 = 300, e.Y2 = e.Y1 + 3;
    e.Name = "el" + std::to_string(type);
    e.Styles.resize(static_cast<std::size_t>(type % 4));  // fewer or more styles than the type has
    e.Texts[0] = "text " + std::to_string(type);
    p.Elements.push_back(e);
  }
  TestElement m;  // every field away from its default
  m.X1 = 110, m.Y1 = 90, m.X2 = 200, m.Y2 = 140;
  m.Type = 2, m.FontByte = 0x85, m.Group = 3, m.Shift = 4, m.Priority = 0, m.Status = 0xFF, m.Position = 0x35;
  m.FontIndex = 16, m.AlignSize = 7 << 2 | 2, m.Screens = 0x80000005, m.Key = 630, m.Idx0 = 0x1234, m.Idx1 = 0xFFFF;
  m.Method = 0x21, m.Name = "with blank", m.Variable = "MAINCL.var", m.JmpPanel = "other:next";
  m.Texts = {"A\nB", "lang 1 > ends\n", "", "lang 3 tab\there", ""};
  m.Texts[2] = std::string(300, 'w');
  m.Texts[0] = "first\n" + std::string(120, 'L') + "\n\nlast";
  p.Elements.push_back(m);
  TestElement none;  // on no screen, a jump position with no jump panel, a text that ends with a line break
  none.X1 = 110, none.Y1 = 150, none.X2 = 200, none.Y2 = 180;
  none.Shift = 32, none.Screens = 0, none.Position = 0x17, none.Texts[0] = "end\n", none.Key = 0x77;
  p.Elements.push_back(none);
  TestElement unstyled;
  unstyled.X1 = 120, unstyled.Y1 = 160, unstyled.X2 = 150, unstyled.Y2 = 190, unstyled.Styles.clear();
  p.Elements.push_back(unstyled);
  p.Elements.push_back(Panbox(200, 200, 400, 400));  // a second window
  TestElement inner;
  inner.X1 = 210, inner.Y1 = 220, inner.X2 = 230, inner.Y2 = 260, inner.Texts[0] = "\n";
  p.Elements.push_back(inner);
  for (int k = 1; k < 17; ++k) p.Fonts.push_back("font " + std::to_string(k));
  return p;
}

using PanelCodecTest = CodecTest;

TEST_F(PanelCodecTest, PanelsComeBackExactly) {
  TestPanel many;  // the most elements a panel holds
  many.Elements.push_back(Panbox(0, 0, 719, 575));
  for (int k = 0; k < 253; ++k) {
    TestElement e;
    e.Texts[0] = std::to_string(k);
    many.Elements.push_back(e);
  }
  TestPanel bare;
  bare.Mask = 0;
  bare.Fonts.clear();
  ExpectExactRoundTrip('p', {{"main/every.pan", PanelFile("every.pan", EveryKind())},
                             {"main/MAIN.paa", PanelFile("MAIN.paa", EveryKind())},
                             {"main/many.paz", PanelFile("many.paz", many)},
                             {"other/bare.pan", PanelFile("bare.pan", bare)}});
}

// What the listing of a panel reports as an error is an error when its block is compiled, at the
// line of the value at fault: an element outside its window (E0030), a text size that neither the
// panel's texts nor texts it leaves unstored give (E0011), 255 elements or more (E0020). Such a
// panel is not written, even when every panel is asked for.
TEST_F(PanelCodecTest, WhatItsListingReportsRefusesAPanelAlike) {
  TestPanel left;
  left.Elements.push_back(Panbox(100, 80, 620, 500));
  TestElement outside;  // left of and above the window
  outside.X1 = 20, outside.Y1 = 20, outside.X2 = 50, outside.Y2 = 30;
  left.Elements.push_back(outside);
  TestPanel counted = left;
  counted.Elements.pop_back();
  counted.ExtraTextSize = 12;
  counted.ExtraLanguage = 0;  // every element stores its text of language 0
  TestPanel many;
  many.Elements.push_back(Panbox(0, 0, 719, 575));
  for (int k = 0; k < 254; ++k) many.Elements.push_back(TestElement{});
  const std::map<std::string, std::vector<std::uint8_t>> panels = {{"m/left.pan", PanelFile("left.pan", left)},
                                                                   {"m/counted.pan", PanelFile("counted.pan", counted)},
                                                                   {"m/many.pan", PanelFile("many.pan", many)}};
  WriteVolume(panels);
  const std::string listed = RunProgram(ProgramCodecs(), {"Zetra", "vol", "p"});
  const std::string compiled = RunProgram(ProgramCodecs(), {"Zetra", "vol", "psPx"});
  for (const char* code : {"E0030", "E0011", "E0020"}) {
    EXPECT_EQ(CountOf(listed, code), 1) << code << listed;
    EXPECT_EQ(CountOf(compiled, code), 1) << code << compiled;
  }
  const std::string listing = ReadText("vol.pas");
  const std::size_t origen = listing.find("Origen     3B0,3C4");  // 20 - 100 and 20 - 80, modulo 1,024
  ASSERT_NE(origen, std::string::npos) << listing;
  const int line =
      1 + static_cast<int>(std::count(listing.begin(), listing.begin() + static_cast<std::ptrdiff_t>(origen), '\n'));
  EXPECT_NE(compiled.find(zetra::Format("Error    E0030 %-13s %5d: %-20s Widget 02 $TEXTBOX: its corner (014,014) is "
                                        "outside its window",
                                        "vol.pas", line, "window size error")),
            std::string::npos)
      << compiled;
  for (const auto& [name, bytes] : panels) EXPECT_EQ(ReadFile("vol/" + name), Packed(bytes)) << name;
}

// The panel editor counts every text an element holds in the sizes it stores, written or not: a
// panel stored while an element held a text of a language the file leaves out (outside the mask,
// without MultiLang, on an input box) lists that surplus in SizeAdj without an error and comes
// back byte for byte. A SizeAdj no unstored text explains is refused with the way out, and the
// block without the line is taken with the sizes of the panel's texts.
TEST_F(PanelCodecTest, SizesCountingTextsThePanelLeavesUnstoredComeBackAsStored) {
  TestPanel outside;  // a text of language 1, which the mask leaves out
  outside.Elements.push_back(Panbox(0, 0, 719, 575));
  outside.Elements.push_back(TestElement{});
  outside.Elements.back().Texts[0] = "Main menu";
  outside.ExtraTextSize = 12;
  TestPanel single = outside;  // a text of language 2 on an element without MultiLang
  single.Mask = 0x7;
  single.ExtraLanguage = 2;
  TestPanel input = outside;  // an input box's text
  input.Elements.back().Type = 3;
  input.ExtraLanguage = 0;
  input.ExtraTextSize = 8;
  const std::map<std::string, std::vector<std::uint8_t>> panels = {{"m/outside.pan", PanelFile("outside.pan", outside)},
                                                                   {"m/single.pan", PanelFile("single.pan", single)},
                                                                   {"m/input.pan", PanelFile("input.pan", input)}};
  WriteVolume(panels);
  std::string output;
  const auto rebuilt = RoundTrip('p', &output);
  EXPECT_FALSE(ReportsAnError(output)) << output;
  for (const auto& [name, bytes] : panels) {
    ASSERT_TRUE(rebuilt.count(name)) << name << output;
    EXPECT_EQ(rebuilt.at(name), bytes) << name;
  }
  const std::string listing = ReadText("vol.pas");
  EXPECT_NE(listing.find("SizeAdj    0000 0000 000C 0000 0000 0000\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SizeAdj    0000 0000 0000 000C 0000 0000\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SizeAdj    0000 0008 0000 0000 0000 0000\n"), std::string::npos) << listing;

  // The surplus moved to language 0, which both elements store: refused, naming the way out.
  std::string edited = listing;
  edited.replace(edited.find("SizeAdj    0000 0000 000C"), 25, "SizeAdj    0000 000C 0000");
  WriteText("vol.pas", edited);
  const std::string refused = RunProgram(ProgramCodecs(), {"Zetra", "vol", "psx"});
  EXPECT_NE(refused.find("E0011 vol.pas"), std::string::npos) << refused;
  EXPECT_NE(refused.find("SizeAdj: the text size of language 0 would be 0018, not the 000C its texts take, nor that "
                         "more by whole 4-byte units with an element that leaves a text of the language unstored; "
                         "delete the SizeAdj line to store the sizes of the panel's names and texts"),
            std::string::npos)
      << refused;
  for (const auto& [name, bytes] : panels) EXPECT_EQ(ReadFile("vol/" + name), Packed(bytes)) << name;
  // Without the line the panel takes the sizes of its texts.
  edited.erase(edited.find("SizeAdj    0000 000C"), 42);
  WriteText("vol.pas", edited);
  const std::string taken = RunProgram(ProgramCodecs(), {"Zetra", "vol", "psxu"});
  EXPECT_FALSE(ReportsAnError(taken)) << taken;
  TestPanel plain = outside;
  plain.ExtraTextSize = 0;
  EXPECT_EQ(ReadFile("vol/m/outside.pan"), PanelFile("outside.pan", plain)) << taken;

  // Listed, a stored size that no unstored text explains says where the listing keeps it.
  TestPanel counted = outside;
  counted.ExtraLanguage = 0;
  WriteVolume({{"m/counted.pan", PanelFile("counted.pan", counted)}});
  const std::string listed = RunProgram(ProgramCodecs(), {"Zetra", "vol", "p"});
  EXPECT_NE(listed.find("vol/m/counted.pan: the text size of language 0 is 0018, its texts take 000C: listed in "
                        "SizeAdj, which a build refuses; delete the SizeAdj line to rebuild the panel with the sizes "
                        "of its names and texts"),
            std::string::npos)
      << listed;
}

// A panel of `count` elements with a method each, in a window.
TestPanel WithMethods(int count) {
  TestPanel p;
  p.Elements.push_back(Panbox(0, 0, 719, 575));
  for (int k = 0; k < count; ++k) {
    TestElement e;
    e.Method = static_cast<unsigned>(k);
    p.Elements.push_back(e);
  }
  return p;
}

// The run keeps 1,024 panel methods: a panel whose methods pass them is an error both when listed
// and when compiled (each such panel), and then no panel of the listing is written.
TEST_F(PanelCodecTest, APanelWhoseMethodsPassTheRunsListIsRefused) {
  std::map<std::string, std::vector<std::uint8_t>> panels;
  for (const char* name : {"p1", "p2", "p3", "p4", "p5", "p6"})
    panels[std::string("m/") + name + ".pan"] = PanelFile(std::string(name) + ".pan", WithMethods(250));
  WriteVolume(panels);
  const std::string listed = RunProgram(ProgramCodecs(), {"Zetra", "vol", "p"});
  EXPECT_EQ(CountOf(listed, "E0017"), 2) << listed;  // 4 x 250 fit, the fifth and the sixth do not
  const std::string compiled = RunProgram(ProgramCodecs(), {"Zetra", "vol", "psPu"});
  EXPECT_EQ(CountOf(compiled, "Error    E0017"), 2) << compiled;
  EXPECT_NE(compiled.find("p5: its 250 methods pass the run's list of 1024 (1000 are taken before it): no panel of "
                          "the listing is written"),
            std::string::npos)
      << compiled;
  EXPECT_FALSE(Exists("Nuevo")) << compiled;
}

// The methods are counted over the panels the volume holds once the listing is written, in the
// order every later listing counts them: copies of a panel pasted at the listing's head, which fit
// in the listing's order, would push two panels the user never touched past the list, and every
// later listing and build would refuse those. No panel is written, the volume keeps its bytes,
// and the run ends with an error (exit status 1). Taking one copy out of the edit leaves room.
TEST_F(PanelCodecTest, CopiesThatPushUntouchedPanelsPastTheMethodListWriteNothing) {
  std::map<std::string, std::vector<std::uint8_t>> panels = {{"m/a.pan", PanelFile("a.pan", WithMethods(0))},
                                                             {"m/z.pan", PanelFile("z.pan", WithMethods(20))}};
  for (const char* name : {"p2", "p3", "p4"})
    panels[std::string("m/") + name + ".pan"] = PanelFile(std::string(name) + ".pan", WithMethods(250));
  WriteVolume(panels);
  const std::string first = RunProgram(ProgramCodecs(), {"Zetra", "vol", "p"});
  ASSERT_EQ(CountOf(first, "Error    E"), 0) << first;
  const std::string listing = ReadText("vol.pas");
  const std::size_t from = listing.find("PanF    p2"), to = listing.find("PanF    p3");
  std::string copy = listing.substr(from, to - from);
  const auto renamed = [&copy](const std::string& name) {
    std::string block = copy;
    block.replace(block.find("PanF    p2"), 10, "PanF    " + name);
    block.replace(block.find("#File   p2.pan"), 14, "#File   " + name + ".pan");
    return block;
  };
  WriteText("vol.pas", renamed("b") + renamed("c") + listing);
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "psx"});
  EXPECT_NE(output.find("p4: its 250 methods pass the run's list of 1024 (1000 are taken before it)"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("z: its 20 methods pass the run's list of 1024 (1024 are taken before it)"), std::string::npos)
      << output;
  EXPECT_EQ(CountOf(output, "Error    E0017"), 2) << output;
  EXPECT_EQ(Entries("vol/m"), (std::vector<std::string>{"a.pan", "p2.pan", "p3.pan", "p4.pan", "z.pan"}));
  for (const auto& [name, bytes] : panels) EXPECT_EQ(ReadFile("vol/" + name), Packed(bytes)) << name;
  // One copy fits: 250 more methods make 1,020.
  WriteText("vol.pas", renamed("b") + listing);
  const std::string fits = RunProgram(ProgramCodecs(), {"Zetra", "vol", "psx"});
  EXPECT_EQ(CountOf(fits, "Error    E"), 0) << fits;
  EXPECT_EQ(Entries("vol/m"), (std::vector<std::string>{"a.pan", "b.pan", "p2.pan", "p3.pan", "p4.pan", "z.pan"}));
  EXPECT_EQ(CountOf(RunProgram(ProgramCodecs(), {"Zetra", "vol", "p"}), "Error    E"), 0);
}

TEST_F(PanelCodecTest, ListingForms) {
  TestPanel p;
  p.Mask = 5;
  p.Elements.push_back(Panbox(100, 100, 300, 300));
  TestElement button;
  button.Type = 2, button.X1 = 110, button.Y1 = 120, button.X2 = 150, button.Y2 = 200;
  button.Texts[0] = "A\nB";
  p.Elements.push_back(button);
  TestElement quit = button;  // leaves the panel: its flag is listed after the jump's position and page
  quit.Status = 1 | 8, quit.JmpPanel = "m:next", quit.Texts[0] = "Q";
  p.Elements.push_back(quit);
  WriteVolume({{"m/p.pan", PanelFile("p.pan", p)}});
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "p"});
  const std::string listing = ReadText("vol.pas");
  EXPECT_NE(listing.find("PanF    p\n{\n#Volume vol\n#Module m\n#File   p.pan\n#CRC32  "), std::string::npos);
  EXPECT_NE(listing.find("NumLang    03\nMask       0005\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Widget 02  $BUTTON\nOrigen     00A,014\nWidth      028\nHigth      050\nState      01\n"
                         "ColorSt 0  1 2 3 $BORDER_RECT      1 1\nText 0     <A>\nText 0     <B>\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("State      01\nColorSt 0  1 2 3 $BORDER_RECT      1 1\nJmpPanel   m:next\nJPos       "),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("\nJPage      00\nQuitPanel  01\nText 0     <Q>\n"), std::string::npos) << listing;
  EXPECT_EQ(CountOf(listing, "JPos"), 1);
  EXPECT_EQ(listing.find("#Canon"), std::string::npos);
  EXPECT_EQ(CountOf(output, "W0006"), 2) << output;  // one style where a button has three
  EXPECT_NE(listing.find("\nFONTS 0    Arial\n}\n"), std::string::npos);
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "pTT"});  // a text on one line, "|" for its line breaks
  EXPECT_NE(ReadText("vol.pas").find("\n_p01 Text0 <A|B>\n"), std::string::npos) << ReadText("vol.pas");
}

TEST_F(PanelCodecTest, AnEditedTextRewritesOnlyItsPanelAndMethodsAreListed) {
  TestPanel p;
  p.MetInit = 4;
  p.Elements.push_back(Panbox(100, 100, 300, 300));
  TestElement e;
  e.X1 = 110, e.Y1 = 120, e.X2 = 200, e.Y2 = 150;
  e.Texts[0] = "Hello";
  e.Method = 7;
  e.Name = "hello";
  p.Elements.push_back(e);
  WriteVolume({{"m/a.pan", PanelFile("a.pan", p)}, {"m/b.pan", PanelFile("b.pan", p)}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "p"});
  std::string listing = ReadText("vol.pas");
  const std::size_t second = listing.find("PanF    b");
  listing.replace(listing.find("<Hello>", second), 7, "<Good bye, a longer text>");
  WriteText("vol.pas", listing);
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "psu"});
  EXPECT_EQ(Entries("Nuevo/m"), std::vector<std::string>{"b.pan"}) << output;
  p.Elements[1].Texts[0] = "Good bye, a longer text";
  EXPECT_EQ(ReadFile("Nuevo/m/b.pan"), PanelFile("b.pan", p));
}

}  // namespace
}  // namespace zetra_test
