// The panel preview's source of images and icons in the program: the image
// and icon-library models read the current bytes of the nodes the panel
// names, so that the preview shows what the image and icon editors store.
#pragma once

#include <optional>
#include <string_view>

#include "objects/model/PanelRender.h"

namespace vespera {

class ModelPictureSource : public PanelPictureSource {
 public:
  // The image file's size and pixel rows; nullopt for a node that does
  // not read as an image.
  std::optional<IndexedPicture> ImagePicture(const TTreeNode& imageNode) override;
  // The first icon named exactly `iconName`; nullopt when there is none or
  // the library does not read (a library that reads as empty has none).
  std::optional<IndexedPicture> IconPicture(const TTreeNode& libraryNode, std::string_view iconName) override;
};

}  // namespace vespera
