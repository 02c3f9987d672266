// While a box or dialog of the prompter shows, the windows behind it are
// held: every editor window and every dialog of the program is disabled
// and the signals of their menu commands are blocked, so that none of
// their commands runs (a screen reader presses a button or a menu item
// through the accessibility interface, which no modal box stops); they are
// put back as they were when the box closes, with the keyboard focus where
// it was. Editor windows also refuse to close meanwhile (EditorWindow), so no
// window goes while a box of its own is open.
#pragma once

namespace vespera::ui {

// Installs the hold as the prompter's box watcher; once, whoever calls it
// first (the program's start, the window tests' main).
void HoldWindowsWhileBoxesShow();

}  // namespace vespera::ui
