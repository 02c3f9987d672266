/*
 * A hex editor window over a HexSource. Create opens the source or shows why it cannot. The
 * constructor builds the menus, the procedure panel (shown only for ProcView), a note for
 * whole-image and image-file sources, the status line and OK/Cancel. It then loads the grid either
 * by referring to the image's bytes in place or with bytes taken from the source. Every command is
 * a QAction kept by object name in actions_, and CambiaIdioma, the layout setters and
 * UpdateCommands find them by that name. Grid signals drive UpdateCommands and etiq. OK stores
 * through StoreModel, and the destructor leaves the grid layout for the next window.
 */
#include "objects/ui/HexEditorWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "base/files/SafeFile.h"
#include "base/hex/HexFormat.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/HexText.h"
#include "firmware/image/TFirmware.h"
#include "objects/ui/HexSearchDialog.h"
#include "uikit/BoxHold.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/EditorRegistry.h"
#include "uikit/FileDialogs.h"
#include "uikit/HexView.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {

// These are the fallbacks that SetBytesPerRow and SetBytesPerColumn use when the settings hold a
// value they do not accept.
constexpr int kDefaultBytesPerRow = 16;
constexpr int kDefaultBytesPerColumn = 2;
// Used when the saved layout's width is 0 or less.
constexpr int kDefaultWidth = 600;

// What a save of the firmware does with the whole image's bytes.
constexpr const char* kWholeImageNote =
    "The whole image is edited in place: bytes are written over, never inserted or deleted. Saving the firmware "
    "rebuilds the directory, the file tables, the files, the fonts and the checksums from the tree, so edits of "
    "those bytes are lost; edits of every other byte are kept.";
// Shown for the ImageFile kind in place of kWholeImageNote.
constexpr const char* kImageFileNote =
    "This firmware keeps its sections in the tree, not as one image: the file is shown as it was read, and "
    "nothing is stored from this window.";

// The design names of the bytes-per-row items: N121 .. N321.
QString RowItemName(int bytes) { return QString("N%11").arg(bytes); }

}  // namespace

// A function-local static, so one search state (the last text and the last hex) is shared by every
// hex window. Each window's own searched flags still decide whether its next-search commands work.
HexSearchState& HexEditorWindow::SearchState() {
  static HexSearchState state;
  return state;
}

// When the source cannot be opened, the refusal is shown and no window is made: the caller gets
// nullptr.
HexEditorWindow* HexEditorWindow::Create(EditorHost& host, const EditorRequest& request) {
  std::string refusal;
  std::optional<HexSource> source =
      HexSource::Open(request.node, request.unpack, request.procView, CurrentFirmware, &refusal);
  if (!source) {
    ShowError(kMsgHexCannotShow, FormatMsg(kMsgHexCannotShow, {refusal}));
    return nullptr;
  }
  return new HexEditorWindow(host, std::move(*source));
}

