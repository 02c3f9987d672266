#include "shell/core/BuiltinJobs.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/PlainName.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStore.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "shell/core/FileCommands.h"
#include "shell/core/TreeEdits.h"

namespace vespera::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kEmptyScriptSize = 19;

// Called at each step of WalkWholeImage, after ProgressCount has advanced, so the percentage
// follows the walk.
void ShowWalkProgress(JobContext& job) {
  job.host.SetProgressText(Msg(kMsgSavingProgress) + " " + std::to_string(ProgressPercent()) + "%");
}

// The script of `node` decompiled with the built-in decompiler and no
// dialogs; nullptr (the reason in `error`) when it cannot be read.
std::unique_ptr<TMHWScript> DecompiledScript(TTreeNode* node, bool nameConstants, std::string& error) {
  auto script = TMHWScript::Create(node, false, &error);
  if (!script) return nullptr;
  DecompileOptions options;
  options.ShowDialogs = false;
  options.NameConstants = nameConstants;
  script->Decompiled = Decompile(*script, options);
  return script;
}

// The extension letters of an imported script: those of the first file of
// the first module when there is one ("cpz" when it ends in "z"), else the
// file's own when it is a script's, else "cpi".
std::string ImportedScriptName(const fs::path& file, const TTreeNode* root, bool lowercase) {
  std::string name = file.filename().string();
  if (lowercase) name = AsciiLower(name);
  name = RecortaNombre(name);
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ownExt = dot == std::string::npos ? std::string() : AsciiLower(name.substr(dot + 1));
  // The file's own extension keeps its original letters only when it is cpi or cpz in any case;
  // for example, an ownExt of "CPZ" stays "CPZ". Any other extension, or no dot at all, becomes
  // "cpi".
  std::string ext = ownExt == "cpi" || ownExt == "cpz" ? name.substr(dot + 1) : std::string("cpi");
  const TTreeNode* first = root ? root->GetFirstChild() : nullptr;
  // The first child of the first module overrides that choice by the last letter of its extension:
  // "init.cpz" gives "cpz", while "init.cpi" or a name without a dot gives "cpi".
  if (const TTreeNode* guide = first ? first->GetFirstChild() : nullptr) {
    const std::string g = guide->Text();
    const std::size_t gdot = g.rfind('.');
    const std::string gext = gdot == std::string::npos ? std::string() : g.substr(gdot + 1);
    ext = !gext.empty() && gext.back() == 'z' ? "cpz" : "cpi";
  }
  // An empty stem yields an empty string rather than a bare ".ext" name.
  return stem.empty() ? std::string() : stem + "." + ext;
}

// The file-system entries of `folder` that are files (or folders), not
// links, in name order.
std::vector<fs::path> FolderEntries(const fs::path& folder, bool folders) {
  std::vector<fs::path> out;
  std::error_code ec;
  // An error opening or advancing the iterator ends the listing quietly with what was gathered.
  // Because symlink_status does not follow links, links to files or folders are left out.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    const fs::file_status st = it->symlink_status(typeError);
    if (!typeError && (folders ? fs::is_directory(st) : fs::is_regular_file(st))) out.push_back(it->path());
  }
  // Sorting by full path gives name order within one folder, so imports run in a repeatable order.
  std::sort(out.begin(), out.end());
  return out;
}

