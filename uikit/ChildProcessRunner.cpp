/*
 * Runs one child process through a QProcess that lives on Run's stack, waiting in a local event
 * loop so merged output reaches the caller as it arrives. process_ points at that QProcess only
 * while Run is under way; Stop and the destructor kill through it, and Stop also sets
 * stopRequested_ so the outcome reads Stopped. ChildRunNotifier counts the running children across
 * all windows and signals each change.
 */
#include "uikit/ChildProcessRunner.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace vespera::ui {

namespace {

QString PathText(const std::filesystem::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

}  // namespace

ChildRunNotifier& ChildRunNotifier::Instance() {
  static ChildRunNotifier notifier;
  return notifier;
}

void ChildRunNotifier::RunStarted() {
  ++active_;
  emit ActiveChanged(active_);
}

void ChildRunNotifier::RunEnded() {
  // Clamped at zero, so an end without a start leaves the count at 0; the signal is still sent.
  if (active_ > 0) --active_;
  emit ActiveChanged(active_);
}

ChildProcessRunner::~ChildProcessRunner() {
  if (process_) process_->kill();
}

ChildOutcome ChildProcessRunner::Run(const ChildCommand& command, const ChildOutputFn& output) {
  ChildOutcome outcome;
  // A second Run, for example one started from the event loop of this one, is refused while
  // process_ is set.
  if (process_) {
    outcome.error = "another child process of this window is running";
    return outcome;
  }
  QProcess process;
  process.setProgram(PathText(command.program));
  QStringList arguments;
  // Arguments are 8-bit names: handed over byte for byte.
  for (const std::string& a : command.arguments) arguments << QFile::decodeName(QByteArray::fromStdString(a));
  process.setArguments(arguments);
  if (!command.workingDir.empty()) process.setWorkingDirectory(PathText(command.workingDir));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::MergedChannels);

  auto forward = [&] {
    const QByteArray bytes = process.readAllStandardOutput();
    if (!bytes.isEmpty() && output) output(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  };
  QEventLoop loop;
  bool ended = false;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, forward);
  QObject::connect(&process, &QProcess::finished, &loop, [&] {
    ended = true;
    loop.quit();
  });
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      ended = true;
      loop.quit();
    }
  });

  process_ = &process;
  stopRequested_ = false;
  ChildRunNotifier::Instance().RunStarted();
  process.start(QIODevice::ReadOnly);
  const bool started = process.waitForStarted(-1);
  // QEventLoop::quit before exec has no effect, so a child that already ended during
  // waitForStarted must not enter the loop, or Run would wait forever.
  if (started && !ended)
    loop.exec(input_ == Input::Taken ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
  // Takes the bytes still buffered after the last readyRead signal.
  forward();
  process_ = nullptr;
  ChildRunNotifier::Instance().RunEnded();

  // Stop kills the child, which gives CrashExit, so stopRequested_ is tested before the crash
  // case.
  if (!started || process.error() == QProcess::FailedToStart) {
    outcome.end = ChildOutcome::End::FailedToStart;
    outcome.error = process.errorString().toStdString();
  } else if (stopRequested_) {
    outcome.end = ChildOutcome::End::Stopped;
  } else if (process.exitStatus() == QProcess::CrashExit) {
    outcome.end = ChildOutcome::End::Crashed;
    outcome.error = process.errorString().toStdString();
  } else {
    outcome.end = ChildOutcome::End::Finished;
    outcome.exitCode = process.exitCode();
  }
  return outcome;
}

void ChildProcessRunner::Stop() {
  if (!process_) return;
  stopRequested_ = true;
  process_->kill();
}

}  // namespace vespera::ui
