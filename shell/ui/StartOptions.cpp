/*
 * Turns the program's argument list into a StartOptions value, and also supplies the usage text
 * and the application name. Each option is looked up at its first occurrence, except --edit, which
 * is collected wherever it appears. A missing value or a bad kind sets usageError and does not
 * stop parsing.
 */
#include "shell/ui/StartOptions.h"

#include <QCoreApplication>

namespace vespera::ui {

StartOptions ParseStartOptions(const QStringList& arguments) {
  StartOptions o;
  o.help = arguments.contains("--help") || arguments.contains("-h");
  const qsizetype at = arguments.indexOf("--screenshot");
  if (at >= 0) {
    if (at + 1 < arguments.size())
      o.screenshotFile = arguments[at + 1];
    else
      o.usageError = true;
  }
  const qsizetype openAt = arguments.indexOf("--open");
  if (openAt >= 0) {
    bool number = false;
    // Two words must follow --open. With fewer than two, toInt is never called, number stays false
    // and usageError is set. For example, "Vespera --open 5" has openAt 1 and size 3, and 3 < 3
    // fails.
    o.openKind = openAt + 2 < arguments.size() ? arguments[openAt + 1].toInt(&number) : 0;
    if (!number || o.openKind < 1 || o.openKind > 47)
      o.usageError = true;
    else
      o.openFile = arguments[openAt + 2];
  }
  for (qsizetype i = 0; i < arguments.size(); ++i)
    if (arguments[i] == "--edit") {
      // --edit needs a word after it and a valid --open, which was parsed above. The loop stops at
      // the first bad --edit and keeps the paths taken before it.
      if (i + 1 >= arguments.size() || o.openFile.isEmpty()) {
        o.usageError = true;
        break;
      }
      // The pre-increment steps over the path, so a path that looks like "--edit" is not read
      // again as an option.
      o.editPaths << arguments[++i];
    }
  return o;
}

const char* StartUsage() {
  return "usage: Vespera [--open KIND FILE [--edit PATH]...] [--screenshot FILE]\n"
         "       Vespera --help\n"
         "  --open KIND FILE    open FILE as firmware kind KIND (1..47, the rows of the open dialog)\n"
         "  --edit PATH         open the file PATH (\"module/file\") of that image in its editor\n"
         "                      (may be given more than once)\n"
         "  --screenshot FILE   draw the main window once, save it as FILE (PNG) and end\n"
         "                      (each editor of --edit as FILE-1.png, FILE-2.png ...);\n"
         "                      message boxes are written to standard error and answered with\n"
         "                      their default button; the status is 1 when the image did not\n"
         "                      open or the picture could not be written\n"
         "  --help              print this text\n";
}

void NameApplication() { QCoreApplication::setApplicationName("Vespera"); }

}  // namespace vespera::ui
