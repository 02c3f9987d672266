// Generates compiled scripts for tests and benchmarks: assignments, compound assignments, system
// calls with their arguments, if blocks, comments and floating-point values, with the stack
// balanced after every statement. The same seed gives the same script.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zetra_test {

// A script of about `codeBytes` bytes of code (at least that many, a statement more at most),
// with the default class "Basic" and the class entries "Basic" (public) and "menu" (private).
std::vector<std::uint8_t> GenerateScript(std::uint32_t seed, std::size_t codeBytes);

// Writes `count` generated scripts of 2 to 8 KB of code, packed, as "<volume>/<module>/sNNN.cpi",
// spread over four modules; returns the total number of code bytes.
std::size_t WriteGeneratedVolume(const std::string& volume, int count, std::uint32_t seed);

// Makes a script of about the given number of code bytes from the given seed.
using ScriptMaker = std::function<std::vector<std::uint8_t>(std::uint32_t seed, std::size_t codeBytes)>;

// As WriteGeneratedVolume, with the scripts made by `make`.
std::size_t WriteScriptVolume(const std::string& volume, int count, std::uint32_t seed, const ScriptMaker& make);

}  // namespace zetra_test
