/*
 * Rebuilds an image or icon library from the node's current unpacked bytes on each call and copies
 * the asked-for picture out, so no model object is kept between previews.
 */
#include "objects/model/ImagePictureSource.h"

#include <vector>

#include "firmware/tree/TreeModel.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/PackedNode.h"

namespace vespera {

std::optional<IndexedPicture> ModelPictureSource::ImagePicture(const TTreeNode& imageNode) {
  const auto bytes = UnpackedNodeBytes(&imageNode);
  if (!bytes) return std::nullopt;
  // Errors are dropped: a node that fails to unpack, or holds fewer than 4 bytes, gives no
  // picture. Pixels are copied as stored, short or long.
  const auto image = TMHWImage::FromBytes(*bytes);
  if (!image) return std::nullopt;
  IndexedPicture p;
  p.Width = static_cast<int>(image->Width());
  p.Height = static_cast<int>(image->Height());
  p.Pixels.assign(image->Pixels().begin(), image->Pixels().end());
  return p;
}

std::optional<IndexedPicture> ModelPictureSource::IconPicture(const TTreeNode& libraryNode, std::string_view iconName) {
  const auto bytes = UnpackedNodeBytes(&libraryNode);
  if (!bytes) return std::nullopt;
  const auto library = TMHWIconLib::FromBytes(*bytes);
  const TIcono* icon = library ? library->FindIcon(iconName) : nullptr;
  if (!icon) return std::nullopt;
  return IndexedPicture{icon->Width, icon->Height, icon->Pixels};
}

}  // namespace vespera
