// The editor-window pattern on a small editor: the caption, OK and its
// store (image marked modified, notice sent), the close question and its
// three answers, a store that fails, and the updating flag.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/testing/TreeFixture.h"
#include "uikit/BoxHold.h"
#include "uikit/Controls.h"
#include "uikit/EditorWindow.h"
#include "uikit/WindowFit.h"
#include "uikit/testing/TestEditorHost.h"

namespace vespera::ui {
namespace {

using vespera::ui::testing::TestEditorHost;

constexpr int kPaletteCaption = 34;  // "Color palette -"

class CounterEditor : public EditorWindow {
 public:
  CounterEditor(EditorHost& host, TTreeNode* node) : EditorWindow(host, node, kPaletteCaption) {
    auto* ok = MakeButton(this, "Button1");
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    CambiaIdioma();
  }
  void Change() { MarkModified(); }
  void FillControls() {
    UpdatingScope updating(*this);
    MarkModified();
  }
  int stores = 0;
  bool storeFails = false;

 protected:
  bool StoreModel() override {
    if (storeFails) return false;
    ++stores;
    return true;
  }
  void SendChangeNotice() override { Host().CambioColorPaleta(NodeReference()); }
};

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    TTreeNode* module = vespera::ui::testing::Dir(tree, nullptr, "game");
    node = vespera::ui::testing::File(tree, module, "FILE.lut", {1, 2, 3});
    editor = static_cast<CounterEditor*>(host.Place(new CounterEditor(host, node)));
  }
  // The window is gone once its deferred deletion ran.
  bool Gone() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return editor.isNull();
  }

  TTreeModel tree;
  TTreeNode* node = nullptr;
  TestEditorHost host{tree};
  QPointer<CounterEditor> editor;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(EditorWindowTest, CaptionNamesTheNodeAndTheFrameShowsIt) {
  EXPECT_EQ(editor->windowTitle(), "Color palette - game:FILE.lut");
  EXPECT_EQ(editor->nodoAbierto(), node);
  LangMessages[kPaletteCaption] = "Tavolozza -";
  editor->CambiaIdioma();
  EXPECT_EQ(qobject_cast<QMdiSubWindow*>(editor->parentWidget())->windowTitle(), "Tavolozza - game:FILE.lut");
}

TEST_F(EditorWindowTest, OkStoresMarksTheImageSendsTheNoticeAndCloses) {
  editor->Change();
  editor->findChild<QPushButton*>("Button1")->click();
  EXPECT_TRUE(host.imageModified);
  EXPECT_EQ(host.notices, (std::vector<TestEditorHost::Notice>{{"palette", "game:FILE.lut"}}));
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(Gone());
}

TEST_F(EditorWindowTest, CloseQuestionAnswers) {
  const struct {
    Answer answer;
    int stores;
    bool closes;
  } cases[] = {{Answer::Yes, 1, true}, {Answer::No, 0, true}, {Answer::Cancel, 0, false}};
  for (const auto& c : cases) {
    if (!editor) editor = static_cast<CounterEditor*>(host.Place(new CounterEditor(host, node)));
    editor->Change();
    prompter.asked.clear();
    prompter.answers = {c.answer};
    host.imageModified = false;
    EXPECT_EQ(editor->CloseWindow(), c.closes);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompter.asked[0].text, "Color palette - game:FILE.lut\n\rSave changes?");
    EXPECT_EQ(host.imageModified, c.stores == 1);
    if (!c.closes) {
      EXPECT_EQ(editor->stores, 0);
      EXPECT_TRUE(editor->Modificado());
      EXPECT_FALSE(Gone());
    } else {
      EXPECT_TRUE(Gone());
    }
  }
}

TEST_F(EditorWindowTest, AnUnchangedWindowClosesWithoutAQuestion) {
  editor->FillControls();  // filling its own controls changes nothing
  EXPECT_FALSE(editor->Modificado());
  EXPECT_TRUE(editor->CloseWindow());
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(Gone());
}

