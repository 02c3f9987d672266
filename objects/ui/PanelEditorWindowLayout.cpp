// The panel editor's controls: the canvas with the command bar below it,
// the three property tabs beside it, and OK and Cancel in the button row.
// In a window too narrow for the tabs beside the canvas, the tabs stand
// below it and the command bar becomes their first page; there a label
// too long for its field's row goes above the field. In a window too low
// for the bar below the canvas, the bar is the tabs' first page beside
// the canvas. When room is
// short the canvas and the pages scroll; the tabs, OK and Cancel stay in
// view. Every control has its design name; every field's label is its
// buddy.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "base/messages/MessageIds.h"
#include "objects/model/PanelProperties.h"
#include "objects/ui/CappedTextEdit.h"
#include "objects/ui/PanelCanvasView.h"
#include "objects/ui/PanelEditorWindow.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {

QComboBox* List(QWidget* parent, const char* name, bool editable = false) {
  auto* box = Make<QComboBox>(parent, name);
  box->setEditable(editable);
  if (editable) box->setInsertPolicy(QComboBox::NoInsert);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(6);
  return box;
}

QLineEdit* Field(QWidget* parent, const char* name, int maxLength, TypingLimit::Chars chars, int width = 0) {
  auto* field = Make<QLineEdit>(parent, name);
  LimitTyping(field, maxLength, chars);
  if (width > 0) field->setMaximumWidth(width);
  return field;
}

QSlider* Track(QWidget* parent, const char* name, int low, int high) {
  auto* slider = Make<QSlider>(parent, name);
  slider->setOrientation(Qt::Horizontal);
  slider->setRange(low, high);
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

// The canvas's scroll area. It wants the whole panel in view, up to a size
// that still fits a small screen, but it is the one part of the window that
// gives way when room is short: the tools, the property tabs and OK and
// Cancel keep their room and the canvas scrolls.
class CanvasScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const QSize canvas = widget() ? widget()->size() : QSize(0, 0);
    const int frame = 2 * frameWidth();
    return (canvas + QSize(frame, frame)).boundedTo(QSize(1024 + frame, 768 + frame)).expandedTo(minimumSizeHint());
  }
  QSize minimumSizeHint() const override { return QSize(160, 120); }
};

// A property page in a scroll area of its own: as wide as the page needs,
// as high as the room allows; the page scrolls when it is higher (and
// sideways, rather than being cut, in a window narrower than the page).
class PageScroll : public QScrollArea {
 public:
  PageScroll(QWidget* page, QWidget* parent) : QScrollArea(parent) {
    setObjectName(page->objectName() + "Scroll");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setWidget(page);
  }
  // The page's sizes as shown: polished, with the style's fonts and margins.
  QSize sizeHint() const override {
    widget()->ensurePolished();
    return Around(widget()->sizeHint());
  }
  QSize minimumSizeHint() const override {
    widget()->ensurePolished();
    return Around(QSize(widget()->minimumSizeHint().width(), std::min(widget()->minimumSizeHint().height(), 120)));
  }

 protected:
  // A page whose controls change (another type of widget shows other
  // fields) tells the tabs that its sizes changed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }

 private:
  // The page's size with room for the vertical scroll bar beside it.
  QSize Around(QSize page) const {
    return page + QSize(verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 2 * frameWidth());
  }
};

}  // namespace

QGroupBox* PanelEditorWindow::titledGroup(QWidget* parent, const char* name, int message) {
  auto* box = Make<QGroupBox>(parent, name);
  texts_.push_back({box, message});
  return box;
}

QLabel* PanelEditorWindow::labelledRow(QFormLayout* form, QWidget* field, const char* label, int message,
                                       QLayout* fieldRow) {
  QLabel* l = MakeLabel(field->parentWidget(), label, field);
  texts_.push_back({l, message});
  if (fieldRow)
    form->addRow(l, fieldRow);
  else
    form->addRow(l, field);
  return l;
}

void PanelEditorWindow::titledCheckBoxes(QWidget* parent, int firstNumber, int firstMessage,
                                         std::span<QCheckBox*> boxes) {
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const int offset = static_cast<int>(k);
    boxes[k] = Make<QCheckBox>(parent, QString("CheckBox%1").arg(firstNumber + offset).toLatin1().constData());
    texts_.push_back({boxes[k], firstMessage + offset});
  }
}

