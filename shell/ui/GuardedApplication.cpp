#include "shell/ui/GuardedApplication.h"

#include <clocale>
#include <exception>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera::ui {

void ReportEscapedException(const std::string& reason) {
  // The box runs an event loop of its own: a second failure while it is
  // shown is not told again over it.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  try {
    const std::string told = reason.empty() ? Msg(kMsgUnknownErrorKind) : reason;
    ShowError(kMsgUnexpectedError, FormatMsg(kMsgUnexpectedError, {told}));
  } catch (...) {
    // Nothing more can be told.
  }
  reporting = false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  std::setlocale(LC_NUMERIC, "C");
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportEscapedException(e.what());
  } catch (...) {
    ReportEscapedException({});
  }
  return false;
}

}  // namespace vespera::ui
