// Window tests find a window's controls by their design names.
//
//   auto* edit = In<QLineEdit>(window, "Edit1");  // the test fails when there is none
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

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

}  // namespace vespera::ui::testing
