#include "uikit/EditorWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/tree/TreeModel.h"
#include "uikit/EditorHost.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

EditorWindow::EditorWindow(EditorHost& host, TTreeNode* node, int captionMessage, QWidget* parent)
    : QWidget(parent), host_(host), node_(node), captionMessage_(captionMessage) {}

EditorWindow::~EditorWindow() = default;

void EditorWindow::MarkModified() {
  if (!Updating()) modified_ = true;
}

std::string EditorWindow::NodeReference() const {
  if (!node_) return {};
  if (!node_->Parent()) return node_->Text();
  return node_->Parent()->Text() + ":" + node_->Text();
}

QString EditorWindow::CaptionText() const { return MsgText(captionMessage_) + " " + Latin1Text(NodeReference()); }

void EditorWindow::CambiaIdioma() { setWindowTitle(CaptionText()); }

bool EditorWindow::Store() {
  CommitEdits();
  if (!StoreModel()) return false;
  modified_ = false;
  host_.MarkImageModified();
  SendChangeNotice();
  return true;
}

void EditorWindow::OkClick() {
  // Behind an open box the window stores nothing and stays (BoxHold.h).
  if (BoxShowing()) return;
  if (Store()) CloseWindow();
}

void EditorWindow::CancelClick() { CloseWindow(); }

bool EditorWindow::CloseWindow() {
  if (BoxShowing()) return false;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) return frame->close();
  return close();
}

void EditorWindow::Redibuja(const std::string&) {}
void EditorWindow::RedibujaImagen(const std::string&) {}
void EditorWindow::RedibujaIcono(const std::string&) {}

namespace {

// Takes `widget`'s item out of `layout` or a layout inside it.
bool TakeOut(QLayout& layout, QWidget* widget) {
  for (int i = 0; i < layout.count(); ++i) {
    QLayoutItem* item = layout.itemAt(i);
    if (item->widget() == widget) {
      delete layout.takeAt(i);
      return true;
    }
    if (item->layout() && TakeOut(*item->layout(), widget)) return true;
  }
  return false;
}

// Runs `onResize` whenever the widget it watches (and belongs to) changes size.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QWidget& watched, std::function<void()> onResize) : QObject(&watched), onResize_(std::move(onResize)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) onResize_();
    return false;
  }

 private:
  std::function<void()> onResize_;
};

// The content with the button row below it: the wider of the two, their heights added.
QSize Stacked(QSize content, QSize row) {
  if (!row.isValid()) return content;
  return {std::max(content.width(), row.width()), content.height() + row.height()};
}

}  // namespace

QHBoxLayout* EditorWindow::MakeButtonRow() {
  if (!buttonRow_) {
    buttonRow_ = new QWidget(this);
    buttonRow_->setObjectName("ButtonRow");
    // A window narrower than its row shows its buttons in more lines.
    auto* row = new WrappingRow(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
  }
  return static_cast<QHBoxLayout*>(buttonRow_->layout());
}

void EditorWindow::MakeScrollable() {
  if (scroll_ || !layout()) return;
  const bool resized = testAttribute(Qt::WA_Resized);
  const QSize given = size();
  auto* content = new QWidget;
  content->setObjectName("EditorContent");
  QLayout* own = layout();
  // The button row leaves the content: it stays in view below it; so does
  // a menu bar above it.
  const bool row = buttonRow_ && TakeOut(*own, buttonRow_);
  menuBar_ = own->menuBar();
  own->setMenuBar(nullptr);
  // The layout moves with the controls it holds; the other child widgets
  // (none placed by hand but windows of their own) stay where they are.
  content->setLayout(own);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("EditorScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  // Only the controls take the keyboard, never the frame around them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(content);
  // Content that grows higher than the view gets a scroll bar beside it,
  // which takes width from the view: the controls are arranged again for
  // the view's width whenever it changes.
  new ResizeWatcher(*scroll_->viewport(), [this] { ArrangeForContentWidth(); });
  auto* wrapper = new QVBoxLayout(this);
  wrapper->setContentsMargins(0, 0, 0, 0);
  wrapper->setSpacing(0);
  wrapper->setMenuBar(menuBar_);
  wrapper->addWidget(scroll_, 1);
  if (row) {
    // Taken in again, the row comes last in the window's tab order, after
    // the controls that moved into the scroll area.
    buttonRow_->setParent(nullptr);
    buttonRow_->setParent(this);
    // The row keeps the margins it had at the content's sides and bottom.
    const QMargins m = own->contentsMargins();
    rowBox_ = new QHBoxLayout;
    rowBox_->setContentsMargins(m.left(), own->spacing() > 0 ? own->spacing() : m.top(), m.right(), m.bottom());
    own->setContentsMargins(m.left(), m.top(), m.right(), 0);
    rowBox_->addWidget(buttonRow_);
    wrapper->addLayout(rowBox_);
  }
  if (resized) resize(given);
}

QWidget* EditorWindow::MainControl() const {
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) return w;
  return nullptr;
}

QSize EditorWindow::ContentMinimumSize() const {
  if (!scroll_ || !scroll_->widget()) return layout() ? layout()->totalMinimumSize() : minimumSizeHint();
  return Stacked(Stacked(scroll_->widget()->minimumSizeHint(), rowBox_ ? rowBox_->minimumSize() : QSize()),
                 menuBar_ ? QSize(0, menuBar_->minimumSizeHint().height()) : QSize());
}

QSize EditorWindow::sizeHint() const {
  if (!scroll_ || !scroll_->widget()) return QWidget::sizeHint();
  // A window given a fixed size keeps it.
  return Stacked(Stacked(scroll_->widget()->sizeHint(), rowBox_ ? rowBox_->sizeHint() : QSize()),
                 menuBar_ ? QSize(0, menuBar_->sizeHint().height()) : QSize())
      .expandedTo(minimumSize())
      .boundedTo(maximumSize());
}

QSize EditorWindow::WantedSize() const {
  const QSize wanted = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
  return wanted.expandedTo(ContentMinimumSize()).expandedTo(minimumSize()).boundedTo(maximumSize());
}

void EditorWindow::FitToContents() {
  if (buttonRow_ && buttonRow_->layout()) {
    // The row's new size reaches the layout around it only through its item.
    buttonRow_->layout()->activate();
    buttonRow_->updateGeometry();
  }
  if (layout()) layout()->activate();
  if (scroll_ && scroll_->widget() && scroll_->widget()->layout()) scroll_->widget()->layout()->activate();
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    FitFrame(*frame, sizeHint().expandedTo(ContentMinimumSize()));
    return;
  }
  adjustSize();
}