TEST_F(EditorWindowTest, AStoreThatFailsKeepsTheWindowAndItsChanges) {
  editor->storeFails = true;
  editor->Change();
  editor->findChild<QPushButton*>("Button1")->click();  // OK
  prompter.answers = {Answer::Yes};
  EXPECT_FALSE(editor->CloseWindow());
  EXPECT_FALSE(Gone());
  EXPECT_TRUE(editor->Modificado());
  EXPECT_FALSE(host.imageModified);
  EXPECT_TRUE(host.notices.empty());
}

// While a box shows, the window is held: its buttons and menu commands
// refuse, it stores nothing and does not close; when the box closes it takes commands again
// with the keyboard where it was.
TEST_F(EditorWindowTest, BehindABoxTheWindowRunsNothingAndKeepsItsFocus) {
  auto* field = new QLineEdit(editor);
  field->setObjectName("Edit1");
  field->move(0, 40);
  field->show();
  editor->activateWindow();
  field->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), field);
  editor->Change();
  auto* ok = editor->findChild<QPushButton*>("Button1");
  auto* command = new QAction("Count", editor);
  int commands = 0;
  QObject::connect(command, &QAction::triggered, editor, [&] { ++commands; });
  prompter.whileShowing = [&] {
    EXPECT_FALSE(editor->isEnabled());
    ok->click();
    command->trigger();
    editor->OkClick();
    EXPECT_FALSE(editor->CloseWindow());
    EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(editor->parentWidget())->close());
  };
  ShowError(kPaletteCaption);
  prompter.whileShowing = nullptr;
  ASSERT_FALSE(Gone());
  EXPECT_EQ(editor->stores, 0);
  EXPECT_FALSE(host.imageModified);
  EXPECT_TRUE(editor->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(commands, 0) << "a menu command behind the box";
  command->trigger();
  EXPECT_EQ(commands, 1);
  ok->click();
  EXPECT_EQ(editor->stores, 1);
  EXPECT_TRUE(Gone());
}

// An editor whose Yes on close writes elsewhere instead of storing.
class ExportingEditor : public CounterEditor {
 public:
  using CounterEditor::CounterEditor;
  int exports = 0;
  bool exportWorks = true;

 protected:
  bool SaveOnClose() override {
    ++exports;
    return exportWorks;
  }
};

TEST_F(EditorWindowTest, YesOnCloseRunsTheWindowsOwnSaveInsteadOfTheStore) {
  for (const bool works : {false, true}) {
    QPointer<ExportingEditor> w = static_cast<ExportingEditor*>(host.Place(new ExportingEditor(host, node)));
    w->exportWorks = works;
    w->Change();
    prompter.answers = {Answer::Yes};
    EXPECT_EQ(w->CloseWindow(), works);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.isNull(), works);
    if (w) {
      EXPECT_EQ(w->exports, 1);
      EXPECT_EQ(w->stores, 0);
      EXPECT_TRUE(w->Modificado());
      delete w.data();
    }
    EXPECT_FALSE(host.imageModified);
    EXPECT_TRUE(host.notices.empty());
  }
}

// An editor whose controls need more room than the area offers: a button at
// its left edge and one at its bottom-right corner, around a wide field.
class WideEditor : public EditorWindow {
 public:
  WideEditor(EditorHost& host, TTreeNode* node, QSize content) : EditorWindow(host, node, kPaletteCaption) {
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    left = MakeButton(this, "ButtonLeft");
    left->setText("Left");
    auto* field = new QWidget(this);
    field->setMinimumSize(content);
    row->addWidget(left);
    row->addWidget(field);
    outer->addLayout(row);
    right = MakeButton(this, "ButtonRight");
    right->setText("A caption");
    outer->addWidget(right, 0, Qt::AlignRight);
    CambiaIdioma();
  }
  QPushButton* left;
  QPushButton* right;

 protected:
  bool StoreModel() override { return true; }
};

// The part of the area's viewport that lies on the screen, in viewport coordinates.
QRect VisibleRoom(QMdiArea& area) {
  const QRect viewport = area.viewport()->rect();
  return viewport & area.screen()->availableGeometry().translated(-area.viewport()->mapToGlobal(QPoint(0, 0)));
}

