// The panel preview: paints the elements of a panel, in list order, into a
// 24-bit picture the way the receiver would show them: fill and border
// colours from the panel's palette blended over the background picture,
// texts in the image's bitmap fonts, icons from the panel's icon library
// and images from the image files that Window elements name.
//
// The renderer owns the two pictures of the preview: the composite (the
// picture being built) and the background (what lies behind the panel: the
// panel colour, or an MPEG-2 still the editor puts there). Every element,
// text and icon is clipped to the picture, whatever its corners.
//
// Images and icons are read through a PanelPictureSource, so that the
// renderer needs nothing of the image and icon-library models but their
// 4-bit pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "firmware/raster/Blend.h"
#include "firmware/raster/Raster24.h"
#include "objects/model/PanelRenderPrimitives.h"

namespace vespera {

class TMHWFont;
class TMHWPanel;
class TTreeNode;

// Where the preview takes the pixels of images and icons from: the image
// and icon-library models read the current bytes of the nodes.
class PanelPictureSource {
 public:
  virtual ~PanelPictureSource() = default;
  // The picture of an image file node; nullopt when it cannot be read.
  virtual std::optional<IndexedPicture> ImagePicture(const TTreeNode& imageNode) = 0;
  // The first icon named exactly `iconName` in an icon-library node;
  // nullopt when there is none or the library cannot be read.
  virtual std::optional<IndexedPicture> IconPicture(const TTreeNode& libraryNode, std::string_view iconName) = 0;
};

// What the editor shows: the sizes of its picture controls and its choices.
struct PreviewView {
  int TargetWidth = 0;       // the composite takes this size
  int TargetHeight = 0;
  int BackgroundWidth = 0;   // the background picture takes this size
  int BackgroundHeight = 0;
  int StyleIndex = 0;        // an element with fewer styles is drawn with its style 0
  int Language = 0;          // 0..4
  bool DrawIcons = false;    // the panel names an icon library
  bool UseBackground = false;  // the background picture holds a still to show
};

class PanelRenderer {
 public:
  // Fonts: nullptr (the default) draws with the image's font table, FontTable.
  void SetFonts(const TMHWFont* fonts) { fonts_ = fonts; }
  void SetPictureSource(PanelPictureSource* source) { pictures_ = source; }

  // Rebuilds the composite: sized to the view, filled with the panel
  // colour (or, with UseBackground, a copy of the background picture),
  // then the elements of `items` drawn in that order. Indexes outside the
  // element list are passed over.
  void Render(const TMHWPanel& panel, std::span<const int> items, const PaletteEntries& palette,
              const PreviewView& view);
  // Draws one element over `picture` (blending over the background picture).
  void DrawElement(const TMHWPanel& panel, Raster24& picture, int index, int styleIndex,
                   const PaletteEntries& palette, int language, bool drawIcons);
  // Copies the composite pixel by pixel into picture, as far as both reach.
  void CopyComposite(Raster24& picture) const;

  // The corners an element is drawn at: offsets from element 0's corner
  // when the panel's RelativePositions is set (element 0 itself never moves).
  static ElementRect DrawnRect(const TMHWPanel& panel, int index);
  // The slot of the font table that draws element `index`: the first whose
  // name and size are the element's font; 0 when none is.
  int FindFontIndex(const TMHWPanel& panel, int index) const;
  // The image file a Window element names ("DIR:NAME.rf4", any case); nullptr when none.
  static const TTreeNode* FindImageNode(const TMHWPanel& panel, int index);
  // The icon library the panel names; nullptr when none.
  static const TTreeNode* FindIconLibraryNode(const TMHWPanel& panel);

  Raster24 CompositeBitmap;
  Raster24 BackgroundBitmap;

 private:
  void drawElement(const TMHWPanel& panel, Raster24& picture, int index, int styleIndex, const PaletteBlends& blends,
                   int language, bool drawIcons);
  void drawTexts(const TMHWPanel& panel, Raster24& picture, int index, const ElementRect& r, int w1,
                 const ColourBlend& colour, int language);
  const TMHWFont* fonts() const;
  // The blends of a palette, made again only when the palette changes.
  const PaletteBlends& blendsOf(const PaletteEntries& palette);

  const TMHWFont* fonts_ = nullptr;
  PanelPictureSource* pictures_ = nullptr;
  PaletteBlends blends_;
  std::optional<PaletteEntries> blendsPalette_;
};

}  // namespace vespera
