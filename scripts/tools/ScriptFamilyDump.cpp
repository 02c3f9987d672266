#include "scripts/tools/ScriptFamilyDump.h"
#include "scripts/tools/ScriptZetraStore.h"

#include <memory>
#include <string_view>

#include "base/files/SafeFile.h"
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

namespace vespera {

namespace {

namespace fs = std::filesystem;

// Printable bytes as they are, a backslash doubled, every other byte \xHH.
std::string Printable(std::string_view bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c <= 0x7E) out += static_cast<char>(c);
    else out += std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
  }
  return out;
}

// A source line as the editor shows it: tabs and backslashes as they are,
// other control bytes \xHH.
std::string PrintableSource(std::string_view line) {
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t stop = line.find_first_of("\t\\", start);
    out += Printable(line.substr(start, stop == std::string_view::npos ? stop : stop - start));
    if (stop == std::string_view::npos) return out;
    out += line[stop];
    start = stop + 1;
  }
}

TTreeNode* AddFile(TTreeModel& tree, TTreeNode* parent, const std::string& name, const std::string& bytes) {
  TTreeNode* node = tree.AddChild(parent, name);
  auto data = std::make_unique<TNodeData>();
  data->Assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
  node->SetData(std::move(data));
  return node;
}

bool WritePacked(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::ostream& err) {
  const std::vector<std::uint8_t> packed = PackBytes(bytes.data(), bytes.size());
  std::string error;
  if (!WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()), &error)) {
    err << path.string() << ": " << error << "\n";
    return false;
  }
  return true;
}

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

int DumpScript(const fs::path& file, const fs::path* outPath, bool fromSource, std::ostream& out, std::ostream& err) {
  TTreeModel tree;
  TTreeNode* root = tree.AddChild(nullptr, "image");
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  TTreeNode* module = tree.AddChild(root, folder.filename().string().empty() ? "module" : folder.filename().string());
  TTreeNode* scriptNode = nullptr;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, &error)) continue;
    TTreeNode* node = AddFile(tree, module, path.filename().string(), bytes);
    if (fs::equivalent(path, file, ec)) scriptNode = node;
  }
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
  out << "script " << script->Source.size() << "\n";
  for (const std::string& line : script->Source) out << PrintableSource(line) << "\n";
  if (!outPath) return 0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> messages;
  if (fromSource) {
    const CompileOutcome compiled = CompileScript(scriptNode, script->Name, script->Source);
    bytes = compiled.Assembled.Bytes;
    messages = compiled.Messages;
  } else {
    bytes = AssembleScript(scriptNode, script->Name, script->PCode, nullptr, messages).Bytes;
  }
  if (bytes.empty()) {
    for (const std::string& m : messages) err << m << "\n";
    return 1;
  }
  return WritePacked(*outPath, bytes, err) ? 0 : 1;
}

}  // namespace

bool IsScriptFamily(std::string_view family) { return family == "class" || family == "app" || family == "script"; }

int RunMhwObjProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const fs::path& instructionFile) {
  if (!args.empty() && IsScriptFamily(args[0])) return RunScriptFamily(args, out, err, instructionFile);
  return RunMhwObj(args, out, err);
}

int RunScriptFamily(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const fs::path& instructionFile) {
  if (AsksForZetraStore(args)) return RunScriptZetraStore(args, out, err, instructionFile);
  std::string family, file, outFile;
  bool fromSource = false, haveOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      outFile = args[++i];
      haveOut = true;
    } else if (args[i] == "--from-source") {
      fromSource = true;
    } else if (family.empty()) {
      family = args[i];
    } else if (file.empty()) {
      file = args[i];
    } else {
      family.clear();
      break;
    }
  }
  if (!IsScriptFamily(family) || file.empty() || (fromSource && family != "script")) {
    err << "usage: mhwobj class|app|script FILE [--out OUT] [--from-source]\n";
    return 2;
  }
  const fs::path outPath(outFile);
  const fs::path* outArg = haveOut ? &outPath : nullptr;
  if (family == "script") {
    ResetInstructionTable();
    const InstructionLoadResult loaded = LoadInstructionTable(instructionFile);
    if (!loaded.ok) {
      err << loaded.error << "\n";
      return 1;
    }
    // The type names of the parameter declarations; without the file they
    // keep their defaults.
    LoadVariableTypes(instructionFile.parent_path() / "Var.ini");
    return DumpScript(file, outArg, fromSource, out, err);
  }
  std::string bytes, error;
  if (!ReadWholeFile(file, bytes, &error)) {
    err << file << ": " << error << "\n";
    return 1;
  }
  TTreeModel tree;
  TTreeNode* node = AddFile(tree, tree.AddChild(nullptr, "module"), fs::path(file).filename().string(), bytes);
  return family == "class" ? DumpClass(node, outArg, out, err) : DumpApplication(node, outArg, out, err);
}

}  // namespace vespera