void PanelEditorWindow::buildCanvasAndBar() {
  auto* window = new QVBoxLayout(this);
  auto* outer = new QHBoxLayout;
  body_ = outer;
  window->addLayout(outer, 1);
  auto* left = new QVBoxLayout;
  left_ = left;
  outer->addLayout(left, 1);

  scroll_ = Make<CanvasScroll>(this, "ScrollBox1");
  canvasView_ = new PanelCanvasView(scroll_);
  scroll_->setWidget(canvasView_);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  // The canvas takes the room the tools leave, and only the canvas scrolls.
  left->addWidget(scroll_, 1);

  // The command bar. Its controls go into four columns, or into two (a
  // label or command and its field) where the bar must be narrow to stay
  // beside the tabs (arrangeForWidth).
  auto* bar = Make<QGroupBox>(this, "GroupBox8");
  barGrid_ = new QGridLayout(bar);
  screenCombo_ = List(bar, "ComboBox1");
  elementCombo_ = List(bar, "ComboBox2");
  QLabel* screenLabel = MakeLabel(bar, "Label2", screenCombo_);
  QLabel* elementLabel = MakeLabel(bar, "Label9", elementCombo_);
  texts_.push_back({screenLabel, kMsgShowScreen});
  texts_.push_back({elementLabel, kMsgSelectedWidget});
  gridSizeSlider_ = Track(bar, "TrackBar3", 1, 10);
  QLabel* gridLabel = MakeLabel(bar, "Label27", gridSizeSlider_);
  texts_.push_back({gridLabel, kMsgGridSize});
  drawGridCheck_ = Make<QCheckBox>(bar, "CheckBox14");
  texts_.push_back({drawGridCheck_, kMsgDrawGrid});

  createButton_ = MakeButton(bar, "Button3");
  texts_.push_back({createButton_, kMsgCreateWidget});
  newElementTypeCombo_ = List(bar, "ComboBox14");
  newElementTypeCombo_->setAccessibleName(QStringLiteral("Type of the new widget"));
  for (int t = 1; t <= kWidgetTypeCount; ++t) newElementTypeCombo_->addItem(WidgetTypeName(t));
  deleteButton_ = MakeButton(bar, "Button4");
  texts_.push_back({deleteButton_, kMsgEraseWidget});
  cloneButton_ = MakeButton(bar, "Button6");
  texts_.push_back({cloneButton_, kMsgCloneWidget});
  copyButton_ = MakeButton(bar, "Button8");
  pasteButton_ = MakeButton(bar, "Button9");
  moveToButton_ = MakeButton(bar, "Button7");
  texts_.push_back({moveToButton_, kMsgMoveToPosition});
  moveToCombo_ = List(bar, "ComboBox18");
  moveToCombo_->setAccessibleName(QStringLiteral("Position to move to"));

  relativePositionsCheck_ = Make<QCheckBox>(bar, "CheckBox15");
  texts_.push_back({relativePositionsCheck_, kMsgRelativePositions});
  lockButton_ = Make<QToolButton>(bar, "SpeedButton1");
  lockButton_->setCheckable(true);
  lockButton_->setText(QStringLiteral("Lock"));

  auto* background = titledGroup(bar, "GroupBox6", kMsgMpegBackground);
  auto* backgroundRow = new WrappingRow(background);
  backgroundRow_ = backgroundRow;
  backgroundCombo_ = List(background, "ComboBox19", true);
  backgroundCombo_->setAccessibleName(QStringLiteral("MPEG-2 background"));
  backgroundCombo_->setMinimumContentsLength(14);
  viewBackgroundButton_ = MakeButton(background, "BitBtn7");
  texts_.push_back({viewBackgroundButton_, kMsgViewBackground});
  backgroundRow->addWidget(backgroundCombo_, 1);
  backgroundRow->addWidget(viewBackgroundButton_);

  // clang-format off
  barCells_ = {
      // control                two columns    four columns
      {screenLabel,             {0, 0, 1},     {0, 0, 1}},
      {screenCombo_,            {0, 1, 1},     {0, 1, 1}},
      {elementLabel,            {1, 0, 1},     {0, 2, 1}},
      {elementCombo_,           {1, 1, 1},     {0, 3, 1}},
      {gridLabel,               {2, 0, 1},     {1, 0, 1}},
      {gridSizeSlider_,         {2, 1, 1},     {1, 1, 1}},
      {drawGridCheck_,          {3, 0, 2},     {1, 2, 2}},
      {relativePositionsCheck_, {4, 0, 2},     {4, 0, 2}},
      {lockButton_,             {5, 0, 2},     {4, 2, 2}},
      {createButton_,           {6, 0, 1},     {2, 0, 1}},
      {newElementTypeCombo_,    {6, 1, 1},     {2, 1, 1}},
      {deleteButton_,           {7, 0, 1},     {2, 2, 1}},
      {cloneButton_,            {7, 1, 1},     {2, 3, 1}},
      {copyButton_,             {8, 0, 1},     {3, 0, 1}},
      {pasteButton_,            {8, 1, 1},     {3, 1, 1}},
      {moveToButton_,           {9, 0, 1},     {3, 2, 1}},
      {moveToCombo_,            {9, 1, 1},     {3, 3, 1}},
      {background,              {10, 0, 2},    {5, 0, 4}},
  };
  // clang-format on
  placeBar(true);
  left->addWidget(bar);

  paletteNote_ = Make<QLabel>(this, "LabelPaletteNote");
  paletteNote_->setWordWrap(true);
  paletteNote_->setStyleSheet(QStringLiteral("color: #a00000"));
  paletteNote_->hide();
  left->addWidget(paletteNote_);

  propertyTabs_ = Make<QTabWidget>(this, "PageControl1");
  auto* tab1 = Make<QWidget>(propertyTabs_, "TabSheet1");
  auto* tab2 = Make<QWidget>(propertyTabs_, "TabSheet2");
  auto* tab3 = Make<QWidget>(propertyTabs_, "TabSheet3");
  buildPanelTab(tab1);
  buildLookTab(tab2);
  buildBehaviourTab(tab3);
  // Each property page scrolls on its own when the window is low.
  const std::array<QWidget*, 3> sheets = {tab1, tab2, tab3};
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    propertyPages_[k] = new PageScroll(sheets[k], propertyTabs_);
    propertyTabs_->addTab(propertyPages_[k], QString());
  }
  outer->addWidget(propertyTabs_);
  // A page shown for the first time may be wider than the one before: the
  // window takes the room it needs where the area has it. Below the canvas
  // (a narrow window) the pages scroll in the room there is, and the window
  // keeps the size it wants for a wider room.
  connect(propertyTabs_, &QTabWidget::currentChanged, this, [this] {
    if (!isVisible()) return;
    arrangeForWidth(width());
    if (!barPage_) FitToContents();
  });

  // OK and Cancel below the canvas and the tabs, always in view.
  QHBoxLayout* buttons = MakeButtonRow();
  okButton_ = MakeButton(ButtonRow(), "Button1");
  texts_.push_back({okButton_, kMsgOk});
  cancelButton_ = MakeButton(ButtonRow(), "Button2");
  texts_.push_back({cancelButton_, kMsgCancel});
  okButton_->setDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  window->addWidget(ButtonRow());
}

