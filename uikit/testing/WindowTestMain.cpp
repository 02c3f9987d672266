// One QApplication for every window test (offscreen platform), with the
// hold of the windows behind a box and the fit of dialogs that the program
// installs.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "uikit/BoxHold.h"
#include "uikit/DialogFit.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // As in the program: the windows behind a box run no command.
    vespera::ui::HoldWindowsWhileBoxesShow();
    // As in the program: every dialog fits the screen it is shown on.
    vespera::ui::FitDialogsWhenShown();
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "window_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
