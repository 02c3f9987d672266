#include "scripts/model/ZetraDriver.h"

#include <unistd.h>

#include <cctype>
#include <system_error>

#include "base/files/FolderRemoval.h"
#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/CountedWords.h"
#include "base/text/PlainName.h"
#include "base/text/TextLines.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/PackedNode.h"

namespace vespera {

namespace fs = std::filesystem;

namespace {

// A rebuilt script is at most 64 KB unpacked; a file far beyond is none.
constexpr std::uintmax_t kLargestObjectFile = 4u << 20;

// Fails only when the file cannot be read, and then leaves lines as they were.
bool ReadListing(const fs::path& file, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return false;
  lines = SplitLines(bytes);
  return true;
}

// Writes the stored bytes of `node` into the module folder `dir`/<module>.
bool ExtractNode(const TTreeNode* node, const fs::path& dir) {
  // The parent node names the module folder. A node without a parent or data, or a module name
  // that is not a plain file name, writes nothing. A directory that cannot be created shows up as
  // a failed write.
  const TTreeNode* module = node ? node->Parent() : nullptr;
  const TNodeData* data = node ? node->Data() : nullptr;
  if (!module || !data || !IsPlainFileName(module->Text())) return false;
  const fs::path folder = dir / module->Text();
  std::error_code ec;
  fs::create_directories(folder, ec);
  return WriteFileToDisk(folder, node->Text(), data->Size, data->data(), false) == WriteOutcome::Written;
}

// The module of the script's node ("" when it has none).
std::string ModuleOf(const TMHWScript& script) {
  const TTreeNode* module = script.Node ? script.Node->Parent() : nullptr;
  return module ? module->Text() : std::string();
}

// The script's file name, as the listings name its block.
std::string FileOf(const TMHWScript& script) { return script.Node ? script.Node->Text() : std::string(); }

}  // namespace

// Trailing slashes and backslashes are stripped, but a lone one is kept so a root stays a root. An
// empty folder falls back to exeDir, so "tools/" gives "tools/Zetra".
fs::path ZetraProgramIn(const std::string& folder, const fs::path& exeDir) {
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  return (f.empty() ? exeDir : fs::path(f)) / "Zetra";
}

// Scans from the last line back for leading spaces, one to six digits and exactly " Errors",
// ignoring trailing spaces and CRs: "   3 Errors\r" gives 3. The six-digit cap keeps stoi in
// range. If no such line is found the result is nullopt, which callers read as an abnormal end.
std::optional<int> ZetraErrorCount(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::size_t p = it->find_first_not_of(' ');
    if (p == std::string::npos) continue;
    std::size_t end = p;
    while (end < it->size() && std::isdigit(static_cast<unsigned char>((*it)[end]))) ++end;
    if (end == p || end - p > 6) continue;
    std::string rest = it->substr(end);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
    if (rest == " Errors") return std::stoi(it->substr(p, end - p));
  }
  return std::nullopt;
}

std::string GlimmetUnavailableText() {
  return Msg(kMsgGlimmetUnavailable);
}

// Each mode returns its own option string from the setup. The final return only covers values
// outside the enum.
const std::string& ZetraDriver::OptionsOf(ZetraMode mode) const {
  switch (mode) {
    case ZetraMode::Decompile: return setup_.Decompile;
    case ZetraMode::Compile: return setup_.Compile;
    case ZetraMode::CompileNoComments: return setup_.CompileNoComments;
    case ZetraMode::CompileNoTraces: return setup_.CompileNoTraces;
    case ZetraMode::Build: return setup_.Build;
  }
  return setup_.Decompile;
}

// Always returns false, so callers can return its result directly. The text goes to the script's
// messages either way, and to a dialog only when asked.
bool ZetraDriver::Fail(TMHWScript& script, bool showDialogs, int messageId, std::initializer_list<std::string> args) {
  const std::string text = FormatMsg(messageId, args);
  script.Messages.push_back(text);
  if (showDialogs) ShowError(messageId, text);
  return false;
}