void PanelEditorWindow::placeBar(bool wide) {
  barWide_ = wide;
  const bool single = !wide && barSingle_;
  backgroundRow_->SetWrapping(single);
  for (const BarCell& cell : barCells_) barGrid_->removeWidget(cell.control);
  // In one column the controls follow each other as in two, row by row.
  std::vector<const BarCell*> order;
  for (const BarCell& cell : barCells_) order.push_back(&cell);
  std::stable_sort(order.begin(), order.end(), [](const BarCell* a, const BarCell* b) {
    return std::pair(a->narrow.row, a->narrow.column) < std::pair(b->narrow.row, b->narrow.column);
  });
  int line = 0;
  for (const BarCell* cell : order) {
    const BarCell::Place at = single ? BarCell::Place{line++, 0, 1} : wide ? cell->wide : cell->narrow;
    // A control over two columns (the lock) keeps its own width.
    const Qt::Alignment align = qobject_cast<QToolButton*>(cell->control) ? Qt::AlignLeft : Qt::Alignment();
    barGrid_->addWidget(cell->control, at.row, at.column, 1, at.columns, align);
  }
  // A last empty column takes what width is left over (in one column, the column).
  const int last = single ? 0 : wide ? 4 : 2;
  for (int column = 0; column <= 4; ++column) barGrid_->setColumnStretch(column, column == last ? 1 : 0);
}

void PanelEditorWindow::placeBarPage(bool inTabs) {
  if (inTabs == (barPage_ != nullptr)) return;
  QWidget* bar = barGrid_->parentWidget();
  // A page moving in or out is no page the user chose: the window keeps the
  // size it was given (FitToContents follows only the user's choice).
  const QSignalBlocker quiet(propertyTabs_);
  if (inTabs) {
    left_->removeWidget(bar);
    barPage_ = new PageScroll(bar, propertyTabs_);
    // The page shown stays the one shown.
    propertyTabs_->insertTab(0, barPage_, QString());
  } else {
    propertyTabs_->removeTab(propertyTabs_->indexOf(barPage_));
    barPage_->takeWidget();
    barPage_->deleteLater();
    barPage_ = nullptr;
    left_->insertWidget(1, bar);
    bar->show();
  }
  setTabTexts();
}

