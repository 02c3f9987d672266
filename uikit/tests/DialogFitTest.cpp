// The fit of a dialog to a room smaller than its controls: the dialog is
// no larger than the room and lies on it; its tool bar stays above and its
// row of buttons below the content, which scrolls; the buttons still come
// last in the tab order. A dialog that fits is left as it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "uikit/DialogFit.h"

namespace vespera::ui {
namespace {

// A column: a tool bar, `fields` labelled fields, a row of OK and Cancel.
std::unique_ptr<QDialog> ColumnDialog(int fields) {
  auto dialog = std::make_unique<QDialog>();
  auto* column = new QVBoxLayout(dialog.get());
  auto* bar = new QToolBar(dialog.get());
  bar->setObjectName("Bar");
  bar->addAction("First");
  column->addWidget(bar);
  for (int i = 0; i < fields; ++i) {
    auto* field = new QLineEdit(dialog.get());
    field->setObjectName(QString("Field%1").arg(i));
    auto* label = new QLabel(QString("Field %1").arg(i), dialog.get());
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
  }
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const char* name : {"OK", "Cancel"}) {
    auto* button = new QPushButton(name, dialog.get());
    button->setObjectName(name);
    row->addWidget(button);
  }
  column->addLayout(row);
  return dialog;
}

// The widget after `w` in the tab order, skipping what takes no focus by Tab.
QWidget* NextByTab(QWidget* w) {
  for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
    if (n->focusPolicy() & Qt::TabFocus) return n;
  return nullptr;
}

TEST(DialogFit, ADialogTallerThanTheRoomScrollsWithItsBarAndButtonsInView) {
  std::unique_ptr<QDialog> dialog = ColumnDialog(20);
  const QRect screen = dialog->screen()->availableGeometry();
  const QRect room(screen.topLeft() + QPoint(10, 10), QSize(300, 200));
  dialog->move(room.topLeft() + QPoint(250, 150));
  dialog->show();
  FitDialog(*dialog, room);
  QApplication::processEvents();
  EXPECT_TRUE(room.contains(dialog->frameGeometry()))
      << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
  auto* scroll = dialog->findChild<QScrollArea*>("DialogScroll");
  ASSERT_NE(scroll, nullptr);
  for (const char* kept : {"Bar", "OK", "Cancel"}) {
    QWidget* w = dialog->findChild<QWidget*>(kept);
    ASSERT_NE(w, nullptr) << kept;
    EXPECT_FALSE(scroll->isAncestorOf(w)) << kept << " scrolls";
    EXPECT_TRUE(w->isVisible()) << kept;
    EXPECT_TRUE(dialog->rect().contains(QRect(w->mapTo(dialog.get(), QPoint(0, 0)), w->size()))) << kept;
  }
  EXPECT_TRUE(scroll->isAncestorOf(dialog->findChild<QWidget*>("Field19")));
  // Tab goes through the fields first, then to the buttons.
  EXPECT_EQ(NextByTab(dialog.get()), dialog->findChild<QWidget*>("Field0"));
  EXPECT_EQ(NextByTab(dialog->findChild<QWidget*>("Field19")), dialog->findChild<QWidget*>("OK"));
}

TEST(DialogFit, ADialogThatFitsIsLeftAsItIs) {
  std::unique_ptr<QDialog> dialog = ColumnDialog(3);
  dialog->show();
  const QSize before = dialog->size();
  FitDialog(*dialog, dialog->screen()->availableGeometry());
  EXPECT_EQ(dialog->findChild<QScrollArea*>("DialogScroll"), nullptr);
  EXPECT_EQ(dialog->size(), before);
}

}  // namespace
}  // namespace vespera::ui
