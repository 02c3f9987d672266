// The panel editor: creation, the redraw sequences, the canvas, storing and
// closing, the notices and the MPEG-2 background.
#include "objects/ui/TForm9.h"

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
#include "objects/ui/TForm13.h"
#include "uikit/EditorHost.h"
#include "uikit/ModelEditor.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Timer1's interval in milliseconds. Each tick calls frameRefresh(true) while a frame is shown and
// no drag is armed.
constexpr int kTimerInterval = 500;

// One source shared by every panel window and created on first use. Each window's renderer is
// pointed at it.
ModelPictureSource& PictureSource() {
  static ModelPictureSource source;
  return source;
}

// Copies the host's panel settings into the form TMHWPanel::Create takes, converting the
// background colour text with PanelBackgroundFromSetting.
PanelSettings SettingsOfPanels(const PanelEditorSettings& s) {
  PanelSettings p;
  p.RelativePositions = s.ElementRel;
  p.PanelWidth = s.PanelLarg;
  p.PanelHeight = s.PanelAlt;
  p.Background = PanelBackgroundFromSetting(s.PanelRGB);
  return p;
}

}  // namespace

TForm9* TForm9::Create(EditorHost& host, TTreeNode* node) {
  // The settings are read once, before the model opens, and the create lambda captures them by
  // reference.
  const PanelSettings settings = SettingsOfPanels(host.PanelSettings());
  return CreateOverModel(
      node, kMsgPanelCannotOpen,
      [&](TTreeNode* n, std::string* error) { return TMHWPanel::Create(n, settings, error); },
      [&](std::unique_ptr<TMHWPanel> panel) { return new TForm9(host, node, std::move(panel)); });
}

TForm9::TForm9(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWPanel> panel)
    : EditorWindow(host, node, kMsgPanelCaption), state_(std::make_unique<PanelEditorState>(std::move(panel))) {
  setObjectName("Form9");
  UpdatingScope updating(*this);
  preview_.Renderer().SetPictureSource(&PictureSource());
  screensWindow_ = std::make_unique<TForm13>();
  buildCanvasAndBar();

  const PanelEditorSettings settings = Host().PanelSettings();
  fillPalettes();
  CargaPaleta();
  // This is only a warning and the panel still opens. StoreModel refuses to save while the panel
  // is over the limit.
  if (settings.LimitPanelsWith183Widgets && OverWidgetLimit(Panel())) {
    CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok, kMsgOverWidgetLimit,
                          Msg(kMsgOverWidgetLimit) + "\r\n" + Msg(kMsgEraseSomeWidgets));
  }

  // The panel tab.
  const TMHWPanel& p = Panel();
  // Method numbers show their low 16 bits as four upper-case hex digits; for example 0x1A2B3 shows
  // as "A2B3".
  edit3_->setText(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(p.InitializationMethod) & 0xFFFF, 4)));
  edit4_->setText(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(p.RefreshMethod) & 0xFFFF, 4)));
  edit5_->setText(QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(p.FinalizationMethod) & 0xFFFF, 4)));
  edit6_->setText(Latin1Text(p.PanelClassName));
  // The list offers the icon-library files next to the node, each cut at its first dot; a file
  // "abc.x" appears as "abc".
  if (node && node->Parent())
    for (const TTreeNode* c = node->Parent()->GetFirstChild(); c; c = c->GetNextSibling())
      if (!c->IsDirectory() && FileTypeOfName(c->Text(), false) == kTypeIconLibrary)
        comboBox15_->addItem(Latin1Text(c->Text().substr(0, c->Text().find('.'))));
  comboBox15_->setCurrentIndex(-1);
  // No entry is chosen, and the edit text shows the panel's own library name even when it is not
  // in the list.
  comboBox15_->setEditText(Latin1Text(p.IconLibrary));
  // Languages 0 to 4 are valid. For any other value comboBox3 shows nothing, while comboBox7,
  // which picks the language drawn, falls back to 0.
  comboBox3_->setCurrentIndex(p.DefaultLanguage <= 4 ? p.DefaultLanguage : -1);
  comboBox7_->setCurrentIndex(p.DefaultLanguage <= 4 ? p.DefaultLanguage : 0);
  // Bit k of LanguageMask ticks the box for language k; mask 5 ticks languages 0 and 2.
  for (int k = 0; k < 5; ++k) languageBoxes_[static_cast<std::size_t>(k)]->setChecked(p.LanguageMask & (1 << k));
  comboBox14_->setCurrentIndex(0);

  // What the window shows besides the panel.
  checkBox15_->setChecked(p.RelativePositions);
  comboBox19_->addItem(MsgText(kMsgNothing));
  for (const std::string& still : StillFileList) comboBox19_->addItem(Latin1Text(still));
  comboBox19_->setCurrentIndex(0);
  edit7_->setText(QString::fromStdString(settings.PanelRGB));
  edit11_->setText(QString::fromStdString(settings.GridRGB));
  preview_.GridColour = PanelBackgroundFromSetting(settings.GridRGB);
  // The grid size is clamped to 1 to 10, and the grid can be switched on only when the size is
  // above 2.
  trackBar3_->setValue(std::clamp(settings.GridDimension, 1, 10));
  state_->Canvas().SetGrid(trackBar3_->value());
  checkBox14_->setChecked(settings.GridActivated && trackBar3_->value() > 2);
  checkBox14_->setEnabled(trackBar3_->value() > 2);

  fillFonts();
  fillScreens();
  fillElementList();
  MuestraDatosElemento();
  connectHandlers();
  CambiaIdioma();

  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  timer1_->setInterval(kTimerInterval);
  connect(timer1_, &QTimer::timeout, this, &TForm9::Timer1Timer);
  timer1_->start();

  // The first draw comes after every control is filled, and SetModificado(false) follows it so
  // that the set-up is not an edit.
  fullRedraw(true);
  refreshPasteButton();
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { refreshPasteButton(); });
  SetModificado(false);
}

