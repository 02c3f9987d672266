/*
 * Shows and edits an icon library in a picture window. Create builds the library through
 * CreateOverModel and hands it to the window, which owns it. The combo lists the icon names in
 * library order; ShownIcon maps the choice to an index, and DrawPicture draws that icon for the
 * base window's redraws. Add, delete and replace change the library, refill the combo through
 * ShowIcons and mark the window modified. StoreModel saves the library, and SendChangeNotice tells
 * the host by the node's text. A library with lost icons is read-only: its editing controls are
 * disabled, and each editing handler and StoreModel return early.
 */
#include "objects/ui/IconLibraryWindow.h"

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

void RefuseNewIcon() {
  // The two refusal texts are joined with a CR LF into one message. It serves both a duplicate
  // name and a failed add.
  ShowError(kMsgIconNewRefused1, Msg(kMsgIconNewRefused1) + "\r\n" + Msg(kMsgIconNewRefused2));
}

}  // namespace

IconLibraryWindow* IconLibraryWindow::Create(EditorHost& host, TTreeNode* node) {
  // TMHWIconLib::Create makes the model and the lambda wraps it in the window, which takes
  // ownership. kMsgIconLibraryCannotOpen is the message passed for a library that does not open.
  return CreateOverModel(node, kMsgIconLibraryCannotOpen, TMHWIconLib::Create,
                         [&](std::unique_ptr<TMHWIconLib> library) { return new IconLibraryWindow(host, node, std::move(library)); });
}

