#include "zetra/script/testing/EndedScripts.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "zetra/core/Packer.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/script/testing/ScriptGenerator.h"

namespace zetra_test {

std::vector<std::uint8_t> GenerateEndedScript(std::uint32_t seed, std::size_t codeBytes) {
  const std::vector<std::uint8_t> bytes = GenerateScript(seed, codeBytes);
  const auto view = zetra::CompiledScriptView::Read(bytes);
  if (!view) return bytes;
  zetra::CompiledScript script;
  script.DefaultClass = std::string(view->DefaultClassName());
  for (std::size_t slot = 0; slot < view->ClassCount(); ++slot)
    script.Classes.push_back({std::string(view->ClassName(slot)), view->ClassIsPrivate(slot)});
  script.Code.assign(view->Code().begin(), view->Code().end());
  script.Code.insert(script.Code.end(), {0, 0, 0, 0});  // ENDS SHT 0
  std::vector<std::uint8_t> file;
  script.Write(file);
  return file;
}

std::size_t WriteEndedVolume(const std::string& volume, int count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::size_t codeBytes = 0;
  for (int k = 0; k < count; ++k) {
    const std::size_t size = 2048 + random() % (8192 - 2048 - 64);
    const std::vector<std::uint8_t> script = GenerateEndedScript(static_cast<std::uint32_t>(random()), size);
    codeBytes += static_cast<std::size_t>(script[0]) << 8 | script[1];
    std::vector<std::uint8_t> packed(zetra::PackCapacity(script.size()));
    packed.resize(zetra::PackStream(script.data(), packed.data(), script.size(), zetra::PackAll));
    const std::filesystem::path folder = std::filesystem::path(volume) / zetra::Format("mod%d", k % 4);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / zetra::Format("s%03d.cpi", k), std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  }
  return codeBytes;
}

}  // namespace zetra_test