// The folder is made once and reused until RemoveWorkFolder. The name is "<name>~<m>" with the
// first m not yet taken, and the script-name folder inside it becomes workDir_. A failed create
// ends the search instead of trying the next m.
bool ZetraDriver::MakeWorkDir(TMHWScript& script, bool showDialogs) {
  if (!workDir_.empty()) return true;
  if (!IsPlainFileName(script.Name)) return Fail(script, showDialogs, kMsgScriptNameNotPlain, {script.Name});
  if (setup_.SessionFolder.empty()) return Fail(script, showDialogs, kMsgNoSessionFolder, {});
  std::error_code ec;
  fs::create_directories(setup_.SessionFolder, ec);
  for (int m = 0; m < 100000; ++m) {
    const fs::path folder = setup_.SessionFolder / (script.Name + "~" + std::to_string(m));
    if (fs::exists(folder, ec)) continue;
    if (!fs::create_directory(folder, ec)) break;
    if (!fs::create_directory(folder / script.Name, ec)) break;
    workDir_ = folder / script.Name;
    return true;
  }
  return Fail(script, showDialogs, kMsgNoWorkFolder, {setup_.SessionFolder.string()});
}

bool ZetraDriver::Extract(TMHWScript& script, bool showDialogs) {
  // A class reference with a name but no looked-up class at the same index counts as missing,
  // including references beyond the end of Classes.
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < script.ClassRefs.size(); ++i)
    if (!script.ClassRefs[i].Name.empty() && (i >= script.Classes.size() || !script.Classes[i]))
      missing.push_back(Msg(kMsgClassQuoteOpen) + script.ClassRefs[i].Name + Msg(kMsgCannotBeFound));
  if (!missing.empty()) {
    // Nothing is written or started for a script whose classes are not all there.
    if (showDialogs) {
      std::string text;
      for (const std::string& m : missing) text += (text.empty() ? "" : "\r\n") + m;
      CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, kMsgClassQuoteOpen, text);
    } else {
      // Without dialogs, the missing-class lines are appended to the script's Source.
      script.Source.insert(script.Source.end(), missing.begin(), missing.end());
    }
    return false;
  }
  bool ok = true;
  // The extract call comes before "&& ok", so every file is still attempted after an earlier
  // failure.
  for (const auto& cls : script.Classes)
    if (cls) ok = ExtractNode(cls->Node, workDir_) && ok;
  ok = ExtractNode(script.Node, workDir_) && ok;
  if (TTreeNode* panel = script.Node ? FindScriptPanelNode(*script.Node) : nullptr)
    ok = ExtractNode(panel, workDir_) && ok;
  if (!ok) return Fail(script, showDialogs, kMsgScriptObjectsNotWritten, {workDir_.string()});
  return true;
}

bool ZetraDriver::Run(TMHWScript& script, bool showDialogs, ZetraMode mode) {
  return RunOn(script, showDialogs, mode, true);
}

// Checks, in order, an executable Zetra, a readable script header, the class lookup, the work
// folder and, with extract, the written files. Any failure ends the call before Zetra starts.
bool ZetraDriver::RunOn(TMHWScript& script, bool showDialogs, ZetraMode mode, bool extract) {
  std::error_code ec;
  if (!fs::is_regular_file(setup_.Program, ec) || ::access(setup_.Program.c_str(), X_OK) != 0)
    return Fail(script, showDialogs, kMsgZetraNotFound, {setup_.Program.string()});
  if (!ReadCompiledScriptHeader(script.Bytes(), nullptr))
    return Fail(script, showDialogs, kMsgScriptFileDamaged, {script.Name});
  script.LookUpClasses(false);
  if (!MakeWorkDir(script, showDialogs) || (extract && !Extract(script, showDialogs))) return false;

  const fs::path folder = workDir_.parent_path();
  const fs::path source = folder / (script.Name + ".ccc");
  const fs::path code = folder / (script.Name + ".cod");
  // The listings this run writes go first, so that none of an earlier run is taken for its.
  if (mode == ZetraMode::Decompile) fs::remove(source, ec);
  if (mode != ZetraMode::Build) fs::remove(code, ec);

  // Zetra runs in the work folder's parent, given the script name, the mode's options after a
  // dash, and the name again.
  const ChildCommand command{setup_.Program, {script.Name, "-" + OptionsOf(mode), script.Name}, folder};
  CapturedRun run = RunCaptured(runner_, command);
  // The run's output replaces the script's messages, so Fail appends its text after them.
  script.Messages = std::move(run.lines);
  if (!run.outcome.Ran())
    return Fail(script, showDialogs, kMsgZetraRunFailed, {DescribeFailedRun(command, run.outcome)});
  // A build writes no listings to read back.
  if (mode == ZetraMode::Build) return true;

  std::vector<std::string> sourceLines, codeLines;
  if (!ReadListing(source, sourceLines) || !ReadListing(code, codeLines)) {
    // Names the absent listing: the code listing if the source exists, otherwise the source.
    const std::string missing = (fs::exists(source, ec) ? code : source).string();
    // A compile with errors writes no code listing: its messages say why.
    if (mode != ZetraMode::Decompile) {
      script.Messages.push_back(FormatMsg(kMsgZetraNoListing, {missing}));
      return false;
    }
    return Fail(script, showDialogs, kMsgZetraNoListing, {missing});
  }
  script.Source = std::move(sourceLines);
  script.PCode = std::move(codeLines);
  // The decompile of what the node holds is what an edit begins from.
  if (mode == ZetraMode::Decompile && extract) {
    decompiled_ = script.Source;
    compiled_.reset();
  }
  return true;
}