HexEditorWindow::HexEditorWindow(EditorHost& host, HexSource source)
    : EditorWindow(host, source.Node(), kMsgHexCaption), source_(std::move(source)) {
  setObjectName("Form7");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);

  grid_ = new HexView(this);
  grid_->setObjectName("HexEditor1");
  grid_->setAccessibleName(MsgText(kMsgHexCaption));

  menuBar_ = Make<QMenuBar>(this, "MainMenu1");
  outer->setMenuBar(menuBar_);
  BuildMenus();

  procPanel_ = Make<QWidget>(this, "ProcPanel");
  BuildProcPanel(procPanel_);
  // The panel is always built, even when it stays hidden, because CambiaIdioma sets its labels for
  // every kind of source.
  procPanel_->setVisible(source_.What() == HexSource::Kind::ProcView);
  outer->addWidget(procPanel_);

  note_ = Make<QLabel>(this, "WholeImageNote");
  note_->setWordWrap(true);
  if (source_.What() == HexSource::Kind::WholeImage) note_->setText(kWholeImageNote);
  if (source_.What() == HexSource::Kind::ImageFile) note_->setText(kImageFileNote);
  // Kinds without a note leave the text empty, so the label takes no room.
  note_->setVisible(!note_->text().isEmpty());
  outer->addWidget(note_);
  // The stretch factor of 1 gives the grid all the height left over by the other rows.
  outer->addWidget(grid_, 1);

  // Panel1: the status line, its three values side by side, or one above
  // the other in a window too narrow for them (ArrangeForWidth).
  auto* panel1 = Make<QWidget>(this, "Panel1");
  auto* line = new QHBoxLayout(panel1);
  line->setContentsMargins(0, 0, 0, 0);
  auto* status = new QHBoxLayout;
  // Kept so that ArrangeForWidth can lay the three pairs out again when the width changes.
  status_ = status;
  positionValue_ = Make<QLabel>(panel1, "Label2");
  valueBEValue_ = Make<QLabel>(panel1, "Label4");
  valueLEValue_ = Make<QLabel>(panel1, "Label6");
  positionLabel_ = MakeLabel(panel1, "Label1", positionValue_);
  valueBELabel_ = MakeLabel(panel1, "Label3", valueBEValue_);
  valueLELabel_ = MakeLabel(panel1, "Label5", valueLEValue_);
  for (QLabel* value : {positionValue_, valueBEValue_, valueLEValue_}) {
    // Each value label is at least as wide as that text, so the status line keeps its width as the
    // values change.
    value->setMinimumWidth(fontMetrics().horizontalAdvance("-2147483648 "));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  const std::pair<QLabel*, QLabel*> values[] = {
      {positionLabel_, positionValue_}, {valueBELabel_, valueBEValue_}, {valueLELabel_, valueLEValue_}};
  for (const auto& [label, value] : values) {
    auto* pair = new QHBoxLayout;
    pair->addWidget(label);
    pair->addWidget(value);
    status->addLayout(pair);
  }
  // The stretches on both sides centre the status pairs in the line.
  line->addStretch(1);
  line->addLayout(status);
  line->addStretch(1);
  outer->addWidget(panel1);
  // OK and Cancel in the button row, centred below the status line.
  QHBoxLayout* buttons = MakeButtonRow();
  okButton_ = MakeButton(ButtonRow(), "Button1");
  cancelButton_ = MakeButton(ButtonRow(), "Button2");
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch(1);
  outer->addWidget(ButtonRow());
  connect(okButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelClick(); });
  SetCancelButton(cancelButton_);

  // The grid: its layout from the settings, its bytes from the source.
  const HexEditorLayout layout = Host().HexLayout();
  // Values from the settings pass through the setters, which replace values they do not accept
  // with the defaults.
  SetBytesPerRow(layout.BytesPerLine);
  SetBytesPerColumn(layout.ColumnWidth);
  const int width = layout.Width > 0 ? layout.Width : kDefaultWidth;
  // ProcView windows are taller to make room for the procedure panel.
  resize(width, source_.What() == HexSource::Kind::ProcView ? 520 : 440);

  grid_->SetReadOnly(source_.ReadOnly());
  // In place, the grid works on the image's own bytes and is also given ImageStillThere. Otherwise
  // it gets the bytes taken from the source.
  if (source_.InPlace())
    grid_->ReferBytes(source_.ImageView(), source_.ImageStillThere());
  else
    grid_->SetBytes(source_.TakeBytes());
  grid_->SetFixedLength(source_.FixedLength());

  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(grid_->mapToGlobal(at)); });
  connect(grid_, &HexView::DataChanged, this, [this] {
    // Edits to a read-only source never mark the window modified, but the commands are still
    // refreshed.
    if (!source_.ReadOnly()) MarkModified();
    UpdateCommands();
  });
  connect(grid_, &HexView::CursorMoved, this, [this] {
    etiq();
    UpdateCommands();
  });
  connect(grid_, &HexView::SourceLost, this, [this] { SourceLost(); });
  // Undo/Redo depend on the undo stack and Paste on the clipboard's text, so changes to either
  // re-enable the commands.
  connect(grid_->UndoStack(), &QUndoStack::indexChanged, this, [this] { UpdateCommands(); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateCommands(); });

  // This comes after every action and label exists, because CambiaIdioma looks them up by name.
  // The modified flag is cleared last, so nothing done during setup counts as an edit.
  CambiaIdioma();
  etiq();
  UpdateCommands();
  SetModificado(false);
}