// This suffix test is case-sensitive, unlike IsScriptNodeName: "A.CPI" fails here against ".cpi".
bool EndsExactly(const std::string& text, const char* tail) {
  const std::size_t n = std::char_traits<char>::length(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Writes the decompiled source of `node` into `dir` under `diskName` (the
// name ChildDiskNames gives it among its siblings).
void DecompileScriptToFile(JobContext& job, const fs::path& dir, TTreeNode* node, const std::string& diskName,
                           bool nameConstants) {
  std::string error;
  auto script = DecompiledScript(node, nameConstants, error);
  // A script that cannot be read still gets a log block carrying the reason, but no file is
  // written.
  if (!script) {
    job.log.AddLines(ScriptBlock(*node, {error}));
    return;
  }
  job.log.AddLines(ScriptBlock(*node, script->Messages));
  job.host.Pump();
  // Both the node's own name and its disk name must be plain file names before anything is written
  // under dir.
  if (!IsPlainFileName(node->Text()) || !IsPlainFileName(diskName)) {
    job.log.AddText("Not written, not a plain file name: " + node->Text());
    return;
  }
  if (diskName != node->Text())
    job.log.AddText("Written under another name, as another of its folder has its name: " + node->Text() + " as " +
                    diskName);
  const fs::path target = dir / diskName;
  // A failed write is logged, and the job goes on with the next script.
  if (!WriteFileReplacing(target, JoinCrLf(script->Source), &error, Durability::NoSync))
    job.log.AddText("Cannot write " + target.string() + ": " + error);
}

// Makes `dir` for a directory of the extraction; false when it exists
// (passed over, logged) or cannot be made (error box, message 557).
bool MakeExtractionFolder(JobContext& job, const fs::path& dir) {
  std::error_code ec;
  // An existing folder is never written into, so a new extraction is not mixed with older files.
  // An error from exists counts as absent, and create_directory then decides.
  if (fs::exists(dir, ec)) {
    job.log.AddText("Passed over, the folder exists: " + dir.string());
    return false;
  }
  if (!fs::create_directory(dir, ec)) {
    ShowError(kMsgCannotCreateDirectory, Msg(kMsgCannotCreateDirectory) + " " + dir.string());
    return false;
  }
  return true;
}

void ExtractDecompileDirectory(JobContext& job, TTreeNode* node, const fs::path& dir, const std::string& diskName,
                               bool nameConstants) {
  if (!IsPlainFileName(node->Text()) || !IsPlainFileName(diskName)) {
    job.log.AddText("Passed over, not a plain folder name: " + node->Text());
    return;
  }
  const fs::path target = dir / diskName;
  if (!MakeExtractionFolder(job, target)) return;
  // Two scripts that would be one file of the folder get names of their own.
  const std::vector<std::string> names = ChildDiskNames(node);
  // k advances with every child, script or not, so names[k] stays paired with the k-th child in
  // sibling order.
  std::size_t k = 0;
  // Stop ends the loop between children; the folder and the files written so far remain.
  for (TTreeNode* child = node->GetFirstChild(); child && !job.log.StopRequested();
       child = child->GetNextSibling(), ++k) {
    if (EndsExactly(child->Text(), ".cpi") || EndsExactly(child->Text(), ".cpz"))
      DecompileScriptToFile(job, target, child, names[k], nameConstants);
    job.host.Pump();
  }
}

// Where a new script node goes: in front of the first child of a directory,
// as the only child of an empty one, right after a file.
TTreeNode* AddScriptNode(TTreeModel& tree, TTreeNode* node, const std::string& name,
                         const std::vector<std::uint8_t>& packed) {
  const auto size = static_cast<std::int32_t>(packed.size());
  TTreeNode* added;
  // The fourth argument is the reference node that AddFileNode places the new node by. It is the
  // directory's first child, the empty directory itself, the next sibling, or the parent when node
  // is the last child.
  if (node->IsDirectory())
    added = AddFileNode(packed.data(), size, name, node->HasChildren() ? node->GetFirstChild() : node, tree);
  else if (TTreeNode* next = node->GetNextSibling())
    added = AddFileNode(packed.data(), size, name, next, tree);
  else
    added = AddFileNode(packed.data(), size, name, node->Parent(), tree);
  // Icons are set only when a node was added; a null result is passed back so the caller can stop.
  if (added) {
    added->ImageIndex = kTypeScript;
    added->SelectedIndex = kTypeScript;
  }
  return added;
}

}  // namespace

bool IsScriptNodeName(const std::string& text) {
  // At least four characters are needed, and only the last four are lowercased, so "MAIN.CpZ"
  // matches and "cpz" alone does not.
  if (text.size() < 4) return false;
  const std::string tail = AsciiLower(text.substr(text.size() - 4));
  return tail == ".cpi" || tail == ".cpz";
}

std::vector<std::string> ScriptBlock(const TTreeNode& script, const std::vector<std::string>& lines) {
  std::vector<std::string> block;
  // Five fixed lines wrap the given lines: the separator, the directory line, the script line and
  // an empty line before and after.
  block.reserve(lines.size() + 5);
  block.push_back(std::string(41, '-'));
  const TTreeNode* parent = script.Parent();
  // Message texts are converted from UTF-8 to Latin-1 so the block matches the 8-bit names and
  // listings. A script without a parent gets an empty directory name.
  block.push_back(Utf8ToLatin1Lossy(Msg(kMsgReportDirectory)) + " " + (parent ? parent->Text() : std::string()));
  block.push_back(Utf8ToLatin1Lossy(Msg(kMsgReportScript)) + " " + script.Text());
  block.push_back("");
  block.insert(block.end(), lines.begin(), lines.end());
  block.push_back("");
  return block;
}

bool WalkWholeImage(JobContext& job, const std::function<void(TTreeNode*)>& visit, bool stoppable) {
  TTreeNode* root = job.tree.GetFirstNode();
  // ProgressCount and ProgressTotal are globals that the progress display follows. The total is
  // counted from the modules down and is 0 for an empty tree.
  ProgressCount = 0;
  ProgressTotal = root ? shell::CountFilesForProgress(root->GetFirstChild(), 0) : 0;
  ShowWalkProgress(job);
  // stop() is false whenever stoppable is false, so the walk then always runs to its end.
  auto stop = [&] { return stoppable && job.log.StopRequested(); };
  bool stopped = false;
  for (TTreeNode* m = root ? root->GetFirstChild() : nullptr; m && !stopped; m = m->GetNextSibling()) {
    for (TTreeNode* c = m->GetFirstChild(); c && !stopped; c = c->GetNextSibling()) {
      // An entry with children is treated as a folder: only its direct children are visited, never
      // the folder itself and nothing deeper.
      if (c->HasChildren()) {
        for (TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling()) {
          visit(f);
          ++ProgressCount;
          job.host.Pump();
          // The break only leaves the inner loop; the stopped flag then ends the entry loop and
          // the module loop too.
          if (stop()) {
            stopped = true;
            break;
          }
        }
      } else {
        visit(c);
      }
      // Each entry is counted once more after its children, if it had any. The status text is
      // refreshed per entry, not per file.
      ++ProgressCount;
      ShowWalkProgress(job);
      job.host.Pump();
      stopped = stopped || stop();
    }
    ShowWalkProgress(job);
    job.host.Pump();
    stopped = stopped || stop();
  }
  job.host.SetProgressText("");
  return !stopped;
}

std::vector<std::string> DecompileAllScripts(JobContext& job, bool nameConstants) {
  // The log is cleared first so it holds only this run's blocks.
  job.log.Clear();
  std::vector<std::string> listing;
  WalkWholeImage(
      job,
      [&](TTreeNode* node) {
        if (!IsScriptNodeName(node->Text())) return;
        std::string error;
        auto script = DecompiledScript(node, nameConstants, error);
        if (!script) {
          job.log.AddLines(ScriptBlock(*node, {error}));
          return;
        }
        // Messages go to the log and the source goes to the listing, each in the same kind of
        // block, so a script that failed appears only in the log.
        job.log.AddLines(ScriptBlock(*node, script->Messages));
        const std::vector<std::string> block = ScriptBlock(*node, script->Source);
        listing.insert(listing.end(), block.begin(), block.end());
      },
      true);
  // The stop flag is still set after WalkWholeImage returns, and this test reads it then.
  if (job.log.StopRequested()) job.log.AddText("Stopped: the listing holds the scripts done so far.");
  return listing;
}

int RecompileAllScripts(JobContext& job, TCompileMode mode, bool nameConstants) {
  job.log.Clear();
  int changed = 0;
  std::vector<std::string> open;  // scripts an editor window has open
  WalkWholeImage(
      job,
      [&](TTreeNode* node) {
        if (!IsScriptNodeName(node->Text())) return;
        // The editor's own store would overwrite what the job stores: its script is left alone.
        if (job.host.NodeInUse(node)) {
          const std::string where = (node->Parent() ? node->Parent()->Text() : std::string()) + ":" + node->Text();
          job.log.AddText(where + ": left as it was: an editor window is open on it");
          open.push_back(where);
          return;
        }
        std::string error;
        auto script = DecompiledScript(node, nameConstants, error);
        if (!script || !script->Decompiled) {
          // A script the decompiler cannot read is not compiled from an empty text.
          job.log.AddLines(ScriptBlock(*node, script ? script->Messages : std::vector<std::string>{error}));
          return;
        }
        // A script whose source does not compile back to it is not compiled
        // from that source: it stays as it is stored, which is no failure.
        if (script->SourceRefused) {
          job.log.AddText(node->Text() + ": " + LeftAsItWasText(RefusedConstruct(script->Source)));
          return;
        }
        const OpenedScript opened = OpenScript(*script);
        if (!opened.Faithful()) {
          job.log.AddText(node->Text() + ": left as it was: " + opened.Fidelity.Reason);
          return;
        }
        // Only what the mode takes out may change: every other statement
        // must compile to what it did, and a script that compiles to the
        // same or an equivalent form is not rewritten.
        ScriptEdit edit;
        edit.Text = script->Source;
        edit.Mode = mode;
        const ScriptStoreResult out = StoreScript(node, opened, edit);
        job.log.AddLines(ScriptBlock(*node, out.Messages));
        // Only Stored counts toward the result and notifies the tree. Any status other than
        // Unchanged and NotCompiled logs the store's reason.
        switch (out.Result) {
          case ScriptStoreResult::Status::Stored:
            ++changed;
            job.tree.NotifyChanged(node);
            break;
          case ScriptStoreResult::Status::Unchanged:
          case ScriptStoreResult::Status::NotCompiled: break;  // not compiled: the node keeps its script
          default: job.log.AddText("Not stored, the script stays as it was: " + out.Reason); break;
        }
      },
      true);
  if (job.log.StopRequested()) job.log.AddText("Stopped: the scripts done so far stay compiled.");
  if (!open.empty()) {
    std::string names;
    // The entries are joined with ", " into one summary line, for example "Mod1:A.cpi,
    // Mod2:B.cpz".
    for (const std::string& where : open) names += (names.empty() ? "" : ", ") + where;
    job.log.AddText("Not recompiled, an editor window is open on them: " + names);
  }
  // The image is marked modified once at the end, not once per script.
  if (changed > 0) job.host.MarkModified();
  return changed;
}

bool ExtractAllCode(TTreeModel& tree, const fs::path& folder, bool nameConstants, std::string* error) {
  std::vector<std::string> applications, classes, scripts, code;
  TTreeNode* root = tree.GetFirstNode();
  auto visit = [&](TTreeNode* node) {
    const std::string& text = node->Text();
    if (text.size() < 4) return;
    // The three characters before the last one, lowercased, choose the kind. For example,
    // "MAIN.CPZ" gives ".cp", so any fourth letter is accepted.
    const std::string key = AsciiLower(text.substr(text.size() - 4, 3));
    std::string reason;
    if (key == ".cl") {
      // A node that cannot be read as its kind adds nothing to any file.
      if (auto cls = TMHWClass::Create(node, &reason)) cls->AppendReport(classes);
    } else if (key == ".ap") {
      if (auto app = TMHWApplication::Create(node, &reason)) app->AppendReport(applications);
    } else if (key == ".cp") {
      if (auto script = DecompiledScript(node, nameConstants, reason)) {
        const auto source = ScriptBlock(*node, script->Source);
        scripts.insert(scripts.end(), source.begin(), source.end());
        const auto listing = ScriptBlock(*node, script->PCode);
        code.insert(code.end(), listing.begin(), listing.end());
      }
    }
  };
  // This walks the same levels as WalkWholeImage, but without progress, message pumping or Stop.
  for (TTreeNode* m = root ? root->GetFirstChild() : nullptr; m; m = m->GetNextSibling())
    for (TTreeNode* c = m->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (c->HasChildren())
        for (TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling()) visit(f);
      else
        visit(c);
    }
  // The files are written in this order, and all four are written even when empty. The first
  // failure returns at once, and the files already written stay in place.
  const std::pair<const char*, const std::vector<std::string>*> files[] = {
      {"Applications.txt", &applications}, {"Classes.txt", &classes}, {"Scripts.txt", &scripts}, {"PCode.txt", &code}};
  for (const auto& [name, lines] : files) {
    std::string reason;
    if (!WriteFileReplacing(folder / name, JoinCrLf(*lines), &reason, Durability::NoSync)) {
      if (error) *error = (folder / name).string() + ": " + reason;
      return false;
    }
  }
  return true;
}

void ExtractAndDecompile(JobContext& job, TTreeNode* selected, const fs::path& folder, bool nameConstants) {
  if (!selected) return;
  TTreeNode* root = job.tree.GetFirstNode();
  // A non-directory is written straight into folder under the DiskName of its own text, with no
  // folder of its own.
  if (!selected->IsDirectory()) {
    DecompileScriptToFile(job, folder, selected, DiskName(selected->Text()), nameConstants);
  } else if (selected == root) {
    // For example, an image named "Game.img" extracts into folder/Game; a text whose stem is empty
    // uses the whole text instead.
    std::string stem = fs::path(root->Text()).stem().string();
    if (stem.empty()) stem = root->Text();
    if (!IsPlainFileName(stem)) {
      job.log.AddText("Passed over, not a plain folder name: " + stem);
      return;
    }
    const fs::path target = folder / stem;
    if (!MakeExtractionFolder(job, target)) return;
    const std::vector<std::string> names = ChildDiskNames(root);
    std::size_t k = 0;
    for (TTreeNode* m = root->GetFirstChild(); m && !job.log.StopRequested(); m = m->GetNextSibling(), ++k)
      ExtractDecompileDirectory(job, m, target, names[k], nameConstants);
  } else {
    // Any other directory keeps its tree text as the folder name and is not passed through
    // ChildDiskNames.
    ExtractDecompileDirectory(job, selected, folder, selected->Text(), nameConstants);
  }
  if (job.log.StopRequested()) job.log.AddText("Stopped.");
}

void ImportAndCompileFile(JobContext& job, const fs::path& file, TTreeNode* node, const ImportOptions& options,
                          ImportAnswers& answers) {
  if (!node) return;
  // The file first: nothing in the tree changes for a file that cannot be read.
  std::string text;
  std::string error;
  if (!ReadWholeFile(file, text, &error)) {
    job.log.AddText("Not imported, cannot read " + file.string() + ": " + error);
    return;
  }
  TTreeNode* root = job.tree.GetFirstNode();
  const std::string name = ImportedScriptName(file, root, options.lowercase);
  if (!IsPlainFileName(name)) {
    job.log.AddText("Not imported, not a plain file name: " + file.filename().string());
    return;
  }
  // The clash is looked for among the siblings the new node would join.
  TTreeNode* first =
      node->IsDirectory() ? node->GetFirstChild() : (node->Parent() ? node->Parent()->GetFirstChild() : nullptr);
  TTreeNode* target = first ? shell::FindClash(first, name) : nullptr;
  bool added = false;
  if (target) {
    const std::string where = (target->Parent() ? target->Parent()->Text() : std::string()) + ":" + name;
    // A clashing folder is never replaced, even under Yes to all.
    if (target->IsDirectory()) {
      job.log.AddText("Not imported, a folder has that name: " + where);
      return;
    }
    // No to all skips every later clash silently, before the editor check is even made.
    if (answers.noToAll) return;
    if (job.host.NodeInUse(target)) {
      job.log.AddText("Not imported, an editor window is open on " + where);
      return;
    }
    // Yes to all skips the question for this clash and every later one. Plain No, closing the box
    // or any other answer leaves the script untouched.
    if (!answers.yesToAll) {
      switch (Confirm(kMsgAlreadyThere, Msg(kMsgAlreadyThere) + " " + where + "\r\n" + Msg(kMsgReplaceIt),
                      Buttons::YesNoAll)) {
        case Answer::YesToAll: answers.yesToAll = true; break;
        case Answer::Yes: break;
        case Answer::NoToAll: answers.noToAll = true; return;
        default: return;
      }
    }
  } else {
    // A new node starts from a zeroed buffer of kEmptyScriptSize bytes packed with PackBytes, so
    // StoreScript has a node to write into.
    const std::vector<std::uint8_t> empty(kEmptyScriptSize, 0);
    const std::vector<std::uint8_t> packed = PackBytes(empty.data(), empty.size());
    target = AddScriptNode(job.tree, node, name, packed);
    if (!target) return;
    added = true;
  }
  // The script it replaces is opened as the editor opens it: the imported
  // text is an edit of its decompiled source, and what the user did not
  // change keeps its code. A script whose source does not compile back to
  // it cannot be carried.
  OpenedScript opened = NoScript();
  if (!added) {
    std::string error;
    auto stored = DecompiledScript(target, options.nameConstants, error);
    if (stored && stored->Decompiled) opened = OpenScript(*stored);
    if (!stored || !stored->Decompiled || !opened.Faithful()) {
      const std::string why = !stored               ? error
                              : !stored->Decompiled ? std::string("it cannot be decompiled")
                                                    : opened.Fidelity.Reason;
      job.log.AddText("Not imported, the script stays as it was: " + name + ": " + why);
      return;
    }
  }
  ScriptEdit edit;
  // The file's bytes are split into lines without re-encoding.
  edit.Text = SplitLines(text);
  edit.Mode = options.mode;
  const ScriptStoreResult out = StoreScript(target, opened, edit);
  job.log.AddLines(ScriptBlock(*target, out.Messages));
  job.host.Pump();
  if (!out.Ok()) {
    // A NotCompiled result already has its messages in the block above, so only other failures add
    // the store's reason.
    if (out.Result != ScriptStoreResult::Status::NotCompiled) job.log.AddText(out.Reason);
    if (added) {
      job.log.AddText(std::string(out.Result == ScriptStoreResult::Status::NotCompiled
                                      ? "Not imported, it does not compile: "
                                      : "Not imported: ") +
                      file.string());
      // The selection is moved back to the node the script was added under before the new node is
      // deleted, so it never points at a removed node.
      if (job.tree.Selected == target) job.tree.Selected = node;
      DeleteNode(target);
    } else {
      job.log.AddText("Not compiled, the script stays as it was: " + name);
    }
    return;
  }
  // Unchanged means the stored bytes stay the same, so the image is not marked modified.
  if (out.Result == ScriptStoreResult::Status::Unchanged) return;
  job.tree.NotifyChanged(target);
  job.host.MarkModified();
}

void ImportAndCompileFolder(JobContext& job, const fs::path& folder, TTreeNode* node, const ImportOptions& options,
                            ImportAnswers& answers) {
  // Only regular files are taken, in name order. Stop is checked before each file, so a file
  // already being imported always finishes.
  for (const fs::path& entry : FolderEntries(folder, false)) {
    if (job.log.StopRequested()) return;
    const std::string name = entry.filename().string();
    // The suffixes must match exactly, so "A.CPI" is not imported here.
    if (EndsExactly(name, ".cpi") || EndsExactly(name, ".cpz"))
      ImportAndCompileFile(job, entry, node, options, answers);
    job.host.Pump();
  }
}

void ImportAndCompileModules(JobContext& job, const fs::path& folder, const ImportOptions& options,
                             ImportAnswers& answers) {
  TTreeNode* root = job.tree.GetFirstNode();
  if (!root) return;
  for (const fs::path& entry : FolderEntries(folder, true)) {
    if (job.log.StopRequested()) return;
    std::string name = entry.filename().string();
    // Folder names starting with "." are skipped.
    if (name.empty() || name[0] == '.') continue;
    // The lower-case option applies to module names just as it does to imported script names.
    if (options.lowercase) name = AsciiLower(name);
    // The module is looked up only among the root's children.
    TTreeNode* module = root->HasChildren() ? shell::FindClash(root->GetFirstChild(), name) : nullptr;
    if (module && !module->IsDirectory()) {
      job.log.AddText("Not imported, a file has the module's name: " + name);
      continue;
    }
    if (!module) {
      module = shell::AddDirectoryNode(job.tree, root, name);
      // A new module marks the image modified at once, even if none of its files is then imported.
      job.host.MarkModified();
    }
    ImportAndCompileFolder(job, entry, module, options, answers);
    job.host.Pump();
  }
}

}  // namespace vespera::shell