void EditorWindow::ArrangeForWidth(int) {}

void EditorWindow::ArrangeForContentWidth() {
  // Before it is placed and shown the window wants its controls side by side.
  if (!scroll_ || !isVisible()) return;
  // The scroll area spans the window; its view is narrower by the vertical
  // scroll bar where the content is higher than the view (the bar shows,
  // and not only for a moment while the content is laid out: the content's
  // least height is more than the view's).
  const bool scrolls = scroll_->verticalScrollBar()->isVisibleTo(scroll_) && scroll_->widget() &&
                       scroll_->widget()->minimumSizeHint().height() > scroll_->height();
  ArrangeForWidth(width() - (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_) : 0));
}

QSize EditorWindow::ContentViewSize() const { return scroll_ ? scroll_->viewport()->size() : size(); }

QMargins EditorWindow::ContentMargins() const {
  const QLayout* own = scroll_ && scroll_->widget() ? scroll_->widget()->layout() : layout();
  return own ? own->contentsMargins() : QMargins();
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeForContentWidth();
}

void EditorWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ArrangeForContentWidth();
}

EditorWindow::EditsAnswer EditorWindow::AskAboutEdits() {
  CommitEdits();
  if (!modified_) return EditsAnswer::Unchanged;
  // The caption, a line feed, a carriage return and "Save changes?".
  const std::string question = CaptionText().toStdString() + "\n\r" + Msg(kMsgSaveChanges);
  switch (Confirm(captionMessage_, question, Buttons::YesNoCancel)) {
    case Answer::Yes: return SaveOnClose() ? EditsAnswer::Stored : EditsAnswer::NotStored;
    case Answer::No: return EditsAnswer::Kept;
    default: return EditsAnswer::Cancelled;
  }
}

EditorWindow::EditsAnswer EditorWindow::CloseAsked() {
  if (BoxShowing()) return EditsAnswer::Cancelled;
  const EditsAnswer answer = AskAboutEdits();
  if (answer == EditsAnswer::Cancelled || answer == EditsAnswer::NotStored) return answer;
  asked_ = true;
  const bool closed = CloseWindow();
  asked_ = false;
  return closed ? answer : EditsAnswer::Cancelled;
}

void EditorWindow::SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }

void EditorWindow::keyPressEvent(QKeyEvent* event) {
  const bool escape = event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (escape && cancelButton_ && cancelButton_->isEnabled() && cancelButton_->isVisible()) {
    event->accept();
    cancelButton_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  // A window never goes while a box shows: the box may be its own, and the
  // code that showed it goes on in the window when the box closes.
  if (BoxShowing()) {
    event->ignore();
    return;
  }
  if (asked_) {
    event->accept();
    return;
  }
  const EditsAnswer answer = AskAboutEdits();
  if (answer == EditsAnswer::Cancelled || answer == EditsAnswer::NotStored)
    event->ignore();
  else
    event->accept();
}

}  // namespace vespera::ui
