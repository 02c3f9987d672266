/*
 * Shows the sixteen entries of a palette model as coloured swatches, each with a title label and a
 * mode label, and edits them in place. Create builds the model from the tree node and gives no
 * window when that fails. The constructor then builds the swatches, their six-item mode menus and
 * their labels, places them in a grid and fills colours and texts. A swatch click, a menu item or
 * an import changes palette_'s entries, marks the window modified and repaints through
 * ColorPaneles and EtiqModos. ArrangeForWidth picks 8, 4 or 2 columns from measured widths, and on
 * OK StoreModel saves the palette while SendChangeNotice tells the host which node changed.
 */
#include "objects/ui/PaletteEditorWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "base/colour/ColourWord.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Side in pixels of each square swatch, and also the least column width that ArrangeForWidth
// counts.
constexpr int kSwatchSide = 32;

// A colour swatch: a click picks its colour, a right click or the
// context-menu key opens its mode menu; Space and Enter click it.
class Swatch : public QFrame {
 public:
  using QFrame::QFrame;
  // Both callbacks are set by the constructor: onClick calls PanelClick with the swatch's entry,
  // and onMenu pops up that entry's mode menu at a global screen point.
  std::function<void()> onClick;
  std::function<void(const QPoint&)> onMenu;

 protected:
  // Only the left button picks a colour; a right press does nothing here, and its menu comes
  // through contextMenuEvent instead.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && onClick) onClick();
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (onMenu) onMenu(e->globalPos());
  }
  // Other keys, and these three when onClick is unset, go on to QFrame's handling.
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onClick) {
      onClick();
      return;
    }
    QFrame::keyPressEvent(e);
  }
};

// The design names of the six items of entry 0's menu; the menus of
// entries 1..15 hold MenuItem1 .. MenuItem90, six each in entry order.
constexpr const char* kFirstMenuItems[6] = {"Modo00Transparente1", "Modo01Opaco1001", "Modo02Opaco501",
                                            "Modo031",             "Modo041",         "Modo051"};

// Gives the design name of an entry's mode action, and mode must be 0..5. Entry 0 takes its name
// from kFirstMenuItems; any other entry gives (entry − 1) × 6 + mode + 1. For example, entry 3 and
// mode 2 give MenuItem15, entry 1 and mode 0 give MenuItem1, and entry 15 and mode 5 give
// MenuItem90.
QString ItemName(int entry, int mode) {
  if (entry == 0) return kFirstMenuItems[mode];
  return QString("MenuItem%1").arg((entry - 1) * 6 + mode + 1);
}

// Packs the entry's R, G and B into the BGR word that the prompter's colour dialog takes;
// PanelClick unpacks the answer with BytesOfBgrWord.
std::uint32_t ColorRef(const PaletteEntry& e) { return BgrWord({e.R, e.G, e.B}); }

}  // namespace

// A null model means the node's data is not a palette of the right length: the error is shown here
// and the caller gets nullptr, so no window exists without a palette.
PaletteEditorWindow* PaletteEditorWindow::Create(EditorHost& host, TTreeNode* node) {
  std::unique_ptr<TMHWPalette> palette = TMHWPalette::Create(node);
  if (!palette) {
    ShowError(kMsgPaletteLength);
    return nullptr;
  }
  return new PaletteEditorWindow(host, node, std::move(palette));
}

