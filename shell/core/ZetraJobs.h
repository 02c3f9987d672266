// The whole-image jobs that run the console compiler Zetra: export the
// classes and scripts of the tree into the session's export folder, let
// Zetra decompile them into listings (job 1), compile the edited listings
// and rebuild what changed (job 3; job 2 first brings the scripts up to the
// classes of the tree, keeping the scripts listing the user edited), and
// take the rebuilt objects back from the folder "Nuevo" into the tree.
//
// The jobs never lose an edit and never take back a stale object, nor a
// script changed beyond what its listing was edited in: "Nuevo"
// is removed before every rebuild; a rebuild runs only after a compile that
// reported no error, and is taken back only when it reported none either; a
// rebuilt object replaces its node only when it unpacks, differs from the
// node, the node still holds what was exported, and no editor window is
// open on it (each node left as it is gets a log line). The image is marked
// modified only when an object was replaced. Zetra is started with an
// argument vector: the export root (one plain name), the option word and the
// base name of the listings; a Zetra that cannot be started is logged with
// its path, and the job ends there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/process/ChildRunner.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/ZetraDriver.h"  // ZetraErrorCount
#include "shell/core/JobLog.h"

namespace vespera::shell {

// The option words of the three runs.
inline constexpr const char* kZetraDecompileAll = "-sqOTW0012Q";
inline constexpr const char* kZetraCompileAll = "-BOqT";
inline constexpr const char* kZetraRebuild = "-bvcq";

struct JobContext {
  TTreeModel& tree;
  JobHost& host;
  JobLog& log;
};

struct ZetraJobSetup {
  std::filesystem::path program;        // the Zetra program
  std::filesystem::path sessionFolder;  // this run's session folder (the export folders go in it)
  ChildRunner* runner = nullptr;
};

// The export root's folder name, which is also the base name of the
// listings: "~" and the first six characters of the image file name
// without its extension; "" when that is no plain file name.
std::string ZetraExportRootName(const std::string& imageFileName);

// The export root of the session whose export folder is `exportDir`, which
// is also the base name of its listings. Job 1 names that folder after the
// root it makes ("~genima" in "genima~0"), so the session keeps its root
// when the image is saved under another name: its listings and its export
// are found, and the edits made in them come back. A folder not named so
// (one a caller made itself) takes the root of `imageFileName`.
std::string ZetraSessionRootName(const std::filesystem::path& exportDir, const std::string& imageFileName);

// Writes the classes and scripts of `node`'s subtree, as stored, below `dir`
// (the image root's folder is `rootFolderName`, every other directory's its
// node text); every other file is only counted in ProgressCount. A name
// that is no plain file name is refused and logged. Status panel 1 shows the
// percentage after each directory. False when something could not be written.
bool ExportTreeForZetra(JobContext& job, const TTreeNode* node, const std::filesystem::path& dir,
                        const std::string& rootFolderName);

// Job 1: removes the previous export folder (`exportDir`, when set), makes a
// fresh one in the session folder (the image's six characters, "~" and the
// smallest free number) and sets `exportDir` to it, exports the tree and
// lets Zetra decompile it. True when Zetra ran to its end.
bool RunZetraDecompileAll(JobContext& job, const ZetraJobSetup& setup, std::string& exportDir);

struct TakeBackReport {
  int replaced = 0;
  int skipped = 0;  // rebuilt objects left out, each with a log line
};

// Jobs 2 (`refreshScripts`) and 3. Job 2 first exports the tree again and
// decompiles it, then puts back the scripts listing as it was (when it could
// be read; otherwise the fresh one stays and the log says so). Then both
// compile the listings, rebuild and take back. True when every step ran.
bool RunZetraUpdate(JobContext& job, const ZetraJobSetup& setup, const std::filesystem::path& exportDir,
                    bool refreshScripts, TakeBackReport* report = nullptr);

// Takes the objects in `exportDir`/Nuevo back into the tree (see above) and
// marks the image modified when one was replaced. A replaced object's file
// in the export is rewritten with the node's new bytes. A rebuilt script
// goes through the check of RebuiltScriptCheck.h with its block in the
// listing job 1 decompiled (kept as "Decompiled.ccc"), in the scripts
// listing compiled and in Zetra's decompile of the rebuilt scripts with the
// classes (under "Check", made after the rebuild); `classesChanged` (job 2,
// or a class rebuilt too) lets an unedited script change with its classes
// as long as it reads back as before.
TakeBackReport TakeBackRebuilt(JobContext& job, const std::filesystem::path& exportDir, bool classesChanged = false);

}  // namespace vespera::shell
