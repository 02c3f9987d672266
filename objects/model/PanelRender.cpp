// The panel preview: composite, elements, texts, icons and images.
#include "objects/model/PanelRender.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/text/AsciiCase.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Panel.h"

namespace vespera {

namespace {

// Text positions farther out than this cannot reach the picture (a text is
// at most 65,535 glyphs of at most 255 pixels) and are passed over, which
// keeps them inside the int coordinates of the font drawing.
constexpr std::int64_t kFarOut = std::int64_t{1} << 30;

// Clamps one panel colour channel into a byte: -5 gives 0, 300 gives 255, 128 stays 128.
std::uint8_t ColourByte(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

Rgb PanelColour(const TMHWPanel& panel) {
  return Rgb{ColourByte(panel.BackgroundRed), ColourByte(panel.BackgroundGreen), ColourByte(panel.BackgroundBlue)};
}

// Copies the part of `from` that `to` also covers, row by row.
void CopyOverlap(const Raster24& from, Raster24& to) {
  // Only the rectangle both pictures cover is copied, at 3 bytes a pixel; pixels of `to` outside
  // it keep their bytes.
  const int w = std::min(from.Width(), to.Width()), h = std::min(from.Height(), to.Height());
  if (w <= 0) return;
  for (int y = 0; y < h; ++y) std::memcpy(to.Row(y), from.Row(y), static_cast<std::size_t>(w) * 3);
}

// New size; the pixels both sizes cover are kept.
void ResizeKeeping(Raster24& picture, int width, int height) {
  // An unchanged size keeps the picture as it is; otherwise the overlap with the new size is
  // copied over, so a still the editor put in the background survives a resize as far as it fits.
  if (picture.Width() == width && picture.Height() == height) return;
  Raster24 resized(width, height);
  CopyOverlap(picture, resized);
  picture = std::move(resized);
}

bool IsImageFileName(const std::string& name) { return FileTypeOfName(name, false) == kTypeImage; }

// "folder:NAME.rf4", NAME the file name up to its first ".".
std::string ImageReference(const std::string& folder, const std::string& file) {
  // "MOD" and "LOGO.im1" give "MOD:LOGO.rf4"; a name without "." is taken whole, because find
  // gives npos and substr then keeps every character.
  return folder + ":" + file.substr(0, file.find('.')) + ".rf4";
}

// The lines a text shows: split at LF, a final LF starting no line.
std::vector<std::string_view> TextLines(std::string_view text) {
  // "a\nb\n" gives "a" and "b"; "a\n\nb" gives "a", "" and "b"; "" and "\n" each give one empty
  // line, so a text always has at least one line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

// The font table's DrawText rule (a glyph is drawn only when it lies wholly
// inside clip; x advances by every glyph's width) and its glyph blending
// (rows outside the picture skipped), with the blend tables of the colour
// in place of blending each ink pixel anew. The results are the same bytes.
void DrawTextBlended(Raster24& picture, std::string_view text, const TFuente& font, const ColourBlend& colour,
                     int x, int y, const PixelRect& clip) {
  // Chars is indexed by the byte taken as unsigned, 0..255; a character without a glyph draws
  // nothing but still moves x by its width.
  const int height = font.Height;
  for (unsigned char code : text) {
    const TFontChar& ch = font.Chars[code];
    const int width = ch.Width;
    if (ch.Glyph && x >= clip.Left && x + width <= clip.Right && y >= clip.Top && y + height <= clip.Bottom) {
      const std::string& glyph = *ch.Glyph;
      for (int r = 0; r < height; ++r) {
        std::uint8_t* row = picture.Row(y + r);
        if (!row) continue;
        for (int c = 0; c < width; ++c) {
          // Glyph bytes are stored row by row, `width` bytes a row; bytes past the end of the
          // stored glyph, pixels that are not ink and columns outside the picture are skipped.
          const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c);
          if (i >= glyph.size() || glyph[i] != kInkPixel || x + c < 0 || x + c >= picture.Width()) continue;
          std::uint8_t* p = row + static_cast<std::size_t>(x + c) * 3;
          // Ink blends over the pixel already in the picture, not over the background picture as
          // fills do, so text shows over the element's fill.
          colour.Apply(p, p);
        }
      }
    }
    x += width;
  }
}

// Built once, on first use; drawElement fills the rectangle of a Window element with it in place
// of a palette colour.
const ColourBlend& BackgroundOnly() {
  static const ColourBlend kTransparent(Rgb{}, 0);
  return kTransparent;
}

}  // namespace

// A font table set through SetFonts wins; without one the image's FontTable is used, which may
// itself be null.
const TMHWFont* PanelRenderer::fonts() const { return fonts_ ? fonts_ : FontTable; }

void PanelRenderer::Render(const TMHWPanel& panel, std::span<const int> items, const PaletteEntries& palette,
                           const PreviewView& view) {
  // The composite is refilled whole on every Render, so nothing from an earlier render remains in
  // it.
  CompositeBitmap.Resize(view.TargetWidth, view.TargetHeight);
  ResizeKeeping(BackgroundBitmap, view.BackgroundWidth, view.BackgroundHeight);
  const Rgb colour = PanelColour(panel);
  CompositeBitmap.Fill(colour);
  // With UseBackground the still covers the composite only as far as both pictures reach, and the
  // panel colour stays beyond that. Without it the background picture is refilled with the panel
  // colour, because fills blend over the background picture, not over the composite.
  if (view.UseBackground)
    CopyOverlap(BackgroundBitmap, CompositeBitmap);
  else
    BackgroundBitmap.Fill(colour);
  // The blend tables are looked up once for all elements; `items` may list an index more than
  // once, and each listing draws the element again over what is there.
  const PaletteBlends& blends = blendsOf(palette);
  for (int index : items)
    if (index >= 0 && static_cast<std::size_t>(index) < panel.Elements.size())
      drawElement(panel, CompositeBitmap, index, view.StyleIndex, blends, view.Language, view.DrawIcons);
}

void PanelRenderer::DrawElement(const TMHWPanel& panel, Raster24& picture, int index, int styleIndex,
                                const PaletteEntries& palette, int language, bool drawIcons) {
  // drawElement indexes the element list without a check, so the range is checked here as in
  // Render.
  if (index < 0 || static_cast<std::size_t>(index) >= panel.Elements.size()) return;
  drawElement(panel, picture, index, styleIndex, blendsOf(palette), language, drawIcons);
}

const PaletteBlends& PanelRenderer::blendsOf(const PaletteEntries& palette) {
  // Only colour and mode decide whether cached blends still fit; no other member of an entry is
  // compared.
  const auto same = [&](const PaletteEntry& a, const PaletteEntry& b) {
    return a.R == b.R && a.G == b.G && a.B == b.B && a.Mode == b.Mode;
  };
  // The first call finds no cached palette and always builds the blends; later calls rebuild them
  // only when some entry differs.
  if (!blendsPalette_ || !std::equal(palette.begin(), palette.end(), blendsPalette_->begin(), same)) {
    blends_ = MakePaletteBlends(palette);
    blendsPalette_ = palette;
  }
  return blends_;
}

void PanelRenderer::CopyComposite(Raster24& picture) const { CopyOverlap(CompositeBitmap, picture); }

ElementRect PanelRenderer::DrawnRect(const TMHWPanel& panel, int index) {
  const TElemento& e = panel.Elements[static_cast<std::size_t>(index)];
  ElementRect r{e.X1, e.Y1, e.X2, e.Y2};
  // With origin (10, 20) and element 3 at (5, 5)-(50, 30), the element is drawn at (15, 25)-(60,
  // 50). The index is not checked here; callers pass one inside the list.
  if (index > 0 && panel.RelativePositions) {
    const TElemento& origin = panel.Elements[0];
    r = {r.X1 + origin.X1, r.Y1 + origin.Y1, r.X2 + origin.X1, r.Y2 + origin.Y1};
  }
  return r;
}

int PanelRenderer::FindFontIndex(const TMHWPanel& panel, int index) const {
  const TMHWFont* table = fonts();
  const TElemento& e = panel.Elements[static_cast<std::size_t>(index)];
  // FontIndex picks a name from the panel's own font list; an index past that list, or no table at
  // all, gives slot 0, which drawTexts then checks with ValidFont.
  if (!table || e.FontIndex >= panel.FontNames.size()) return 0;
  const std::string& name = panel.FontNames[e.FontIndex];
  // Only loaded slots are searched, and the first with the same name and exactly the same size
  // wins.
  for (int slot = 0; slot < table->LoadedFonts(); ++slot) {
    const TFuente& f = table->Fonts[static_cast<std::size_t>(slot)];
    if (f.Name == name && f.Size == e.FontSize) return slot;
  }
  return 0;
}

const TTreeNode* PanelRenderer::FindImageNode(const TMHWPanel& panel, int index) {
  // The reference is compared in lower case on both sides, so "mod:logo.RF4" finds the file of
  // module MOD named LOGO.im1.
  const std::string target = AsciiLower(panel.Elements[static_cast<std::size_t>(index)].Texts[0]);
  TTreeNode* first = panel.Node ? panel.Node->Owner()->GetFirstNode() : nullptr;
  if (target.empty() || !first) return nullptr;
  // The modules are the children of the tree's first node. A module child with children is a
  // folder whose files are referenced by the folder's name; a child without children is a file
  // referenced by its module's name. Deeper nodes are not searched, and the first match in tree
  // order wins.
  for (TTreeNode* module = first->GetFirstChild(); module; module = module->GetNextSibling())
    for (TTreeNode* child = module->GetFirstChild(); child; child = child->GetNextSibling()) {
      if (child->HasChildren()) {
        for (TTreeNode* file = child->GetFirstChild(); file; file = file->GetNextSibling())
          if (IsImageFileName(file->Text()) && AsciiLower(ImageReference(child->Text(), file->Text())) == target)
            return file;
      } else if (IsImageFileName(child->Text()) &&
                 AsciiLower(ImageReference(module->Text(), child->Text())) == target) {
        return child;
      }
    }
  return nullptr;
}

const TTreeNode* PanelRenderer::FindIconLibraryNode(const TMHWPanel& panel) {
  if (!panel.Node) return nullptr;
  const std::string& reference = panel.IconLibrary;
  // The last ":" splits the reference, so "A:B:C" looks for library "C" in a module named "A:B";
  // "MOD:" leaves an empty library name and finds nothing.
  const std::size_t colon = reference.rfind(':');
  const std::string library = colon == std::string::npos ? reference : reference.substr(colon + 1);
  if (library.empty()) return nullptr;
  // Without a colon the library is looked for beside the panel, among the children of the panel's
  // parent.
  TTreeNode* module = panel.Node->Parent();
  if (colon != std::string::npos) {
    // Modules sit beside the panel's own folder: among the children of its grandparent.
    TTreeNode* grandparent = module ? module->Parent() : nullptr;
    // A panel folder without a grandparent has its modules looked up among the top-level nodes of
    // the tree.
    TTreeNode* first = grandparent ? grandparent->GetFirstChild() : panel.Node->Owner()->GetFirstNode();
    module = FindChildByName(first, reference.substr(0, colon), true);
  }
  // The library node's name is the library part with ".ic" appended.
  return module ? FindChildByName(module->GetFirstChild(), library + ".ic", false) : nullptr;
}

void PanelRenderer::drawElement(const TMHWPanel& panel, Raster24& picture, int index, int styleIndex,
                                const PaletteBlends& blends, int language, bool drawIcons) {
  const TElemento& e = panel.Elements[static_cast<std::size_t>(index)];
  // An element without styles has nothing to be drawn with.
  if (e.Styles.empty()) return;
  // A style index past the element's styles falls back to style 0 rather than skipping the
  // element.
  const TMHWElementStyle& style =
      styleIndex >= 0 && static_cast<std::size_t>(styleIndex) < e.Styles.size() ? e.Styles[static_cast<std::size_t>(styleIndex)]
                                                                                : e.Styles[0];
  const ElementRect r = DrawnRect(panel, index);
  const int w1 = style.BorderWidth1, w2 = style.BorderWidth2;
  // Colour indexes outside the palette (possible only in memory) draw nothing.
  const bool fillKnown = style.FillColour < blends.size(), borderKnown = style.BorderColour < blends.size();

  // Rounded styles fill inside DrawRoundFrame, so the plain fill is skipped for them. A Window
  // element always gets the background blend, even when its fill colour is outside the palette.
  if (style.BorderType != kBorderRounded) {
    if (e.WidgetType == kWindow)
      FillBlended(picture, BackgroundBitmap, r, BackgroundOnly());
    else if (fillKnown)
      FillBlended(picture, BackgroundBitmap, r, blends[style.FillColour]);
  }

  switch (style.BorderType) {
    case kBorderLine:
      if (w1 > 0 && borderKnown) DrawFrame(picture, BackgroundBitmap, r, blends[style.BorderColour], w1);
      break;
    case kBorderRounded:
      // A rounded style with either colour outside the palette draws nothing at all, not even the
      // fill.
      if (!fillKnown || !borderKnown) break;
      if (w1 > 0)
        DrawRoundFrame(picture, BackgroundBitmap, r, blends[style.BorderColour], blends[style.FillColour], w1);
      else
        DrawRoundFrame(picture, BackgroundBitmap, r, blends[style.FillColour], blends[style.FillColour], 0);
      break;
    case kBorderRaised:
    case kBorderSunken:
      if (w1 > 0) DrawBevel(picture, r, w1, style.BorderType == kBorderRaised);
      break;
    // With r (0,0)-(99,49), w1 2 and w2 3: the outer bevel covers pixels 0-1 from each edge, the
    // frame 2-4, and the inner bevel 5-6, its light and dark sides swapped. Both bevels are drawn
    // even when the frame colour is outside the palette.
    case kBorderCompound1:
    case kBorderCompound2:
      if (w1 > 0 && w2 > 0) {
        const bool outerRaised = style.BorderType == kBorderCompound1;
        DrawBevel(picture, r, w1, outerRaised);
        if (borderKnown) DrawFrame(picture, BackgroundBitmap, r.Inset(w1), blends[style.BorderColour], w2);
        DrawBevel(picture, r.Inset(w1 + w2), w1, !outerRaised);
      }
      break;
    default:
      break;
  }

  // Icons and images are placed at the element's outer corner, not inside its border, and are
  // clipped at its bottom-right corner. An icon also needs DrawIcons and a picture source;
  // Texts[0] names the icon.
  if (e.WidgetType == kIconBox) {
    const TTreeNode* library = drawIcons && pictures_ ? FindIconLibraryNode(panel) : nullptr;
    if (!library) return;
    if (const auto icon = pictures_->IconPicture(*library, e.Texts[0]))
      DrawIndexedPicture(picture, *icon, r.X1, r.Y1, r.X2, r.Y2, blends);
  } else if (e.WidgetType == kWindow) {
    const TTreeNode* node = pictures_ ? FindImageNode(panel, index) : nullptr;
    if (!node) return;
    if (const auto image = pictures_->ImagePicture(*node))
      DrawIndexedPicture(picture, *image, r.X1, r.Y1, r.X2, r.Y2, blends);
  } else {
    if (style.TextColour < blends.size())
      drawTexts(panel, picture, index, r, w1, blends[style.TextColour], language);
  }
}

void PanelRenderer::drawTexts(const TMHWPanel& panel, Raster24& picture, int index, const ElementRect& r, int w1,
                              const ColourBlend& colour, int language) {
  const TMHWFont* table = fonts();
  const TElemento& e = panel.Elements[static_cast<std::size_t>(index)];
  // A non-empty Variable is shown in place of the language texts, and the language is then not
  // checked.
  std::string_view shown = e.Variable;
  if (shown.empty()) {
    if (language < 0 || language >= kLanguageCount) return;
    shown = e.Texts[static_cast<std::size_t>(language)];
  }
  if (!table) return;
  const int slot = FindFontIndex(panel, index);
  if (!table->ValidFont(slot)) return;
  const TFuente& font = table->Fonts[static_cast<std::size_t>(slot)];
  const std::int64_t height = font.Height;

  // The glyphs must fit inside the border and inside the picture.
  const ElementRect inner = r.Inset(w1);
  // The clip is the rectangle inside the border, cut to the picture, both ends inclusive; an empty
  // result draws no text.
  const PixelRect clip{static_cast<int>(std::max<std::int64_t>(inner.X1, 0)),
                       static_cast<int>(std::max<std::int64_t>(inner.Y1, 0)),
                       static_cast<int>(std::min<std::int64_t>(inner.X2, picture.Width() - 1)),
                       static_cast<int>(std::min<std::int64_t>(inner.Y2, picture.Height() - 1))};
  if (inner.X1 > inner.X2 || inner.Y1 > inner.Y2 || clip.Left > clip.Right || clip.Top > clip.Bottom) return;

  std::vector<std::string_view> lines;
  // Input and enum boxes show only the text before the first LF, or the whole text when it has
  // none.
  if (e.WidgetType == kInputBox || e.WidgetType == kEnumBox)
    lines.push_back(shown.substr(0, shown.find('\n')));
  else
    lines = TextLines(shown);

  const std::int64_t left = r.X1 + w1 + 1, top = r.Y1 + w1 + 1;
  // A single line is centred vertically: with Y1 0, Y2 39, w1 2 and a 16-pixel font, top is 3 and
  // y is (37 - 3) / 2 - 8 + 3 = 12. Several lines start at top, one font height apart.
  std::int64_t y = lines.size() == 1 ? ((r.Y2 - w1) - top) / 2 - height / 2 + top : top;
  for (std::string_view line : lines) {
    const std::int64_t width = table->TextWidth(line, slot);
    std::int64_t x;
    switch (e.Alignment) {
      case 0: x = left; break;
      case 1: x = ((r.X2 - w1) - left) / 2 - width / 2 + left; break;
      case 2: x = r.X2 - w1 - width - 1; break;
      default: x = r.X1; break;
    }
    // A line too far out is skipped, but y still moves on, so the lines after it stay in place.
    if (x > -kFarOut && x < kFarOut && y > -kFarOut && y < kFarOut)
      DrawTextBlended(picture, line, font, colour, static_cast<int>(x), static_cast<int>(y), clip);
    y += height;
  }
}

}  // namespace vespera
