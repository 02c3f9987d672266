// Vespera: start-up of the program.
//   Vespera                     the main window
//   Vespera --open KIND FILE    the main window with FILE opened as firmware kind KIND (1..47)
//   Vespera --screenshot FILE   draws the main window once, saves it as FILE and ends
// The two options combine: a screenshot of an opened image.
#include <QApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "shell/core/AppFolders.h"
#include "base/messages/Prompter.h"
#include "shell/ui/QtPrompter.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/TMainForm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vespera");
  QApplication::setApplicationDisplayName("Vespera");

  QString screenshotFile, openFile;
  int openKind = 0;
  const QStringList args = QApplication::arguments();
  const char* const usage = "usage: Vespera [--open KIND FILE] [--screenshot FILE]\n";
  const qsizetype at = args.indexOf("--screenshot");
  if (at >= 0) {
    if (at + 1 >= args.size()) {
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
    screenshotFile = args[at + 1];
  }
  const qsizetype openAt = args.indexOf("--open");
  if (openAt >= 0) {
    bool number = false;
    openKind = openAt + 2 < args.size() ? args[openAt + 1].toInt(&number) : 0;
    if (!number || openKind < 1 || openKind > 47) {
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
    openFile = args[openAt + 2];
  }

  vespera::ui::QtPrompter prompter;
  vespera::ScopedPrompter installed(&prompter);

  vespera::Folders() = vespera::DefaultAppFolders();
  vespera::ui::TMainForm mainForm;
  prompter.SetParent(&mainForm);
  mainForm.FormCreate();
  if (!openFile.isEmpty() && !mainForm.OpenFirmware(openFile, openKind)) {
    std::fprintf(stderr, "Vespera: %s was not opened as kind %d\n", qPrintable(openFile), openKind);
    if (!screenshotFile.isEmpty()) return 1;
  }

  if (!screenshotFile.isEmpty()) {
    mainForm.setWindowState(Qt::WindowNoState);
    mainForm.resize(1100, 640);
    mainForm.show();
    // An opened image is shown unfolded, with its first module selected.
    vespera::ui::THETreeView* view = mainForm.HETreeView1();
    vespera::TTreeNode* firstModule = nullptr;
    for (vespera::TTreeNode* n = view->Items().GetFirstNode(); n; n = n->GetNext()) {
      if (!n->IsDirectory()) continue;
      view->SetExpanded(n, true);
      if (!firstModule && n->Parent() && n->HasChildren() && !n->GetFirstChild()->IsDirectory()) firstModule = n;
    }
    if (firstModule) {
      view->SetSelected(firstModule);
      mainForm.UpdateActions();
    }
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
