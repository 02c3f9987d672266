// TForm4 of the design.
// The image window: the picture of an image file drawn with a palette of
// the image (chosen by the palette chooser), its size, import from and
// export to a 16-colour BMP; OK stores the image and tells the open panel
// editors.
#pragma once

#include <memory>

#include "objects/model/Image.h"
#include "objects/ui/PictureWindow.h"

namespace vespera::ui {

class ImageEditorWindow : public PictureWindow {
  Q_OBJECT

 public:
  // Opens the window on an image node; nullptr (the reason told) when the
  // node holds no image.
  static ImageEditorWindow* Create(EditorHost& host, TTreeNode* node);

  const TMHWImage& Image() const { return *image_; }
  void CambiaIdioma() override;
  void Button2Click();  // export
  void Button3Click();  // import

 protected:
  bool DrawPicture(Raster24& out, const PaletteEntries& palette) const override;
  bool StoreModel() override;
  void SendChangeNotice() override;

 private:
  ImageEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWImage> image);

  std::unique_ptr<TMHWImage> image_;
};

}  // namespace vespera::ui