HexEditorWindow::~HexEditorWindow() {
  // The next hex window starts with this one's layout.
  Host().KeepHexLayout({static_cast<std::uint8_t>(grid_->BytesPerRow()),
                        static_cast<std::uint8_t>(grid_->BytesPerColumn()), width()});
  // The grid goes with the window's children, after this part of the window: it must not call back.
  disconnect(grid_, nullptr, this, nullptr);
  disconnect(grid_->UndoStack(), nullptr, this, nullptr);
  // The clipboard belongs to the application and outlives this window, so its connection must go
  // too, or a later clipboard change would call UpdateCommands on a window being destroyed.
  disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
}

// A shortcut is added to the window only when keys are given, and it fires only while focus is
// inside this window. The action is stored under its object name; a second action of the same name
// would replace the first in actions_.
QAction* HexEditorWindow::AddCommand(QMenu* menu, const char* name, const QKeySequence& keys, std::function<void()> handler) {
  auto* action = new QAction(this);
  action->setObjectName(name);
  if (!keys.isEmpty()) {
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  menu->addAction(action);
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  actions_.insert(name, action);
  return action;
}

void HexEditorWindow::BuildMenus() {
  // Menu titles start empty; CambiaIdioma sets them.
  QMenu* file = menuBar_->addMenu(QString());
  file->setObjectName("Archivo1");
  QMenu* edit = menuBar_->addMenu(QString());
  edit->setObjectName("Edicin1");
  QMenu* config = menuBar_->addMenu(QString());
  config->setObjectName("Configuracin1");
  for (QMenu* m : {file, edit, config}) menus_.insert(m->objectName(), m);

  AddCommand(file, "Abrir1", {}, [this] { Abrir1Click(); });
  AddCommand(file, "Guardarcomo1", {}, [this] { Guardarcomo1Click(); });
  AddCommand(file, "Cerrar1", {}, [this] { CloseWindow(); });

  // The same lambdas serve both the menu and the pop-up. Undo and redo also check read-only here,
  // not only in UpdateCommands, because the shortcuts call them directly.
  const auto undo = [this] {
    if (!source_.ReadOnly() && grid_->UndoStack()->canUndo()) grid_->UndoStack()->undo();
  };
  const auto redo = [this] {
    if (!source_.ReadOnly() && grid_->UndoStack()->canRedo()) grid_->UndoStack()->redo();
  };
  const auto cut = [this] { grid_->CutSelection(); };
  const auto copy = [this] { grid_->CopySelection(); };
  const auto paste = [this] {
    // Only a failed paste into a writable fixed-length grid gets a message, saying the pasted
    // bytes must fit; other failures stay silent.
    if (!grid_->PasteFromClipboard() && grid_->FixedLength() && !source_.ReadOnly())
      ShowError(kMsgPasteMustFit);
  };
  const auto erase = [this] { grid_->DeleteSelection(); };
  const auto selectAll = [this] { grid_->SelectAll(); };
  AddCommand(edit, "Deshacer1", QKeySequence(Qt::CTRL | Qt::Key_Z), undo);
  AddCommand(edit, "Ripeti1", QKeySequence(Qt::CTRL | Qt::Key_Y), redo);
  edit->addSeparator();
  AddCommand(edit, "Cortar1", QKeySequence(Qt::CTRL | Qt::Key_X), cut);
  AddCommand(edit, "Copiar1", QKeySequence(Qt::CTRL | Qt::Key_C), copy);
  AddCommand(edit, "Pegar1", QKeySequence(Qt::CTRL | Qt::Key_V), paste);
  AddCommand(edit, "Eliminar1", QKeySequence(Qt::Key_Delete), erase);
  AddCommand(edit, "Seleccionartodo1", QKeySequence(Qt::CTRL | Qt::Key_A), selectAll);
  edit->addSeparator();
  AddCommand(edit, "Buscar1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { Buscar1Click(); });
  AddCommand(edit, "Cercasuccessivo1", QKeySequence(Qt::Key_F3), [this] { Cercasuccessivo1Click(); });
  AddCommand(edit, "BuscarHexadecimal1", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { BuscarHexadecimal1Click(); });
  AddCommand(edit, "CercaSuccHex1", QKeySequence(Qt::CTRL | Qt::Key_F3), [this] { CercaSuccHex1Click(); });
  AddCommand(edit, "Vaiallaposizione1", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { Vaiallaposizione1Click(); });

  QMenu* rows = config->addMenu(QString());
  rows->setObjectName("Bytesporlinea1");
  // The group makes the items exclusive, so only the current bytes-per-row value shows checked.
  auto* rowGroup = new QActionGroup(this);
  for (int bytes = HexView::kMinBytesPerRow; bytes <= HexView::kMaxBytesPerRow; ++bytes) {
    QAction* item =
        AddCommand(rows, RowItemName(bytes).toLatin1().constData(), {}, [this, bytes] { SetBytesPerRow(bytes); });
    item->setText(QString::number(bytes));
    item->setCheckable(true);
    rowGroup->addAction(item);
  }
  QMenu* columns = config->addMenu(QString());
  columns->setObjectName("Anchodecolumna1");
  auto* columnGroup = new QActionGroup(this);
  // Each tuple holds an object name, a column width and a caption; these captions are set here
  // once and not by CambiaIdioma.
  for (const auto& [name, bytes, caption] : {std::tuple{"N1byte1", 1, "1 byte"}, std::tuple{"N2bytes1", 2, "2 bytes"},
                                             std::tuple{"N4bytes1", 4, "4 bytes"}}) {
    // The init-capture copies the bound value into the lambda.
    QAction* item = AddCommand(columns, name, {}, [this, bytes = bytes] { SetBytesPerColumn(bytes); });
    item->setText(caption);
    item->setCheckable(true);
    columnGroup->addAction(item);
  }
  AddCommand(config, "Fuente1", {}, [this] { Fuente1Click(); });
  for (QMenu* m : {rows, columns}) menus_.insert(m->objectName(), m);

  // The grid's pop-up menu repeats the edit commands.
  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu1");
  AddCommand(popup_, "Annulla1", {}, undo);
  AddCommand(popup_, "MenuItem1", {}, redo);
  popup_->addSeparator();
  AddCommand(popup_, "Taglia2", {}, cut);
  AddCommand(popup_, "Copia2", {}, copy);
  AddCommand(popup_, "Incolla2", {}, paste);
  AddCommand(popup_, "Elimina2", {}, erase);
  AddCommand(popup_, "Selezionatutto1", {}, selectAll);
}

void HexEditorWindow::BuildProcPanel(QWidget* panel) {
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  // Without procedure data, every field and the parameter list stay empty.
  const std::optional<HdlProcView>& proc = source_.Proc();
  const auto field = [panel](const char* name, const std::string& text) {
    auto* edit = Make<QLineEdit>(panel, name);
    edit->setReadOnly(true);
    edit->setText(Latin1Text(text));
    return edit;
  };
  QLineEdit* procAddr = field("ProcAddr", proc ? proc->Address : "");
  QLineEdit* npar = field("Npar", proc ? proc->ParamCount : "");
  QLineEdit* namePro = field("NamePro", proc ? proc->Name : "");
  QLineEdit* edit2 = field("Edit2", proc ? proc->Assembly : "");
  QLineEdit* edit1 = field("Edit1", proc ? proc->SymbolicName : "");
  addressLabel_ = MakeLabel(panel, "Label9", procAddr);
  paramCountLabel_ = MakeLabel(panel, "Label7", npar);
  nameLabel_ = MakeLabel(panel, "Label8", namePro);
  assemblyLabel_ = MakeLabel(panel, "Label11", edit2);
  symbolicNameLabel_ = MakeLabel(panel, "Label10", edit1);
  grid->addWidget(addressLabel_, 0, 0);
  grid->addWidget(procAddr, 0, 1);
  grid->addWidget(paramCountLabel_, 1, 0);
  grid->addWidget(npar, 1, 1);
  grid->addWidget(nameLabel_, 2, 0);
  grid->addWidget(namePro, 2, 1);
  grid->addWidget(assemblyLabel_, 3, 0);
  grid->addWidget(edit2, 3, 1);
  grid->addWidget(symbolicNameLabel_, 4, 0);
  grid->addWidget(edit1, 4, 1);
  grTPar_ = Make<QGroupBox>(panel, "GrTPar");
  auto* types = new QVBoxLayout(grTPar_);
  auto* tpar = Make<QListWidget>(grTPar_, "Tpar");
  if (proc)
    for (const std::string& line : proc->ParamLines) tpar->addItem(Latin1Text(line));
  tpar->setMaximumHeight(110);
  types->addWidget(tpar);
  // The parameter group spans all five rows in column 2, which takes the spare width.
  grid->addWidget(grTPar_, 0, 2, 5, 1);
  grid->setColumnStretch(2, 1);
}

QWidget* HexEditorWindow::MainControl() const { return grid_; }

void HexEditorWindow::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  // Menu titles come from the host's command captions, while the submenus and actions take message
  // texts.
  menus_["Archivo1"]->setTitle(QString::fromStdString(Host().CommandCaption("File1")));
  menus_["Edicin1"]->setTitle(QString::fromStdString(Host().CommandCaption("Edicin1")));
  menus_["Configuracin1"]->setTitle(QString::fromStdString(Host().CommandCaption("Configuracin1")));
  menus_["Bytesporlinea1"]->setTitle(MsgText(kMsgBytesPerLine));
  menus_["Anchodecolumna1"]->setTitle(MsgText(kMsgColumnWidth));
  const std::pair<const char*, int> texts[] = {
      {"Abrir1", kMsgImportFromFile},
      {"Guardarcomo1", kMsgExportAs},
      {"Cerrar1", kMsgCloseWithoutSaving},
      {"Deshacer1", kMsgUndo},
      {"Ripeti1", kMsgRedo},
      {"Cortar1", kMsgCut},
      {"Copiar1", kMsgCopy},
      {"Pegar1", kMsgPaste},
      {"Eliminar1", kMsgErase},
      {"Seleccionartodo1", kMsgSelectAll},
      {"Buscar1", kMsgSearchTextItem},
      {"Cercasuccessivo1", kMsgSearchNext},
      {"BuscarHexadecimal1", kMsgSearchHexItem},
      {"CercaSuccHex1", kMsgSearchNext},
      {"Fuente1", kMsgSelectFont},
      {"Annulla1", kMsgUndo},
      {"MenuItem1", kMsgRedo},
      {"Taglia2", kMsgCut},
      {"Copia2", kMsgCopy},
      {"Incolla2", kMsgPaste},
      {"Elimina2", kMsgErase},
      {"Selezionatutto1", kMsgSelectAll},
  };
  // Each name here must be an action registered by AddCommand.
  for (const auto& [name, message] : texts) actions_[name]->setText(MsgText(message));
  // The go-to command's text gets "..." appended.
  actions_["Vaiallaposizione1"]->setText(MsgText(kMsgGoToPosition) + "...");
  positionLabel_->setText(MsgText(kMsgPosition));
  valueBELabel_->setText(MsgText(kMsgValueBE));
  valueLELabel_->setText(MsgText(kMsgValueLE));
  addressLabel_->setText(MsgText(kMsgAddressHex));
  paramCountLabel_->setText(MsgText(kMsgParamCountHex));
  nameLabel_->setText(MsgText(kMsgNameHex));
  assemblyLabel_->setText(MsgText(kMsgAssemblyLabel));
  symbolicNameLabel_->setText(MsgText(kMsgSymbolicName));
  grTPar_->setTitle(MsgText(kMsgTypeParams));
  grTPar_->findChild<QListWidget*>("Tpar")->setAccessibleName(MsgText(kMsgTypeParams));
  okButton_->setText(MsgText(kMsgOk));
  cancelButton_->setText(MsgText(kMsgCancel));
  // Called after the texts change, because new label widths may no longer fit side by side.
  ArrangeForContentWidth();
}

void HexEditorWindow::ArrangeForWidth(int width) {
  const QMargins m = ContentMargins();
  // The width available for the status line is the window width less the content margins.
  ArrangeSideBySide(*status_, width - m.left() - m.right());
}

void HexEditorWindow::SetBytesPerRow(int bytes) {
  if (bytes < HexView::kMinBytesPerRow || bytes > HexView::kMaxBytesPerRow) bytes = kDefaultBytesPerRow;
  grid_->SetBytesPerRow(bytes);
  // After the clamp, the matching item exists and is checked, so the menu shows the value in use.
  if (QAction* item = actions_.value(RowItemName(bytes))) item->setChecked(true);
}

void HexEditorWindow::SetBytesPerColumn(int bytes) {
  // Any other value, for example 3, becomes 2.
  if (bytes != 1 && bytes != 2 && bytes != 4) bytes = kDefaultBytesPerColumn;
  grid_->SetBytesPerColumn(bytes);
  const char* name = bytes == 1 ? "N1byte1" : bytes == 2 ? "N2bytes1" : "N4bytes1";
  actions_[name]->setChecked(true);
}

// Every enable state is worked out from the grid each time. Cut and Delete also need a grid that
// is not fixed-length, since they change the length. Paste only needs a writable grid and text on
// the clipboard. Export is off for ProcView. Next search needs a search done in this window. OK
// needs a writable grid.
void HexEditorWindow::UpdateCommands() {
  const bool readOnly = grid_->IsReadOnly();
  const bool fixed = grid_->FixedLength();
  const bool selected = grid_->HasSelection();
  const bool clipboardText = !QGuiApplication::clipboard()->text().isEmpty();
  const bool canUndo = !readOnly && grid_->UndoStack()->canUndo();
  const bool canRedo = !readOnly && grid_->UndoStack()->canRedo();
  const std::pair<const char*, bool> states[] = {
      {"Deshacer1", canUndo},
      {"Annulla1", canUndo},
      {"Ripeti1", canRedo},
      {"MenuItem1", canRedo},
      {"Cortar1", !readOnly && !fixed && selected},
      {"Taglia2", !readOnly && !fixed && selected},
      {"Copiar1", selected},
      {"Copia2", selected},
      {"Pegar1", !readOnly && clipboardText},
      {"Incolla2", !readOnly && clipboardText},
      {"Eliminar1", !readOnly && !fixed && selected},
      {"Elimina2", !readOnly && !fixed && selected},
      {"Abrir1", !readOnly},
      {"Guardarcomo1", source_.What() != HexSource::Kind::ProcView},
      {"Cercasuccessivo1", searchedText_},
      {"CercaSuccHex1", searchedHex_},
  };
  for (const auto& [name, enabled] : states) actions_[name]->setEnabled(enabled);
  okButton_->setEnabled(!readOnly);
}

void HexEditorWindow::etiq() {
  // The cursor position is shown as 8 upper-case hex digits.
  positionValue_->setText(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(grid_->CursorPosition()), 8)));
  if (!grid_->HasSelection()) {
    valueBEValue_->clear();
    valueLEValue_->clear();
    return;
  }
  // Only the ends of the selection count: its last and its first four bytes.
  const std::uint64_t low = grid_->SelectionLow(), length = grid_->SelectionLength();
  // At most four bytes are read from each end. A 10-byte selection at 100 reads bytes 106..109 for
  // big-endian and 100..103 for little-endian; a 2-byte selection reads the same two bytes for
  // both.
  const std::uint64_t tail = std::min<std::uint64_t>(length, 4);
  const std::vector<std::uint8_t> last = grid_->Document().Bytes(low + length - tail, tail);
  const std::vector<std::uint8_t> first = grid_->Document().Bytes(low, tail);
  valueBEValue_->setText(QString::number(SelectionValueBE(last)));
  valueLEValue_->setText(QString::number(SelectionValueLE(first)));
}

