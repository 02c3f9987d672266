// Every dialog of the program fits the screen it is shown on, whatever the
// language of its texts: a dialog (a window of its own: the rule designer,
// the print preview, the settings, a file dialog, a message box) is shown
// at most as large as the screen's available geometry, with its frame on
// it. A dialog whose controls need more room than that first lets its wide
// lists (combo boxes sized to their longest item) be narrower, and if that
// is not enough, its content scrolls: the tool bars at its top and the rows
// of buttons and the status bar at its bottom stay in view, everything
// between them goes into a scroll area.
// The rule runs each time a dialog is shown (FitDialogsWhenShown), once the
// dialog's own show handling is done, so that the texts it sets on showing
// count: its layout is run again for them first.
#pragma once

#include <QRect>

class QDialog;

namespace vespera::ui {

// Fits every dialog of the application when it is shown, as above; once,
// whoever calls it first (the program's start, the window tests' main).
void FitDialogsWhenShown();

// Fits `dialog` to `room`, the available geometry (global coordinates) of
// the screen it is shown on: its size, and its place.
void FitDialog(QDialog& dialog, const QRect& room);

// Puts the content of `dialog` between its top tool bars and its bottom
// rows of buttons into a scroll area (once), so that the dialog can be made
// smaller than its controls. False when its layout has no such parts to
// keep apart (it is not a column) or it is scrollable already.
bool MakeDialogScrollable(QDialog& dialog);

// The width of the view `dialog`'s content is shown in: the scroll area's
// less its vertical scroll bar once the dialog scrolls, else the dialog's
// own. A dialog that lays its parts out for its width reads it there.
int DialogContentWidth(const QDialog& dialog);

// After `dialog` arranged its parts anew (for its width): its layouts run
// again, and a scroll area around its content takes the content's new size.
void ContentRearranged(QDialog& dialog);

}  // namespace vespera::ui
