/*
 * Runs the main window's long script and compiler commands as jobs in a log window, one at a time.
 * While a job or any child process runs, a fixed set of commands is held disabled. Each command
 * checks Busy and that an image is loaded, and gathers its choices (folders, files, compile mode,
 * naming option) first. It then hands a job to RunInLog. The job gets a JobContext whose host is
 * this object, so its questions about nodes in use, modification, progress text and event pumping
 * reach the main window. Once the job and every child process have ended, the held commands get
 * their earlier states back, and a close deferred meanwhile is carried out then.
 */
#include "shell/ui/JobCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/scope/ScopeExit.h"
#include "firmware/image/TFirmware.h"
#include "scripts/model/ZetraDriver.h"
#include "scripts/ui/ScriptEditors.h"
#include "shell/core/AppFolders.h"
#include "shell/core/BuiltinJobs.h"
#include "shell/core/SessionFolder.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/JobLogWindow.h"
#include "shell/ui/MainWindow.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace fs = std::filesystem;

namespace {

// The commands that start a job or choose the compiler: disabled while a
// job or a child process runs.
constexpr const char* kHeldCommands[] = {
    "ToolButton41", "ToolButton42", "ToolButton44", "ToolButton45", "ToolButton47", "ToolButton48",
    "ToolButton49", "AggiornatuttigliscriptallenuoveclassiconZetra1", "DecompilatuttigliscripteclassiconZetra1",
    "CercaSostituiscinelfirmwarecompletoconZetra1", "Compilatuttoilfirmwaremodificato1", "Ricompilatutto1",
    "Ricompilaedeliminacommenti1", "RicompilaedeliminaWriteTraces1", "Estraiedecompila1", "Importaecompila1",
    "Importaecompilamoduli1", "Extraertodoelcdigo1", "ToolButton26", "UsaCompilatoreInterno1", "UsaGlimmet1",
    "UsaZetra1"};

// The position of the checked item plus one gives the compile mode 1..3.
constexpr const char* kImportCompileItems[] = {"Compilazionenormale1", "Compilazionesenzacommenti1",
                                               "CompilazionesenzaWriteTrace1"};

// The first two rows of message 292 (all files, scripts).
std::string ImportFilter() {
  // Keeps the text up to the fourth '|', which is the first two description|pattern pairs.
  // "A|a|B|b|C|c" gives "A|a|B|b". With fewer than four bars the whole text is returned.
  const std::string& text = Msg(kMsgInsertFilter);
  std::size_t at = std::string::npos;
  for (std::size_t from = 0, bars = 0; bars < 4; ++bars, from = at + 1)
    if ((at = text.find('|', from)) == std::string::npos) return text;
  return text.substr(0, at);
}

// An empty result means the dialog was cancelled; every caller then stops.
std::string ChooseFolder(const std::string& initialDir) {
  FileRequest request;
  request.mode = FileRequest::Mode::Folder;
  request.title = Msg(kMsgDirectorySelection);
  request.initialDir = initialDir;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  return choice.accepted ? choice.path() : std::string();
}

// "/x/y/f.s" gives "/x/y/". A bare file name has no parent, so it gives an empty string with no
// slash added.
std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// Child process counts drive holding and releasing the commands.
JobCommands::JobCommands(MainWindow& form) : form_(form) {
  connect(&ChildRunNotifier::Instance(), &ChildRunNotifier::ActiveChanged, this,
          [this](int active) { ChildrenChanged(active); });
}

JobCommands::~JobCommands() = default;

// Created once, on first use, as a child of the main window, so it lives as long as the main
// window does.
JobLogWindow* JobCommands::LogWindow() {
  if (!log_) log_ = new JobLogWindow(Configuration(), &form_);
  return log_;
}

bool JobCommands::ImageLoaded() const { return CurrentFirmware && CurrentFirmware->Loaded; }

bool JobCommands::NameConstants() const { return form_.Action("MnemonicsAttivati1")->isChecked(); }

// The first checked item wins; with none checked, mode 1 is used.
int JobCommands::CompileModeChecked() const {
  for (int i = 0; i < 3; ++i)
    if (form_.Action(kImportCompileItems[i])->isChecked()) return i + 1;
  return 1;
}

bool JobCommands::Busy() const { return jobRunning_ || ChildRunNotifier::Instance().Active() > 0; }

// Returns true to tell the caller not to close now; ChildrenChanged replays the close once nothing
// runs.
bool JobCommands::DeferClose() {
  if (!Busy()) return false;
  closePending_ = true;
  return true;
}

// ---- holding the commands while something runs

void JobCommands::ChildrenChanged(int active) {
  // Saves the states only on the first hold. A later rise in the count would otherwise save the
  // already disabled states, and those would be restored instead.
  if (active > 0 && heldStates_.empty()) {
    // A hidden action reads as disabled whatever its own state, and no one
    // can use it: it is left alone, so that it comes back as it was set
    // when it is shown again.
    for (const char* name : kHeldCommands)
      if (QAction* a = form_.Action(name); a && a->isVisible()) {
        heldStates_.emplace_back(name, a->isEnabled());
        a->setEnabled(false);
      }
    return;
  }
  // Releases only when no child is left, no job runs and something is held.
  if (active > 0 || jobRunning_ || heldStates_.empty()) return;
  for (const auto& [name, enabled] : heldStates_)
    if (QAction* a = form_.Action(QString::fromStdString(name))) a->setEnabled(enabled);
  heldStates_.clear();
  form_.UpdateActions();
  if (closePending_) {
    closePending_ = false;
    // The close is queued on a zero-time timer, so it runs after the current handler has returned
    // rather than inside it. Using the form as context drops the call if the form is already gone.
    QTimer::singleShot(0, &form_, [this] { form_.close(); });
  }
}

void JobCommands::RunInLog(std::function<void(JobContext&)> job, std::function<void()> after) {
  if (Busy()) return;
  JobLogWindow* log = LogWindow();
  jobRunning_ = true;
  // jobRunning_ is set first, so Busy is true at once and the hold below is not released until the
  // job ends.
  ChildrenChanged(1);
  log->Start([this, log, job = std::move(job), after = std::move(after)] {
    JobContext context{form_.HETreeView1()->Items(), *this, log->Log()};
    {
      // A job that fails on the way gives the commands back all the same.
      const ScopeExit ended([this] {
        jobRunning_ = false;
        ChildrenChanged(ChildRunNotifier::Instance().Active());
      });
      job(context);
    }
    // `after` runs only when the job returned normally, and only after the commands were given
    // back.
    if (after) after();
  });
}

// ---- JobHost

bool JobCommands::NodeInUse(const TTreeNode* node) const { return form_.NodeInUse(node); }

void JobCommands::MarkModified() { form_.SetModified(true); }

void JobCommands::SetProgressText(const std::string& text) { form_.SetProgressText(text); }

// Lets the UI handle its pending events while a job works.
void JobCommands::Pump() { QCoreApplication::processEvents(); }

// ---- the commands

ZetraJobSetup JobCommands::ZetraSetupNow() {
  // Built fresh on every call, so changes to the configuration or the session folder take effect
  // on the next command.
  ZetraJobSetup setup;
  setup.program = ZetraProgramIn(Configuration().Zetra, Folders().ExeDir);
  setup.sessionFolder = SessionFolderPath();
  setup.runner = &LogWindow()->Runner();
  return setup;
}

void JobCommands::EnableZetraFollowUps(bool decompiled) {
  if (!decompiled) return;
  form_.ApplyChanges({{"ToolButton41", CommandChange::Property::Enabled, true},
                      {"AggiornatuttigliscriptallenuoveclassiconZetra1", CommandChange::Property::Enabled, true},
                      {"ToolButton44", CommandChange::Property::Enabled, true},
                      {"CercaSostituiscinelfirmwarecompletoconZetra1", CommandChange::Property::Enabled, true}});
}

void JobCommands::DecompileAll() {
  if (Busy() || !ImageLoaded()) return;
  const int kind = form_.CheckedCompilerKind();
  if (kind == kInternalCompiler) {
    if (cccListingOpen_) return;
    // The job fills the shared vector and the after-callback moves it into the listing. This way
    // the listing opens only once the job has finished.
    auto lines = std::make_shared<std::vector<std::string>>();
    RunInLog([this, lines](JobContext& job) { *lines = DecompileAllScripts(job, NameConstants()); },
             [this, lines] { OpenAllScriptsListing(std::move(*lines)); });
    return;
  }
  // The Zetra path also needs the variable listing closed; any other compiler kind does nothing.
  if (kind != kZetraCompiler || cccListingOpen_ || varListingOpen_) return;
  auto done = std::make_shared<bool>(false);
  RunInLog([this, done](JobContext& job) { *done = RunZetraDecompileAll(job, ZetraSetupNow(), SessionExportDir()); },
           [this, done] { EnableZetraFollowUps(*done); });
}

void JobCommands::OpenAllScriptsListing(std::vector<std::string> lines) {
  TTreeNode* root = form_.HETreeView1()->Items().GetFirstNode();
  if (!root || !CurrentFirmware) return;
  ScriptListingRequest request;
  request.Kind = ScriptListingKind::AllScripts;
  request.FirmwareName = CurrentFirmware->FileName;
  request.Lines = std::move(lines);
  request.Node = root;
  if (EditorWindow* window = OpenScriptListing(form_.Editors(), std::move(request))) form_.Editors().Place(window);
}

void JobCommands::UpdateScripts() {
  if (Busy() || !ImageLoaded() || SessionExportDir().empty() || cccListingOpen_ || varListingOpen_) return;
  RunInLog([this](JobContext& job) { RunZetraUpdate(job, ZetraSetupNow(), SessionExportDir(), true); });
}

void JobCommands::CompileAndUpdate() {
  if (Busy() || !ImageLoaded() || SessionExportDir().empty() || cccListingOpen_ || varListingOpen_) return;
  RunInLog([this](JobContext& job) { RunZetraUpdate(job, ZetraSetupNow(), SessionExportDir(), false); });
}

void JobCommands::SearchAndReplace() {
  if (Busy() || !ImageLoaded() || SessionExportDir().empty() || cccListingOpen_ || varListingOpen_) return;
  TTreeNode* root = form_.HETreeView1()->Items().GetFirstNode();
  // The listings of the session, under the name they were made with (the image may have been
  // saved under another since).
  const std::string base = root ? ZetraSessionRootName(SessionExportDir(), root->Text()) : std::string();
  if (base.empty()) return;
  const std::pair<ScriptListingKind, const char*> listings[] = {{ScriptListingKind::Ccc, ".ccc"},
                                                                {ScriptListingKind::Var, ".var"}};
  for (const auto& [kind, extension] : listings) {
    // The flag is set before opening. It is cleared again if no window opens, and the window's
    // OnClosed clears it when the window is closed.
    bool& open = kind == ScriptListingKind::Ccc ? cccListingOpen_ : varListingOpen_;
    ScriptListingRequest request;
    request.Kind = kind;
    request.FirmwareName = CurrentFirmware->FileName;
    request.File = fs::path(SessionExportDir()) / (base + extension);
    request.OnClosed = [&open] { open = false; };
    open = true;
    if (EditorWindow* window = OpenScriptListing(form_.Editors(), std::move(request)))
      form_.Editors().Place(window);
    else
      open = false;
  }
  // These are enabled after both attempts, whether or not each listing opened.
  form_.ApplyChanges({{"ToolButton45", CommandChange::Property::Enabled, true},
                      {"Compilatuttoilfirmwaremodificato1", CommandChange::Property::Enabled, true}});
}

void JobCommands::RecompileAll(int mode) {
  // A mode outside 1..3 is ignored.
  if (Busy() || !ImageLoaded() || mode < 1 || mode > 3) return;
  RunInLog([this, mode](JobContext& job) {
    RecompileAllScripts(job, static_cast<TCompileMode>(mode), NameConstants());
  });
}

void JobCommands::ExtractAndDecompile() {
  TTreeNode* selected = form_.HETreeView1()->Selected();
  if (Busy() || !ImageLoaded() || !selected) return;
  TConfiguration& config = Configuration();
  const std::string folder = ChooseFolder(config.LastExportDirectory);
  if (folder.empty()) return;
  // The folder is remembered as soon as it is chosen, before the job runs.
  config.LastExportDirectory = folder;
  RunInLog([this, selected, folder](JobContext& job) {
    job.log.Clear();
    vespera::shell::ExtractAndDecompile(job, selected, folder, NameConstants());
  });
}

void JobCommands::ImportAndCompile() {
  TTreeNode* selected = form_.HETreeView1()->Selected();
  if (Busy() || !ImageLoaded() || !selected) return;
  TConfiguration& config = Configuration();
  FileRequest request;
  request.mode = FileRequest::Mode::OpenMany;
  request.initialDir = config.LastInsertDirectory;
  request.filter = ImportFilter();
  request.filterIndex = 2;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  if (!choice.accepted || choice.paths.empty()) return;
  // The next import dialog starts in the folder of the first chosen file.
  config.LastInsertDirectory = FolderOf(choice.paths.front());
  ImportOptions options;
  options.mode = static_cast<TCompileMode>(CompileModeChecked());
  options.lowercase = form_.Options().lowercaseFiles;
  options.nameConstants = NameConstants();
  RunInLog([selected, options, paths = choice.paths](JobContext& job) {
    job.log.Clear();
    // One answers object is shared by all the files of this import.
    ImportAnswers answers;
    for (const std::string& path : paths) {
      // A stop request is checked between files, so the file in progress is finished first.
      if (job.log.StopRequested()) break;
      ImportAndCompileFile(job, path, selected, options, answers);
    }
  });
}

void JobCommands::ImportAndCompileModule() {
  TTreeNode* selected = form_.HETreeView1()->Selected();
  if (Busy() || !ImageLoaded() || !selected) return;
  TConfiguration& config = Configuration();
  const std::string folder = ChooseFolder(config.LastInsertDirectory);
  if (folder.empty()) return;
  config.LastInsertDirectory = folder;
  ImportOptions options;
  options.mode = static_cast<TCompileMode>(CompileModeChecked());
  options.lowercase = form_.Options().lowercaseFiles;
  options.nameConstants = NameConstants();
  RunInLog([this, selected, folder, options](JobContext& job) {
    job.log.Clear();
    ImportAnswers answers;
    // With the root selected, the modules variant runs; any other node takes the folder's files
    // under that node.
    if (selected == form_.HETreeView1()->Items().GetFirstNode())
      ImportAndCompileModules(job, folder, options, answers);
    else
      ImportAndCompileFolder(job, folder, selected, options, answers);
  });
}

void JobCommands::ExtractAllCode() {
  if (Busy() || !ImageLoaded()) return;
  TConfiguration& config = Configuration();
  const std::string folder = ChooseFolder(config.LastExportDirectory);
  if (folder.empty()) return;
  config.LastExportDirectory = folder;
  std::string error;
  // This one runs directly, not through RunInLog, and a failure shows the returned error text.
  if (!vespera::shell::ExtractAllCode(form_.HETreeView1()->Items(), folder, NameConstants(), &error))
    ShowError(kMsgReportsNotWritten, FormatMsg(kMsgReportsNotWritten, {error}));
}

// ---- the compiler in use

bool JobCommands::RefuseGlimmet() {
  // Puts the check back on the last accepted compiler and tells the user; returns true when the
  // choice was refused.
  if (form_.CheckedCompilerKind() != kGlimmetCompiler) return false;
  form_.CheckCompilerKind(lastCompiler_);
  ShowError(kMsgGlimmetUnavailable, GlimmetUnavailableText());
  return true;
}

// Records the accepted choice, which RefuseGlimmet reverts to.
void JobCommands::CompilerChosen() { lastCompiler_ = form_.CheckedCompilerKind(); }

void JobCommands::CheckCompilerAtStart() {
  // At start-up a stored Glimmet choice is switched to the internal compiler before it is
  // recorded.
  if (form_.CheckedCompilerKind() == kGlimmetCompiler) {
    ShowError(kMsgGlimmetUnavailable, GlimmetUnavailableText() + "\r\n" + Msg(kMsgBuiltInCompilerUsed));
    form_.CheckCompilerKind(kInternalCompiler);
  }
  lastCompiler_ = form_.CheckedCompilerKind();
}

}  // namespace vespera::ui
