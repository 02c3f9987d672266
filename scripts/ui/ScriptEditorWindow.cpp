#include "scripts/ui/ScriptEditorWindow.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QTimer>
#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/scope/ScopeExit.h"
#include "base/text/TextCodec.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/Decompiler.h"
#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/RuleDesigner.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptPrinter.h"
#include "uikit/EditorHost.h"
#include "uikit/UiText.h"

namespace vespera::ui {

// ---------------------------------------------------------------- creation

namespace {

// The message of a script that cannot be shown, with the reason when there is one.
ScriptEditorWindow* RefuseScript(const std::string& reason) {
  if (reason.empty())
    ShowError(kMsgScriptNotRead);
  else
    ShowError(kMsgScriptNotReadBecause, FormatMsg(kMsgScriptNotReadBecause, {reason}));
  return nullptr;
}

}  // namespace

ScriptEditorWindow::ScriptEditorWindow(EditorHost& host, TTreeNode* node) : EditorWindow(host, node, kMsgScriptEditor) {
  setObjectName("Form17");
  resize(647, 573);
  BuildControls();
  BuildMenus();
  connect(&RuleFileNotifier::Instance(), &RuleFileNotifier::RuleFileWritten, this, [this](const QString& path) {
    if (std::filesystem::path(path.toStdString()) == rulesFile_) LoadRules();
  });
}

ScriptEditorWindow::~ScriptEditorWindow() {
  // The work folder of a Zetra window goes with it, with its listings.
  if (zetra_) zetra_->RemoveWorkFolder();
}

ScriptEditorWindow* ScriptEditorWindow::Create(EditorHost& host, TTreeNode* node) {
  const ScriptEditorSettings settings = host.ScriptSettings();
  const int kind = settings.Compilator;
  if (kind == static_cast<int>(TCompilerKind::Glimmet)) {
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, kMsgGlimmetUnavailable, GlimmetUnavailableText());
    return nullptr;
  }
  if (kind == static_cast<int>(TCompilerKind::Zetra)) return CreateWithZetra(host, node);
  std::string error;
  auto script = TMHWScript::Create(node, true, &error);
  DecompileOptions options;
  options.ShowDialogs = true;
  options.NameConstants = settings.MnemActivated;
  if (!script || !Decompile(*script, options)) {
    if (script && !script->Messages.empty()) error = script->Messages.back();
    return RefuseScript(error);
  }
  script->Decompiled = true;
  auto* w = new ScriptEditorWindow(host, node);
  w->script_ = std::move(script);
  w->ShowScript();
  return w;
}

ScriptEditorWindow* ScriptEditorWindow::CreateWithZetra(EditorHost& host, TTreeNode* node) {
  std::string error;
  auto script = TMHWScript::Create(node, false, &error);
  if (!script) return RefuseScript(error);
  const ScriptEditorSettings s = host.ScriptSettings();
  ZetraSetup setup;
  setup.Program = ZetraProgramIn(s.ZetraFolder, s.ExeDir);
  setup.SessionFolder = s.SessionDir;
  setup.Decompile = s.ZetraDecompile;
  setup.Compile = s.ZetraCompile;
  setup.CompileNoComments = s.ZetraNoComm;
  setup.CompileNoTraces = s.ZetraNoTraces;
  setup.Build = s.ZetraMem;
  auto runner = std::make_unique<ChildProcessRunner>(ChildProcessRunner::Input::Held);
  auto driver = std::make_unique<ZetraDriver>(std::move(setup), *runner);
  // The driver tells the user why a decompile failed.
  if (!driver->Run(*script, true, ZetraMode::Decompile)) {
    driver->RemoveWorkFolder();
    return nullptr;
  }
  script->Decompiled = true;
  auto* w = new ScriptEditorWindow(host, node);
  w->compilerKind_ = TCompilerKind::Zetra;
  w->runner_ = std::move(runner);
  w->zetra_ = std::move(driver);
  w->script_ = std::move(script);
  w->ShowScript();
  return w;
}

void ScriptEditorWindow::ShowScript() {
  OpenShownScript();
  ShowText(script_->Source);
  ShowMessages();
  UpdateCommandStates();
  CambiaIdioma();
}

void ScriptEditorWindow::OpenShownScript() {
  // Only a source that compiles back to the stored script can be edited and
  // stored: any other opens read-only, and the message list says why.
  if (zetra_) return;
  opened_ = OpenScript(*script_);
  if (!opened_.Faithful()) script_->Messages.push_back(opened_.ReadOnlyReason());
}

bool ScriptEditorWindow::SourceViewReadOnly() const { return script_ && !zetra_ && !pcodeView_ && !opened_.Faithful(); }

// ---------------------------------------------------------------- re-entry

void ScriptEditorWindow::RunBusy(const std::function<void()>& work) {
  ++busy_;
  UpdateCommandStates();
  // However the work ends, an exception too, the window takes commands again.
  const ScopeExit idle([this] {
    --busy_;
    UpdateCommandStates();
    if (busy_ == 0 && closePending_) {
      closePending_ = false;
      QTimer::singleShot(0, this, [this] { CloseWindow(); });
    }
  });
  work();
}

// ---------------------------------------------------------------- compile and store

void ScriptEditorWindow::ShowMessages() {
  ListBox1_->clear();
  if (!script_) return;
  for (const std::string& m : script_->Messages) ListBox1_->addItem(Latin1Text(m));
  if (ListBox1_->count() > 0) ListBox1_->setCurrentRow(ListBox1_->count() - 1);
}

void ScriptEditorWindow::JudgeCompile() {
  // Without messages the store command keeps its state.
  if (const auto noErrors = CompileReportsNoErrors(script_->Messages)) storeEnabled_ = *noErrors;
}

