/*
 * Copies a ToolLaunch's strings into a local QProcess, reading them as UTF-8, and starts the
 * program detached, so it keeps running after that object is gone.
 */
#include "shell/ui/ToolLauncher.h"

#include <QProcess>
#include <QStringList>

using namespace vespera::shell;

namespace vespera::ui {

bool StartDetachedTool(const ToolLaunch& launch) {
  QProcess process;
  process.setProgram(QString::fromStdString(launch.program));
  QStringList args;
  for (const std::string& a : launch.arguments) args << QString::fromStdString(a);
  process.setArguments(args);
  process.setWorkingDirectory(QString::fromStdString(launch.workingDir));
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached();
}

}  // namespace vespera::ui