IconLibraryWindow::IconLibraryWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWIconLib> library)
    : PictureWindow(host, node, kMsgIconLibraryCaption), library_(std::move(library)) {
  setObjectName("Form5");
  // Read once here; it decides which controls stay enabled for the window's whole life.
  readOnly_ = library_->LostIcons();
  QGridLayout* grid = Panel2Grid();
  iconCombo_ = Make<QComboBox>(Panel2(), "ComboBox2");
  iconCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QLabel* label2 = MakeLabel(Panel2(), "Label2", iconCombo_);
  // CambiaIdioma finds this label by this object name.
  label2->setObjectName("Label2");
  addIconButton_ = Make<QToolButton>(Panel2(), "BitBtn1");
  addIconButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  deleteIconButton_ = Make<QToolButton>(Panel2(), "BitBtn2");
  deleteIconButton_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  auto* iconRow = new QHBoxLayout;
  iconRow->addWidget(iconCombo_, 1);
  iconRow->addWidget(addIconButton_);
  iconRow->addWidget(deleteIconButton_);
  grid->addWidget(label2, 0, 0);
  grid->addLayout(iconRow, 0, 1, 1, 3);
  BuildSizeRow("Label3", "Label6");
  BuildButtonRow("Button4", "Button3", "Button1", "Button2");
  connect(iconCombo_, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(addIconButton_, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
  connect(deleteIconButton_, &QToolButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BottomButtons().importButton, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(BottomButtons().exportButton, &QPushButton::clicked, this, [this] { Button3Click(); });
  // A library that read as empty from stored icons is shown, never changed.
  for (QWidget* w : std::initializer_list<QWidget*>{BottomButtons().okButton, BottomButtons().importButton,
                                                    addIconButton_, deleteIconButton_})
    w->setEnabled(!readOnly_);
  CambiaIdioma();
  {
    // The combo is filled inside an UpdatingScope; an empty library leaves no icon chosen.
    UpdatingScope updating(*this);
    for (const TIcono& icon : library_->Icons) iconCombo_->addItem(Latin1Text(icon.Name));
    iconCombo_->setCurrentIndex(library_->Icons.empty() ? -1 : 0);
  }
  ChooseAndDraw();
  // Called after the first drawing, so opening the window counts as no change.
  SetModificado(false);
}

void IconLibraryWindow::CambiaIdioma() {
  PictureWindow::CambiaIdioma();
  findChild<QLabel*>("Label2")->setText(MsgText(kMsgIconLabel));
  addIconButton_->setToolTip(MsgText(kMsgNewIcon));
  addIconButton_->setAccessibleName(MsgText(kMsgNewIcon));
  deleteIconButton_->setToolTip(MsgText(kMsgEraseIcon));
  deleteIconButton_->setAccessibleName(MsgText(kMsgEraseIcon));
  ActualizaTamanos();  // texts of another length
}

int IconLibraryWindow::ShownIcon() const {
  const int i = iconCombo_->currentIndex();
  // A combo index outside the library, or -1, gives -1, so callers need no bounds check of their
  // own.
  return i >= 0 && static_cast<std::size_t>(i) < library_->Icons.size() ? i : -1;
}

bool IconLibraryWindow::DrawPicture(Raster24& out, const PaletteEntries& palette) const {
  const int i = ShownIcon();
  return i >= 0 && library_->DrawIcon(i, out, palette);
}

void IconLibraryWindow::ComboBox2Change() { Redraw(); }

void IconLibraryWindow::ShowIcons(int index) {
  {
    UpdatingScope updating(*this);
    iconCombo_->clear();
    for (const TIcono& icon : library_->Icons) iconCombo_->addItem(Latin1Text(icon.Name));
    const int last = static_cast<int>(library_->Icons.size()) - 1;
    // The index is clamped to the last icon. After deleting the third of three icons, index 2
    // becomes 1; an empty library or an index of -1 leaves nothing chosen.
    iconCombo_->setCurrentIndex(std::min(index, last));
  }
  Redraw();
}

int IconLibraryWindow::FindNameIgnoringCase(const std::string& name, int except) const {
  const std::string key = AsciiUpper(name);
  // Names are compared as upper-cased ASCII, so "Home" and "HOME" clash; `except` lets a replaced
  // icon keep its own name.
  for (std::size_t i = 0; i < library_->Icons.size(); ++i)
    if (static_cast<int>(i) != except && AsciiUpper(library_->Icons[i].Name) == key) return static_cast<int>(i);
  return -1;
}

void IconLibraryWindow::BitBtn1Click() {
  if (readOnly_) return;
  const std::string path = ChooseBmpToOpen(Host().FileFolders());
  if (path.empty()) return;
  // The new icon's name comes from the file path. A name already in the library, in any letter
  // case, refuses the add before anything changes.
  const std::string name = IconNameOfFile(path);
  if (FindNameIgnoringCase(name, -1) >= 0 || !library_->AddIconFromBitmap(path, ShownIcon())) {
    RefuseNewIcon();
    return;
  }
  // The icon is found again by name, because AddIconFromBitmap, given the shown index, decides
  // where the new icon goes.
  ShowIcons(FindNameIgnoringCase(name, -1));
  MarkModified();
}

void IconLibraryWindow::BitBtn2Click() {
  const int shown = ShownIcon();
  // At least one icon always stays: the single icon of a one-icon library cannot be deleted.
  if (readOnly_ || shown < 0 || library_->Icons.size() < 2) return;
  library_->DeleteIcon(shown);
  // Shows the icon that moved into the deleted slot, or the new last icon.
  ShowIcons(shown);
  MarkModified();
}

void IconLibraryWindow::Button4Click() {
  const int shown = ShownIcon();
  if (readOnly_ || shown < 0) return;
  const std::string path = ChooseBmpToOpen(Host().FileFolders());
  if (path.empty()) return;
  const std::string name = IconNameOfFile(path);
  // The shown icon is skipped, so a file with the same name as the icon it replaces is accepted.
  if (FindNameIgnoringCase(name, shown) >= 0) {
    RefuseNewIcon();
    return;
  }
  // A bitmap the library refuses gets its own message, separate from the name clash message.
  if (!library_->ReplaceIconFromBitmap(path, shown)) {
    ShowError(kMsgIconBitmap);
    return;
  }
  ShowIcons(FindNameIgnoringCase(name, -1));
  MarkModified();
}

void IconLibraryWindow::Button3Click() {
  const int shown = ShownIcon();
  // Export also works on a read-only library and uses the palette in use.
  if (shown < 0) return;
  const std::string path = ChooseBmpToSave(Host().FileFolders());
  if (path.empty()) return;
  std::string error;
  if (!library_->ExportIconBitmap(path, shown, PaletteInUse().entries, &error))
    ShowError(kMsgBitmapNotWritten, FormatMsg(kMsgBitmapNotWritten, {error}));
}

bool IconLibraryWindow::StoreModel() {
  // A read-only library returns false without a message.
  if (readOnly_) return false;
  std::string error;
  if (!library_->Save(&error)) {
    ShowError(kMsgIconLibraryCannotStore, FormatMsg(kMsgIconLibraryCannotStore, {error}));
    return false;
  }
  return true;
}

void IconLibraryWindow::SendChangeNotice() {
  // Nothing is sent when no node is open.
  if (nodoAbierto()) Host().CambioIcono(nodoAbierto()->Text());
}

}  // namespace vespera::ui
