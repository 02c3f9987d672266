// The command line of a run: the option word parsed into flags and message
// suppressions, the usage text, and the volume path and listing base name
// taken from the words.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zetra {

// The option flags set from the option word.
class Options {
 public:
  // Sets the flags and suppressions of `word` by substring search.
  static Options Parse(const std::string& word);

  bool Has(char letter) const { return flags_[static_cast<unsigned char>(letter) & 0x7F]; }
  // The same options with the flags of `letters` cleared.
  Options Without(const char* letters) const {
    Options options = *this;
    for (const char* c = letters; *c != '\0'; ++c) options.flags_[static_cast<unsigned char>(*c) & 0x7F] = false;
    return options;
  }
  bool PipeLineBreaks() const { return pipeLineBreaks_; }    // "TT"
  bool DropClassPrefix() const { return dropClassPrefix_; }  // "s0"
  const std::array<std::uint8_t, 100>& WarningOff() const { return warningOff_; }
  const std::array<std::uint8_t, 100>& ErrorOff() const { return errorOff_; }

  // Whether a family (d, v, p, a, c) is compiled from its listing, decompiled into it, or left.
  bool Compiles(char family) const;
  bool Decompiles(char family) const;

 private:
  void Set(char letter) { flags_[static_cast<unsigned char>(letter)] = true; }

  std::array<bool, 128> flags_{};
  bool pipeLineBreaks_ = false;
  bool dropClassPrefix_ = false;
  std::array<std::uint8_t, 100> warningOff_{};
  std::array<std::uint8_t, 100> errorOff_{};
};

// The usage text printed when the command line is too short.
const std::string& UsageText();

// The volume folder as used in paths: trailing separators dropped (a bare root stays).
std::string VolumePath(const std::string& volumeArgument);

// The base name of the listings from the command-line words (program name first).
std::string BaseName(const std::vector<std::string>& words);

}  // namespace zetra
