// The panel editor: creation, the redraw sequences, the canvas, storing and
// closing, the notices and the MPEG-2 background.
#include "objects/ui/PanelEditorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/ElementClipboard.h"
#include "objects/model/ImagePictureSource.h"
#include "objects/model/PanelBackground.h"
#include "objects/model/PanelProperties.h"
#include "objects/ui/PanelCanvasView.h"
#include "objects/ui/ScreenVisibilityDialog.h"
#include "uikit/EditorHost.h"
#include "uikit/ModelEditor.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Period in milliseconds of frameTimer_, whose ticks advance the selection frame.
constexpr int kTimerInterval = 500;

// One picture source, built on first use, serves the renderer of every panel window.
ModelPictureSource& PictureSource() {
  static ModelPictureSource source;
  return source;
}

// Copies the host's editor settings that the panel model needs; the background setting's text is
// parsed into a colour.
PanelSettings SettingsOfPanels(const PanelEditorSettings& s) {
  PanelSettings p;
  p.RelativePositions = s.ElementRel;
  p.PanelWidth = s.PanelLarg;
  p.PanelHeight = s.PanelAlt;
  p.Background = PanelBackgroundFromSetting(s.PanelRGB);
  return p;
}

}  // namespace

// The host's settings are read once, before the model is built. kMsgPanelCannotOpen is the message
// given for a node that does not open as a panel.
PanelEditorWindow* PanelEditorWindow::Create(EditorHost& host, TTreeNode* node) {
  const PanelSettings settings = SettingsOfPanels(host.PanelSettings());
  return CreateOverModel(
      node, kMsgPanelCannotOpen,
      [&](TTreeNode* n, std::string* error) { return TMHWPanel::Create(n, settings, error); },
      [&](std::unique_ptr<TMHWPanel> panel) { return new PanelEditorWindow(host, node, std::move(panel)); });
}

PanelEditorWindow::PanelEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWPanel> panel)
    : EditorWindow(host, node, kMsgPanelCaption), state_(std::make_unique<PanelEditorState>(std::move(panel))) {
  setObjectName("Form9");
  // The scope lasts the whole constructor, so filling each control below never writes into the
  // panel or marks it modified.
  UpdatingScope updating(*this);
  preview_.Renderer().SetPictureSource(&PictureSource());
  screensWindow_ = std::make_unique<ScreenVisibilityDialog>();
  buildCanvasAndBar();

  const PanelEditorSettings settings = Host().PanelSettings();
  fillPalettes();
  CargaPaleta();
  // This is only a warning and the window still opens; StoreModel refuses to store under the same
  // condition.
  if (settings.LimitPanelsWith183Widgets && OverWidgetLimit(Panel())) {
    CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok, kMsgOverWidgetLimit,
                          Msg(kMsgOverWidgetLimit) + "\r\n" + Msg(kMsgEraseSomeWidgets));
  }

  // The panel tab.
  const TMHWPanel& p = Panel();
  // Each method number is shown as four upper-case hexadecimal digits of its low 16 bits, so
  // 0x1A2B shows as 1A2B.
  initMethodEdit_->setText(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(p.InitializationMethod) & 0xFFFF, 4)));
  refreshMethodEdit_->setText(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(p.RefreshMethod) & 0xFFFF, 4)));
  finalMethodEdit_->setText(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(p.FinalizationMethod) & 0xFFFF, 4)));
  classNameEdit_->setText(Latin1Text(p.PanelClassName));
  // Only icon libraries in the same directory as the panel's node are offered, each named up to
  // its first dot, so a file Icons.ic is listed as Icons.
  if (node && node->Parent())
    for (const TTreeNode* c = node->Parent()->GetFirstChild(); c; c = c->GetNextSibling())
      if (!c->IsDirectory() && FileTypeOfName(c->Text(), false) == kTypeIconLibrary)
        iconLibraryCombo_->addItem(Latin1Text(c->Text().substr(0, c->Text().find('.'))));
  // Clearing the index first lets the panel's own library text show even when no sibling file has
  // that name.
  iconLibraryCombo_->setCurrentIndex(-1);
  iconLibraryCombo_->setEditText(Latin1Text(p.IconLibrary));
  // A DefaultLanguage above 4 leaves the default list empty but shows language 0.
  defaultLanguageCombo_->setCurrentIndex(p.DefaultLanguage <= 4 ? p.DefaultLanguage : -1);
  shownLanguageCombo_->setCurrentIndex(p.DefaultLanguage <= 4 ? p.DefaultLanguage : 0);
  // Bit k of LanguageMask checks box k, so a mask of 5 checks boxes 0 and 2.
  for (int k = 0; k < 5; ++k) languageBoxes_[static_cast<std::size_t>(k)]->setChecked(p.LanguageMask & (1 << k));
  newElementTypeCombo_->setCurrentIndex(0);

  // What the window shows besides the panel.
  relativePositionsCheck_->setChecked(p.RelativePositions);
  backgroundCombo_->addItem(MsgText(kMsgNothing));
  for (const std::string& still : StillFileList) backgroundCombo_->addItem(Latin1Text(still));
  backgroundCombo_->setCurrentIndex(0);
  backgroundColourEdit_->setText(QString::fromStdString(settings.PanelRGB));
  gridColourEdit_->setText(QString::fromStdString(settings.GridRGB));
  preview_.GridColour = PanelBackgroundFromSetting(settings.GridRGB);
  // The stored grid size is clamped to 1..10, and drawing the grid is offered only above 2: a size
  // of 2 leaves the box unchecked and disabled.
  gridSizeSlider_->setValue(std::clamp(settings.GridDimension, 1, 10));
  state_->Canvas().SetGrid(gridSizeSlider_->value());
  drawGridCheck_->setChecked(settings.GridActivated && gridSizeSlider_->value() > 2);
  drawGridCheck_->setEnabled(gridSizeSlider_->value() > 2);

  // The next-panel choices, before an element shows its own: the first
  // entry added to the empty list would become its text.
  for (const std::string& name : PanelReferences(Host().Tree().GetFirstNode())) nextPanelCombo_->addItem(Latin1Text(name));
  fillFonts();
  fillScreens();
  fillElementList();
  MuestraDatosElemento();
  connectHandlers();
  CambiaIdioma();

  frameTimer_ = new QTimer(this);
  frameTimer_->setObjectName("Timer1");
  frameTimer_->setInterval(kTimerInterval);
  connect(frameTimer_, &QTimer::timeout, this, &PanelEditorWindow::Timer1Timer);
  frameTimer_->start();

  // The first full render, with the frame placed. The clipboard connection then keeps Paste
  // enabled only while the clipboard holds an element.
  fullRedraw(true);
  refreshPasteButton();
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { refreshPasteButton(); });
  SetModificado(false);
}