void PanelEditorWindow::setTabTexts() {
  const int captions[] = {kMsgPanelTab, kMsgVisualWidgetTab, kMsgOtherWidgetTab};
  for (std::size_t k = 0; k < propertyPages_.size(); ++k)
    propertyTabs_->setTabText(propertyTabs_->indexOf(propertyPages_[k]), MsgText(captions[k]));
  // The bar's page is named after the main window's Edit menu.
  if (barPage_)
    propertyTabs_->setTabText(propertyTabs_->indexOf(barPage_),
                              QString::fromStdString(Host().CommandCaption("Edicin1")).remove('&'));
}

void PanelEditorWindow::arrangeForWidth(int width) {
  // The pages are measured with every label beside its field, and before
  // the window is placed it wants them so, the tabs beside the canvas and
  // the bar in four columns.
  wrapPageForms(false);
  QLayout* top = body_ && body_->parentWidget() ? body_->parentWidget()->layout() : nullptr;
  if (!isVisible() || !top) return;
  QWidget* bar = barGrid_->parentWidget();
  if (barWidths_[0] == 0) {
    // The bar's least size in two and in four columns, for the texts shown.
    const bool wide = barWide_;
    const bool single = std::exchange(barSingle_, false);
    // Measured with the groups' whole titles.
    for (QGroupBox* box : findChildren<QGroupBox*>()) LetTitleShorten(*box, false);
    for (const bool w : {false, true}) {
      placeBar(w);
      barWidths_[w ? 1 : 0] = bar->minimumSizeHint().width();
      barHeights_[w ? 1 : 0] = bar->minimumSizeHint().height();
    }
    barSingle_ = single;
    placeBar(wide);
  }
  // Side by side they need the canvas column's least width, the tabs'
  // (without the bar's page), the room between them, the margins around,
  // and a scroll bar the window may show when it is low.
  const QMargins m = top->contentsMargins();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int around = m.left() + m.right() + body_->spacing() + scrollBar;
  int pages = 0;
  int allPages = 0;
  for (int i = 0; i < propertyTabs_->count(); ++i) {
    const int least = propertyTabs_->widget(i)->minimumSizeHint().width();
    allPages = std::max(allPages, least);
    if (propertyTabs_->widget(i) != barPage_) pages = std::max(pages, least);
  }
  const int tabs = propertyTabs_->minimumSizeHint().width() - allPages + pages;
  const QSize canvas = scroll_->minimumSizeHint();
  const auto fitsBeside = [&](bool wide) { return std::max(canvas.width(), barWidths_[wide ? 1 : 0]) + tabs + around <= width; };
  // Below the canvas the bar needs the canvas's least height and its own
  // in the height the window shows; where it has not, it becomes the
  // first page of the tabs, which scroll on their own.
  const int shownHeight = ContentViewSize().height() - m.top() - m.bottom();
  const int note = paletteNote_->isVisibleTo(this) ? paletteNote_->sizeHint().height() + left_->spacing() : 0;
  const auto fitsBelowCanvas = [&](bool wide) {
    return canvas.height() + left_->spacing() + barHeights_[wide ? 1 : 0] + note <= shownHeight;
  };
  const bool beside = fitsBeside(true) || fitsBeside(false);
  const bool barBeside = beside && ((fitsBeside(true) && fitsBelowCanvas(true)) || fitsBelowCanvas(false));
  // Below the canvas the bar is low where the width allows it; as a page of
  // the tabs it takes four columns where they fit beside the page's scroll bar.
  const int tabsWidth = beside ? width - canvas.width() - around : width;
  const bool wide = barBeside ? fitsBeside(true) && fitsBelowCanvas(true)
                              : barWidths_[1] + tabs - pages + scrollBar + (beside ? 0 : around) <= tabsWidth;
  // A page of the tabs below the canvas too narrow for two columns takes one.
  const bool single = !barBeside && !wide &&
                      barWidths_[0] + tabs - pages + scrollBar + (beside ? 0 : around) > tabsWidth;
  if (wide != barWide_ || single != barSingle_) {
    barSingle_ = single;
    placeBar(wide);
  }
  placeBarPage(!barBeside);
  // Below the canvas, in a window too narrow for a page, a label goes
  // above its field rather than the page being scrolled sideways.
  wrapPageForms(!beside);
  narrowLists(!beside);
  fitCaptions(!beside);
  // In a window so narrow that the bar takes one column, a group's title
  // may be longer than the group is wide.
  for (QGroupBox* box : findChildren<QGroupBox*>()) LetTitleShorten(*box, barSingle_ && !barWide_);
  const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (body_->direction() != direction) body_->setDirection(direction);
}

