// Generated scripts that end as every compiled script does, with "ENDS SHT 0" after their code, so
// that the assembler finds the end of each block: the volumes of the round-trip tests and of the
// compile benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zetra_test {

// GenerateScript's script with ENDS SHT 0 appended to its code.
std::vector<std::uint8_t> GenerateEndedScript(std::uint32_t seed, std::size_t codeBytes);

// As WriteGeneratedVolume, with ended scripts: `count` packed scripts of 2 to 8 KB of code as
// "<volume>/modN/sNNN.cpi"; returns the total number of code bytes.
std::size_t WriteEndedVolume(const std::string& volume, int count, std::uint32_t seed);

}  // namespace zetra_test
