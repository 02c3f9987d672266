/*
 * An editor window for an icon library. The icons' names fill a combo box, the chosen icon is
 * drawn through the inherited picture view, and icons can be added, replaced, deleted and exported
 * as BMP files. A library whose LostIcons() is true opens read-only: its editing buttons are
 * disabled, the add, delete and replace handlers return early, and storing fails. After each
 * change ShowIcons rebuilds the combo box inside an UpdatingScope and redraws, and the handler
 * marks the window modified. Icon names stay unique without regard to ASCII case.
 */
#include "objects/ui/TForm5.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "firmware/tree/TreeModel.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/ModelEditor.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Shown both for a name that clashes and for a bitmap the library would not add, with both message
// lines in one box.
void RefuseNewIcon() {
  ShowError(kMsgIconNewRefused1, Msg(kMsgIconNewRefused1) + "\r\n" + Msg(kMsgIconNewRefused2));
}

}  // namespace

TForm5* TForm5::Create(EditorHost& host, TTreeNode* node) {
  return CreateOverModel(node, kMsgIconLibraryCannotOpen, TMHWIconLib::Create,
                         [&](std::unique_ptr<TMHWIconLib> library) { return new TForm5(host, node, std::move(library)); });
}

TForm5::TForm5(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWIconLib> library)
    : PictureWindow(host, node, kMsgIconLibraryCaption), library_(std::move(library)) {
  setObjectName("Form5");
  readOnly_ = library_->LostIcons();
  QGridLayout* grid = Panel2Grid();
  comboBox2_ = Make<QComboBox>(Panel2(), "ComboBox2");
  comboBox2_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QLabel* label2 = MakeLabel(Panel2(), "Label2", comboBox2_);
  label2->setObjectName("Label2");
  bitBtn1_ = Make<QToolButton>(Panel2(), "BitBtn1");
  bitBtn1_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  bitBtn2_ = Make<QToolButton>(Panel2(), "BitBtn2");
  bitBtn2_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  auto* iconRow = new QHBoxLayout;
  iconRow->addWidget(comboBox2_, 1);
  iconRow->addWidget(bitBtn1_);
  iconRow->addWidget(bitBtn2_);
  grid->addWidget(label2, 0, 0);
  grid->addLayout(iconRow, 0, 1, 1, 3);
  BuildSizeRow("Label3", "Label6");
  button4_ = AddButton("Button4", 0);
  button3_ = AddButton("Button3", 1);
  button1_ = AddButton("Button1", 2);
  button2_ = AddButton("Button2", 3);
  connect(comboBox2_, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(bitBtn1_, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
  connect(bitBtn2_, &QToolButton::clicked, this, [this] { BitBtn2Click(); });
  connect(button1_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(button2_, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(button4_, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  // A library that read as empty from stored icons is shown, never changed.
  for (QWidget* w : std::initializer_list<QWidget*>{button1_, button4_, bitBtn1_, bitBtn2_}) w->setEnabled(!readOnly_);
  CambiaIdioma();
  {
    UpdatingScope updating(*this);
    for (const TIcono& icon : library_->Icons) comboBox2_->addItem(Latin1Text(icon.Name));
    // An empty library leaves no icon chosen, so ShownIcon gives -1 and DrawPicture draws nothing.
    comboBox2_->setCurrentIndex(library_->Icons.empty() ? -1 : 0);
  }
  ChooseAndDraw();
  SetModificado(false);
}

void TForm5::CambiaIdioma() {
  PictureWindow::CambiaIdioma();
  findChild<QLabel*>("Label2")->setText(MsgText(kMsgIconLabel));
  bitBtn1_->setToolTip(MsgText(kMsgNewIcon));
  bitBtn1_->setAccessibleName(MsgText(kMsgNewIcon));
  bitBtn2_->setToolTip(MsgText(kMsgEraseIcon));
  bitBtn2_->setAccessibleName(MsgText(kMsgEraseIcon));
  button1_->setText(MsgText(kMsgOk));
  button2_->setText(MsgText(kMsgCancel));
  button4_->setText(MsgText(kMsgImport));
  button3_->setText(MsgText(kMsgExport));
  ActualizaTamanos();  // texts of another length
}

int TForm5::ShownIcon() const {
  const int i = comboBox2_->currentIndex();
  // Any index outside the library, including -1 from an empty combo box, comes back as -1, so
  // callers check a single value.
  return i >= 0 && static_cast<std::size_t>(i) < library_->Icons.size() ? i : -1;
}

bool TForm5::DrawPicture(Raster24& out, const PaletteEntries& palette) const {
  const int i = ShownIcon();
  return i >= 0 && library_->DrawIcon(i, out, palette);
}

void TForm5::ComboBox2Change() { Redraw(); }

void TForm5::ShowIcons(int index) {
  {
    UpdatingScope updating(*this);
    comboBox2_->clear();
    for (const TIcono& icon : library_->Icons) comboBox2_->addItem(Latin1Text(icon.Name));
    const int last = static_cast<int>(library_->Icons.size()) - 1;
    // The index is clamped to the last icon, so after the last entry is deleted the one before it
    // is shown. For example, with 3 icons left and index 3, index 2 is chosen. An index of -1
    // leaves nothing chosen.
    comboBox2_->setCurrentIndex(std::min(index, last));
  }
  Redraw();
}

// Returns the first icon whose name equals name after ASCII upper-casing, or -1. The index except
// is skipped; pass -1 to skip none.
int TForm5::FindNameIgnoringCase(const std::string& name, int except) const {
  const std::string key = AsciiUpper(name);
  for (std::size_t i = 0; i < library_->Icons.size(); ++i)
    if (static_cast<int>(i) != except && AsciiUpper(library_->Icons[i].Name) == key) return static_cast<int>(i);
  return -1;
}

std::string TForm5::ChooseBitmap() {
  DialogSpec spec;
  spec.filter = Msg(kMsgBmpFilter);
  spec.defaultExt = "bmp";
  return ChooseOpenFile(Host().FileFolders(), spec);
}

void TForm5::BitBtn1Click() {
  if (readOnly_) return;
  const std::string path = ChooseBitmap();
  if (path.empty()) return;
  const std::string name = IconNameOfFile(path);
  // The name taken from the file is checked before the add, so a clash never reaches the library.
  // The shown index is passed along to AddIconFromBitmap.
  if (FindNameIgnoringCase(name, -1) >= 0 || !library_->AddIconFromBitmap(path, ShownIcon())) {
    RefuseNewIcon();
    return;
  }
  // The new icon is found by its name, because its position is decided inside AddIconFromBitmap.
  ShowIcons(FindNameIgnoringCase(name, -1));
  MarkModified();
}

void TForm5::BitBtn2Click() {
  const int shown = ShownIcon();
  // Deleting is refused while fewer than two icons remain, so a library is never emptied from
  // here.
  if (readOnly_ || shown < 0 || library_->Icons.size() < 2) return;
  library_->DeleteIcon(shown);
  // The same index now names the following icon, and ShowIcons clamps it when the deleted icon was
  // the last.
  ShowIcons(shown);
  MarkModified();
}

void TForm5::Button4Click() {
  const int shown = ShownIcon();
  if (readOnly_ || shown < 0) return;
  const std::string path = ChooseBitmap();
  if (path.empty()) return;
  const std::string name = IconNameOfFile(path);
  // The icon being replaced is left out of the clash check, so it may keep its own name in any
  // case.
  if (FindNameIgnoringCase(name, shown) >= 0) {
    RefuseNewIcon();
    return;
  }
  if (!library_->ReplaceIconFromBitmap(path, shown)) {
    ShowError(kMsgIconBitmap);
    return;
  }
  // The replaced icon is found again by its new name before the list is rebuilt.
  ShowIcons(FindNameIgnoringCase(name, -1));
  MarkModified();
}

void TForm5::Button3Click() {
  const int shown = ShownIcon();
  if (shown < 0) return;
  DialogSpec spec;
  spec.filter = Msg(kMsgBmpFilter);
  spec.defaultExt = "bmp";
  const std::string path = ChooseSaveFile(Host().FileFolders(), spec);
  if (path.empty()) return;
  std::string error;
  if (!library_->ExportIconBitmap(path, shown, PaletteInUse().entries, &error))
    ShowError(kMsgBitmapNotWritten, FormatMsg(kMsgBitmapNotWritten, {error}));
}

bool TForm5::StoreModel() {
  // A read-only library is never saved, and returning false keeps the store from succeeding.
  if (readOnly_) return false;
  std::string error;
  if (library_->Save(&error) < 0) {
    ShowError(kMsgIconLibraryCannotStore, FormatMsg(kMsgIconLibraryCannotStore, {error}));
    return false;
  }
  return true;
}

void TForm5::SendChangeNotice() {
  // The notice carries the open node's text, and nothing is sent when no node is open.
  if (nodoAbierto()) Host().CambioIcono(nodoAbierto()->Text());
}

}  // namespace vespera::ui