void PanelEditorWindow::wrapPageForms(bool wrap) {
  const auto policy = wrap ? QFormLayout::WrapLongRows : QFormLayout::DontWrapRows;
  // Rows of fields go on in a further line only so too, and the
  // coordinates stand one below the other.
  for (WrappingRow* row : fieldRows_) row->SetWrapping(wrap);
  placeCoordinates(wrap);
  for (QWidget* page : propertyPages_) {
    bool changed = false;
    for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
      changed = changed || form->rowWrapPolicy() != policy;
      form->setRowWrapPolicy(policy);
    }

    // A page not shown now (or never) does not pass a change of its
    // controls' sizes on to its layouts, and one never shown holds the
    // sizes its controls had before their texts were set: they are taken
    // again, so that the page is measured as it will show.
    if (changed || !page->isVisible()) RefreshSizeHints(*page);
  }
}

void PanelEditorWindow::fitCaptions(bool narrow) {
  // Wider than this, a caption goes on in further lines in a narrow window.
  constexpr int kLongCaption = 150;
  const auto fit = [&](QAbstractButton* button, const QString& caption) {
    if (!narrow) {
      button->setText(caption);
      return;
    }
    // Part by part (a part ends after a blank or a slash), a line as long
    // as the width allows (a longer part alone).
    const QFontMetrics metrics = button->fontMetrics();
    QStringList parts;
    QString part;
    for (const QChar c : caption) {
      part += c;
      if (c == ' ' || c == '/') parts.push_back(std::exchange(part, QString()));
    }
    if (!part.isEmpty()) parts.push_back(part);
    QString text;
    QString line;
    for (const QString& next : parts) {
      if (!line.isEmpty() && metrics.horizontalAdvance((line + next).trimmed()) > kLongCaption) {
        text += line.trimmed() + '\n';
        line.clear();
      }
      line += next;
    }
    button->setText(text + line.trimmed());
  };
  for (const auto& [widget, message] : texts_)
    if (auto* check = qobject_cast<QCheckBox*>(widget)) fit(check, MsgText(message));
  fit(lockButton_, MsgText(kMsgLockWidget));
}

void PanelEditorWindow::placeCoordinates(bool narrow) {
  for (std::size_t i = 0; i < coordinateRows_.size(); ++i) {
    const int k = static_cast<int>(i);
    for (int part = 0; part < 3; ++part) {
      QWidget* w = coordinateRows_[i][static_cast<std::size_t>(part)];
      coordinateGrid_->removeWidget(w);
      coordinateGrid_->addWidget(w, narrow ? k : k % 2, narrow ? part : (k / 2) * 3 + part);
    }
  }
}

void PanelEditorWindow::narrowLists(bool narrow) {
  // Few enough for a page of a window as narrow as the editors' area of a
  // small screen.
  constexpr int kNarrowLength = 6;
  constexpr char kDesignLength[] = "vesperaDesignLength";
  bool changed = false;
  for (QComboBox* list : findChildren<QComboBox*>()) {
    if (list->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon) continue;
    if (!list->property(kDesignLength).isValid()) list->setProperty(kDesignLength, list->minimumContentsLength());
    const int design = list->property(kDesignLength).toInt();
    const int length = narrow ? std::min(design, kNarrowLength) : design;
    if (list->minimumContentsLength() == length) continue;
    changed = true;
    list->setMinimumContentsLength(length);
    // A list keeps the least width it had first (Qt takes it once): the
    // narrow one is given as the list's own.
    list->setMinimumWidth(narrow ? list->sizeHint().width() : 0);
  }
  // The pages not shown pass the change on to the tabs only so.
  if (changed) RefreshSizeHints(*propertyTabs_);
}

