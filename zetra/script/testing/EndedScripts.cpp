/*
 * Rebuilds a generated script with four zero bytes appended to its code, keeping its default class
 * and each class entry with its private flag, and writes volumes of such scripts through
 * WriteScriptVolume.
 */
#include "zetra/script/testing/EndedScripts.h"

#include "zetra/script/CompiledScript.h"
#include "zetra/script/testing/ScriptGenerator.h"

namespace zetra_test {

std::vector<std::uint8_t> GenerateEndedScript(std::uint32_t seed, std::size_t codeBytes) {
  const std::vector<std::uint8_t> bytes = GenerateScript(seed, codeBytes);
  const auto view = zetra::CompiledScriptView::Read(bytes);
  // If the generated bytes cannot be read as a compiled script, they are returned as they are,
  // without the end.
  if (!view) return bytes;
  zetra::CompiledScript script;
  script.DefaultClass = std::string(view->DefaultClassName());
  for (std::size_t slot = 0; slot < view->ClassCount(); ++slot)
    script.Classes.push_back({std::string(view->ClassName(slot)), view->ClassIsPrivate(slot)});
  script.Code.assign(view->Code().begin(), view->Code().end());
  // The end goes after the generated RET, so the script's own code is unchanged.
  script.Code.insert(script.Code.end(), {0, 0, 0, 0});  // ENDS SHT 0
  std::vector<std::uint8_t> file;
  script.Write(file);
  return file;
}

std::size_t WriteEndedVolume(const std::string& volume, int count, std::uint32_t seed) {
  return WriteScriptVolume(volume, count, seed, GenerateEndedScript);
}

}  // namespace zetra_test
