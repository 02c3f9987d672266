// The fixture of the Zetra run tests: a scratch folder made the current
// folder, a fixed listing date, file helpers, and one call that runs the
// program with a given set of codecs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/TestDir.h"
#include "zetra/core/FamilyPass.h"

namespace zetra_test {

// A fresh scratch folder made the current folder for one test; the date of listings is fixed.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to `relative` (folders created).
  static void WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes);
  static void WriteText(const std::string& relative, const std::string& text);
  static std::vector<std::uint8_t> ReadFile(const std::string& relative);
  static std::string ReadText(const std::string& relative);
  static bool Exists(const std::string& relative);
  // Names of the regular files and folders directly in `relative`, sorted.
  static std::vector<std::string> Entries(const std::string& relative);

  // One run over the command-line words with `codecs`; its output. The exit status is checked:
  // 1 exactly when the output reports an error.
  static std::string RunProgram(const zetra::CodecSet& codecs, const std::vector<std::string>& words);
  // True when a line of `output` is an error ("Error    E..." or "ERROR ...").
  static bool ReportsAnError(const std::string& output);

  // The packed form of `bytes`.
  static std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& bytes);

  // SOURCE_DATE_EPOCH=1700000000.
  static constexpr const char* FixedDate = "Tue Nov 14 22:13:20 2023\n";
  static constexpr const char* Banner = "Zetra 3.0 Tue Nov 14 22:13:20 2023\n\n";
  static constexpr const char* Trailer = "// Zetra 3.0 Tue Nov 14 22:13:20 2023\n";

  std::filesystem::path previous_;
  std::optional<TestDir> folder_;
};

}  // namespace zetra_test