void PanelEditorWindow::buildPanelTab(QWidget* tab) {
  auto* form = new QFormLayout(tab);
  initMethodEdit_ = Field(tab, "Edit3", 4, TypingLimit::Chars::Hex, 60);
  refreshMethodEdit_ = Field(tab, "Edit4", 4, TypingLimit::Chars::Hex, 60);
  finalMethodEdit_ = Field(tab, "Edit5", 4, TypingLimit::Chars::Hex, 60);
  classNameEdit_ = Field(tab, "Edit6", static_cast<int>(kMaxClassName), TypingLimit::Chars::Latin1, 100);
  iconLibraryCombo_ = List(tab, "ComboBox15", true);
  LimitTyping(iconLibraryCombo_->lineEdit(), static_cast<int>(kMaxElementName));
  labelledRow(form, initMethodEdit_, "Label1", kMsgInitMethod);
  labelledRow(form, refreshMethodEdit_, "Label6", kMsgRefreshMethod);
  labelledRow(form, finalMethodEdit_, "Label5", kMsgFinalMethod);
  labelledRow(form, classNameEdit_, "Label7", kMsgPanelClassName);
  labelledRow(form, iconLibraryCombo_, "Label10", kMsgIconLibraryLabel);

  auto* languages = titledGroup(tab, "GroupBox2", kMsgLanguages);
  // Three in a line, fewer in a narrow window.
  auto* languageRow = new WrappingRow(languages, 3);
  titledCheckBoxes(languages, 9, kMsgLanguage0, languageBoxes_);
  for (QCheckBox* box : languageBoxes_) languageRow->addWidget(box);
  form->addRow(languages);
  defaultLanguageCombo_ = List(tab, "ComboBox3");
  for (int k = 0; k < 5; ++k) defaultLanguageCombo_->addItem(QString::number(k));
  labelledRow(form, defaultLanguageCombo_, "Label8", kMsgDefaultLanguage);
  paletteCombo_ = List(tab, "ComboBox4");
  paletteCombo_->setMinimumContentsLength(16);
  labelledRow(form, paletteCombo_, "Label4", kMsgPaletteLabel);

  const auto colourBox = [&](const char* name, QLineEdit*& edit, const char* editName, QPushButton*& button,
                             const char* buttonName) {
    auto* box = Make<QGroupBox>(tab, name);
    auto* line = new QHBoxLayout(box);
    edit = Make<QLineEdit>(box, editName);
    LimitTyping(edit, 6, TypingLimit::Chars::Hex);
    edit->setMaximumWidth(80);
    button = MakeButton(box, buttonName);
    texts_.push_back({button, kMsgSelectColour});
    line->addWidget(edit);
    line->addWidget(button);
    form->addRow(box);
    return box;
  };
  QGroupBox* backgroundColour = colourBox("GroupBox7", backgroundColourEdit_, "Edit7", backgroundColourButton_, "Button10");
  texts_.push_back({backgroundColour, kMsgBackgroundColour});
  gridColourGroup_ = colourBox("GroupBox12", gridColourEdit_, "Edit11", gridColourButton_, "Button11");
  backgroundColourEdit_->setAccessibleName(QStringLiteral("Background colour (blue, green, red)"));
  gridColourEdit_->setAccessibleName(QStringLiteral("Grid colour (blue, green, red)"));
}

