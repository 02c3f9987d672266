// The program's application object: the last stop of an exception. Every
// event is delivered through notify(); an exception that a handler lets go
// ends there, as a message box through the Prompter that names its reason
// (message 690), instead of ending the program with the user's work. The
// handler's own clean-up (scope guards on busy flags and held commands) has
// run by then; nothing else is touched, the image stays as it is.
//
// It also keeps the C library's numbers in the "C" form, which Qt's start
// would set from the user's locale: the compilers, listings and files write
// and read reals with a point ("1.5"), never a comma.
#pragma once

#include <QApplication>
#include <string>

namespace vespera::ui {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The box of an exception that reached the event loop; `reason` is what it
// told, empty when it told nothing (message 691 then).
void ReportEscapedException(const std::string& reason);

}  // namespace vespera::ui
