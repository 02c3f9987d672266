#include "scripts/tools/ScriptZetraStore.h"

#include <unistd.h>

#include <system_error>

#include "base/files/SafeFile.h"
#include "base/testing/SpawnChildRunner.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ZetraDriver.h"
#include "scripts/tools/ScriptFamilyDump.h"

namespace vespera {

namespace {

namespace fs = std::filesystem;

constexpr int kRefused = 4;

// A session folder of this run of its own, removed with it.
class Session {
 public:
  Session() {
    std::error_code ec;
    for (int k = 0; k < 1000 && path_.empty(); ++k) {
      const fs::path candidate = fs::temp_directory_path(ec) / ("mhwobj-zetra-" + std::to_string(::getpid()) + "-" +
                                                                 std::to_string(k));
      if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
  }
  ~Session() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int RunScriptZetraStore(const ScriptArguments& a, std::ostream& out, std::ostream& err) {
  const std::string file = a.File.string();
  const fs::path outFile = *a.Out;
  std::vector<std::string> edited;
  if (a.Source == ScriptArguments::From::GivenSource) {
    auto lines = ReadSourceArgument(a.SourceFile, err);
    if (!lines) return 1;
    edited = std::move(*lines);
  }

  // The script's folder and each --classes folder as modules of a tree, every file a node.
  TTreeModel tree;
  TTreeNode* node = AddScriptModules(tree, a);
  std::string error;
  auto script = node ? TMHWScript::Create(node, false, &error) : nullptr;
  if (!script) {
    err << (node ? error : "Cannot read \"" + file + "\".") << "\n";
    return 1;
  }
  const Session session;
  ZetraSetup setup;
  setup.Program = *a.Zetra;
  setup.SessionFolder = session.Path();
  SpawnChildRunner runner;
  ZetraDriver driver(setup, runner);
  auto messages = [&] {
    for (const std::string& m : script->Messages) err << m << "\n";
  };
  // As the editor: the text shown is the decompile; what is compiled is that text or the edit.
  if (!driver.Run(*script, false, ZetraMode::Decompile)) {
    messages();
    // A class not found stops the run before Zetra: the driver notes it in the source's place.
    for (const std::string& line : script->Source) err << line << "\n";
    if (!script->Source.empty()) err << "The classes were looked for in " << ClassFolders(a) << ".\n";
    return 1;
  }
  const std::vector<std::string>& text = a.Source == ScriptArguments::From::GivenSource ? edited : script->Source;
  driver.Compile(*script, text, TCompileMode::Normal);
  const std::optional<int> errors = ZetraErrorCount(script->Messages);
  if (!errors || *errors > 0) {
    messages();
    if (errors)
      err << "Refused: Zetra's compile of the text reported " << *errors << " errors.\n";
    else
      err << "Refused: Zetra's compile of the text did not end normally.\n";
    driver.RemoveWorkFolder();
    return kRefused;
  }
  std::string reason;
  const bool stored = driver.StoreBack(*script, false, &reason);
  driver.RemoveWorkFolder();
  if (!stored) {
    const StoreCheck& check = driver.LastStoreCheck();
    err << "Refused: " << (check.Ok ? reason : check.Message) << "\n";
    return kRefused;
  }
  const TNodeData* data = node->Data();
  if (!WriteFileReplacing(outFile, std::string_view(reinterpret_cast<const char*>(data->data()),
                                                    static_cast<std::size_t>(data->Size)),
                          &error)) {
    err << outFile.string() << ": " << error << "\n";
    return 1;
  }
  // The source of what is stored now, as Zetra decompiles it.
  out << "script " << script->Source.size() << "\n";
  for (const std::string& line : script->Source) out << line << "\n";
  return 0;
}

}  // namespace vespera