void PanelEditorWindow::buildLookTab(QWidget* tab) {
  auto* column = new QVBoxLayout(tab);
  auto* top = new QFormLayout;
  column->addLayout(top);
  elementTypeCombo_ = List(tab, "ComboBox10");
  for (int t = 1; t <= kWidgetTypeCount; ++t) elementTypeCombo_->addItem(WidgetTypeName(t));
  elementNameEdit_ = Field(tab, "Edit9", static_cast<int>(kMaxElementName), TypingLimit::Chars::Latin1);
  shownLanguageCombo_ = List(tab, "ComboBox7");
  for (int k = 0; k < 5; ++k) shownLanguageCombo_->addItem(QString::number(k));
  labelledRow(top, elementTypeCombo_, "Label25", kMsgWidgetType);
  labelledRow(top, elementNameEdit_, "Label3", kMsgWidgetName);
  labelledRow(top, shownLanguageCombo_, "Label11", kMsgShownLanguage);

  auto* coordinates = titledGroup(tab, "GroupBox1", kMsgWidgetCoordinates);
  auto* cgrid = new QGridLayout(coordinates);
  const char* editNames[4] = {"Edit12", "Edit13", "Edit14", "Edit15"};
  const char* labelNames[4] = {"Label14", "Label15", "Label17", "Label16"};
  const char* hexNames[4] = {"Label28", "Label29", "Label39", "Label36"};
  QLineEdit** edits[4] = {&xEdit_, &yEdit_, &widthEdit_, &heightEdit_};
  for (int i = 0; i < 4; ++i) {
    *edits[i] = Field(coordinates, editNames[i], 3, TypingLimit::Chars::Decimal, 50);
    QLabel* l = MakeLabel(coordinates, labelNames[i], *edits[i]);
    if (i < 2)
      l->setText(i == 0 ? QStringLiteral("X:") : QStringLiteral("Y:"));
    else
      texts_.push_back({l, i == 2 ? kMsgWidth : kMsgHeight});
    hexCorners_[static_cast<std::size_t>(i)] = Make<QLabel>(coordinates, hexNames[i]);
    hexCorners_[static_cast<std::size_t>(i)]->setToolTip(i % 2 == 0 ? QStringLiteral("X1, X2 in hexadecimal")
                                                                    : QStringLiteral("Y1, Y2 in hexadecimal"));
    coordinateRows_[static_cast<std::size_t>(i)] = {l, *edits[i], hexCorners_[static_cast<std::size_t>(i)]};
  }
  coordinateGrid_ = cgrid;
  placeCoordinates(false);
  column->addWidget(coordinates);

  // Font and size on one row (the size goes on below in a narrow window),
  // the alignment below.
  auto* font = titledGroup(tab, "GroupBox4", kMsgWidgetFont);
  auto* fontForm = new QFormLayout(font);
  fontNameCombo_ = List(font, "ComboBox11", true);
  LimitTyping(fontNameCombo_->lineEdit(), static_cast<int>(kMaxElementName));
  fontSizeCombo_ = List(font, "ComboBox12", true);
  LimitTyping(fontSizeCombo_->lineEdit(), 2, TypingLimit::Chars::Decimal);
  fontSizeCombo_->setMinimumContentsLength(3);
  alignmentCombo_ = List(font, "ComboBox16");
  for (int i = 0; i < 3; ++i) alignmentCombo_->addItem(QString());
  auto* fontRow = new WrappingRow;
  fontRow->SetWrapping(false);
  fieldRows_.push_back(fontRow);
  QLabel* sizeLabel = MakeLabel(font, "Label41", fontSizeCombo_);
  texts_.push_back({sizeLabel, kMsgSizeLabel});
  fontRow->addWidget(fontNameCombo_, 1);
  fontRow->addWidget(sizeLabel);
  fontRow->addWidget(fontSizeCombo_);
  labelledRow(fontForm, fontNameCombo_, "Label18", kMsgFontLabel, fontRow);
  labelledRow(fontForm, alignmentCombo_, "Label19", kMsgAlignment);
  column->addWidget(font);

  auto* style = titledGroup(tab, "GroupBox5", kMsgWidgetStyle);
  auto* styleForm = new QFormLayout(style);
  styleCombo_ = List(style, "ComboBox9");
  auto* styleButtons = new WrappingRow;
  styleButtons->SetWrapping(false);
  fieldRows_.push_back(styleButtons);
  styleButtons->addWidget(styleCombo_);
  newStyleButton_ = MakeButton(style, "BitBtn5");
  eraseStyleButton_ = MakeButton(style, "BitBtn6");
  styleButtons->addWidget(newStyleButton_);
  styleButtons->addWidget(eraseStyleButton_);
  labelledRow(styleForm, styleCombo_, "Label24", kMsgShownStyle, styleButtons);
  borderTypeCombo_ = List(style, "ComboBox13");
  for (int i = 0; i < 6; ++i) borderTypeCombo_->addItem(QString());
  labelledRow(styleForm, borderTypeCombo_, "Label12", kMsgBorderType);
  borderWidth1Slider_ = Track(style, "TrackBar1", 0, 15);
  borderWidth2Slider_ = Track(style, "TrackBar2", 0, 15);
  labelledRow(styleForm, borderWidth1Slider_, "Label13", kMsgBorderWidth1);
  borderWidth2Label_ = labelledRow(styleForm, borderWidth2Slider_, "Label30", kMsgBorderWidth2);
  auto* colours = new QHBoxLayout;
  const char* colourNames[3] = {"BitBtn4", "BitBtn3", "BitBtn2"};
  const char* colourTips[3] = {"Fill colour", "Border colour", "Text colour"};
  for (int i = 0; i < 3; ++i) {
    colourButtons_[static_cast<std::size_t>(i)] = MakeButton(style, colourNames[i]);
    colourButtons_[static_cast<std::size_t>(i)]->setAccessibleName(colourTips[i]);
    colourButtons_[static_cast<std::size_t>(i)]->setToolTip(colourTips[i]);
    colours->addWidget(colourButtons_[static_cast<std::size_t>(i)]);
  }
  labelledRow(styleForm, colourButtons_[0], "Label26", kMsgColours, colours);
  column->addWidget(style);

  visibilityButton_ = MakeButton(tab, "Button5");
  texts_.push_back({visibilityButton_, kMsgScreenVisibility});
  column->addWidget(visibilityButton_);

  auto* textRow = new QHBoxLayout;
  textKindLabel_ = Make<QLabel>(tab, "Label23");
  keyboardButton_ = MakeButton(tab, "BitBtn1");
  keyboardButton_->setText(QStringLiteral("abc..."));
  keyboardButton_->setToolTip(MsgText(kMsgVirtualKeyboard));
  textRow->addWidget(textKindLabel_);
  textRow->addStretch(1);
  textRow->addWidget(keyboardButton_);
  column->addLayout(textRow);
  auto* memo = new CappedTextEdit(static_cast<int>(kMaxElementText), tab);
  memo->setObjectName("Memo1");
  memo->setTabChangesFocus(true);
  // Three lines at least: with the button row below, the page then fits a
  // main window of 1,280 × 768 without scrolling.
  memo->setMinimumHeight(48);
  textMemo_ = memo;
  textChoiceCombo_ = List(tab, "ComboBox17", true);
  LimitTyping(textChoiceCombo_->lineEdit(), static_cast<int>(kMaxElementText));
  textNote_ = Make<QLabel>(tab, "LabelTextNote");
  textNote_->setWordWrap(true);
  textNote_->setStyleSheet(QStringLiteral("color: #a00000"));
  column->addWidget(textMemo_);
  column->addWidget(textChoiceCombo_);
  column->addWidget(textNote_);
  column->addStretch(1);
}