void HexEditorWindow::Abrir1Click() {
  // Importing replaces the whole content, so a read-only grid refuses it even if called through
  // its shortcut.
  if (grid_->IsReadOnly()) return;
  DialogSpec spec;
  spec.filter = Msg(kMsgAllFiles);
  const std::string path = ChooseOpenFile(Host().FileFolders(), spec);
  if (path.empty()) return;
  std::string bytes, error;
  if (!ReadWholeFile(path, bytes, &error)) {
    ShowError(kMsgCannotReadFile, FormatMsg(kMsgCannotReadFile, {path, error}));
    return;
  }
  // A fixed-length grid accepts only a file of exactly its size: a 1000-byte file into a 1024-byte
  // grid is refused with both sizes.
  if (grid_->FixedLength() && bytes.size() != grid_->Size()) {
    ShowError(kMsgImageKeepsLength,
              FormatMsg(kMsgImageKeepsLength, {std::to_string(grid_->Size()), std::to_string(bytes.size())}));
    return;
  }
  grid_->ReplaceAll(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Writes the grid's current bytes, unsaved edits included, to a chosen file without storing
// anything back to the source.
void HexEditorWindow::Guardarcomo1Click() {
  DialogSpec spec;
  spec.filter = Msg(kMsgAllFiles);
  const std::string path = ChooseSaveFile(Host().FileFolders(), spec);
  if (path.empty()) return;
  const std::vector<std::uint8_t> bytes = grid_->Bytes();
  std::string error;
  if (!WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error))
    ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {path}) + "\r\n" + error);
}