TForm9::~TForm9() = default;

// --- redraw sequences ---

int TForm9::shownStyle() const { return std::max(comboBox9_->currentIndex(), 0); }
// With nothing chosen (-1), both this and the style above fall back to 0.
int TForm9::shownLanguage() const { return std::max(comboBox7_->currentIndex(), 0); }

void TForm9::render() {
  preview_.View.StyleIndex = shownStyle();
  preview_.View.Language = shownLanguage();
  // Icons are drawn only when an icon library is named.
  preview_.View.DrawIcons = !comboBox15_->currentText().isEmpty();
  preview_.Render(Panel(), state_->Canvas().Items(), palette_.entries);
}

void TForm9::reframe() {
  const int index = Selected();
  if (index < 0)
    preview_.ClearFrame();
  else
    preview_.Reframe(state_->Canvas().AbsoluteRect(index));
}

void TForm9::frameRefresh(bool advance) {
  preview_.GridShown = checkBox14_->isChecked();
  preview_.GridSize = trackBar3_->value();
  preview_.FrameRefresh(advance);
  showPicture();
}

void TForm9::fullRedraw(bool withReframe) {
  render();
  if (withReframe) reframe();
  frameRefresh(true);
}

void TForm9::showPicture() {
  const Raster24& picture = preview_.Picture();
  if (picture.Width() <= 0 || picture.Height() <= 0) return;
  image_ = QImage(picture.Row(0), picture.Width(), picture.Height(), picture.Width() * 3, QImage::Format_BGR888);
  if (image1_->size() != image_.size()) {
    // The whole panel in view, up to a size that still fits a small screen (it scrolls beyond).
    scroll_->setMinimumSize(std::min(image_.width(), 1024) + 2, std::min(image_.height(), 768) + 2);
  }
  image1_->SetImage(image_);
}

// --- the canvas ---

void TForm9::Image1MouseDown(int x, int y) {
  CommitEdits();
  PanelCanvas& canvas = state_->Canvas();
  const int before = canvas.Selected();
  // Press returns the position in the canvas's Items() that was hit, or -1, and the combo box is
  // set to that position.
  const int entry = canvas.Press(x, y);
  if (entry >= 0) {
    UpdatingScope updating(*this);
    comboBox2_->setCurrentIndex(entry);
    // Element data are reloaded only when the selection really changed, not when the selected
    // element is pressed again.
    if (canvas.Selected() != before) MuestraDatosElemento();
    preview_.Restore();
    reframe();
    frameRefresh(false);
  }
  updateCommandButtons();
  image1_->setCursor(Qt::ArrowCursor);
}

void TForm9::Image1MouseMove(int x, int y, bool leftButton) {
  PanelCanvas& canvas = state_->Canvas();
  // While the canvas is locked the pointer does nothing, not even the hint.
  if (canvas.Locked()) return;
  // The hint names the topmost element under the pointer.
  const int entry = canvas.EntryAt(x, y);
  QString hint;
  if (entry >= 0) {
    // An entry is a position in Items(); the element's index in the panel is Items()[entry].
    const int index = canvas.Items()[static_cast<std::size_t>(entry)];
    hint = MsgText(kMsgWidget) + " " + QString::number(index) + "  -  " + MsgText(kMsgNameLabel) + " " +
           Latin1Text(Panel().Elements[static_cast<std::size_t>(index)].Name);
  }
  if (image1_->toolTip() != hint) image1_->setToolTip(hint);
  // Without the left button, or with no drag armed, only the cursor shape follows what lies under
  // the pointer.
  if (!leftButton || canvas.Armed() == CanvasDrag::None) {
    switch (canvas.CursorAt(x, y)) {
      case CanvasCursor::ResizeVertical: image1_->setCursor(Qt::SizeVerCursor); break;
      case CanvasCursor::ResizeHorizontal: image1_->setCursor(Qt::SizeHorCursor); break;
      default: image1_->setCursor(Qt::ArrowCursor); break;
    }
    return;
  }
  // Drag returns false when nothing moved, and then nothing is redrawn or marked.
  if (!canvas.Drag(x, y)) return;
  // The picture follows the pointer: the panel is drawn again with the element where it now is.
  MarkModified();
  render();
  reframe();
  frameRefresh(false);
  UpdatingScope updating(*this);
  MuestraPosicion();
}