void PanelEditorWindow::buildBehaviourTab(QWidget* tab) {
  auto* column = new QVBoxLayout(tab);
  auto* form = new QFormLayout;
  column->addLayout(form);
  keyCombo_ = List(tab, "ComboBox8");
  for (int k = 0; k < kKeyEntries; ++k) keyCombo_->addItem(QString());
  methodEdit_ = Field(tab, "Edit8", 4, TypingLimit::Chars::Hex, 60);
  priorityCombo_ = List(tab, "ComboBox5");
  for (int p = 0; p < 16; ++p) priorityCombo_->addItem(QString::number(p));
  groupEdit_ = Field(tab, "Edit2", 2, TypingLimit::Chars::Hex, 40);
  positionCombo_ = List(tab, "ComboBox20", true);
  LimitTyping(positionCombo_->lineEdit(), 20);
  positionCombo_->setMinimumContentsLength(20);
  for (const std::string& name : PositionNames()) positionCombo_->addItem(QString::fromStdString(name));
  arrayIndexEdit_ = Field(tab, "Edit10", 2, TypingLimit::Chars::Hex, 40);
  variableEdit_ = Field(tab, "Edit1", static_cast<int>(kMaxElementName), TypingLimit::Chars::Latin1);
  nextPanelCombo_ = List(tab, "ComboBox6", true);
  LimitTyping(nextPanelCombo_->lineEdit(), static_cast<int>(kMaxElementName));
  nextPanelCombo_->setMinimumContentsLength(16);
  labelledRow(form, keyCombo_, "Label20", kMsgKey);
  labelledRow(form, methodEdit_, "Label42", kMsgWidgetMethod);
  labelledRow(form, priorityCombo_, "Label38", kMsgPriority);
  labelledRow(form, groupEdit_, "Label31", kMsgWidgetGroup);
  labelledRow(form, positionCombo_, "Label40", kMsgWidgetPosition);
  labelledRow(form, arrayIndexEdit_, "Label37", kMsgArrayIndex);
  labelledRow(form, variableEdit_, "Label21", kMsgVariable);
  labelledRow(form, nextPanelCombo_, "Label22", kMsgNextPanel);

  auto* status = titledGroup(tab, "GroupBox3", kMsgStatusBits);
  // Two in a line, one in a narrow window.
  auto* bits = new WrappingRow(status, 2);
  titledCheckBoxes(status, 1, kMsgStatusEnabled, statusBoxes_);
  for (QCheckBox* box : statusBoxes_) bits->addWidget(box);
  column->addWidget(status);
  column->addStretch(1);
}

}  // namespace vespera::ui
