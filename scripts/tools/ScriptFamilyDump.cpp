#include "scripts/tools/ScriptFamilyDump.h"
#include "scripts/tools/ScriptArguments.h"
#include "scripts/tools/ScriptZetraStore.h"

#include <memory>
#include <string_view>

#include "base/files/SafeFile.h"
#include "base/text/TextLines.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "objects/tools/ObjectDump.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStore.h"

namespace vespera {

namespace {

namespace fs = std::filesystem;

// Printable bytes as they are, a backslash doubled, every other byte \xHH.
std::string Printable(std::string_view bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // Doubling the backslash keeps the output unambiguous: the four bytes "\x41" print as "\\x41",
    // never as the escape of 'A'.
    if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c <= 0x7E) out += static_cast<char>(c);
    else out += std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
  }
  return out;
}

// A source line as the editor shows it, its bytes as they are, so that the
// printed source can be edited and given back with --source; only a line
// break inside a line (which no line the editor shows holds) is \xHH.
std::string PrintableSource(std::string_view line) {
  std::string out;
  for (const char c : line) {
    // Unlike Printable, backslashes and other bytes pass unchanged, so the printed line can be
    // handed back as a --source line.
    if (c == '\n') out += "\\x0A";
    else if (c == '\r') out += "\\x0D";
    else out += c;
  }
  return out;
}

// The new node holds its own copy of `bytes`; the size is narrowed to the 32-bit length TNodeData
// takes.
TTreeNode* AddFile(TTreeModel& tree, TTreeNode* parent, const std::string& name, const std::string& bytes) {
  TTreeNode* node = tree.AddChild(parent, name);
  auto data = std::make_unique<TNodeData>();
  data->Assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
  node->SetData(std::move(data));
  return node;
}

// Packs `bytes` with PackBytes and writes them over `path`; on failure the path and reason go to
// `err` and the result is false.
bool WritePacked(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::ostream& err) {
  const std::vector<std::uint8_t> packed = PackBytes(bytes.data(), bytes.size());
  std::string error;
  if (!WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()), &error)) {
    err << path.string() << ": " << error << "\n";
    return false;
  }
  return true;
}

// Prints "class N", the name, then one line per variable with its index; writes nothing and
// returns 0 without --out, else 1 when Create or Serialize fails.
int DumpClass(TTreeNode* node, const fs::path* outPath, std::ostream& out, std::ostream& err) {
  std::string error;
  auto cls = TMHWClass::Create(node, &error);
  if (!cls) {
    err << error << "\n";
    return 1;
  }
  out << "class " << cls->Variables.size() << "\n";
  out << "name " << Printable(cls->ClassName) << "\n";
  for (std::size_t i = 0; i < cls->Variables.size(); ++i) {
    const TVariables& v = cls->Variables[i];
    out << i << " " << int(v.VarType) << " " << Printable(v.Name) << " " << v.Dim1 << " " << v.Dim2 << " " << v.Length
        << " " << v.Attribute << "\n";
  }
  if (!outPath) return 0;
  const auto bytes = cls->Serialize(&error);
  if (!bytes) {
    err << error << "\n";
    return 1;
  }
  return WritePacked(*outPath, *bytes, err) ? 0 : 1;
}

int DumpApplication(TTreeNode* node, const fs::path* outPath, std::ostream& out, std::ostream& err) {
  std::string error;
  auto app = TMHWApplication::Create(node, &error);
  if (!app) {
    err << error << "\n";
    return 1;
  }
  out << "app " << app->Classes.size() << "\n";
  out << "panel " << Printable(app->PanInit) << "\n";
  out << "init " << Printable(app->CpiInit) << "\n";
  out << "end " << Printable(app->CpiEnd) << "\n";
  out << "palette " << Printable(app->LutFile) << "\n";
  for (const std::string& c : app->Classes) out << "class " << Printable(c) << "\n";
  // Comment lines carry the index of their list, so lines of different lists stay apart in the
  // output.
  for (std::size_t list = 0; list < app->CommentLists.size(); ++list)
    for (const std::string& line : app->CommentLists[list]) out << "comment " << list << " " << Printable(line) << "\n";
  if (!outPath) return 0;
  const auto bytes = app->Serialize(&error);
  if (!bytes) {
    err << error << "\n";
    return 1;
  }
  return WritePacked(*outPath, *bytes, err) ? 0 : 1;
}

