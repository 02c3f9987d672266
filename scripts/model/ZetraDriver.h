// The script object's external compilers. Compiler kind 4 runs the console
// program Zetra on a work folder of its own under the session folder
// (Name~m/Name, reused by every later run of the same driver) that holds the
// script, its classes and its panel as they are stored in the image, one
// folder per module; Zetra writes its listings Name.ccc and Name.cod beside
// that folder and rebuilds the objects in it; the folder goes when its
// script editor closes. Compiler kind 3, Glimmet, is a
// Windows component with no counterpart here: asking for it gives a clear
// message and nothing else runs in its place.
//
// Zetra is started with an argument vector (the work folder, "-" and the
// option word of the mode, and the script's name as the listings' base
// name), never a command line for a shell. A run deletes the listings it is
// to write first and fails when they are missing afterwards. Storing checks
// the rebuild: Zetra's closing line reports no error and the rebuilt script
// reads back; otherwise the node stays as it is and the messages say why.
#pragma once

#include <filesystem>
#include <optional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/process/ChildRunner.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/RebuiltScriptCheck.h"

namespace vespera {

// What a driver needs to run Zetra: the program, the session folder and the
// option words of the five modes (the settings of section "Tools").
struct ZetraSetup {
  std::filesystem::path Program;
  std::filesystem::path SessionFolder;
  std::string Decompile = "sqOW0012Q";
  std::string Compile = "BOq";
  std::string CompileNoComments = "BOqW";
  std::string CompileNoTraces = "BOqw";
  std::string Build = "bavcdpqx";
};

// The Zetra program in `folder` (the "Zetra" setting), or beside this
// program when the setting is empty.
std::filesystem::path ZetraProgramIn(const std::string& folder, const std::filesystem::path& exeDir);

// The error count of Zetra's closing line ("%3d Errors"), the last such line
// of `lines`; nullopt when there is none (the run did not end normally).
std::optional<int> ZetraErrorCount(const std::vector<std::string>& lines);

enum class ZetraMode { Decompile = 1, Compile = 2, CompileNoComments = 3, CompileNoTraces = 4, Build = 5 };

class ZetraDriver {
 public:
  ZetraDriver(ZetraSetup setup, ChildRunner& runner) : setup_(std::move(setup)), runner_(runner) {}

  // One run in `mode` on `script`: the work folder is made (once), the
  // classes are looked up (one not found is reported, in a box with
  // `showDialogs`, else as a line of Source, and nothing runs), the objects
  // are extracted, Zetra runs with its output into Messages, and the
  // listings it wrote fill Source and PCode (a Build run writes none).
  // False, with the reason as the last line of Messages, when Zetra could
  // not be found or started, or a listing is missing.
  bool Run(TMHWScript& script, bool showDialogs, ZetraMode mode);

  // Compiles the editor's `lines`: a decompile run first (the class listing
  // of the image as it is), then the lines as Name.ccc, then the compile run
  // of `mode`. The caller judges the compile by the last line of Messages.
  // A text StoreBack would refuse whatever Zetra made of it (no source of
  // the script, an empty text too, or text outside it: CheckCompiledText)
  // ends Messages with an error line naming its line, so the compile is
  // never taken for one that can be stored.
  bool Compile(TMHWScript& script, const std::vector<std::string>& lines, TCompileMode mode);

  // Rebuilds the script from the last compile in place (Build run) and
  // stores it into the node, then decompiles it again. The node changes only
  // when Zetra's closing line reports no error, the rebuilt file unpacks
  // into a compiled script and the check of a rebuilt script passes
  // (RebuiltScriptCheck.h: the decompile of the node before the compile, the
  // text compiled and the decompile of the rebuilt script, run in place; a
  // script whose source Zetra refused never comes back from it, an unedited
  // one byte-exact or not at all, an edited one changed only in the edited
  // statements; the same or an equivalent form leaves the node as it is);
  // false with the reason (also the last line of Messages) otherwise.
  bool StoreBack(TMHWScript& script, bool showDialogs, std::string* error);

  // The store check of the last StoreBack that got as far as it.
  const StoreCheck& LastStoreCheck() const { return lastCheck_; }

  // Writes the class files of the classes that `lines` name after
  // "Public", "Default" or "Private" into the work folder, so that a class
  // the user added to the text is there for the compile. A class that is
  // not in the image is reported (a box with `showDialogs`) and false.
  bool ExtractClassesNamedIn(TMHWScript& script, const std::vector<std::string>& lines, bool showDialogs);

  // Deletes the work folder with the listings beside it (Name~m), inside
  // the session folder only; nothing before the first run.
  void RemoveWorkFolder();

  // The work folder ("" until the first run).
  const std::filesystem::path& WorkDir() const { return workDir_; }

 private:
  // Logs message `messageId` filled with `args` and, with dialogs, shows it; false.
  bool Fail(TMHWScript& script, bool showDialogs, int messageId, std::initializer_list<std::string> args);
  // Run, extracting the node's objects into the work folder first or leaving what is there.
  bool RunOn(TMHWScript& script, bool showDialogs, ZetraMode mode, bool extract);
  bool MakeWorkDir(TMHWScript& script, bool showDialogs);
  bool Extract(TMHWScript& script, bool showDialogs);
  const std::string& OptionsOf(ZetraMode mode) const;

  ZetraSetup setup_;
  ChildRunner& runner_;
  std::filesystem::path workDir_;
  StoreCheck lastCheck_;
  std::vector<std::string> decompiled_;  // the last decompile of the node
  // The text of the last compile since then; none when nothing was compiled
  // (an empty text is a text compiled).
  std::optional<std::vector<std::string>> compiled_;
};

// What the script editor says when Glimmet (compiler kind 3) is asked for.
std::string GlimmetUnavailableText();

}  // namespace vespera