PanelEditorWindow::~PanelEditorWindow() = default;

// --- redraw sequences ---

int PanelEditorWindow::shownStyle() const { return std::max(styleCombo_->currentIndex(), 0); }
int PanelEditorWindow::shownLanguage() const { return std::max(shownLanguageCombo_->currentIndex(), 0); }

// Icons are drawn only when an icon library name is present in the list's text.
void PanelEditorWindow::render() {
  preview_.View.StyleIndex = shownStyle();
  preview_.View.Language = shownLanguage();
  preview_.View.DrawIcons = !iconLibraryCombo_->currentText().isEmpty();
  preview_.Render(Panel(), state_->Canvas().Items(), palette_.entries);
}

// With no selection the frame is cleared; otherwise it surrounds the element's rectangle on the
// canvas.
void PanelEditorWindow::reframe() {
  const int index = Selected();
  if (index < 0)
    preview_.ClearFrame();
  else
    preview_.Reframe(state_->Canvas().AbsoluteRect(index));
}

// Timer1Timer and fullRedraw pass true, while the mouse and key handlers pass false.
void PanelEditorWindow::frameRefresh(bool advance) {
  preview_.GridShown = drawGridCheck_->isChecked();
  preview_.GridSize = gridSizeSlider_->value();
  preview_.FrameRefresh(advance);
  showPicture();
}

// The order matters: the panel is drawn first, then the frame is placed around the new picture,
// then the frame and grid are drawn and shown.
void PanelEditorWindow::fullRedraw(bool withReframe) {
  render();
  if (withReframe) reframe();
  frameRefresh(true);
}

void PanelEditorWindow::showPicture() {
  const Raster24& picture = preview_.Picture();
  if (picture.Width() <= 0 || picture.Height() <= 0) return;
  // This QImage constructor uses the preview's buffer without copying, with 3 bytes per pixel and
  // rows Width × 3 bytes apart. preview_ must keep that buffer while image_ shows it. An empty
  // picture returns earlier, so the canvas is never sized 0 × 0.
  image_ = QImage(picture.Row(0), picture.Width(), picture.Height(), picture.Width() * 3, QImage::Format_BGR888);
  const bool resized = canvasView_->size() != image_.size();
  canvasView_->SetImage(image_);
  // The canvas's scroll area wants the new size.
  if (resized) scroll_->updateGeometry();
}