// palette_ is never null after this, and every method dereferences it without a check.
PaletteEditorWindow::PaletteEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWPalette> palette)
    : EditorWindow(host, node, kMsgPaletteCaption), palette_(std::move(palette)) {
  setObjectName("Form3");
  auto* outer = new QVBoxLayout(this);
  // With a fixed size constraint the window follows its layout's size hint, so a new column count
  // in PlaceSwatches also resizes the window.
  outer->setSizeConstraint(QLayout::SetFixedSize);

  swatchFrame_ = Make<QFrame>(this, "Bevel1");
  swatchFrame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* grid = new QGridLayout(swatchFrame_);
  swatchGrid_ = grid;
  // Close enough for the eight columns to fit the editors' area of a
  // 1,024 × 768 screen with the longer texts of some languages.
  grid->setHorizontalSpacing(4);
  // For each entry k the swatch is Panel(k+1), the menu PopupMenu(k+1), the title Label(k+1) and
  // the mode Label(k+17). Each lambda captures k by value, so every swatch and action reports its
  // own entry.
  for (int k = 0; k < 16; ++k) {
    auto* swatch = new Swatch(swatchFrame_);
    swatch->setObjectName(QString("Panel%1").arg(k + 1));
    swatch->setFixedSize(kSwatchSide, kSwatchSide);
    swatch->setFrameStyle(QFrame::Panel | QFrame::Raised);
    swatch->setAutoFillBackground(true);
    swatch->setFocusPolicy(Qt::StrongFocus);
    swatch->onClick = [this, k] { PanelClick(k); };
    panels_[k] = swatch;

    // Each action is added with empty text, and CambiaIdioma fills it later. CambiaIdioma relies
    // on actions()[mode] keeping the order in which the actions are added here.
    QMenu* menu = new QMenu(this);
    menu->setObjectName(QString("PopupMenu%1").arg(k + 1));
    for (int mode = 0; mode < 6; ++mode) {
      QAction* item = menu->addAction(QString());
      item->setObjectName(ItemName(k, mode));
      connect(item, &QAction::triggered, this, [this, k, mode] { SetMode(k, mode); });
    }
    menus_[k] = menu;
    swatch->onMenu = [menu](const QPoint& at) { menu->popup(at); };

    titles_[k] = MakeLabel(swatchFrame_, QString("Label%1").arg(k + 1).toLatin1().constData(), swatch);
    modes_[k] = MakeLabel(swatchFrame_, QString("Label%1").arg(k + 17).toLatin1().constData());
  }
  // The widgets are not in the grid until this call places them, even though columns_ already
  // starts at 8.
  PlaceSwatches(8);
  outer->addWidget(swatchFrame_);

  buttons_ = AddImportExportRow(ButtonRow(), MakeButtonRow());
  outer->addWidget(ButtonRow());
  connect(buttons_.okButton, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(buttons_.cancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
  SetCancelButton(buttons_.cancelButton);
  connect(buttons_.importButton, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(buttons_.exportButton, &QPushButton::clicked, this, [this] { Button4Click(); });

  // Colours and texts are filled first. SetModificado(false) comes last, so the window opens
  // unmodified.
  ColorPaneles();
  CambiaIdioma();
  SetModificado(false);
}

// Titles read messages kMsgColor0 + k (55..70) and menu items read kMsgMode0Item + mode
// (207..212). EtiqModos runs last because the new texts change the label widths that decide the
// column count.
void PaletteEditorWindow::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  for (int k = 0; k < 16; ++k) {
    titles_[k]->setText(MsgText(kMsgColor0 + k));
    for (int mode = 0; mode < 6; ++mode) menus_[k]->actions()[mode]->setText(MsgText(kMsgMode0Item + mode));
  }
  swatchFrame_->setToolTip(MsgText(kMsgEditColorsHint));
  buttons_.SetTexts();
  EtiqModos();
}

// Sets the Window role, which the swatch's auto-filled background paints. The mode labels are left
// alone.
void PaletteEditorWindow::ColorPaneles() {
  for (int k = 0; k < 16; ++k) {
    const PaletteEntry& e = palette_->Entries[static_cast<std::size_t>(k)];
    QPalette p = panels_[k]->palette();
    p.setColor(QPalette::Window, QColor(e.R, e.G, e.B));
    panels_[k]->setPalette(p);
  }
}

// Each label reads the Mode message, a space and the number; an entry with Mode 3 shows that
// message followed by " 3". A new text can change a column's width, so the base is asked to
// arrange again.
void PaletteEditorWindow::EtiqModos() {
  for (int k = 0; k < 16; ++k)
    modes_[k]->setText(MsgText(kMsgMode) + " " + QString::number(palette_->Entries[static_cast<std::size_t>(k)].Mode));
  ArrangeForContentWidth();
}

// All 48 widgets are removed before any is added, so no widget stays in a cell from the old
// layout. For example, with 4 columns entry 5 goes to row (5/4)×3 = 3 and column 1, with its title
// in row 4 and its mode in row 5. With 2 columns entry 15 starts at row 21.
void PaletteEditorWindow::PlaceSwatches(int columns) {
  columns_ = columns;
  for (int k = 0; k < 16; ++k)
    for (QWidget* w : {static_cast<QWidget*>(panels_[k]), static_cast<QWidget*>(titles_[k]), static_cast<QWidget*>(modes_[k])})
      swatchGrid_->removeWidget(w);
  // Each entry is a column of its swatch, its title and its mode.
  for (int k = 0; k < 16; ++k) {
    const int row = (k / columns) * 3;
    const int column = k % columns;
    swatchGrid_->addWidget(panels_[k], row, column, Qt::AlignHCenter);
    swatchGrid_->addWidget(titles_[k], row + 1, column, Qt::AlignHCenter);
    swatchGrid_->addWidget(modes_[k], row + 2, column, Qt::AlignHCenter);
  }
}

// needed(n) adds the margins and frame, the spacing between n columns, and the widest swatch,
// title or mode in each column. For example, with 20 pixels around, spacing 4 and every column 40
// wide, eight columns need 20 + 28 + 320 = 368. Two columns are used even when they do not fit,
// and the grid is rebuilt only when the count changes.
void PaletteEditorWindow::ArrangeForWidth(int width) {
  // Two rows of eight where they fit, else four rows of four, else eight
  // rows of two; each column as wide as its widest swatch, title or mode.
  const QMargins outer = ContentMargins();
  const QMargins inner = swatchGrid_->contentsMargins();
  const int around = outer.left() + outer.right() + inner.left() + inner.right() + 2 * swatchFrame_->frameWidth();
  const auto needed = [&](int columns) {
    int total = around + (columns - 1) * swatchGrid_->horizontalSpacing();
    for (int column = 0; column < columns; ++column) {
      int widest = kSwatchSide;
      // A column holds every columns-th entry: with 4 columns, column 1 holds entries 1, 5, 9 and
      // 13.
      for (int k = column; k < 16; k += columns)
        widest = std::max({widest, titles_[k]->sizeHint().width(), modes_[k]->sizeHint().width()});
      total += widest;
    }
    return total;
  };
  const int columns = needed(8) <= width ? 8 : needed(4) <= width ? 4 : 2;
  if (columns != columns_) PlaceSwatches(columns);
}

// Out-of-range entries are ignored. The dialog opens on the entry's current colour. Cancelling it
// returns nothing and leaves the entry and the modified flag as they were; the entry's Mode is
// never touched here.
void PaletteEditorWindow::PanelClick(int entry) {
  if (entry < 0 || entry > 15) return;
  PaletteEntry& e = palette_->Entries[static_cast<std::size_t>(entry)];
  const std::optional<std::uint32_t> chosen = CurrentPrompter().ChooseColor(ColorRef(e));
  if (!chosen) return;
  MarkModified();
  const ColourBytes c = BytesOfBgrWord(*chosen);
  e.R = c.R;
  e.G = c.G;
  e.B = c.B;
  ColorPaneles();
}

// Any out-of-range pair is ignored. Picking the mode an entry already has still marks the window
// modified.
void PaletteEditorWindow::SetMode(int entry, int mode) {
  if (entry < 0 || entry > 15 || mode < 0 || mode > 5) return;
  palette_->Entries[static_cast<std::size_t>(entry)].Mode = static_cast<std::uint8_t>(mode);
  MarkModified();
  EtiqModos();
}

// row comes back as the chosen filter's position: 1, the first filter of kMsgPalImportFilter,
// reads a JASC file, and any other value reads a bitmap's palette. A failed import shows the error
// for that kind and does not mark the window modified.
void PaletteEditorWindow::Button3Click() {
  DialogSpec spec;
  spec.filter = Msg(kMsgPalImportFilter);
  spec.defaultExt = "pal";
  int row = 1;
  const std::string path = ChooseOpenFile(Host().FileFolders(), spec, &row);
  if (path.empty()) return;
  const bool jasc = row == 1;
  const bool imported = jasc ? palette_->ImportJascPal(path) : palette_->ImportBitmapPalette(path);
  if (!imported) {
    ShowError(jasc ? kMsgPalFile : kMsgSixteenColours);
    return;
  }
  MarkModified();
  ColorPaneles();
  EtiqModos();
}

// The previous export path is offered as the file name. It is kept even when writing fails, and a
// failure shows the path with the writer's error text on a second line.
void PaletteEditorWindow::Button4Click() {
  DialogSpec spec;
  spec.filter = Msg(kMsgPalExportFilter);
  spec.defaultExt = "pal";
  spec.fileName = exportName_;
  const std::string path = ChooseSaveFile(Host().FileFolders(), spec);
  if (path.empty()) return;
  exportName_ = path;
  std::string error;
  if (!palette_->ExportJascPal(path, &error))
    ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {path}) + "\r\n" + error);
}

// The store succeeds exactly when Save does; no error string is passed to it.
bool PaletteEditorWindow::StoreModel() { return palette_->Save(nullptr); }

// Gives the host the changed palette node, so that windows drawing with this palette can redraw.
void PaletteEditorWindow::SendChangeNotice() { Host().CambioColorPaleta(NodeReference()); }

}  // namespace vespera::ui
