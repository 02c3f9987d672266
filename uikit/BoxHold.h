// While a box or dialog of the prompter shows, the windows behind it are
// held: every editor window and every dialog of the program is disabled
// and the signals of their menu commands are blocked, so that none of
// their commands runs (a screen reader presses a button or a menu item
// through the accessibility interface, which no modal box stops); they are
// put back as they were when the box closes, with the keyboard focus where
// it was. Editor windows also refuse to close meanwhile (EditorWindow), so no
// window goes while a box of its own is open.
// A child window that an editor shows modally (the virtual keyboard, a
// search dialog, the screens window) is held for the same way: shown
// through ExecHeld, it counts as a box, so that its editor is never closed
// or stored under it; a box the child shows in turn holds the child too.
#pragma once

class QDialog;

namespace vespera::ui {

// Installs the hold as the prompter's box watcher; once, whoever calls it
// first (the program's start, the window tests' main).
void HoldWindowsWhileBoxesShow();

// Shows `child` modally (exec) while the windows behind it are held as
// behind a box; returns what exec returns.
int ExecHeld(QDialog& child);

}  // namespace vespera::ui
