// Matching file names against the DOS-style patterns ("*.cl?", "*.*") by
// which each family picks its object files.
#pragma once
#include <string>

namespace zetra {

// Matches a file name against a folder-listing pattern the way the DOS wildcards do: case is
// ignored, "*" takes any run of characters, "?" one character (or none at the end of the name or
// before a dot), and "*.*" takes every name, with or without an extension.
bool MatchesPattern(const std::string& pattern, const std::string& name);

}  // namespace zetra
