// The whole-image jobs and commands of the built-in compiler: decompile
// every script into one listing (job 4), recompile every script in one of
// three modes (jobs 5 to 7), write the reports of every application, class
// and script into four text files, decompile scripts into source files, and
// import source files and compile them into script nodes.
//
// The jobs walk the image the same way (each module, each of its entries,
// one folder level deep), log a block per script (a line of 41 "-", the
// module, the script, its messages), handle waiting window messages between
// nodes and end after the current node when Stop was pressed. Listings and
// source files are read and written as 8-bit bytes, never re-encoded.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "shell/core/ZetraJobs.h"

namespace vespera::shell {

// A name of a script as the whole-image jobs see it: ".cpi" or ".cpz" at
// its end, in any case.
bool IsScriptNodeName(const std::string& text);

// The whole-image walk: for each module, each of its entries that has no
// children, or else each of that entry's children. Progress in status panel
// 1 (message 33 and the percentage; 0 % while nothing is to do). With
// `stoppable`, the walk ends as soon as Stop was pressed. False when it was
// stopped.
bool WalkWholeImage(JobContext& job, const std::function<void(TTreeNode*)>& visit, bool stoppable);

// The block of one script: 41 "-", "Directory: " and the module, "Script: "
// and the script, an empty line, `lines`, an empty line.
std::vector<std::string> ScriptBlock(const TTreeNode& script, const std::vector<std::string>& lines);

// Job 4: every script decompiled; the messages go to the log, the source
// lines are returned (the listing window's text), also when stopped.
std::vector<std::string> DecompileAllScripts(JobContext& job, bool nameConstants);

// Jobs 5 to 7: every script decompiled and compiled again in `mode`
// through the one store path (ScriptStore.h). A script an editor window
// has open is left alone, named in the log where it stands and at the
// end, as the other jobs leave it (the editor stores what it shows). A
// script whose decompiled
// source does not compile back to it is left as it is with a log line that
// names it and why; one that compiles is stored into its node when only
// what the mode takes out changed, and is not rewritten when it compiles to
// the same or an equivalent form; one that does not keeps its bytes. The
// image is marked modified when a node's bytes changed. Returns the number
// of scripts whose stored bytes changed.
int RecompileAllScripts(JobContext& job, TCompileMode mode, bool nameConstants);

// "Extract all code": the reports of every application, class and script
// (source and code listing) into Applications.txt, Classes.txt,
// Scripts.txt and PCode.txt in `folder`. False, with the reason, when a
// file cannot be written.
bool ExtractAllCode(TTreeModel& tree, const std::filesystem::path& folder, bool nameConstants, std::string* error);

// "Extract and decompile" of the selected node into `folder`: a script into
// a source file of its own name; the image root into a folder named after
// the image (without its extension) holding one folder per module; any
// other directory into a folder of its name. A folder that exists is passed
// over (logged); one that cannot be made is an error box (message 557).
void ExtractAndDecompile(JobContext& job, TTreeNode* selected, const std::filesystem::path& folder, bool nameConstants);

// The answers of one import command: "Yes to all" and "No to all".
struct ImportAnswers {
  bool yesToAll = false;
  bool noToAll = false;
};

struct ImportOptions {
  TCompileMode mode = TCompileMode::Normal;
  bool lowercase = false;     // the "lower-case names on import" option
  bool nameConstants = true;  // the decompiled source of a script replaced names constants
};

// Imports one source file into a script node beside or in `node` and
// compiles it. The file is read first (nothing changes when it cannot be);
// its name is cut to 8.3 and given the image's script extension; a name
// that clashes with a sibling asks whether to replace it (message 8 and 9);
// a node with an editor window open is left alone; a new node whose source
// does not compile is taken out again. A script replaced is stored through
// the one store path as the editor stores it: the file is an edit of its
// decompiled source, and a script whose source does not compile back to it
// is left as it is (logged). Every step is logged.
void ImportAndCompileFile(JobContext& job, const std::filesystem::path& file, TTreeNode* node,
                          const ImportOptions& options, ImportAnswers& answers);
// Every ".cpi" and ".cpz" file of `folder` (exact case), in name order.
void ImportAndCompileFolder(JobContext& job, const std::filesystem::path& folder, TTreeNode* node,
                            const ImportOptions& options, ImportAnswers& answers);
// "Import and compile module" with the image root selected: every folder
// of `folder` (not beginning with ".") becomes a module (found by name, or
// added as the root's last child) and its files are imported into it.
void ImportAndCompileModules(JobContext& job, const std::filesystem::path& folder, const ImportOptions& options,
                             ImportAnswers& answers);

}  // namespace vespera::shell