bool ZetraDriver::Compile(TMHWScript& script, const std::vector<std::string>& lines, TCompileMode mode) {
  if (!Run(script, true, ZetraMode::Decompile)) return false;
  const fs::path source = workDir_.parent_path() / (script.Name + ".ccc");
  std::string error;
  if (!WriteFileReplacing(source, JoinCrLf(lines), &error, Durability::NoSync))
    return Fail(script, true, kMsgListingNotWritten, {source.string(), error});
  const ZetraMode zetraMode = mode == TCompileMode::WithoutComments ? ZetraMode::CompileNoComments
                              : mode == TCompileMode::WithoutTraces ? ZetraMode::CompileNoTraces
                                                                    : ZetraMode::Compile;
  compiled_ = lines;
  const bool ran = Run(script, true, zetraMode);
  // After a run Zetra ended: an error line the message list jumps from.
  int line = 1;
  // The text is checked only when the output carries an error-count line. A refusal is added in
  // the same "Error Message, Line N" form, with N staying 1 unless the check sets it.
  if (ZetraErrorCount(script.Messages))
    if (const std::string why = CheckCompiledText(decompiled_, lines, ModuleOf(script), FileOf(script), &line);
        !why.empty())
      script.Messages.push_back("Error Message, Line " + std::to_string(line) + ":  The text cannot be stored: " +
                                why + ".");
  // The result is that of the run, whatever the text check found.
  return ran;
}

// Each line whose first word is Public, Default or Private names a class in its second word, with
// words split on blanks and tabs. Each named class node is written into the work folder, and the
// first one not found or not written ends the call with false.
bool ZetraDriver::ExtractClassesNamedIn(TMHWScript& script, const std::vector<std::string>& lines,
                                        bool showDialogs) {
  if (!script.Node) return false;
  if (!MakeWorkDir(script, showDialogs)) return false;
  auto word = [](const std::string& line, std::size_t& at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    return line.substr(start, at - start);
  };
  for (const std::string& line : lines) {
    std::size_t at = 0;
    const std::string first = word(line, at);
    if (first != "Public" && first != "Default" && first != "Private") continue;
    const std::string name = word(line, at);
    if (name.empty()) continue;
    TTreeNode* node = FindClassNode(*script.Node, name);
    if (!node) {
      const std::string text = Msg(kMsgClassQuoteOpen) + name + Msg(kMsgCannotBeFound);
      // The compile ends before anything runs; the messages stay as they were.
      if (showDialogs) CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, kMsgClassQuoteOpen, text);
      return false;
    }
    if (!ExtractNode(node, workDir_))
      return Fail(script, showDialogs, kMsgClassNotExtracted, {node->Text(), workDir_.string()});
  }
  return true;
}

// Removes the whole "<name>~<m>" folder, passing the session folder along, and clears workDir_ so
// the next run makes a new folder.
void ZetraDriver::RemoveWorkFolder() {
  if (workDir_.empty()) return;
  RemoveFolderTree(workDir_.parent_path(), setup_.SessionFolder);
  workDir_.clear();
}