TEST_F(EditorWindowTest, AWindowLargerThanItsRoomOpensInsideItAndScrolls) {
  QMdiArea& area = host.Area();
  const QRect room = VisibleRoom(area);
  ASSERT_FALSE(room.isEmpty());
  const QSize sizes[] = {room.size() + QSize(400, 300), QSize(room.width() + 344, 80), QSize(80, room.height() + 81)};
  for (const QSize& content : sizes) {
    auto* wide = static_cast<WideEditor*>(host.Place(new WideEditor(host, node, content)));
    auto* frame = qobject_cast<QMdiSubWindow*>(wide->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(room.contains(frame->geometry())) << content.width() << "x" << content.height();
    // The left button is in view and a click aimed at it reaches it.
    const QPoint leftButton = wide->left->mapTo(area.viewport(), QPoint(2, 2));
    EXPECT_TRUE(room.contains(leftButton));
    EXPECT_EQ(area.viewport()->childAt(leftButton), wide->left);
    // The content scrolls to the button at the far corner, which keeps its whole caption.
    EXPECT_GE(wide->right->width(), wide->right->sizeHint().width());
    frame->close();
  }
}

TEST_F(EditorWindowTest, AFrameGrowsToTextsThatNeedMoreRoom) {
  auto* wide = static_cast<WideEditor*>(host.Place(new WideEditor(host, node, QSize(60, 40))));
  auto* frame = qobject_cast<QMdiSubWindow*>(wide->parentWidget());
  ASSERT_NE(frame, nullptr);
  const QSize before = frame->size();
  wide->right->setText(QString(60, QChar('W')));
  FitFrameToTexts(*frame);
  EXPECT_GT(frame->width(), before.width());
  EXPECT_GE(wide->right->width(), wide->right->sizeHint().width());
  EXPECT_TRUE(VisibleRoom(host.Area()).contains(frame->geometry()));
  // Shorter texts leave the frame as it is.
  const QSize grown = frame->size();
  wide->right->setText("x");
  FitFrameToTexts(*frame);
  EXPECT_EQ(frame->size(), grown);
}

// An editor with a button row under content of a given size.
class RowEditor : public EditorWindow {
 public:
  RowEditor(EditorHost& host, TTreeNode* node, QSize content) : EditorWindow(host, node, kPaletteCaption) {
    auto* outer = new QVBoxLayout(this);
    field = new QWidget(this);
    field->setMinimumSize(content);
    outer->addWidget(field);
    QHBoxLayout* buttons = MakeButtonRow();
    ok = MakeButton(ButtonRow(), "Button1");
    ok->setText("OK");
    buttons->addStretch(1);
    buttons->addWidget(ok);
    outer->addWidget(ButtonRow());
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    CambiaIdioma();
  }
  QWidget* field;
  QPushButton* ok;
  int stores = 0;

 protected:
  bool StoreModel() override {
    ++stores;
    return true;
  }
};

// True when `w` is shown whole inside `room` of `area`: nothing of it
// clipped by its ancestors (a scroll area's view, its frame, the area).
bool WholeIn(QWidget* w, QMdiArea& area, const QRect& room) {
  QRect shown = w->rect();
  QPoint offset(0, 0);
  for (const QWidget* p = w; p && p != &area; p = p->parentWidget()) {
    offset += p->pos();
    if (const QWidget* parent = p->parentWidget()) shown &= parent->rect().translated(-offset);
  }
  return w->isVisible() && shown == w->rect() &&
         room.contains(QRect(w->mapTo(area.viewport(), QPoint(0, 0)), w->size()));
}

// Content larger than the room scrolls; the button row below it does not:
// it stays whole at the window's bottom, and the window is no larger than
// the room. A longer text in the row makes its frame wider.
TEST_F(EditorWindowTest, TheButtonRowStaysInViewWhileTheContentScrolls) {
  QMdiArea& area = host.Area();
  const QRect room = VisibleRoom(area);
  const QSize sizes[] = {QSize(100, 60), room.size() + QSize(300, 200), QSize(80, room.height() + 150)};
  for (const QSize& content : sizes) {
    const std::string name = std::to_string(content.width()) + "x" + std::to_string(content.height());
    auto* w = static_cast<RowEditor*>(host.Place(new RowEditor(host, node, content)));
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(room.contains(frame->geometry())) << name;
    auto* scroll = w->findChild<QScrollArea*>("EditorScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isAncestorOf(w->ok)) << name;
    EXPECT_TRUE(WholeIn(w->ok, area, room)) << name;
    EXPECT_GT(w->ok->mapTo(w, QPoint(0, 0)).y(), scroll->geometry().bottom() - 1) << name << ": not below the content";
    // Scrolled to its end, the content moves and the row stays.
    const QPoint before = w->ok->mapTo(w, QPoint(0, 0));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    EXPECT_EQ(w->ok->mapTo(w, QPoint(0, 0)), before) << name;
    EXPECT_TRUE(WholeIn(w->ok, area, room)) << name;
    frame->close();
  }

  auto* w = static_cast<RowEditor*>(host.Place(new RowEditor(host, node, QSize(60, 40))));
  auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  const QSize narrow = frame->size();
  w->ok->setText(QString(50, QChar('W')));
  FitFrameToTexts(*frame);
  EXPECT_GT(frame->width(), narrow.width());
  EXPECT_GE(w->ok->width(), w->ok->sizeHint().width());
  EXPECT_TRUE(WholeIn(w->ok, area, room));
}

// A child window shown through ExecHeld holds its editor as a box does:
// OK, Cancel, a close and the editor's commands are refused while it
// shows, and the child itself takes its clicks and commands. A box the
// child shows holds the child as well. Afterwards everything is free again
// and the keyboard is back where it was.
TEST_F(EditorWindowTest, AChildWindowHoldsItsEditorAndABoxOverItHoldsTheChild) {
  auto* field = new QLineEdit(editor);
  field->move(0, 40);
  field->show();
  editor->activateWindow();
  field->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), field);
  editor->Change();
  int editorCommands = 0;
  auto* command = new QAction("Count", editor);
  QObject::connect(command, &QAction::triggered, editor, [&] { ++editorCommands; });

  QDialog* child = new QDialog(editor);
  child->setObjectName("Child");
  int childCommands = 0;
  auto* childCommand = new QAction("Child command", child);
  QObject::connect(childCommand, &QAction::triggered, child, [&] { ++childCommands; });
  bool checked = false;
  prompter.whileShowing = [&] {
    EXPECT_FALSE(child->isEnabled()) << "a box over the child holds it";
    childCommand->trigger();
  };
  QTimer::singleShot(0, child, [&] {
    checked = true;
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_TRUE(child->isEnabled()) << "the child is held by its own showing";
    editor->findChild<QPushButton*>("Button1")->click();
    editor->OkClick();
    command->trigger();
    EXPECT_FALSE(editor->CloseWindow());
    EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(editor->parentWidget())->close());
    EXPECT_FALSE(editor->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(editor.isNull());
    childCommand->trigger();
    ShowError(kPaletteCaption);
    EXPECT_TRUE(child->isEnabled()) << "the box over the child closed";
    child->reject();
  });
  ExecHeld(*child);
  prompter.whileShowing = nullptr;
  EXPECT_TRUE(checked);
  ASSERT_FALSE(Gone());
  EXPECT_EQ(editor->stores, 0);
  EXPECT_FALSE(host.imageModified);
  EXPECT_EQ(editorCommands, 0) << "an editor command ran under the child";
  EXPECT_EQ(childCommands, 1) << "the child's command ran behind its box, or not at all before it";
  EXPECT_TRUE(editor->isEnabled());
  // The child had the window system's focus: the editor's window keeps the
  // control for when it is active again.
  EXPECT_EQ(editor->window()->focusWidget(), field);
  editor->findChild<QPushButton*>("Button1")->click();
  EXPECT_EQ(editor->stores, 1);
  EXPECT_TRUE(Gone());
}

}  // namespace
}  // namespace vespera::ui
