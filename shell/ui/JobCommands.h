// The main window's whole-image jobs in the Compiler and Edit menus: the
// Zetra jobs (decompile everything, update the scripts to the classes,
// search and replace in the listings, compile and update), the built-in
// compiler's jobs (decompile everything into a listing window, the three
// recompiles), extract and decompile, the two import-and-compile commands
// and the code reports. Each job runs in the log window (JobLogWindow), which is
// modal while it is shown; the work itself is the headless code of
// shell/core (ZetraJobs.h, BuiltinJobs.h).
//
// Re-entry: a job starts only when none runs; while a child process runs
// anywhere (a job, or a script editor compiling through Zetra) the job
// commands are disabled, and a close of the main window waits until it
// ended. Glimmet, chosen in the menu or found in the settings, is told to be
// unavailable, and the compiler stays the one in use.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/core/JobLog.h"
#include "shell/core/ZetraJobs.h"

namespace vespera::ui {

class JobLogWindow;
class MainWindow;

class JobCommands : public QObject, public shell::JobHost {
  Q_OBJECT

 public:
  explicit JobCommands(MainWindow& form);
  ~JobCommands() override;

  // ToolButton42: job 4 with the built-in compiler, else job 1.
  void DecompileAll();
  void UpdateScripts();       // ToolButton41, job 2
  void SearchAndReplace();    // ToolButton44: the ".ccc" and ".var" listing windows
  void CompileAndUpdate();    // ToolButton45, job 3
  void RecompileAll(int mode);  // ToolButton47..49, jobs 5 to 7 (mode 1..3)
  void ExtractAndDecompile();   // Estraiedecompila1
  void ImportAndCompile();      // Importaecompila1
  void ImportAndCompileModule();  // Importaecompilamoduli1
  void ExtractAllCode();          // Extraertodoelcdigo1 / ToolButton26

  // The compiler radio group changed to Glimmet: it is told to be
  // unavailable and the compiler in use stays checked (true).
  bool RefuseGlimmet();
  // The compiler radio group changed to a compiler that exists.
  void CompilerChosen();
  // After the settings were loaded: Glimmet in the settings is refused too.
  void CheckCompilerAtStart();

  // True while a job or a child process runs; the main window then defers
  // its close (DeferClose) until they ended.
  bool Busy() const;
  // Called by the main window's close: true (the close is put off and done
  // later) while Busy.
  bool DeferClose();

  JobLogWindow* LogWindow();
  bool CccListingOpen() const { return cccListingOpen_; }
  bool VarListingOpen() const { return varListingOpen_; }

  // ---- JobHost ----
  bool NodeInUse(const TTreeNode* node) const override;
  void MarkModified() override;
  void SetProgressText(const std::string& text) override;
  void Pump() override;

 private:
  // Shows the log window and runs `job` in it (nothing when one runs).
  // `after` runs once the job ended and the commands are back.
  void RunInLog(std::function<void(shell::JobContext&)> job, std::function<void()> after = {});
  shell::ZetraJobSetup ZetraSetupNow();
  bool ImageLoaded() const;
  bool NameConstants() const;
  int CompileModeChecked() const;
  void OpenAllScriptsListing(std::vector<std::string> lines);
  void ChildrenChanged(int active);
  void EnableZetraFollowUps(bool decompiled);

  MainWindow& form_;
  JobLogWindow* log_ = nullptr;
  bool jobRunning_ = false;
  bool closePending_ = false;
  bool cccListingOpen_ = false;
  bool varListingOpen_ = false;
  int lastCompiler_ = 1;
  // The job commands' enabled states while children run.
  std::vector<std::pair<std::string, bool>> heldStates_;
};

}  // namespace vespera::ui
