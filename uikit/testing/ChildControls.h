// Window tests find a window's controls by their design names, the control
// the keyboard is in, and press buttons as a screen reader does.
//
//   auto* edit = In<QLineEdit>(window, "Edit1");  // the test fails when there is none
//   PressAccessibly(In<QPushButton>(window, "Button1"));
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

namespace vespera::ui::testing {

// The child of `w` named `name` of type T; nullptr, and a failed
// expectation naming it, when there is none.
template <class T>
T* In(QWidget* w, const char* name) {
  T* found = w->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}
template <class T>
T* In(QWidget& w, const char* name) {
  return In<T>(&w, name);
}

// The design name of the control that has the keyboard once `window`'s
// top-level window is active ("outside the window" when the focus is
// elsewhere); an editable list's text field answers for its list.
inline std::string FocusedControl(QWidget* window) {
  window->activateWindow();
  QApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !window->isAncestorOf(focus)) return "outside the window";
  if (auto* list = qobject_cast<QComboBox*>(focus->parentWidget()); list && static_cast<QWidget*>(list->lineEdit()) == focus) focus = list;
  return focus->objectName().toStdString();
}

// Presses `button` through its accessibility interface, as a screen reader
// does: no modal box stops that. The press is a short animated click; an
// event loop runs until it is over, as the loop of an open box would (so
// what the click deletes later goes then too). A disabled button refuses
// the press at once.
inline void PressAccessibly(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->actionInterface(), nullptr);
  QPointer<QAbstractButton> pressed = button;
  face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  const QDeadlineTimer deadline(10000);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!pressed || !pressed->isDown() || deadline.hasExpired()) loop.quit();
  });
  poll.start(10);
  loop.exec();
}

}  // namespace vespera::ui::testing
