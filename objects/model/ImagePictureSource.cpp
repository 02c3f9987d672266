#include "objects/model/ImagePictureSource.h"

#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"

namespace vespera {

namespace {

// The node's content unpacked; nullopt for a node without content.
std::optional<std::vector<std::uint8_t>> Content(const TTreeNode& node) {
  const TNodeData* d = node.Data();
  if (!d || d->IsDir || d->Size < 0 || static_cast<std::size_t>(d->Size) > d->Buffer.size()) return std::nullopt;
  return UnpackBytes(d->data(), static_cast<std::size_t>(d->Size));
}

}  // namespace

std::optional<IndexedPicture> ModelPictureSource::ImagePicture(const TTreeNode& imageNode) {
  const auto bytes = Content(imageNode);
  if (!bytes) return std::nullopt;
  const auto image = TMHWImage::FromBytes(*bytes);
  if (!image) return std::nullopt;
  IndexedPicture p;
  p.Width = static_cast<int>(image->Width());
  p.Height = static_cast<int>(image->Height());
  p.Pixels.assign(image->Pixels().begin(), image->Pixels().end());
  return p;
}

std::optional<IndexedPicture> ModelPictureSource::IconPicture(const TTreeNode& libraryNode, std::string_view iconName) {
  const auto bytes = Content(libraryNode);
  if (!bytes) return std::nullopt;
  const auto library = TMHWIconLib::FromBytes(*bytes);
  const TIcono* icon = library ? library->FindIcon(iconName) : nullptr;
  if (!icon) return std::nullopt;
  return IndexedPicture{icon->Width, icon->Height, icon->Pixels};
}

}  // namespace vespera
