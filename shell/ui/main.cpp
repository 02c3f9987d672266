// Vespera: start-up of the program.
//   Vespera                     the main window
//   Vespera --open KIND FILE    the main window with FILE opened as firmware kind KIND (1..47)
//   Vespera --screenshot FILE   draws the main window once, saves it as FILE and ends
//                               (and each editor window opened by --edit as FILE-1, FILE-2 ...)
//   Vespera --open KIND FILE --edit PATH
//                               opens the file PATH ("module/file") of the image in its editor
//                               (--edit may be given more than once)
// The options combine: a screenshot of an opened image with its editors.
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "shell/core/AppFolders.h"
#include "base/messages/Prompter.h"
#include "shell/ui/QtPrompter.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/TMainForm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vespera");
  QApplication::setApplicationDisplayName("Vespera");

  QString screenshotFile, openFile;
  int openKind = 0;
  const QStringList args = QApplication::arguments();
  const char* const usage = "usage: Vespera [--open KIND FILE [--edit PATH]...] [--screenshot FILE]\n";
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
  QStringList editPaths;
  for (qsizetype i = 0; i < args.size(); ++i)
    if (args[i] == "--edit") {
      if (i + 1 >= args.size() || openFile.isEmpty()) {
        std::fprintf(stderr, "%s", usage);
        return 2;
      }
      editPaths << args[++i];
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
  for (const QString& path : editPaths) {
    vespera::TTreeNode* node = mainForm.HETreeView1()->Items().GetFirstNode();
    for (const QString& part : path.split('/')) {
      vespera::TTreeNode* child = node ? node->GetFirstChild() : nullptr;
      while (child && QString::fromLatin1(child->Text().c_str()) != part) child = child->GetNextSibling();
      node = child;
    }
    if (!node || node->IsDirectory()) {
      std::fprintf(stderr, "Vespera: %s is no file of the image\n", qPrintable(path));
      continue;
    }
    mainForm.HETreeView1()->SetSelected(node);
    mainForm.Editors().AbreHijo(node);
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
      // Each editor window opened with --edit also goes into a file of its own: FILE-1.png ...
      const QFileInfo shot(screenshotFile);
      int number = 0;
      for (QMdiSubWindow* frame : mainForm.MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        const QString name = shot.path() + "/" + shot.completeBaseName() + "-" + QString::number(++number) + "." +
                             (shot.suffix().isEmpty() ? QString("png") : shot.suffix());
        if (!frame->grab().save(name)) status = 1;
      }
      // The editors close without their questions; the image is not saved.
      mainForm.Editors().DestroyAll();
      mainForm.SetModified(false);
      mainForm.close();
    });
    const int loop = QApplication::exec();
    return status != 0 ? status : loop;
  }

  mainForm.show();
  return QApplication::exec();
}
