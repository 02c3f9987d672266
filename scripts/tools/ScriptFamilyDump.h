// The script families of the mhwobj test program: loads a class,
// application or compiled script file into its model and prints it in a
// stable text form, and writes it back (--out) as the model stores it. The
// object families (panel, image ...) are objects/tools/ObjectDump.h; the
// program's entry here hands each family to its side.
//
//   mhwobj class|app|script FILE [--out OUT]
//   mhwobj script FILE [--classes DIR]... [--out OUT [--from-source | --source TEXTFILE]]
//   mhwobj script FILE --out OUT --zetra ZETRA [--classes DIR]... [--source TEXTFILE]
//                                                                    (ScriptZetraStore.h)
//
// FAMILY is class, app or script; FILE holds the object as stored in an
// image (packed). The first line names the family and a count, then:
//   class N         (N variables)   then  I TYPE NAME DIM1 DIM2 LENGTH ATTRIBUTE
//   app N           (N classes)     then  init, end, palette, panel, class and
//                                         comment lines ("comment LIST TEXT")
//   script N        (N source lines) then the decompiled source lines,
//                                   their bytes as they are
// For script, FILE's folder stands for the module the script lives in: its
// sibling panel and the class files are looked up among the files there,
// then in the module of each --classes folder (named after the folder, so
// "basic" and "commun" are looked in first, as in an image).
// --out writes back: class and app the model as read; script through the
// one store path of the editor (scripts/model/ScriptStore.h): its decompiled
// code listing, or with --from-source its decompiled source unchanged, or
// with --source TEXTFILE the whole source held in TEXTFILE (lines as the editor shows
// them, ended by LF or CR LF; ScriptArguments.h) as an edit of that source. OUT gets the script as
// its node then holds it: FILE's own bytes when the text gives what is
// stored. Nothing is written when that fails.
//
// The instruction table is read from INIs/asm_inst.ini beside the program,
// else from the repository's data folder, and the variable types from the
// Var.ini beside it.
//
// Exit status: 0 done (stored), 1 the object (or a file) was refused, with
// the message on the error stream, 2 a usage error, 4 the script was not
// stored: the source cannot be stored, does not compile, or compiles a
// statement the text did not change to other code (the reason, naming the
// statement or the instruction, on the error stream).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

class TTreeModel;
class TTreeNode;
struct ScriptArguments;

// True for the families printed here: class, app and script.
bool IsScriptFamily(std::string_view family);

// The script families alone (args: FAMILY FILE and the options).
int RunScriptFamily(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::filesystem::path& instructionFile);

// The regular files of `folder` as a module of `tree` under `root`, named
// after the folder, in name order; the node of `wanted` among them when it
// is there. A file that cannot be read is left out.
TTreeNode* AddModule(TTreeModel& tree, TTreeNode* root, const std::filesystem::path& folder,
                     const std::filesystem::path* wanted);

// The tree of a script's family: FILE's folder as the script's module, then
// one module for each --classes folder; the script's node (nullptr when
// FILE cannot be read).
TTreeNode* AddScriptModules(TTreeModel& tree, const ScriptArguments& args);

// Where the classes of a script are looked for, for a message: "the files
// of \"GAMES\" (the script's folder) and of \"boot\" (--classes)".
std::string ClassFolders(const ScriptArguments& args);

// The whole mhwobj program but its main(): the script families here, every
// other family through RunMhwObj.
int RunMhwObjProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const std::filesystem::path& instructionFile);

}  // namespace vespera
