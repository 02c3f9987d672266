#include "shell/core/ZetraJobs.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/AsciiCase.h"
#include "base/text/CountedWords.h"
#include "base/text/PlainName.h"
#include "base/text/TextLines.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/RebuiltScriptCheck.h"
#include "shell/core/FileCommands.h"
#include "shell/core/SessionFolder.h"

namespace vespera::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNuevo = "Nuevo";
// The scripts listing as the decompile wrote it, before any edit: what the take-back checks against.
constexpr const char* kDecompiledListing = "Decompiled.ccc";
// The rebuilt scripts with the classes, decompiled to tell what the rebuilt scripts do.
constexpr const char* kCheckFolder = "Check";
// Rebuilt objects are at most 64 KB unpacked; a file far beyond that is no object of Zetra's.
constexpr std::uintmax_t kLargestRebuiltFile = 4u << 20;

std::string PathText(const fs::path& p) { return p.string(); }

void Separator(JobLog& log) {
  log.Add("");
  log.Add(std::string(30, '*'));
  log.Add(std::string(30, '*'));
}

void ShowExportProgress(JobContext& job) {
  job.host.SetProgressText(Msg(kMsgSavingFiles) + " " + std::to_string(ProgressPercent()) + "%");
}

bool Stopped(JobContext& job) {
  if (!job.log.StopRequested()) return false;
  job.log.AddText("Stopped: the job ends here.");
  return true;
}

// One run of Zetra on the export: the command line in the log, the output
// as it comes, how it ended. True when it ran to its end (the closing line
// is the caller's to judge).
struct ZetraRunResult {
  bool ran = false;
  std::vector<std::string> lines;
};

ZetraRunResult RunZetra(JobContext& job, const ZetraJobSetup& setup, const fs::path& exportDir,
                        const std::string& rootName, const char* options) {
  ZetraRunResult result;
  const ChildCommand command{setup.program, {rootName, options, rootName}, exportDir};
  job.log.AddText("> " + PathText(setup.program) + " " + rootName + " " + options + " " + rootName);
  if (!setup.runner) {
    job.log.AddText("Cannot start " + PathText(setup.program));
    return result;
  }
  const std::size_t first = job.log.Lines().size();
  const ChildOutcome outcome = setup.runner->Run(command, [&](std::string_view piece) { job.log.AddOutput(piece); });
  job.log.EndOutput();
  const auto& lines = job.log.Lines();
  if (first <= lines.size()) result.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
  if (!outcome.Ran()) {
    job.log.AddText(DescribeFailedRun(command, outcome));
    return result;
  }
  result.ran = true;
  return result;
}

// A run that compiles or rebuilds: it must end with no error.
bool RunWithoutErrors(JobContext& job, const ZetraJobSetup& setup, const fs::path& exportDir,
                      const std::string& rootName, const char* options, const char* whatStops) {
  const ZetraRunResult run = RunZetra(job, setup, exportDir, rootName, options);
  if (!run.ran) return false;
  const std::optional<int> errors = ZetraErrorCount(run.lines);
  if (!errors) {
    job.log.AddText(std::string("Zetra did not end its run normally: ") + whatStops);
    return false;
  }
  if (*errors > 0) {
    job.log.AddText("Zetra reported " + Counted(*errors, "error", "errors") + ": " + whatStops);
    return false;
  }
  return true;
}

