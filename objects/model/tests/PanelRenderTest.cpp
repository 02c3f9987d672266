/*
 * Tests PanelRenderer by drawing small panels into CompositeBitmap and reading pixels back. They
 * cover fill blending by palette mode, windows, text placement, font slots, border kinds, rounded
 * shapes, icons, named images, clipping and the kept background picture. Scene adds a full-size
 * transparent Panbox, renders every element and reports pixels or the bounding box of one colour.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "firmware/fonts/MHWFont.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Panel.h"
#include "objects/model/PanelRender.h"
#include "objects/model/testing/PanelTestPictures.h"

using namespace vespera;

namespace {

// Scene sets only the blue channel of the panel colour, and the tests expect red and green to read
// 0.
constexpr Rgb kBack{0, 0, 100};
constexpr Rgb kGreen{0, 255, 0};

// A panel on a 64 x 48 picture whose Panbox shows the background (entry 0 is transparent).
struct Scene {
  explicit Scene(int width = 64, int height = 48) : width(width), height(height) {
    panel.RelativePositions = false;
    panel.BackgroundBlue = kBack.B;
    panel.FontNames = {"F"};
    palette[0] = {9, 9, 9, 0};
    palette[1] = {200, 0, 0, 1};
    palette[2] = {0, 255, 0, 1};
    palette[3] = {200, 0, 0, 3};
    fonts = fixtures::SolidLetterFonts();
    renderer.SetFonts(&fonts);
    renderer.SetPictureSource(&pictures);
    Add(kPanbox, 0, 0, width - 1, height - 1, {0, 0, 2, 0, 0, 0});
  }
  // Style values in the order these tests use them: fill entry, border entry, text entry, border
  // kind, border width, and a sixth value. The returned reference is valid only until the next
  // Add, since push_back may move the elements.
  TElemento& Add(std::uint8_t type, int x1, int y1, int x2, int y2, TMHWElementStyle style) {
    TElemento e;
    TMHWPanel::InitElement(e, 0, type);
    e.X1 = x1, e.Y1 = y1, e.X2 = x2, e.Y2 = y2;
    e.Styles = {style};
    panel.Elements.push_back(e);
    return panel.Elements.back();
  }
  void Render() { Render(PreviewView{width, height, width, height, 0, 0, true, false}); }
  void Render(const PreviewView& view) {
    std::vector<int> items;
    for (std::size_t i = 0; i < panel.Elements.size(); ++i) items.push_back(static_cast<int>(i));
    renderer.Render(panel, items, palette, view);
  }
  Rgb At(int x, int y) const { return renderer.CompositeBitmap.Pixel(x, y); }
  // Bounding box of the pixels of one colour: left, top, right, bottom.
  std::vector<int> Box(Rgb colour) const {
    // With no pixel of the colour, the box stays {INT_MAX, INT_MAX, -1, -1}.
    std::vector<int> box{INT_MAX, INT_MAX, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) == colour) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
  }

  int width, height;
  TMHWPanel panel;
  PaletteEntries palette{};
  TMHWFont fonts;
  PanelRenderer renderer;
  fixtures::NodePictureSource pictures;
};

TEST(PanelRender, FillsBlendOverTheBackgroundPicture) {
  Scene s;
  s.Add(kFrame, 2, 2, 9, 9, {3, 0, 0, 0, 0, 0});   // code 3 over (0, 0, 100)
  s.Add(kFrame, 4, 4, 6, 6, {3, 0, 0, 0, 0, 0});   // again: the same, not blended twice
  s.Add(kFrame, 12, 2, 14, 4, {1, 0, 0, 0, 0, 0}); // opaque
  s.Add(kFrame, 13, 3, 13, 3, {0, 0, 0, 0, 0, 0}); // transparent: the background, not the red below
  s.Render();
  // Mode 3 is half strength: (200, 0, 0) over (0, 0, 100) gives (100, 0, 50). (5, 5), inside the
  // second frame too, has the same value rather than a second blend.
  EXPECT_EQ(s.At(2, 2), (Rgb{100, 0, 50}));
  EXPECT_EQ(s.At(5, 5), (Rgb{100, 0, 50}));
  EXPECT_EQ(s.At(12, 2), (Rgb{200, 0, 0}));
  EXPECT_EQ(s.At(13, 3), kBack);
  EXPECT_EQ(s.At(1, 1), kBack);
  s.palette[3].Mode = 4;  // a changed palette is blended with its new weights
  s.Render();
  // Mode 4 gives the colour a quarter: 200 / 4 = 50 and 100 x 3 / 4 = 75.
  EXPECT_EQ(s.At(2, 2), (Rgb{50, 0, 75}));
}

TEST(PanelRender, BlendTiesRoundToEven) {
  struct Case {
    std::uint8_t mode, background, colour, result;
  };
  // Each case lists mode, background, colour and result. Mode 3 averages 255 and 0 to 127.5, which
  // rounds to the even 128. Mode 4 gives 0 a quarter over 2, making 1.5 and so 2. Mode 2 gives 255
  // three quarters over 212, making 244.25 and so 244.
  const Case cases[] = {{3, 1, 0, 0}, {4, 2, 0, 2}, {5, 0, 5, 1}, {3, 255, 0, 128}, {2, 212, 255, 244}, {9, 7, 200, 200}};
  for (const Case& c : cases) {
    const ColourBlend blend(Rgb{c.colour, c.colour, c.colour}, c.mode);
    const std::uint8_t background[3] = {c.background, c.background, c.background};
    std::uint8_t pixel[3] = {};
    blend.Apply(background, pixel);
    EXPECT_EQ(pixel[0], c.result) << int(c.mode) << " " << int(c.background) << " " << int(c.colour);
  }
}

TEST(PanelRender, WindowsShowTheBackgroundInsideTheirRectangle) {
  Scene s;
  s.Add(kFrame, 0, 0, 20, 20, {1, 0, 0, 0, 0, 0});
  s.Add(kWindow, 5, 5, 10, 10, {1, 0, 0, 0, 0, 0}).Texts[0] = "IMG:NONE.rf4";
  s.Render();
  // The named image is absent, yet the window's whole rectangle shows the panel colour through the
  // opaque red frame below it.
  EXPECT_EQ(s.At(5, 5), kBack);
  EXPECT_EQ(s.At(10, 10), kBack);
  EXPECT_EQ(s.At(11, 10), (Rgb{200, 0, 0}));
}

TEST(PanelRender, RelativeCornersAndTheShownStyle) {
  Scene s(200, 100);
  s.panel.Elements[0].X1 = 100;
  s.panel.Elements[0].Y1 = 50;
  s.Add(kFrame, 5, 5, 6, 6, {1, 0, 0, 0, 0, 0});
  s.Add(kFrame, 10, 10, 30, 20, {1, 0, 0, 0, 0, 0});
  // With absolute positions the stored corner comes back. With relative positions each corner is
  // offset by the Panbox corner (100, 50), and the Panbox itself stays at 100.
  ElementRect r = PanelRenderer::DrawnRect(s.panel, 2);
  EXPECT_EQ(r.X1, 10);
  s.panel.RelativePositions = true;
  r = PanelRenderer::DrawnRect(s.panel, 2);
  EXPECT_EQ(std::vector<std::int64_t>({r.X1, r.Y1, r.X2, r.Y2}), (std::vector<std::int64_t>{110, 60, 130, 70}));
  r = PanelRenderer::DrawnRect(s.panel, 0);
  EXPECT_EQ(r.X1, 100);

  s.panel.Elements[2].Styles.push_back({2, 0, 0, 0, 0, 0});
  // No element has a style 2, so the red box spans element 1 at (105, 55) to element 2's far
  // corner. With style 1, only element 2 gets its green fill.
  PreviewView view{200, 100, 200, 100, 2, 0, false, false};  // style 2: both elements fall back to style 0
  s.Render(view);
  EXPECT_EQ(s.Box(Rgb{200, 0, 0}), (std::vector<int>{105, 55, 130, 70}));
  view.StyleIndex = 1;
  s.Render(view);
  EXPECT_EQ(s.Box(kGreen), (std::vector<int>{110, 60, 130, 70}));
}

TEST(PanelRender, TextLinesAndAlignment) {
  struct Case {
    std::uint8_t type;
    std::string text;
    std::uint8_t alignment;
    std::vector<int> box;
  };
  // Element (0, 0)-(30, 20) without border; glyphs 3 x 4, H = 4.
  const Case cases[] = {
      {kTextBox, "AB\nCD\n", 0, {1, 1, 6, 8}},       // two lines from Y1 + 1
      {kTextBox, "AB\n", 0, {1, 8, 6, 11}},          // one line, centred: 19 / 2 - 2 + 1
      {kTextBox, "AB\n\nCD", 0, {1, 1, 6, 12}},      // an empty middle line
      {kEnumBox, "ONE\nTWO", 0, {1, 8, 9, 11}},      // first line only
      {kTextBox, "AB", 1, {12, 8, 17, 11}},          // 29 / 2 - 3 + 1
      {kTextBox, "AB", 2, {23, 8, 28, 11}},          // 30 - 6 - 1
      {kTextBox, "AB", 3, {0, 8, 5, 11}},            // X1
      {kTextBox, "ABCDEFGHIJKL", 0, {1, 8, 27, 11}}, // the tenth letter would end past X2: not drawn
  };
  for (const Case& c : cases) {
    Scene s;
    TElemento& e = s.Add(c.type, 0, 0, 30, 20, {0, 0, 2, 0, 0, 0});
    e.Texts[0] = c.text;
    e.Alignment = c.alignment;
    s.Render();
    EXPECT_EQ(s.Box(kGreen), c.box) << c.text << " " << int(c.alignment);
  }
  Scene s;
  TElemento& e = s.Add(kTextBox, 0, 0, 30, 20, {0, 0, 2, 0, 2, 0});
  e.Texts[0] = "AB";
  e.Variable = "V";  // the variable is shown in place of the text
  s.Render();
  EXPECT_EQ(s.Box(kGreen), (std::vector<int>{3, 8, 5, 11}));  // border 2: X1 + 3; (18 - 3) / 2 - 2 + 3
}

TEST(PanelRender, TextsBlendLikeTheFontTablesOwnDrawing) {
  TMHWFont fonts = fixtures::SolidLetterFonts();
  for (int c = 'A'; c <= 'Z'; ++c) {
    std::string& glyph = *fonts.Fonts[0].Chars[static_cast<std::size_t>(c)].Glyph;
    for (std::size_t i = 0; i < glyph.size(); ++i) glyph[i] = (i * 5 + static_cast<std::size_t>(c)) % 3 ? kInkPixel : kPaperPixel;
  }
  // Each mode's render must equal a text-free render with DrawText applied at x = -2 + 1 + 1 = 0
  // and y = 10. DrawText is clipped inside the 1-pixel border, (0, 4) to (39, 19). Only mode 0
  // leaves the picture unchanged.
  for (std::uint8_t mode = 0; mode <= 6; ++mode) {
    Scene s;
    s.fonts = fonts;
    s.palette[5] = {201, 77, 3, mode};
    TElemento& e = s.Add(kTextBox, -2, 3, 40, 20, {3, 0, 5, 0, 1, 0});
    e.Texts[0] = "HELLO WORLD";
    s.Render();
    Scene plain;
    plain.fonts = fonts;
    plain.palette = s.palette;
    plain.Add(kTextBox, -2, 3, 40, 20, {3, 0, 5, 0, 1, 0});
    plain.Render();
    Raster24 expected = plain.renderer.CompositeBitmap;
    // One line, left: X1 + w1 + 1; centred: ((Y2 - w1) - (Y1 + w1 + 1)) / 2 - H / 2 + Y1 + w1 + 1.
    fonts.DrawText(expected, "HELLO WORLD", s.palette, 5, 0, (19 - 5) / 2 - 2 + 5, 0, PixelRect{0, 4, 39, 19});
    int inked = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        ASSERT_EQ(s.At(x, y), expected.Pixel(x, y)) << int(mode) << " " << x << "," << y;
        inked += !(s.At(x, y) == plain.At(x, y));
      }
    EXPECT_EQ(inked > 50, mode != 0) << int(mode);
  }
}

TEST(PanelRender, FontSlotByNameAndSize) {
  Scene s;
  TElemento& e = s.Add(kTextBox, 0, 0, 30, 20, {0, 0, 2, 0, 0, 0});
  s.panel.FontNames = {"F", "G"};
  e.FontIndex = 1;
  e.FontSize = 20;
  // In these cases, a size change or a FontIndex outside FontNames gives slot 0.
  EXPECT_EQ(s.renderer.FindFontIndex(s.panel, 1), 1);
  e.FontSize = 21;
  EXPECT_EQ(s.renderer.FindFontIndex(s.panel, 1), 0);
  e.FontIndex = 5;
  EXPECT_EQ(s.renderer.FindFontIndex(s.panel, 1), 0);
}

TEST(PanelRender, FramesAndBevels) {
  Scene s;
  s.Add(kFrame, 0, 0, 9, 3, {0, 3, 0, kBorderLine, 3, 0});  // bands overlap on a 4-pixel-high frame
  s.Add(kFrame, 20, 0, 25, 5, {0, 0, 0, kBorderRaised, 2, 0});
  s.Add(kFrame, 30, 0, 39, 9, {0, 0, 0, kBorderLine, 2, 0});
  s.panel.Elements.back().Styles[0].BorderColour = 1;
  s.Render();
  // Width-3 bands from the top and bottom overlap on a 4-row frame, yet every pixel is blended
  // once, to (100, 0, 50).
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 9; ++x) EXPECT_EQ(s.At(x, y), (Rgb{100, 0, 50})) << x << "," << y;
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  // The raised bevel is white on the top and left and black on the bottom and right. The fill 0
  // interior shows the panel colour at (22, 2).
  EXPECT_EQ(s.At(20, 0), white);
  EXPECT_EQ(s.At(20, 5), black);  // bottom-left corner: the bottom row comes last
  EXPECT_EQ(s.At(20, 4), white);
  EXPECT_EQ(s.At(25, 0), white);  // top-right corner: the top row comes after the columns
  EXPECT_EQ(s.At(25, 1), black);
  EXPECT_EQ(s.At(24, 1), white);
  EXPECT_EQ(s.At(22, 2), kBack);
  EXPECT_EQ(s.At(31, 5), (Rgb{200, 0, 0}));
  EXPECT_EQ(s.At(32, 5), kBack);
  EXPECT_EQ(s.At(35, 8), (Rgb{200, 0, 0}));
}

TEST(PanelRender, CompoundBorders) {
  Scene s;
  s.Add(kFrame, 0, 0, 19, 19, {0, 1, 0, kBorderCompound1, 2, 3});
  s.Add(kFrame, 30, 0, 49, 19, {0, 1, 0, kBorderCompound2, 2, 3});
  s.Render();
  const Rgb white{255, 255, 255}, black{0, 0, 0}, red{200, 0, 0};
  const struct {
    int x;
    Rgb compound1, compound2;
  } row10[] = {{0, white, black}, {1, white, black}, {2, red, red}, {4, red, red}, {5, black, white},
               {6, black, white}, {7, kBack, kBack}, {13, white, black}, {17, red, red}, {19, black, white}};
  // From the left edge, Compound1 shows 2 white, 3 red from the border entry, 2 black, then the
  // fill 0 interior. Toward the right edge it runs white, red, black again, and Compound2 swaps
  // white and black.
  for (const auto& c : row10) {
    EXPECT_EQ(s.At(c.x, 10), c.compound1) << c.x;
    EXPECT_EQ(s.At(30 + c.x, 10), c.compound2) << c.x;
  }
}

TEST(PanelRender, RoundedRectangles) {
  // RoundRectInset gives the pixels cut from each end of a row. For a 20 x 20 shape that is 4 at
  // row 0, one less per row down to 0, mirrored at the bottom. A 1-pixel shape loses nothing.
  EXPECT_EQ(RoundRectInset(14, 14, 0), 4);
  std::vector<int> insets;
  for (int y = 0; y < 20; ++y) insets.push_back(RoundRectInset(20, 20, y));
  EXPECT_EQ(insets, (std::vector<int>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(RoundRectInset(1, 1, 0), 0);
  EXPECT_EQ(RoundRectInset(3, 40, 0), 1);  // only the middle column of a 3-pixel-wide shape

  Scene s;
  s.Add(kFrame, 0, 0, 19, 19, {2, 1, 0, kBorderRounded, 2, 0});  // red ring 2 wide, green inside
  s.Add(kFrame, 30, 0, 39, 9, {2, 0, 0, kBorderRounded, 0, 0});  // plain green
  s.Render();
  const Rgb red{200, 0, 0};
  // The red ring follows the outer curve, so (3, 0) lies outside it and (4, 0) is its first pixel.
  EXPECT_EQ(s.At(0, 0), kBack);
  EXPECT_EQ(s.At(4, 0), red);
  EXPECT_EQ(s.At(3, 0), kBack);
  EXPECT_EQ(s.At(0, 10), red);
  EXPECT_EQ(s.At(1, 10), red);
  EXPECT_EQ(s.At(2, 10), kGreen);
  EXPECT_EQ(s.At(6, 2), kGreen);   // inner shape row 0: inset 4 from x = 2
  EXPECT_EQ(s.At(5, 2), red);
  EXPECT_EQ(s.At(30, 0), kBack);
  EXPECT_EQ(s.At(34, 0), kGreen);
}

TEST(PanelRender, RoundedLayersLeavePixelsThatHoldTheirColour) {
  Scene s;
  s.palette[4] = {200, 0, 0, 3};
  s.Add(kFrame, 0, 0, 19, 19, {1, 0, 0, 0, 0, 0});                 // opaque (200, 0, 0)
  s.Add(kFrame, 0, 0, 19, 19, {4, 4, 0, kBorderRounded, 0, 0});    // the same colour at 50 %
  s.Add(kFrame, 30, 0, 39, 9, {4, 4, 0, kBorderRounded, 0, 0});    // over the background
  s.Render();
  // Half-strength red over opaque red stays (200, 0, 0); over the panel colour it gives (100, 0,
  // 50).
  EXPECT_EQ(s.At(10, 10), (Rgb{200, 0, 0}));
  EXPECT_EQ(s.At(35, 5), (Rgb{100, 0, 50}));
}

TEST(PanelRender, IconsComeFromThePanelsLibraryAndStopAtTheElement) {
  Scene s;
  s.palette[4] = {0, 0, 200, 3};
  TTreeModel tree;
  TTreeNode* root = tree.AddChild(nullptr, "image.bin");
  TTreeNode* mod = tree.AddChild(root, "MOD");
  TTreeNode* other = tree.AddChild(root, "OTHER");
  // The panel's node sits in MOD, where ICONS is found; OTHER holds a second ICONS with a smaller
  // AA.
  fixtures::AddPackedNode(tree, mod, "ICONS.icn",
                          fixtures::IconLibraryBytes({{"AA", fixtures::UniformPicture(4, 2, 2)},
                                                      {"BIG", fixtures::UniformPicture(20, 20, 4)}}));
  fixtures::AddPackedNode(tree, other, "ICONS.icn", fixtures::IconLibraryBytes({{"AA", fixtures::UniformPicture(2, 2, 2)}}));
  s.panel.Node = fixtures::AddPackedNode(tree, mod, "MAIN.pan", {0});
  s.panel.IconLibrary = "ICONS";
  const Rgb red{200, 0, 0};
  s.Add(kIconBox, 2, 2, 30, 30, {1, 0, 0, 0, 0, 0}).Texts[0] = "AA";
  s.Add(kIconBox, 10, 10, 14, 12, {1, 0, 0, 0, 0, 0}).Texts[0] = "BIG";
  s.Add(kIconBox, 40, 2, 50, 10, {1, 0, 0, 0, 0, 0}).Texts[0] = "aa";  // names compare exactly
  s.Render();
  // AA is a 4 x 2 green picture drawn from the element corner. BIG is 20 x 20 in a 5 x 3 element
  // and is cut at (14, 12).
  EXPECT_EQ(s.Box(kGreen), (std::vector<int>{2, 2, 5, 3}));
  EXPECT_EQ(s.At(10, 10), (Rgb{100, 0, 100}));  // blended over the picture, not the background
  EXPECT_EQ(s.At(14, 12), (Rgb{100, 0, 100}));
  EXPECT_EQ(s.At(15, 12), red);  // the icon stops at the element's corner
  EXPECT_EQ(s.At(10, 13), red);
  EXPECT_EQ(s.At(40, 2), red);

  s.panel.Elements[2].Styles[0].FillColour = 0;  // the element shows the background below its icon
  s.Render();
  // With the fill transparent, entry 4 at half strength over (0, 0, 100) gives (0, 0, 150).
  EXPECT_EQ(s.At(10, 10), (Rgb{0, 0, 150}));

  // A module prefix picks OTHER's 2 x 2 AA. A view whose seventh value is false draws no icon, and
  // an unknown module leaves the element red.
  s.panel.IconLibrary = "OTHER:ICONS";
  s.Render();
  EXPECT_EQ(s.Box(kGreen), (std::vector<int>{2, 2, 3, 3}));
  s.Render(PreviewView{64, 48, 64, 48, 0, 0, false, false});
  EXPECT_EQ(s.At(2, 2), red);
  s.panel.IconLibrary = "NOMOD:ICONS";
  s.Render();
  EXPECT_EQ(s.At(2, 2), red);
}

TEST(PanelRender, WindowsDrawTheImageTheyName) {
  Scene s;
  TTreeModel tree;
  TTreeNode* root = tree.AddChild(nullptr, "image.bin");
  TTreeNode* mod = tree.AddChild(root, "MOD");
  TTreeNode* dir = tree.AddChild(mod, "PICS");
  fixtures::AddPackedNode(tree, dir, "LOGO.imz", fixtures::ImageFileBytes(fixtures::UniformPicture(6, 4, 2)));
  IndexedPicture shortImage = fixtures::UniformPicture(6, 4, 1);
  shortImage.Pixels.resize(4);  // one row and a byte: the rest stays unpainted
  fixtures::AddPackedNode(tree, mod, "BAR.imu", fixtures::ImageFileBytes(shortImage));
  s.panel.Node = fixtures::AddPackedNode(tree, mod, "MAIN.pan", {0});
  // Folder and file names match regardless of case, and the .rf4 name finds the .imz or .imu file.
  s.Add(kWindow, 0, 0, 3, 9, {0, 0, 0, 0, 0, 0}).Texts[0] = "pics:logo.RF4";
  s.Add(kWindow, 10, 0, 20, 9, {0, 0, 0, 0, 0, 0}).Texts[0] = "MOD:BAR.rf4";
  s.Render();
  // LOGO is 6 x 4 but the window is 4 wide, so only (0, 0) to (3, 3) is drawn. BAR's short pixel
  // data paints row 0 and part of row 1, and (12, 1) shows the panel colour.
  EXPECT_EQ(s.Box(kGreen), (std::vector<int>{0, 0, 3, 3}));
  EXPECT_EQ(s.Box(Rgb{200, 0, 0}), (std::vector<int>{10, 0, 15, 1}));
  EXPECT_EQ(s.At(12, 1), kBack);
  EXPECT_EQ(PanelRenderer::FindImageNode(s.panel, 1)->Text(), "LOGO.imz");
}

TEST(PanelRender, EverythingIsClippedToThePicture) {
  Scene s(40, 30);
  s.panel.RelativePositions = true;
  s.panel.Elements[0].X1 = -5;
  s.panel.Elements[0].Y1 = -5;
  // Corners at INT_MIN and INT_MAX, wide borders, a 300-letter line and a button past the edge
  // must all draw within the picture.
  s.Add(kFrame, 0, 0, 8, 8, {1, 2, 0, kBorderLine, 15, 15});
  s.Add(kFrame, INT_MAX - 1, 2, INT_MAX, 3, {1, 0, 0, kBorderRounded, 3, 0});
  s.Add(kFrame, INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 2, 2, kBorderCompound1, 15, 15});
  TElemento& text = s.Add(kTextBox, INT_MIN, 0, INT_MAX, 20, {0, 0, 2, 0, 0, 0});
  text.Texts[0] = std::string(300, 'A') + "\n" + std::string(20, 'B');
  text.Alignment = 2;
  s.Add(kButton, 30, 20, 100, 100, {1, 0, 2, kBorderRaised, 15, 0}).Texts[0] = "ABC";
  PreviewView small{40, 30, 10, 10, 0, 0, true, false};  // the background picture is smaller
  s.Render(small);
  EXPECT_EQ(s.renderer.CompositeBitmap.Width(), 40);
  s.Render(PreviewView{0, 0, 0, 0, 0, 0, true, false});
  EXPECT_EQ(s.renderer.CompositeBitmap.Width(), 0);

  Scene t(10, 10);
  t.Add(kFrame, -3, -3, 2, 2, {1, 0, 0, 0, 0, 0});
  t.Render();
  // A frame from (-3, -3) keeps only the part from (0, 0) to (2, 2).
  EXPECT_EQ(t.Box(Rgb{200, 0, 0}), (std::vector<int>{0, 0, 2, 2}));
}

TEST(PanelRender, BackgroundPictureIsKeptAndShown) {
  Scene s;
  s.renderer.BackgroundBitmap.Resize(64, 48);
  s.renderer.BackgroundBitmap.Fill(Rgb{10, 20, 30});
  s.Add(kFrame, 2, 2, 9, 9, {3, 0, 0, 0, 0, 0});
  // The last view value keeps BackgroundBitmap under the panel. Half-strength red over (10, 20,
  // 30) gives (105, 10, 15).
  s.Render(PreviewView{64, 48, 64, 48, 0, 0, false, true});
  EXPECT_EQ(s.At(0, 0), (Rgb{10, 20, 30}));
  EXPECT_EQ(s.At(2, 2), (Rgb{105, 10, 15}));
  Raster24 copy(64, 48);
  s.renderer.CopyComposite(copy);
  EXPECT_EQ(copy.Pixel(2, 2), (Rgb{105, 10, 15}));
  // Without the still both pictures take the panel colour.
  s.Render();
  // With that value clear, BackgroundBitmap is refilled with the panel colour.
  EXPECT_EQ(s.renderer.BackgroundBitmap.Pixel(0, 0), kBack);
}

}  // namespace