void HexEditorWindow::Search(bool hex) {
  HexSearchState& state = SearchState();
  HexSearchDialog dialog(this);
  dialog.SetHexMode(hex);
  dialog.Fill(state);
  dialog.SetTarget(grid_);
  // The dialog fills from the shared state, searches the grid modally and writes its state back.
  // The searched flag is then set, which enables the matching next-search command.
  ExecHeld(dialog);
  dialog.TakeInto(state);
  (hex ? searchedHex_ : searchedText_) = true;
  UpdateCommands();
}

void HexEditorWindow::Buscar1Click() { Search(false); }
void HexEditorWindow::BuscarHexadecimal1Click() { Search(true); }

void HexEditorWindow::Cercasuccessivo1Click() {
  if (searchedText_) HexSearchDialog::FindInHexEditor(*grid_, SearchState().LastText, true, SearchState());
}

void HexEditorWindow::CercaSuccHex1Click() {
  if (!searchedHex_) return;
  std::string hex = SearchState().LastHex;
  // The last hex text is upper-cased first; the cast to unsigned char keeps std::toupper defined
  // for bytes above 127.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HexSearchDialog::FindInHexEditor(*grid_, hex, false, SearchState());
}

void HexEditorWindow::Vaiallaposizione1Click() {
  const std::optional<std::string> answer = CurrentPrompter().InputText(Msg(kMsgGoToPosition), Msg(kMsgInsertPosition),
                                                                        std::to_string(grid_->CursorPosition()));
  if (!answer) return;
  const std::optional<std::uint64_t> pos = ParseGoToPosition(*answer);
  if (pos && *pos < grid_->Size()) grid_->SetCursorPosition(*pos);
}

