/*
 * Reads the command line of the class, app and script families into one ScriptArguments. Each
 * argument is taken in a single pass, which stops at the first one that makes no sense. The
 * combination as a whole is then checked, and any failure prints the usage and gives nullopt. It
 * also reads the file of --source into lines for both store paths.
 */
#include "scripts/tools/ScriptArguments.h"

#include "base/files/SafeFile.h"
#include "base/text/TextLines.h"
#include "scripts/tools/ScriptFamilyDump.h"

namespace vespera {

namespace {

constexpr const char* kUsage =
    "usage: mhwobj class|app|script FILE [--out OUT]\n"
    "       mhwobj script FILE [--classes DIR]... [--out OUT [--from-source | --source TEXTFILE]]\n"
    "       mhwobj script FILE --out OUT --zetra ZETRA [--classes DIR]... [--source TEXTFILE]\n";

}  // namespace

const char* ScriptFamiliesUsage() { return kUsage; }

std::optional<ScriptArguments> ParseScriptArguments(const std::vector<std::string>& args, std::ostream& err) {
  ScriptArguments a;
  bool file = false, usage = false, scriptOnly = false, sources = false, builtinOnly = false;
  // Every source option marks the line as script-only, and a second one is a usage error. For
  // "--from-source --source x", the second call finds `sources` already true.
  auto from = [&](ScriptArguments::From f) {
    usage = usage || sources;
    sources = true;
    scriptOnly = true;
    a.Source = f;
  };
  for (std::size_t i = 0; i < args.size() && !usage; ++i) {
    const std::string& arg = args[i];
    // An option that takes a value matches only when an argument follows it; a trailing "--out"
    // falls through to the "--" branch and is a usage error.
    const bool value = i + 1 < args.size();
    if (arg == "--out" && value) {
      a.Out = args[++i];
    } else if (arg == "--from-source") {
      from(ScriptArguments::From::DecompiledSource);
      builtinOnly = true;
    } else if (arg == "--source" && value) {
      from(ScriptArguments::From::GivenSource);
      a.SourceFile = args[++i];
    } else if (arg == "--classes" && value) {
      a.Classes.emplace_back(args[++i]);
      scriptOnly = true;
    } else if (arg == "--zetra" && value) {
      a.Zetra = args[++i];
      scriptOnly = true;
    } else if (arg.starts_with("--")) {
      usage = true;  // an unknown option, or one without its value
    } else if (a.Family.empty()) {
      a.Family = arg;
    } else if (!file) {
      a.File = arg;
      file = true;
    } else {
      usage = true;
    }
  }
  // builtinOnly rules out --zetra together with --from-source, while --source with --zetra passes.
  usage = usage || !IsScriptFamily(a.Family) || !file || (scriptOnly && a.Family != "script") || (sources && !a.Out) ||
          (a.Zetra && (!a.Out || builtinOnly));
  if (usage) {
    err << kUsage;
    return std::nullopt;
  }
  return a;
}

std::optional<std::vector<std::string>> ReadSourceArgument(const std::filesystem::path& file, std::ostream& err) {
  std::string text, error;
  if (!ReadWholeFile(file, text, &error)) {
    err << file.string() << ": " << error << "\n";
    return std::nullopt;
  }
  return SplitLines(text);
}

}  // namespace vespera
