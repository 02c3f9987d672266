// The arguments of mhwobj's class, app and script families, read once for
// the built-in store (ScriptFamilyDump.h) and the store through Zetra
// (ScriptZetraStore.h), so that an option means the same on both.
//
//   --out OUT         the file written back
//   --from-source     store the decompiled source unchanged (built-in)
//   --source TEXTFILE store the whole source held in TEXTFILE, lines ended by
//                     LF or CR LF, as an edit of the decompiled source
//   --classes DIR     a further module of class files
//   --zetra ZETRA     store through the Zetra program ZETRA
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vespera {

struct ScriptArguments {
  enum class From { Listing, DecompiledSource, GivenSource };
  std::string Family;
  std::filesystem::path File;
  std::optional<std::filesystem::path> Out;
  From Source = From::Listing;      // what --out stores of a script
  std::filesystem::path SourceFile;  // From::GivenSource
  std::vector<std::filesystem::path> Classes;
  std::optional<std::string> Zetra;
};

// The arguments read; nullopt (the usage on `err`) when they make no sense:
// an unknown family, no FILE, an option without its value, a script-only
// option on another family, two sources, or --zetra without --out or with
// an option the Zetra store does not take (--from-source).
// The forms of the script families (class, app, script), as a usage error prints them.
const char* ScriptFamiliesUsage();

[[nodiscard]] std::optional<ScriptArguments> ParseScriptArguments(const std::vector<std::string>& args,
                                                                  std::ostream& err);

// The lines of the source file of --source; nullopt (the reason on `err`)
// when it cannot be read.
[[nodiscard]] std::optional<std::vector<std::string>> ReadSourceArgument(const std::filesystem::path& file,
                                                                         std::ostream& err);

}  // namespace vespera
