/*
 * Shows one image in a picture window and exchanges it with BMP files. Create builds the image
 * through CreateOverModel, and DrawPicture lets the base window draw it with the chosen palette.
 * Import replaces the image and redraws it, and export writes it with the palette in use.
 * StoreModel saves the image, and SendChangeNotice tells the host by the node reference.
 */
#include "objects/ui/ImageEditorWindow.h"

#include <QPushButton>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/ModelEditor.h"
#include "uikit/UiText.h"

namespace vespera::ui {

ImageEditorWindow* ImageEditorWindow::Create(EditorHost& host, TTreeNode* node) {
  return CreateOverModel(node, kMsgImageCannotOpen, TMHWImage::Create,
                         [&](std::unique_ptr<TMHWImage> image) { return new ImageEditorWindow(host, node, std::move(image)); });
}

ImageEditorWindow::ImageEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWImage> image)
    : PictureWindow(host, node, kMsgImageCaption), image_(std::move(image)) {
  setObjectName("Form4");
  BuildSizeRow("Label2", "Label3");
  BuildButtonRow("Button3", "Button2", "Button1", "Button4");
  connect(BottomButtons().importButton, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(BottomButtons().exportButton, &QPushButton::clicked, this, [this] { Button2Click(); });
  CambiaIdioma();
  ChooseAndDraw();
  // Called after the first drawing, so opening the window counts as no change.
  SetModificado(false);
}

void ImageEditorWindow::CambiaIdioma() {
  PictureWindow::CambiaIdioma();
  ActualizaTamanos();  // texts of another length
}

bool ImageEditorWindow::DrawPicture(Raster24& out, const PaletteEntries& palette) const { return image_->Draw(out, palette); }

void ImageEditorWindow::Button2Click() {
  const std::string path = ChooseBmpToSave(Host().FileFolders());
  if (path.empty()) return;
  std::string error;
  if (!image_->ExportBitmap(path, PaletteInUse().entries, &error))
    ShowError(kMsgBitmapNotWritten, FormatMsg(kMsgBitmapNotWritten, {error}));
}

void ImageEditorWindow::Button3Click() {
  const std::string path = ChooseBmpToOpen(Host().FileFolders());
  if (path.empty()) return;
  // Any failed import is reported with the 16-colour message and leaves the window unmodified.
  if (!image_->ImportBitmap(path)) {
    ShowError(kMsgSixteenColours);
    return;
  }
  Redraw();
  MarkModified();
}

// No error text is requested, so a failed save shows no message here.
bool ImageEditorWindow::StoreModel() { return image_->Save(nullptr); }

void ImageEditorWindow::SendChangeNotice() { Host().CambioImagen(NodeReference()); }

}  // namespace vespera::ui
