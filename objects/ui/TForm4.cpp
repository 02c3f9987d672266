/*
 * An editor window for one image node. The image model is opened over the node, drawn through the
 * inherited picture view with the palette in use, and can be replaced from a BMP file or written
 * out to one. The constructor lays out the size row and four buttons, wires them, sets their texts
 * and draws once. It then clears the modified flag, so the first draw does not count as an edit.
 * Import redraws and marks the window modified, while export leaves the model unchanged. Storing
 * succeeds when Save returns zero or more, and a change is announced to the host by the node's
 * reference.
 */
#include "objects/ui/TForm4.h"

#include <QPushButton>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/ModelEditor.h"
#include "uikit/UiText.h"

namespace vespera::ui {

TForm4* TForm4::Create(EditorHost& host, TTreeNode* node) {
  return CreateOverModel(node, kMsgImageCannotOpen, TMHWImage::Create,
                         [&](std::unique_ptr<TMHWImage> image) { return new TForm4(host, node, std::move(image)); });
}

TForm4::TForm4(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWImage> image)
    : PictureWindow(host, node, kMsgImageCaption), image_(std::move(image)) {
  setObjectName("Form4");
  BuildSizeRow("Label2", "Label3");
  button3_ = AddButton("Button3", 0);
  button2_ = AddButton("Button2", 1);
  button1_ = AddButton("Button1", 2);
  button4_ = AddButton("Button4", 3);
  connect(button1_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(button4_, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
  CambiaIdioma();
  ChooseAndDraw();
  SetModificado(false);
}

void TForm4::CambiaIdioma() {
  PictureWindow::CambiaIdioma();
  button1_->setText(MsgText(kMsgOk));
  button4_->setText(MsgText(kMsgCancel));
  button3_->setText(MsgText(kMsgImport));
  button2_->setText(MsgText(kMsgExport));
  ActualizaTamanos();  // texts of another length
}

bool TForm4::DrawPicture(Raster24& out, const PaletteEntries& palette) const { return image_->Draw(out, palette); }

void TForm4::Button2Click() {
  DialogSpec spec;
  spec.filter = Msg(kMsgBmpFilter);
  spec.defaultExt = "bmp";
  const std::string path = ChooseSaveFile(Host().FileFolders(), spec);
  if (path.empty()) return;
  std::string error;
  // Export writes with the entries of the palette currently chosen, so the file's colours follow
  // that choice. On failure the error text from ExportBitmap goes into the message.
  if (!image_->ExportBitmap(path, PaletteInUse().entries, &error))
    ShowError(kMsgBitmapNotWritten, FormatMsg(kMsgBitmapNotWritten, {error}));
}

void TForm4::Button3Click() {
  DialogSpec spec;
  spec.filter = Msg(kMsgBmpFilter);
  spec.defaultExt = "bmp";
  const std::string path = ChooseOpenFile(Host().FileFolders(), spec);
  if (path.empty()) return;
  if (!image_->ImportBitmap(path)) {
    ShowError(kMsgSixteenColours);
    return;
  }
  Redraw();
  MarkModified();
}

bool TForm4::StoreModel() { return image_->Save() >= 0; }

void TForm4::SendChangeNotice() { Host().CambioImagen(NodeReference()); }

}  // namespace vespera::ui