// Writes `node` into `dir` under `diskName` (the name ChildDiskNames gives
// it among its siblings; the root's folder is `rootFolderName`).
bool ExportNode(JobContext& job, const TTreeNode* node, const fs::path& dir, const std::string& diskName,
                const TTreeNode* root, const std::string& rootFolderName) {
  if (node->Parent() && diskName != (node->IsDirectory() ? node->Text() : DiskName(node->Text())) &&
      (node->IsDirectory() || node->ImageIndex == kTypeClass || node->ImageIndex == kTypeScript))
    job.log.AddText("Exported under another name, as another of its folder has its name: " + node->Text() + " as " +
                    diskName);
  if (node->IsDirectory()) {
    const std::string name = node == root ? rootFolderName : diskName;
    if (!IsPlainFileName(name)) {
      job.log.AddText("Not exported, not a plain folder name: " + name);
      ProgressCount += shell::CountFilesForProgress(node->GetFirstChild(), 0);
      return true;
    }
    const fs::path folder = dir / name;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
      job.log.AddText("Cannot create the folder " + PathText(folder));
      return false;
    }
    bool ok = true;
    // Two children that would be one entry of the folder get names of their
    // own, the ones the take-back finds them by again.
    const std::vector<std::string> names = ChildDiskNames(node);
    std::size_t k = 0;
    for (const TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling(), ++k)
      ok = ExportNode(job, child, folder, names[k], root, rootFolderName) && ok;
    ShowExportProgress(job);
    return ok;
  }
  if (node->ImageIndex != kTypeClass && node->ImageIndex != kTypeScript) {
    ++ProgressCount;
    return true;
  }
  const TNodeData* data = node->Data();
  const std::int32_t size = data ? data->Size : 0;
  switch (WriteFileToDisk(dir, diskName, size, data ? data->data() : nullptr, false)) {
    case WriteOutcome::Written: return true;
    case WriteOutcome::UnsafeName:
      ++ProgressCount;
      job.log.AddText("Not exported, not a plain file name: " + node->Text());
      return true;
    case WriteOutcome::CannotWrite:
      ++ProgressCount;
      job.log.AddText("Cannot write " + PathText(dir / diskName));
      return false;
  }
  return false;
}

bool ReadSmallFile(const fs::path& file, std::string& bytes) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kLargestRebuiltFile) return false;
  return ReadWholeFile(file, bytes);
}

// A child of a folder and the name the export wrote it under.
struct ExportedChild {
  TTreeNode* node = nullptr;
  std::string diskName;
};

// The children of `parent` by the names the export wrote them under
// (ChildDiskNames), lower-cased, as a folder may have been copied where case
// is not kept. Made once a folder, not once a file looked up in it.
class ExportedChildren {
 public:
  explicit ExportedChildren(const TTreeNode* parent) {
    if (!parent) return;
    const std::vector<std::string> names = ChildDiskNames(parent);
    std::size_t k = 0;
    for (TTreeNode* c = parent->GetFirstChild(); c; c = c->GetNextSibling(), ++k)
      byName_.emplace(AsciiLower(names[k]), ExportedChild{c, names[k]});
  }
  // The child written under `name`, case ignored, or nullptr.
  const ExportedChild* Find(const std::string& name) const {
    const auto found = byName_.find(AsciiLower(name));
    return found == byName_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, ExportedChild> byName_;
};

// Entries of a folder that are real folders or files (no links), names not
// beginning with "."; in name order.
std::vector<fs::path> Entries(const fs::path& folder, bool folders) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    const fs::file_status st = it->symlink_status(typeError);
    if (typeError) continue;
    if (folders ? fs::is_directory(st) : fs::is_regular_file(st)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A class (".cl?") or script (".cp?") file name, by Zetra's patterns.
bool IsClassFile(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && AsciiLower(name.substr(dot, 3)) == ".cl" && name.size() - dot == 4;
}
bool IsScriptFile(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && AsciiLower(name.substr(dot, 3)) == ".cp" && name.size() - dot == 4;
}

bool CopyInto(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing, ec);
}

// The rebuilt scripts of "Nuevo" with every class of the export (a rebuilt one in its place),
// under Check/<root>, decompiled by Zetra there under the same names as the export, so that the
// listings read alike. True when there was nothing to decompile or Zetra ran to its end.
bool DecompileRebuilt(JobContext& job, const ZetraJobSetup& setup, const fs::path& exportDir,
                      const std::string& rootName) {
  const fs::path check = exportDir / kCheckFolder;
  RemoveFolderTree(check, exportDir);
  bool scripts = false;
  for (const fs::path& module : Entries(exportDir / kNuevo, true))
    for (const fs::path& file : Entries(module, false)) scripts = scripts || IsScriptFile(file.filename().string());
  if (!scripts) return true;
  bool copied = true;
  for (const fs::path& module : Entries(exportDir / rootName, true))
    for (const fs::path& file : Entries(module, false))
      if (IsClassFile(file.filename().string())) copied = CopyInto(file, check / rootName / module.filename()) && copied;
  for (const fs::path& module : Entries(exportDir / kNuevo, true))
    for (const fs::path& file : Entries(module, false)) {
      const std::string name = file.filename().string();
      if (IsClassFile(name) || IsScriptFile(name)) copied = CopyInto(file, check / rootName / module.filename()) && copied;
    }
  if (!copied) {
    job.log.AddText("Cannot copy the rebuilt objects into " + PathText(check));
    return false;
  }
  Separator(job.log);
  return RunZetra(job, setup, check, rootName, kZetraDecompileAll).ran;
}

std::vector<std::string> ListingLines(const fs::path& file) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return {};
  return SplitLines(bytes);
}

