// Images, icon libraries and fonts for the panel preview's tests and
// benchmarks: builders of the unpacked file bytes, packed nodes in a tree, a
// picture source that reads the pixels back from such nodes (in the program
// the image and icon-library models do that), and a small font table.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "firmware/fonts/MHWFont.h"
#include "objects/model/PanelRender.h"

namespace vespera {
class TTreeModel;
class TTreeNode;
}  // namespace vespera

namespace vespera::fixtures {

using PanelBytesVector = std::vector<std::uint8_t>;

// u16 width, u16 height, then the pixel bytes as given.
PanelBytesVector ImageFileBytes(const IndexedPicture& picture);
// u16 length - 4, u16 count, the offsets, then name, 0, width, height, 0 and pixels per icon.
PanelBytesVector IconLibraryBytes(const std::vector<std::pair<std::string, IndexedPicture>>& icons);
// A picture of width x height whose every pixel is palette index `index`.
IndexedPicture UniformPicture(int width, int height, std::uint8_t index);

// Font slot 0 "F" size 17: the letters A-Z 3 x 4 pixels of solid ink;
// slot 1 "G" size 20: letters 2 x 6.
TMHWFont SolidLetterFonts();

// Appends a file node holding `unpacked` packed, as objects are stored in an image.
TTreeNode* AddPackedNode(TTreeModel& tree, TTreeNode* parent, const std::string& name,
                         const PanelBytesVector& unpacked);

// Reads image and icon-library nodes; anything it cannot read gives nullopt.
class NodePictureSource : public PanelPictureSource {
 public:
  std::optional<IndexedPicture> ImagePicture(const TTreeNode& imageNode) override;
  std::optional<IndexedPicture> IconPicture(const TTreeNode& libraryNode, std::string_view iconName) override;
  int Reads = 0;  // nodes read so far
};

}  // namespace vespera::fixtures