// --- the canvas ---

void PanelEditorWindow::Image1MouseDown(int x, int y) {
  // Typed field values are committed before the press can change the selection they belong to.
  CommitEdits();
  PanelCanvas& canvas = state_->Canvas();
  const int before = canvas.Selected();
  // Press gives the position in the canvas's item list, which is also the element list's row, or
  // −1 on empty canvas; the element fields are refilled only when the selection really changed.
  const int entry = canvas.Press(x, y);
  if (entry >= 0) {
    UpdatingScope updating(*this);
    elementCombo_->setCurrentIndex(entry);
    if (canvas.Selected() != before) MuestraDatosElemento();
    preview_.Restore();
    reframe();
    frameRefresh(false);
  }
  updateCommandButtons();
  canvasView_->setCursor(Qt::ArrowCursor);
}

void PanelEditorWindow::Image1MouseMove(int x, int y, bool leftButton) {
  PanelCanvas& canvas = state_->Canvas();
  // While the canvas is locked there is no hint, no cursor change and no drag.
  if (canvas.Locked()) return;
  // The hint names the topmost element under the pointer.
  const int entry = canvas.EntryAt(x, y);
  QString hint;
  if (entry >= 0) {
    // entry is a position in Items(), and index is the element's number in Panel().Elements, shown
    // in the hint beside its name.
    const int index = canvas.Items()[static_cast<std::size_t>(entry)];
    hint = MsgText(kMsgWidget) + " " + QString::number(index) + "  -  " + MsgText(kMsgNameLabel) + " " +
           Latin1Text(Panel().Elements[static_cast<std::size_t>(index)].Name);
  }
  if (canvasView_->toolTip() != hint) canvasView_->setToolTip(hint);
  // Without a drag armed by a press, a move only sets the cursor for the edge band under the
  // pointer.
  if (!leftButton || canvas.Armed() == CanvasDrag::None) {
    switch (canvas.CursorAt(x, y)) {
      case CanvasCursor::ResizeVertical: canvasView_->setCursor(Qt::SizeVerCursor); break;
      case CanvasCursor::ResizeHorizontal: canvasView_->setCursor(Qt::SizeHorCursor); break;
      default: canvasView_->setCursor(Qt::ArrowCursor); break;
    }
    return;
  }
  // A drag that moved nothing returns here without redrawing or marking the window modified.
  if (!canvas.Drag(x, y)) return;
  // The picture follows the pointer: the panel is drawn again with the element where it now is.
  MarkModified();
  render();
  reframe();
  frameRefresh(false);
  // The scope keeps the refreshed position fields' change handlers from writing back into the
  // element.
  UpdatingScope updating(*this);
  MuestraPosicion();
}

void PanelEditorWindow::Image1MouseUp() {
  UpdatingScope updating(*this);
  // Release ends the drag; all the element's fields are then shown again, not just its position.
  state_->Canvas().Release();
  MuestraDatosElemento();
  canvasView_->setCursor(Qt::ArrowCursor);
}

void PanelEditorWindow::Image1Key(int dx, int dy, bool resize) {
  // Committing first lets Nudge work from values just typed into the position fields; a nudge that
  // changes nothing leaves the window unmodified.
  CommitEdits();
  if (!state_->Canvas().Nudge(dx, dy, resize)) return;
  MarkModified();
  render();
  reframe();
  frameRefresh(false);
  UpdatingScope updating(*this);
  MuestraPosicion();
}

void PanelEditorWindow::Timer1Timer() {
  // Ticks are skipped without a frame or during a drag, so the timer never redraws over the
  // picture the drag is drawing.
  if (!preview_.HasFrame() || state_->Canvas().Armed() != CanvasDrag::None) return;
  frameRefresh(true);
}

// --- storing and closing ---

bool PanelEditorWindow::StoreModel() {
  // With the limit setting on, storing is refused and false returned; the save's own error text
  // goes to storeFailed.
  if (Host().PanelSettings().LimitPanelsWith183Widgets && OverWidgetLimit(Panel())) {
    ShowError(kMsgTooManyWidgets, Msg(kMsgTooManyWidgets) + "\r\n" + Msg(kMsgEraseSomeWidgets));
    return false;
  }
  std::string error;
  if (!state_->Panel().Save(&error)) {
    storeFailed(error);
    return false;
  }
  return true;
}

