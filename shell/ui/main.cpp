// Vespera: start-up of the program.
//   Vespera                     the main window
//   Vespera --screenshot FILE   draws the main window once, saves it as FILE and ends
#include <QApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "shell/core/AppFolders.h"
#include "base/messages/Prompter.h"
#include "shell/ui/QtPrompter.h"
#include "shell/ui/TMainForm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vespera");
  QApplication::setApplicationDisplayName("Vespera");

  QString screenshotFile;
  const QStringList args = QApplication::arguments();
  const qsizetype at = args.indexOf("--screenshot");
  if (at >= 0) {
    if (at + 1 >= args.size()) {
      std::fprintf(stderr, "usage: Vespera [--screenshot FILE]\n");
      return 2;
    }
    screenshotFile = args[at + 1];
  }

  vespera::ui::QtPrompter prompter;
  vespera::ScopedPrompter installed(&prompter);

  vespera::Folders() = vespera::DefaultAppFolders();
  vespera::ui::TMainForm mainForm;
  prompter.SetParent(&mainForm);
  mainForm.FormCreate();

  if (!screenshotFile.isEmpty()) {
    mainForm.setWindowState(Qt::WindowNoState);
    mainForm.resize(1100, 640);
    mainForm.show();
    int status = 0;
    QTimer::singleShot(300, &mainForm, [&] {
      if (!mainForm.grab().save(screenshotFile)) {
        std::fprintf(stderr, "Vespera: cannot write %s\n", qPrintable(screenshotFile));
        status = 1;
      }
      mainForm.close();
    });
    const int loop = QApplication::exec();
    return status != 0 ? status : loop;
  }

  mainForm.show();
  return QApplication::exec();
}
