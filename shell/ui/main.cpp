// Vespera: start-up of the program (the command line is StartOptions.h).
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <iostream>

#include "base/messages/Prompter.h"
#include "base/messages/StreamPrompter.h"
#include "shell/core/AppFolders.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/GuardedApplication.h"
#include "shell/ui/QtPrompter.h"
#include "shell/ui/StartOptions.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "uikit/BoxHold.h"
#include "uikit/DialogFit.h"
#include "uikit/WindowFit.h"

namespace {

// Draws the window once into `file` and ends the run: 0, or 1 when the picture
// could not be written or the window would not close.
int TakeScreenshot(vespera::ui::MainWindow& mainForm, const QString& file) {
  mainForm.setWindowState(Qt::WindowNoState);
  mainForm.resize(1100, 640);
  vespera::ui::FitToScreen(mainForm);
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
  mainForm.FitTreeToContent();
  int status = 0;
  QTimer::singleShot(300, &mainForm, [&] {
    if (!mainForm.grab().save(file)) {
      std::fprintf(stderr, "Vespera: cannot write %s\n", qPrintable(file));
      status = 1;
    }
    // Each editor window opened with --edit also goes into a file of its own: FILE-1.png ...
    const QFileInfo shot(file);
    int number = 0;
    for (QMdiSubWindow* frame : mainForm.MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
      const QString name = shot.path() + "/" + shot.completeBaseName() + "-" + QString::number(++number) + "." +
                           (shot.suffix().isEmpty() ? QString("png") : shot.suffix());
      if (!frame->grab().save(name)) {
        std::fprintf(stderr, "Vespera: cannot write %s\n", qPrintable(name));
        status = 1;
      }
    }
    // The editors close without their questions; the image is not saved.
    mainForm.Editors().DestroyAll();
    mainForm.SetModified(false);
    // Nobody can answer a question here: a window that stays open ends the run all the same.
    if (!mainForm.close()) {
      std::fprintf(stderr, "Vespera: the main window did not close\n");
      status = 1;
      QApplication::exit(1);
    }
  });
  const int loop = QApplication::exec();
  return status != 0 ? status : loop;
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the window system is: the usage prints without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const vespera::ui::StartOptions options = vespera::ui::ParseStartOptions(arguments);
  if (options.help) {
    std::fputs(vespera::ui::StartUsage(), stdout);
    return 0;
  }
  if (options.usageError) {
    std::fputs(vespera::ui::StartUsage(), stderr);
    return 2;
  }

  // An exception that a command lets go ends at the event loop, in a box.
  vespera::ui::GuardedApplication app(argc, argv);
  vespera::ui::NameApplication();
  // While a box shows, the windows behind it run no command and stay open.
  vespera::ui::HoldWindowsWhileBoxesShow();
  // Every dialog fits the screen it is shown on, its buttons in view.
  vespera::ui::FitDialogsWhenShown();

  // A scripted run writes its message boxes to standard error and answers them itself.
  vespera::ui::QtPrompter windowPrompter;
  vespera::StreamPrompter scriptPrompter(std::cerr, "Vespera");
  vespera::Prompter& prompter = options.Scripted() ? static_cast<vespera::Prompter&>(scriptPrompter)
                                                   : static_cast<vespera::Prompter&>(windowPrompter);
  vespera::ScopedPrompter installed(&prompter);

  vespera::shell::Folders() = vespera::shell::DefaultAppFolders();
  vespera::ui::MainWindow mainForm;
  windowPrompter.SetParent(&mainForm);
  mainForm.FormCreate();
  if (!options.openFile.isEmpty() && !mainForm.OpenFirmware(options.openFile, options.openKind)) {
    std::fprintf(stderr, "Vespera: %s was not opened as kind %d\n", qPrintable(options.openFile), options.openKind);
    if (options.Scripted()) {
      mainForm.close();
      return 1;
    }
  }

  // The editors are placed in the main window as it will be shown.
  if (options.Scripted() && !options.editPaths.isEmpty()) {
    mainForm.setWindowState(Qt::WindowNoState);
    mainForm.resize(1100, 640);
    vespera::ui::FitToScreen(mainForm);
    mainForm.show();
  }
  for (const QString& path : options.editPaths) {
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

  if (options.Scripted()) return TakeScreenshot(mainForm, options.screenshotFile);
  mainForm.show();
  return QApplication::exec();
}