void TForm9::Image1MouseUp() {
  UpdatingScope updating(*this);
  state_->Canvas().Release();
  MuestraDatosElemento();
  image1_->setCursor(Qt::ArrowCursor);
}

void TForm9::Image1Key(int dx, int dy, bool resize) {
  CommitEdits();
  // When Nudge returns false there is no redraw and the window is not marked.
  if (!state_->Canvas().Nudge(dx, dy, resize)) return;
  MarkModified();
  render();
  reframe();
  frameRefresh(false);
  UpdatingScope updating(*this);
  MuestraPosicion();
}

void TForm9::Timer1Timer() {
  // Ticks are skipped when there is no frame and during an armed drag, since a drag redraws on
  // every move.
  if (!preview_.HasFrame() || state_->Canvas().Armed() != CanvasDrag::None) return;
  frameRefresh(true);
}

// --- storing and closing ---

bool TForm9::StoreModel() {
  // The widget limit is checked again at store time, because elements may have been added after
  // opening.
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

void TForm9::storeFailed(const std::string& error) {
  ShowError(kMsgPanelCannotStore, FormatMsg(kMsgPanelCannotStore, {error}));
}

void TForm9::closeEvent(QCloseEvent* event) {
  EditorWindow::closeEvent(event);
  // The timer stops only when the close goes through; a refused close leaves it running.
  if (event->isAccepted() && timer1_) timer1_->stop();
}

void TForm9::showEvent(QShowEvent* event) {
  EditorWindow::showEvent(event);
  shown_ = true;
  refreshPasteButton();
}

void TForm9::refreshPasteButton() {
  // The paste button is enabled only when the clipboard text holds elements. It is checked on show
  // and on every clipboard change.
  button9_->setEnabled(IsElementText(Latin1Bytes(QApplication::clipboard()->text())));
}

// --- notices from the main window ---

void TForm9::Redibuja(const std::string& name) {
  // Only a notice about the palette this window uses leads to a redraw.
  if (!palette_.Concerns(name)) return;
  // The palette in use is read again (the list may show a pick that did not load).
  vespera::CargaPaleta(Host().Tree(), palette_.item, palette_);
  fullRedraw(false);
}

void TForm9::RedibujaImagen(const std::string& name) {
  if (name.size() < 4) return;
  // The name's last four characters are replaced by ".rf4" and the result is lower-cased;
  // "Sky.BMP" becomes "sky.rf4". An element on the canvas whose first text matches causes one full
  // redraw.
  const std::string reference = AsciiLower(name.substr(0, name.size() - 4) + ".rf4");
  for (int index : state_->Canvas().Items()) {
    const TElemento& e = Panel().Elements[static_cast<std::size_t>(index)];
    if (AsciiLower(e.Texts[0]) == reference) {
      fullRedraw(false);
      return;
    }
  }
}

void TForm9::RedibujaIcono(const std::string& name) {
  // The notice names the library's file; the panel names it by its base name, maybe after a module.
  const std::string& library = Panel().IconLibrary;
  // The base name is everything after the last ':'; "mod:Icons" gives "Icons". It is compared
  // without case against the notice's name up to its first dot.
  const std::string base = library.substr(library.rfind(':') == std::string::npos ? 0 : library.rfind(':') + 1);
  if (base.empty() || AsciiLower(name.substr(0, name.find('.'))) != AsciiLower(base)) return;
  fullRedraw(false);
}

// --- the MPEG-2 background ---

void TForm9::BitBtn7Click() {
  UpdatingScope updating(*this);
  const auto show = [this](std::optional<Raster24> still) {
    if (still)
      preview_.SetBackground(std::move(*still));
    else
      preview_.ClearBackground();
    render();
    frameRefresh(false);
  };
  const std::string text = Latin1Bytes(comboBox19_->currentText());
  if (text.empty() || comboBox19_->currentText() == MsgText(kMsgNothing)) {
    show(std::nullopt);
    return;
  }
  // The still is decoded from the node's bytes; nothing goes through a file or the clipboard.
  const TTreeNode* still = FindNodeByFullName(Host().Tree().GetFirstNode(), text);
  // The error starts as the no-such-still message, which is used when the node is not found.
  // DecodeStillNode may replace it.
  std::string error = FormatMsg(kMsgNoSuchStill, {text});
  std::optional<Raster24> picture = still ? DecodeStillNode(still, &error) : std::nullopt;
  // Read before the picture is moved into show, which redraws either way; any error is shown after
  // the redraw.
  const bool decoded = picture.has_value();
  show(std::move(picture));
  if (!decoded) ShowError(kMsgBackgroundNotShown, FormatMsg(kMsgBackgroundNotShown, {error}));
}

}  // namespace vespera::ui