void HexEditorWindow::Fuente1Click() {
  TEditorFont current;
  current.Name = grid_->font().family().toStdString();
  // QFont::pointSize() is -1 for a pixel-sized font, so 10 is offered instead.
  current.SetSize(grid_->font().pointSize() > 0 ? grid_->font().pointSize() : 10);
  const std::optional<TEditorFont> chosen = CurrentPrompter().ChooseFont(current);
  if (!chosen) return;
  QFont font(QString::fromStdString(chosen->Name));
  font.setPointSize(chosen->Size() > 0 ? chosen->Size() : 10);
  // The monospace hint makes any replacement family fixed-pitch, keeping the grid's columns
  // aligned.
  font.setStyleHint(QFont::Monospace);
  grid_->SetGridFont(font);
}

void HexEditorWindow::Button1Click() {
  // Nothing changed: nothing to store (an unpacked file is not packed again).
  if (!Modificado()) {
    CloseWindow();
    return;
  }
  OkClick();
}

// On refusal the reason is shown and false tells the caller the edits were not stored.
bool HexEditorWindow::StoreModel() {
  std::string refusal;
  if (!source_.StoreEdits(grid_->Document(), &refusal)) {
    ShowError(kMsgHexCannotStore, FormatMsg(kMsgHexCannotStore, {refusal}));
    return false;
  }
  return true;
}

void HexEditorWindow::SourceLost() {
  // Once the image is gone, the grid turns read-only and the modified flag is cleared, so there is
  // nothing left to store, and the note explains why.
  grid_->SetReadOnly(true);
  SetModificado(false);
  UpdateCommands();
  note_->setText(QString::fromStdString(Msg(kMsgHexImageLost)));
  note_->setVisible(true);
  ShowError(kMsgHexImageLost);
}

}  // namespace vespera::ui