std::string_view StoredView(const TNodeData& d) {
  return std::string_view(reinterpret_cast<const char*>(d.data()), static_cast<std::size_t>(std::max(d.Size, 0)));
}

}  // namespace

std::string ZetraExportRootName(const std::string& imageFileName) {
  std::string stem = fs::path(imageFileName).stem().string();
  if (stem.empty()) stem = imageFileName;
  // Appended piece by piece: GCC 12 warns wrongly about "~" + substr in a Release build.
  std::string name(1, '~');
  name.append(stem, 0, 6);
  return IsPlainFileName(name) && name.size() > 1 ? name : std::string();
}

std::string ZetraSessionRootName(const fs::path& exportDir, const std::string& imageFileName) {
  // "<root without its ~>~<number>", as RunZetraDecompileAll makes it.
  const std::string folder = exportDir.filename().string();
  const std::size_t tilde = folder.rfind('~');
  const bool numbered = tilde != std::string::npos && tilde > 0 && tilde + 1 < folder.size() &&
                        std::all_of(folder.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, folder.end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (numbered) {
    const std::string root = "~" + folder.substr(0, tilde);
    if (IsPlainFileName(root)) return root;
  }
  return ZetraExportRootName(imageFileName);
}

bool ExportTreeForZetra(JobContext& job, const TTreeNode* node, const fs::path& dir,
                        const std::string& rootFolderName) {
  if (!node) return true;
  return ExportNode(job, node, dir, node->IsDirectory() ? node->Text() : DiskName(node->Text()), job.tree.GetFirstNode(),
                    rootFolderName);
}

bool RunZetraDecompileAll(JobContext& job, const ZetraJobSetup& setup, std::string& exportDir) {
  job.log.Clear();
  TTreeNode* root = job.tree.GetFirstNode();
  if (!root) return false;
  if (!exportDir.empty()) {
    RemoveFolderTree(exportDir, setup.sessionFolder);
    exportDir.clear();
  }
  const std::string rootName = ZetraExportRootName(root->Text());
  if (rootName.empty()) {
    job.log.AddText("The image's file name gives no plain folder name: " + root->Text());
    return false;
  }
  if (setup.sessionFolder.empty()) {
    job.log.AddText("This run has no session folder to export into.");
    return false;
  }
  std::error_code ec;
  fs::create_directories(setup.sessionFolder, ec);
  fs::path folder;
  for (int n = 0; n < 100000 && folder.empty(); ++n) {
    const fs::path candidate = setup.sessionFolder / (rootName.substr(1) + "~" + std::to_string(n));
    if (fs::exists(candidate, ec)) continue;
    if (fs::create_directory(candidate, ec))
      folder = candidate;
    else if (ec)
      break;
  }
  if (folder.empty()) {
    job.log.AddText("Cannot create an export folder in " + PathText(setup.sessionFolder));
    return false;
  }
  exportDir = folder.string();
  ProgressTotal = shell::CountFilesForProgress(root, 0);
  ProgressCount = 0;
  const bool exported = ExportTreeForZetra(job, root, folder, rootName);
  job.host.SetProgressText("");
  if (!exported) return false;
  if (!RunZetra(job, setup, folder, rootName, kZetraDecompileAll).ran) return false;
  // The listing as decompiled, which every later take-back checks the user's edits against.
  std::error_code copyError;
  if (!fs::copy_file(folder / (rootName + ".ccc"), folder / kDecompiledListing, fs::copy_options::overwrite_existing,
                     copyError))
    job.log.AddText("Cannot keep the decompiled scripts listing: no script will be taken back from it.");
  return true;
}

bool RunZetraUpdate(JobContext& job, const ZetraJobSetup& setup, const fs::path& exportDir, bool refreshScripts,
                    TakeBackReport* report) {
  job.log.Clear();
  TTreeNode* root = job.tree.GetFirstNode();
  if (!root) return false;
  const std::string rootName = ZetraSessionRootName(exportDir, root->Text());
  std::error_code ec;
  if (rootName.empty() || !fs::is_directory(exportDir, ec)) {
    job.log.AddText("The listings of this image are gone: decompile everything again first.");
    return false;
  }
  // Objects of an earlier run must not come back over the edits made since.
  if (!RemoveFolderTree(exportDir / kNuevo, exportDir)) {
    job.log.AddText("Cannot remove " + PathText(exportDir / kNuevo));
    return false;
  }
  if (refreshScripts) {
    // The export is made anew from the tree as it is now.
    RemoveFolderTree(exportDir / rootName, exportDir);
    ProgressTotal = shell::CountFilesForProgress(root, 0);
    ProgressCount = 0;
    const bool exported = ExportTreeForZetra(job, root, exportDir, rootName);
    job.host.SetProgressText("");
    if (!exported) return false;
    const fs::path listing = exportDir / (rootName + ".ccc");
    std::string kept;
    std::string readError;
    const bool read = ReadWholeFile(listing, kept, &readError);
    Separator(job.log);
    if (!RunZetra(job, setup, exportDir, rootName, kZetraDecompileAll).ran || Stopped(job)) return false;
    if (read) {
      std::string writeError;
      if (!WriteFileReplacing(listing, kept, &writeError)) {
        job.log.AddText("Cannot put back the scripts listing " + PathText(listing) + ": " + writeError);
        return false;
      }
    } else {
      job.log.AddText("The scripts listing could not be read (" + readError +
                      "); the one decompiled now stays: " + PathText(listing));
    }
  }
  Separator(job.log);
  if (!RunWithoutErrors(job, setup, exportDir, rootName, kZetraCompileAll, "nothing is rebuilt.") || Stopped(job))
    return false;
  Separator(job.log);
  if (!RunWithoutErrors(job, setup, exportDir, rootName, kZetraRebuild, "nothing is taken back.") || Stopped(job))
    return false;
  if (!DecompileRebuilt(job, setup, exportDir, rootName) || Stopped(job)) return false;
  const TakeBackReport taken = TakeBackRebuilt(job, exportDir, refreshScripts);
  if (report) *report = taken;
  return true;
}

TakeBackReport TakeBackRebuilt(JobContext& job, const fs::path& exportDir, bool classesChanged) {
  TakeBackReport report;
  TTreeNode* root = job.tree.GetFirstNode();
  const std::string rootName = root ? ZetraSessionRootName(exportDir, root->Text()) : std::string();
  const fs::path nuevo = exportDir / kNuevo;
  // The three texts of every script's check: as decompiled, as compiled, as rebuilt.
  const std::vector<std::string> decompiledListing = ListingLines(exportDir / kDecompiledListing);
  const std::vector<std::string> compiledListing = ListingLines(exportDir / (rootName + ".ccc"));
  const std::vector<std::string> rebuiltListing = ListingLines(exportDir / kCheckFolder / (rootName + ".ccc"));
  for (const fs::path& module : Entries(nuevo, true))
    for (const fs::path& file : Entries(module, false)) classesChanged = classesChanged || IsClassFile(file.filename().string());
  auto skip = [&](const std::string& what, const std::string& why) {
    ++report.skipped;
    job.log.AddText("Not taken back: " + what + ": " + why);
  };
  const ExportedChildren modules(root);
  for (const fs::path& moduleFolder : Entries(nuevo, true)) {
    const std::string module = moduleFolder.filename().string();
    const ExportedChild* moduleEntry = modules.Find(module);
    const ExportedChildren files(moduleEntry ? moduleEntry->node : nullptr);
    for (const fs::path& file : Entries(moduleFolder, false)) {
      const std::string name = file.filename().string();
      const std::string what = module + "/" + name;
      const ExportedChild* entry = files.Find(name);
      TTreeNode* node = entry ? entry->node : nullptr;
      if (!node || node->IsDirectory() || (node->ImageIndex != kTypeClass && node->ImageIndex != kTypeScript) ||
          !node->Data()) {
        skip(what, "no such class or script in the image");
        continue;
      }
      std::string rebuilt;
      if (!ReadSmallFile(file, rebuilt)) {
        skip(what, "the rebuilt file cannot be read");
        continue;
      }
      const auto unpacked =
          UnpackedStream(std::span(reinterpret_cast<const std::uint8_t*>(rebuilt.data()), rebuilt.size()));
      if (!unpacked) {
        skip(what, "the rebuilt file does not unpack");
        continue;
      }
      const std::vector<std::uint8_t>& bytes = *unpacked;
      const auto storedBytes = UnpackedNodeBytes(node);
      if (storedBytes == bytes) continue;  // the same object: nothing to replace
      if (node->ImageIndex == kTypeScript && !storedBytes) {
        // Nothing stored to hold the rebuilt script to: it is not taken back unchecked.
        skip(what, "the stored script is empty or does not unpack");
        continue;
      }
      if (node->ImageIndex == kTypeScript) {
        // A script comes back only from a source Zetra did not refuse, and changed only in
        // the statements edited (RebuiltScriptCheck.h); the same code in another form is left
        // as it is stored.
        ZetraSourceBlocks blocks;
        blocks.Decompiled = ZetraSourceBlock(decompiledListing, module, name);
        blocks.Compiled = ZetraSourceBlock(compiledListing, module, name);
        blocks.Rebuilt = ZetraSourceBlock(rebuiltListing, module, name);
        blocks.ClassesKept = !classesChanged;
        const StoreCheck check = CheckRebuiltScript(*storedBytes, bytes, blocks);
        if (!check.Ok) {
          skip(what, check.Message);
          continue;
        }
        if (check.Match != ScriptMatch::Different) {
          skip(what, "the rebuilt script does what the stored one does");
          continue;
        }
      }
      if (job.host.NodeInUse(node)) {
        skip(what, "an editor window is open on it");
        continue;
      }
      // The export wrote the node under its disk name, which may not be its text.
      const fs::path exported = exportDir / rootName / moduleEntry->diskName / entry->diskName;
      std::string before;
      if (rootName.empty() || !ReadSmallFile(exported, before) || before != StoredView(*node->Data())) {
        skip(what, "it changed in the image since the listings were made");
        continue;
      }
      if (!AssignPacked(*node->Data(), bytes)) {
        skip(what, "it cannot be packed");
        continue;
      }
      job.tree.NotifyChanged(node);
      ++report.replaced;
      job.log.AddText("Taken back: " + what);
      // The export follows the node, so a later rebuild of the same listing replaces nothing.
      std::string error;
      if (!WriteFileReplacing(exported, StoredView(*node->Data()), &error, Durability::NoSync))
        job.log.AddText("Cannot update " + PathText(exported) + ": " + error);
    }
  }
  job.log.AddText(report.replaced == 0 ? std::string("No object was taken back.")
                                       : Counted(report.replaced, "object", "objects") + " taken back.");
  if (report.replaced > 0) job.host.MarkModified();
  return report;
}

}  // namespace vespera::shell
