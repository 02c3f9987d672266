// The command line of Vespera:
//   Vespera                     the main window
//   Vespera --open KIND FILE    the main window with FILE opened as firmware kind KIND (1..47)
//   Vespera --screenshot FILE   draws the main window once, saves it as FILE and ends
//                               (and each editor window opened by --edit as FILE-1, FILE-2 ...)
//   Vespera --open KIND FILE --edit PATH
//                               opens the file PATH ("module/file") of the image in its editor
//                               (--edit may be given more than once)
//   Vespera --help              prints the usage and ends
// The options combine: a screenshot of an opened image with its editors. A screenshot run
// is scripted: nobody is there to click, so its message boxes go to
// standard error, answered with their default button (StreamPrompter.h).
#pragma once

#include <QString>
#include <QStringList>

namespace vespera::ui {

struct StartOptions {
  bool help = false;
  bool usageError = false;  // an option without its values, or a kind outside 1..47
  QString openFile;
  int openKind = 0;
  QStringList editPaths;  // --edit, only with --open
  QString screenshotFile;

  bool Scripted() const { return !screenshotFile.isEmpty(); }
};

// The options of the program's arguments (the program name first; Qt's own
// options already taken out).
StartOptions ParseStartOptions(const QStringList& arguments);

// The usage text, ending with a line break.
const char* StartUsage();

// Names the application. No display name is set: on X11 and Wayland it would
// be appended to every window title ("Vespera - x.bin — Vespera").
void NameApplication();

}  // namespace vespera::ui
