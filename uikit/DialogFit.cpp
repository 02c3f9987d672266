#include "uikit/DialogFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <vector>

namespace vespera::ui {

namespace {

constexpr char kScrollName[] = "DialogScroll";
// The characters a list made narrower still shows of its current item.
constexpr int kNarrowListCharacters = 16;

// A part kept in view above the scrolled content: a tool bar or a menu bar.
bool IsTopBar(QLayoutItem* item) {
  QWidget* w = item->widget();
  return w && (qobject_cast<QToolBar*>(w) || qobject_cast<QMenuBar*>(w));
}

// A part kept in view below it: a button box, a status bar, a button, or a
// row holding buttons only (and the stretches between them).
bool IsBottomRow(QLayoutItem* item) {
  const auto isButtons = [](QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QDialogButtonBox*>(w);
  };
  if (QWidget* w = item->widget()) return isButtons(w) || qobject_cast<QStatusBar*>(w);
  QLayout* row = item->layout();
  if (!row) return false;
  int buttons = 0;
  for (int i = 0; i < row->count(); ++i) {
    QLayoutItem* part = row->itemAt(i);
    if (part->spacerItem()) continue;
    if (!part->widget() || !isButtons(part->widget())) return false;
    ++buttons;
  }
  return buttons > 0;
}

// The widgets of a part taken out of the layout, the widget itself or the
// widgets of its row.
std::vector<QWidget*> WidgetsOf(QLayoutItem* item) {
  if (QWidget* w = item->widget()) return {w};
  std::vector<QWidget*> out;
  if (QLayout* row = item->layout())
    for (int i = 0; i < row->count(); ++i)
      if (QWidget* w = row->itemAt(i)->widget()) out.push_back(w);
  return out;
}

// Takes `item` into `box`: a row as a layout, anything else as a widget.
void AddPart(QBoxLayout& box, QLayoutItem* item) {
  if (QLayout* row = item->layout()) {
    box.addLayout(row);
    return;
  }
  box.addWidget(item->widget());
  delete item;
}

// The room a dialog's client area has on `room`: the frame around it takes
// its part. Before the window manager has framed the dialog its frame is
// not known yet: a title bar and borders of the style's size stand for it.
QSize ClientRoom(const QDialog& dialog, const QRect& room) {
  QSize frame = (dialog.frameGeometry().size() - dialog.size()).expandedTo(QSize(0, 0));
  if (frame.isNull() && !(dialog.windowFlags() & Qt::FramelessWindowHint)) {
    const int border = dialog.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &dialog);
    frame = QSize(2 * border, dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog) + 2 * border);
  }
  return (room.size() - frame).expandedTo(QSize(1, 1));
}

// The least size the dialog's controls need now.
QSize NeededSize(QDialog& dialog) {
  QLayout* layout = dialog.layout();
  if (!layout) return dialog.minimumSize();
  layout->invalidate();
  layout->activate();
  return layout->totalMinimumSize().expandedTo(dialog.minimumSize());
}

bool Fits(QSize needed, QSize room) { return needed.width() <= room.width() && needed.height() <= room.height(); }

// Lists as wide as their longest item (a file dialog's kinds) show only the
// start of their current item; their drop-down lists still show every item whole.
void LetListsNarrow(QDialog& dialog) {
  for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
    if (list->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) continue;
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (list->minimumContentsLength() == 0) list->setMinimumContentsLength(kNarrowListCharacters);
  }
}

class DialogFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Once the dialog's own show handling (which may set its texts and
    // place it) is done.
    if (event->type() != QEvent::ShowToParent || !watched->isWidgetType()) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || dialog->windowType() == Qt::Popup) return false;
    // A dialog is shown on the screen of the window it belongs to (where
    // it is centred); before it is placed its own may still be another.
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    if (const QScreen* screen = owner->screen()) FitDialog(*dialog, screen->availableGeometry());
    return false;
  }
};

}  // namespace

void FitDialogsWhenShown() {
  static QPointer<DialogFitter> fitter;
  if (fitter || !qApp) return;
  fitter = new DialogFitter(qApp);
  qApp->installEventFilter(fitter);
}