void PanelEditorWindow::storeFailed(const std::string& error) {
  ShowError(kMsgPanelCannotStore, FormatMsg(kMsgPanelCannotStore, {error}));
}

void PanelEditorWindow::closeEvent(QCloseEvent* event) {
  EditorWindow::closeEvent(event);
  // The timer stops only when the close is accepted, so a refused close keeps the frame animating.
  if (event->isAccepted() && frameTimer_) frameTimer_->stop();
}

void PanelEditorWindow::showEvent(QShowEvent* event) {
  EditorWindow::showEvent(event);
  // The real width is known only once the window shows, so the property tabs are placed now and
  // again on every resize.
  arrangeForWidth(width());
  shown_ = true;
  refreshPasteButton();
}

void PanelEditorWindow::resizeEvent(QResizeEvent* event) {
  EditorWindow::resizeEvent(event);
  arrangeForWidth(width());
}

void PanelEditorWindow::refreshPasteButton() {
  // The clipboard's text is taken as Latin-1 bytes, and Paste is enabled only when those bytes
  // form an element's text.
  pasteButton_->setEnabled(IsElementText(Latin1Bytes(QApplication::clipboard()->text())));
}

// --- notices from the main window ---

void PanelEditorWindow::Redibuja(const std::string& name) {
  // Only a notice for the palette in use matters. A redraw without reframing is enough, because
  // the selection and its rectangle are unchanged.
  if (!palette_.Concerns(name)) return;
  // The palette in use is read again (the list may show a pick that did not load).
  vespera::CargaPaleta(Host().Tree(), palette_.item, palette_);
  fullRedraw(false);
}

void PanelEditorWindow::RedibujaImagen(const std::string& name) {
  // The notice's last four characters are replaced with .rf4 and compared, ignoring case, with
  // Texts[0] of each element on the shown screen: Logo.bmp matches logo.rf4. Names shorter than
  // four characters are ignored, and one match is enough for one redraw.
  if (name.size() < 4) return;
  const std::string reference = AsciiLower(name.substr(0, name.size() - 4) + ".rf4");
  for (int index : state_->Canvas().Items()) {
    const TElemento& e = Panel().Elements[static_cast<std::size_t>(index)];
    if (AsciiLower(e.Texts[0]) == reference) {
      fullRedraw(false);
      return;
    }
  }
}

void PanelEditorWindow::RedibujaIcono(const std::string& name) {
  // The notice names the library's file; the panel names it by its base name, maybe after a module.
  const std::string& library = Panel().IconLibrary;
  // A library named mod:icons gives the base icons, which matches a notice for Icons.ic. An empty
  // base, from no library or a name ending in a colon, never matches.
  const std::string base = library.substr(library.rfind(':') == std::string::npos ? 0 : library.rfind(':') + 1);
  if (base.empty() || AsciiLower(name.substr(0, name.find('.'))) != AsciiLower(base)) return;
  fullRedraw(false);
}

// --- the MPEG-2 background ---

void PanelEditorWindow::BitBtn7Click() {
  UpdatingScope updating(*this);
  const auto show = [this](std::optional<Raster24> still) {
    if (still)
      preview_.SetBackground(std::move(*still));
    else
      preview_.ClearBackground();
    render();
    frameRefresh(false);
  };
  const std::string text = Latin1Bytes(backgroundCombo_->currentText());
  // An empty choice or the Nothing item clears the background.
  if (text.empty() || backgroundCombo_->currentText() == MsgText(kMsgNothing)) {
    show(std::nullopt);
    return;
  }
  // The still is decoded from the node's bytes; nothing goes through a file or the clipboard.
  const TTreeNode* still = FindNodeByFullName(Host().Tree().GetFirstNode(), text);
  // error starts as the no-such-still message for a name not found, and DecodeStillNode receives
  // it when the node exists.
  std::string error = FormatMsg(kMsgNoSuchStill, {text});
  std::optional<Raster24> picture = still ? DecodeStillNode(still, &error) : std::nullopt;
  const bool decoded = picture.has_value();
  // The background is replaced or cleared before any error is shown, so a failed decode never
  // leaves the old still behind.
  show(std::move(picture));
  if (!decoded) ShowError(kMsgBackgroundNotShown, FormatMsg(kMsgBackgroundNotShown, {error}));
}

}  // namespace vespera::ui