int DumpScript(const ScriptArguments& request, std::ostream& out, std::ostream& err) {
  const fs::path& file = request.File;
  TTreeModel tree;
  // nullptr here means FILE was not among the readable files found in its folder.
  TTreeNode* scriptNode = AddScriptModules(tree, request);
  if (!scriptNode) {
    err << "Cannot read \"" << file.string() << "\".\n";
    return 1;
  }
  std::string error;
  auto script = TMHWScript::Create(scriptNode, true, &error);
  if (!script) {
    err << error << "\n";
    return 1;
  }
  if (!Decompile(*script, DecompileOptions{true, true})) {
    for (const std::string& m : script->Messages) err << m << "\n";
    return 1;
  }
  script->Decompiled = true;
  out << "script " << script->Source.size() << "\n";
  for (const std::string& line : script->Source) out << PrintableSource(line) << "\n";
  if (!request.Out) return 0;
  const fs::path* outPath = &*request.Out;
  // The one store path of every script: the text compiled, checked against
  // the script as it was opened, stored into its node.
  const OpenedScript opened = OpenScript(*script);
  ScriptEdit edit;
  switch (request.Source) {
    case ScriptArguments::From::Listing:
      edit.Text = script->PCode;
      edit.Listing = true;
      break;
    case ScriptArguments::From::DecompiledSource: edit.Text = script->Source; break;
    case ScriptArguments::From::GivenSource: {
      auto lines = ReadSourceArgument(request.SourceFile, err);
      if (!lines) return 1;
      edit.Text = std::move(*lines);
      break;
    }
  }
  const ScriptStoreResult stored = StoreScript(scriptNode, opened, edit);
  if (!stored.Ok()) {
    if (stored.Result == ScriptStoreResult::Status::NotCompiled)
      for (const std::string& m : stored.Messages) err << m << "\n";
    err << stored.Reason << "\n";
    // Failed maps to status 1 and any other refusal to 4; the compiler's messages are printed only
    // for NotCompiled.
    return stored.Result == ScriptStoreResult::Status::Failed ? 1 : 4;
  }
  // The node as it is now: the file's own bytes when nothing changed.
  const TNodeData* data = scriptNode->Data();
  // The node's bytes are written as the node holds them, without going through WritePacked.
  if (!WriteFileReplacing(
          *outPath, std::string_view(reinterpret_cast<const char*>(data->data()), static_cast<std::size_t>(data->Size)),
          &error)) {
    err << outPath->string() << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

bool IsScriptFamily(std::string_view family) { return family == "class" || family == "app" || family == "script"; }

// A folder whose filename is empty (such as "boot/") gives a module named "module". When the
// folder cannot be listed, `ec` ends the loop, and the module stays empty with nullptr returned.
TTreeNode* AddModule(TTreeModel& tree, TTreeNode* root, const fs::path& folder, const fs::path* wanted) {
  TTreeNode* module = tree.AddChild(root, folder.filename().string().empty() ? "module" : folder.filename().string());
  TTreeNode* found = nullptr;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  // Sorting gives the name order the header promises; directory_iterator yields no fixed order.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, &error)) continue;
    TTreeNode* node = AddFile(tree, module, path.filename().string(), bytes);
    // equivalent() with `ec` is false when `wanted` is missing, so `found` stays null then.
    if (wanted && fs::equivalent(path, *wanted, ec)) found = node;
  }
  return found;
}

namespace {

// "GAMES/game.cpz" gives "GAMES"; a bare "game.cpz" gives ".".
fs::path ScriptFolder(const ScriptArguments& args) {
  return args.File.has_parent_path() ? args.File.parent_path() : fs::path(".");
}

}  // namespace

// The script's module comes first under the root "image", then one module per --classes folder in
// the order given.
TTreeNode* AddScriptModules(TTreeModel& tree, const ScriptArguments& args) {
  TTreeNode* root = tree.AddChild(nullptr, "image");
  TTreeNode* scriptNode = AddModule(tree, root, ScriptFolder(args), &args.File);
  for (const fs::path& classes : args.Classes) AddModule(tree, root, classes, nullptr);
  return scriptNode;
}

std::string ClassFolders(const ScriptArguments& args) {
  auto name = [](const fs::path& folder) {
    // A trailing separator leaves an empty filename, so "boot/" is named by its parent path
    // "boot"; an empty path prints as ".".
    const fs::path path = folder.filename().empty() ? folder.parent_path() : folder;
    std::string quoted(1, '"');  // not "\"" + ...: GCC 12 warns falsely there
    quoted += path.empty() ? std::string(".") : path.string();
    quoted += '"';
    return quoted;
  };
  std::string text = "the files of " + name(ScriptFolder(args)) + " (the script's folder)";
  for (const fs::path& classes : args.Classes) text += " and of " + name(classes) + " (--classes)";
  return text;
}

int RunMhwObjProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const fs::path& instructionFile) {
  if (!args.empty() && IsScriptFamily(args[0])) return RunScriptFamily(args, out, err, instructionFile);
  const int status = RunMhwObj(args, out, err);
  // A usage error names the script families' forms too.
  if (status == 2) err << ScriptFamiliesUsage();
  return status;
}

int RunScriptFamily(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const fs::path& instructionFile) {
  const std::optional<ScriptArguments> parsed = ParseScriptArguments(args, err);
  // Every parse failure is a usage error, so it returns 2 with the usage already on `err`.
  if (!parsed) return 2;
  const ScriptArguments& a = *parsed;
  const fs::path* outArg = a.Out ? &*a.Out : nullptr;
  if (a.Family == "script") {
    // The table is reset before each load so that only the entries of `instructionFile` are in
    // force.
    ResetInstructionTable();
    const InstructionLoadResult loaded = LoadInstructionTable(instructionFile);
    if (!loaded.ok) {
      err << loaded.error << "\n";
      return 1;
    }
    // The type names of the parameter declarations; without the file they
    // keep their defaults.
    LoadVariableTypes(instructionFile.parent_path() / "Var.ini");
    return a.Zetra ? RunScriptZetraStore(a, out, err) : DumpScript(a, out, err);
  }
  std::string bytes, error;
  if (!ReadWholeFile(a.File, bytes, &error)) {
    err << a.File.string() << ": " << error << "\n";
    return 1;
  }
  TTreeModel tree;
  // Class and app files form a one-file module named "module"; their folder is not read.
  TTreeNode* node = AddFile(tree, tree.AddChild(nullptr, "module"), a.File.filename().string(), bytes);
  return a.Family == "class" ? DumpClass(node, outArg, out, err) : DumpApplication(node, outArg, out, err);
}

}  // namespace vespera