bool MakeDialogScrollable(QDialog& dialog) {
  auto* own = qobject_cast<QBoxLayout*>(dialog.layout());
  if (!own || own->direction() != QBoxLayout::TopToBottom) return false;
  if (dialog.findChild<QScrollArea*>(kScrollName, Qt::FindDirectChildrenOnly)) return false;
  int first = 0;
  while (first < own->count() && IsTopBar(own->itemAt(first))) ++first;
  std::vector<int> rows;  // from the last
  for (int i = own->count() - 1; i >= first; --i) {
    QLayoutItem* item = own->itemAt(i);
    if (item->spacerItem()) continue;
    if (!IsBottomRow(item)) break;
    rows.push_back(i);
  }
  std::vector<QLayoutItem*> bottom;
  for (int i : rows) bottom.insert(bottom.begin(), own->takeAt(i));
  std::vector<QLayoutItem*> top;
  for (int i = 0; i < first; ++i) top.push_back(own->takeAt(0));

  const QMargins m = own->contentsMargins();
  const int spacing = own->spacing();
  QWidget* menu = own->menuBar();
  own->setMenuBar(nullptr);
  own->setContentsMargins(m.left(), top.empty() ? m.top() : 0, m.right(), bottom.empty() ? m.bottom() : 0);
  auto* content = new QWidget;
  content->setObjectName("DialogContent");
  content->setLayout(own);
  auto* scroll = new QScrollArea(&dialog);
  scroll->setObjectName(kScrollName);
  scroll->setFrameShape(QFrame::NoFrame);
  // Only the controls take the keyboard, never the frame around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);

  auto* wrapper = new QVBoxLayout(&dialog);
  wrapper->setContentsMargins(0, 0, 0, 0);
  wrapper->setSpacing(0);
  wrapper->setMenuBar(menu);
  for (QLayoutItem* item : top) AddPart(*wrapper, item);
  wrapper->addWidget(scroll, 1);
  if (!bottom.empty()) {
    auto* rowBox = new QVBoxLayout;
    rowBox->setContentsMargins(m.left(), std::max(spacing, 0), m.right(), m.bottom());
    rowBox->setSpacing(std::max(spacing, 0));
    for (QLayoutItem* item : bottom) {
      // Taken in again, the rows come last in the dialog's tab order, after
      // the controls that moved into the scroll area.
      for (QWidget* w : WidgetsOf(item)) {
        const bool shown = !w->isHidden();
        w->setParent(nullptr);
        w->setParent(&dialog);
        if (shown) w->show();
      }
      AddPart(*rowBox, item);
    }
    wrapper->addLayout(rowBox);
  }
  // A dialog on the screen already does not show the parts it gained by itself.
  content->show();
  scroll->show();
  return true;
}

int DialogContentWidth(const QDialog& dialog) {
  const auto* scroll = dialog.findChild<const QScrollArea*>(kScrollName, Qt::FindDirectChildrenOnly);
  if (!scroll) return dialog.width();
  // The scroll bar's room is kept whether it shows or not, so that the
  // parts do not turn as it comes and goes.
  return scroll->width() - scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
}

void ContentRearranged(QDialog& dialog) {
  auto* scroll = dialog.findChild<QScrollArea*>(kScrollName, Qt::FindDirectChildrenOnly);
  QWidget* content = scroll && scroll->widget() ? scroll->widget() : &dialog;
  if (QLayout* own = content->layout()) {
    own->invalidate();
    own->activate();
  }
  // The scroll area sizes its content again when it is asked to lay itself out.
  if (content != &dialog) {
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
  }
}

void FitDialog(QDialog& dialog, const QRect& room) {
  const QSize space = ClientRoom(dialog, room);
  if (!Fits(NeededSize(dialog), space)) {
    LetListsNarrow(dialog);
    if (!Fits(NeededSize(dialog), space) && MakeDialogScrollable(dialog)) NeededSize(dialog);
  }
  const QSize size = dialog.size().boundedTo(space).expandedTo(dialog.minimumSize()).boundedTo(dialog.maximumSize());
  if (size != dialog.size()) dialog.resize(size);
  const QRect frame = dialog.frameGeometry();
  QRect r = frame;
  if (r.right() > room.right()) r.moveRight(room.right());
  if (r.bottom() > room.bottom()) r.moveBottom(room.bottom());
  if (r.left() < room.left()) r.moveLeft(room.left());
  if (r.top() < room.top()) r.moveTop(room.top());
  if (r.topLeft() != frame.topLeft()) dialog.move(dialog.pos() + (r.topLeft() - frame.topLeft()));
}

}  // namespace vespera::ui