void ScriptEditorWindow::Compile(TCompileMode mode) {
  if (!script_ || busy_) return;
  if (pcodeView_ && mode != TCompileMode::Normal) return;
  if (zetra_) {
    // The code view offers no compile with Zetra.
    if (pcodeView_) return;
    const std::vector<std::string> lines = SynEdit1_->Lines();
    RunBusy([&] {
      // A class named in the text that is not in the image ends the command
      // before anything runs; nothing of the window changes.
      if (mode == TCompileMode::Normal && !zetra_->ExtractClassesNamedIn(*script_, lines, true)) return;
      zetra_->Compile(*script_, lines, mode);
      ShowMessages();
      JudgeCompile();
      SetModificado(true);
    });
    return;
  }
  RunBusy([&] {
    CompileOutcome compiled;
    if (pcodeView_) {
      script_->PCode = SynEdit1_->Lines();
      compiled = AssembleListing(*script_);
    } else {
      script_->Source = SynEdit1_->Lines();
      compiled = CompileSource(*script_, mode);
    }
    ScriptEdit& edit = lastCompile_.emplace();
    edit.Text = pcodeView_ ? script_->PCode : script_->Source;
    edit.Mode = mode;
    edit.Listing = pcodeView_;
    // "Save Modifications" stores this compile, the one the messages show.
    edit.Compiled = std::make_shared<const CompileOutcome>(std::move(compiled));
    // A listing is checked against the listing it was edited from; a
    // source compile gives the code view its listing.
    if (pcodeView_) edit.From = pcodeFrom_;
    else pcodeFrom_ = std::make_shared<const ScriptEdit>(edit);
    ShowMessages();
    JudgeCompile();
    SetModificado(true);
  });
}

void ScriptEditorWindow::GuardaDatos() {
  if (!script_ || busy_ || !StoreAllowed()) return;
  RunBusy([&] { Store(); });
}

bool ScriptEditorWindow::StoreWithZetra() {
  // The driver rebuilds the script in its work folder and stores it only
  // when Zetra reported no error and the rebuilt file reads back as a
  // script; otherwise the node and the text stay and the messages say why.
  std::string error;
  if (!zetra_->StoreBack(*script_, true, &error)) {
    ShowMessages();
    // A rebuilt script the store check refused is told by the check's reason.
    const StoreCheck& check = zetra_->LastStoreCheck();
    ShowError(kMsgScriptNotStored, FormatMsg(kMsgScriptNotStored, {Latin1ToUtf8(check.Ok ? error : check.Message)}));
    return false;
  }
  pcodeView_ = false;
  storeEnabled_ = false;
  ShowText(script_->Source);
  ShowMessages();
  return true;
}

std::string ScriptEditorWindow::NotStoredReason() const {
  return FormatMsg(StoreAllowed() ? kMsgScriptCompileNotStored : kMsgScriptTextNotCompiled,
                   {Msg(kMsgSaveModifications)});
}

bool ScriptEditorWindow::StoreModel() {
  if (!script_) return false;
  if (zetra_) return StoreWithZetra();
  DecompileOptions options;
  options.ShowDialogs = true;
  options.NameConstants = Host().ScriptSettings().MnemActivated;
  // The text of the last compile goes through the one store path: checked
  // against the script as it was opened, the node changes only when the
  // new bytes decompile.
  ScriptStoreResult out;
  if (!lastCompile_)
    out.Reason = "The script was not compiled without errors; nothing was stored.";
  else
    out = StoreScript(nodoAbierto(), opened_, *lastCompile_, &options);
  using Status = ScriptStoreResult::Status;
  switch (out.Result) {
    case Status::Stored:
    case Status::Unchanged: break;
    case Status::NotDecompiled:
      // The decompiler's own messages say why.
      script_->Messages = std::move(out.Messages);
      ShowMessages();
      return false;
    case Status::NotCompiled:
    case Status::Refused:
    case Status::Failed:
      script_->Messages.push_back(out.Reason);
      ShowMessages();
      // The reason quotes the script's 8-bit text.
      ShowError(kMsgScriptNotStored, FormatMsg(kMsgScriptNotStored, {Latin1ToUtf8(out.Reason)}));
      return false;
  }
  script_ = std::move(out.Script);
  lastCompile_.reset();
  pcodeFrom_.reset();
  pcodeView_ = false;
  OpenShownScript();
  storeEnabled_ = false;
  ShowText(script_->Source);
  ShowMessages();
  return true;
}

void ScriptEditorWindow::SwitchView() {
  if (!script_ || busy_) return;
  // The text shown goes back into its list first, so no edit is lost.
  (pcodeView_ ? script_->PCode : script_->Source) = SynEdit1_->Lines();
  pcodeView_ = !pcodeView_;
  ShowText(pcodeView_ ? script_->PCode : script_->Source);
  UpdateCommandStates();
}

// ---------------------------------------------------------------- closing

void ScriptEditorWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  EditorWindow::closeEvent(event);
}

void ScriptEditorWindow::JumpToMessage(int row, bool warningsToo) {
  if (row < 0 || row >= ListBox1_->count()) return;
  const auto number = MessageJumpLine(Latin1Bytes(ListBox1_->item(row)->text()),
                                      warningsToo ? MessageJump::ErrorsAndWarnings : MessageJump::ErrorsOnly);
  if (!number) return;
  SynEdit1_->setFocus();
  SynEdit1_->setCursorPosition(std::min(*number, SynEdit1_->lines()) - 1, 0);
  SynEdit1_->ensureCursorVisible();
}

}  // namespace vespera::ui