// Every failure sets error, when given, appends the text to the messages and returns false without
// touching the node. The stored-text check runs before the build, so a refused text never reaches
// Zetra.
bool ZetraDriver::StoreBack(TMHWScript& script, bool showDialogs, std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    script.Messages.push_back(text);
    return false;
  };
  // Reset first, so a failure leaves no result from an earlier store.
  lastCheck_ = StoreCheck{};
  TNodeData* data = script.Node ? script.Node->Data() : nullptr;
  if (!data) return fail("The script has no file to be stored in.");
  // Zetra compiles what the text holds: the script's source and nothing else is stored from it.
  if (const std::string why =
          compiled_ ? CheckCompiledText(decompiled_, *compiled_, ModuleOf(script), FileOf(script)) : std::string();
      !why.empty())
    return fail("The script was not stored: " + why + ".");
  if (!Run(script, showDialogs, ZetraMode::Build))
    return fail(script.Messages.empty() ? std::string("Zetra did not run.") : script.Messages.back());
  const std::optional<int> errors = ZetraErrorCount(script.Messages);
  // A missing count line means Zetra did not finish; any count above zero refuses the store.
  if (!errors) return fail("Zetra did not end its run normally: nothing was stored.");
  if (*errors > 0) return fail("Zetra reported " + Counted(*errors, "error", "errors") + ": nothing was stored.");
  const TTreeNode* module = script.Node->Parent();
  // The build leaves the rebuilt file in the work folder, under the module folder and file name
  // that extraction laid out.
  const fs::path rebuilt = workDir_ / (module ? module->Text() : std::string()) / script.Node->Text();
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(rebuilt, ec);
  std::string packed;
  // The size cap is checked before reading, so an oversized file is never loaded.
  if (ec || size > kLargestObjectFile || !ReadWholeFile(rebuilt, packed))
    return fail("The rebuilt script cannot be read: " + rebuilt.string());
  // An unpack failure gives an empty vector, which the check below refuses.
  std::vector<std::uint8_t> bytes =
      UnpackedStream(std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()))
          .value_or(std::vector<std::uint8_t>{});
  if (bytes.empty() || !ReadCompiledScriptHeader(bytes, nullptr))
    return fail("The rebuilt script does not unpack into a script: " + rebuilt.string());
  std::vector<std::string> buildMessages = script.Messages;
  // The rebuilt script, still in the work folder, decompiled as it stands: what it does.
  const std::vector<std::string> shownSource = script.Source, shownCode = script.PCode;
  std::vector<std::string> rebuiltSource;
  if (CompareCompiledScripts(script.Bytes(), bytes).Match == ScriptMatch::Different &&
      RunOn(script, showDialogs, ZetraMode::Decompile, false))
    rebuiltSource = script.Source;
  buildMessages.insert(buildMessages.end(), script.Messages.begin(), script.Messages.end());
  script.Messages = std::move(buildMessages);
  script.Source = shownSource;
  script.PCode = shownCode;
  const std::string moduleName = module ? module->Text() : std::string();
  const std::string file = script.Node->Text();
  ZetraSourceBlocks blocks;
  blocks.Decompiled = ZetraSourceBlock(decompiled_, moduleName, file);
  blocks.Compiled = ZetraSourceBlock(compiled_ ? *compiled_ : decompiled_, moduleName, file);
  blocks.Rebuilt = ZetraSourceBlock(rebuiltSource, moduleName, file);
  lastCheck_ = CheckRebuiltScript(script.Bytes(), bytes, blocks);
  if (!lastCheck_.Ok) return fail("The script was not stored: " + lastCheck_.Message);
  // Only a differing script is packed into the node, replacing its data and size; an identical one
  // leaves the node as it is.
  if (lastCheck_.Match == ScriptMatch::Different) {
    if (!AssignPacked(*data, bytes)) return fail("The rebuilt script cannot be packed.");
    script.DataSize = static_cast<std::int32_t>(bytes.size());
    script.Data = std::move(bytes);
  }
  // What is in the node now, decompiled.
  buildMessages = script.Messages;
  Run(script, showDialogs, ZetraMode::Decompile);
  buildMessages.insert(buildMessages.end(), script.Messages.begin(), script.Messages.end());
  script.Messages = std::move(buildMessages);
  return true;
}

}  // namespace vespera
