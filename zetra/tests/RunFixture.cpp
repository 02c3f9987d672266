/*
 * Implements the ScratchFolder fixture. Each test runs inside a fresh TestDir made the current
 * folder, with SOURCE_DATE_EPOCH fixed so that dated lines match the header's constants. The file
 * helpers work relative to that folder. RunProgram calls RunZetra in-process and checks its exit
 * status against whether the output reports an error.
 */
#include "zetra/tests/RunFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "zetra/core/Packer.h"
#include "zetra/core/ZetraRun.h"

namespace fs = std::filesystem;

namespace zetra_test {

void ScratchFolder::SetUp() {
  // The folder is saved so that TearDown can return to it. The epoch 1700000000 gives FixedDate.
  previous_ = fs::current_path();
  folder_.emplace("zetra");
  fs::current_path(folder_->path());
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
}

void ScratchFolder::TearDown() {
  // The working folder is restored before the scratch folder is released.
  fs::current_path(previous_);
  folder_.reset();
}

void ScratchFolder::WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
  const fs::path path(relative);
  // Parent folders are created, so a path like "vol/m/a.pan" needs no setup.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchFolder::WriteText(const std::string& relative, const std::string& text) {
  WriteFile(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ScratchFolder::ReadFile(const std::string& relative) {
  std::ifstream in(relative, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScratchFolder::ReadText(const std::string& relative) {
  const std::vector<std::uint8_t> bytes = ReadFile(relative);
  return std::string(bytes.begin(), bytes.end());
}

bool ScratchFolder::Exists(const std::string& relative) { return fs::exists(relative); }

std::vector<std::string> ScratchFolder::Entries(const std::string& relative) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(relative)) names.push_back(entry.path().filename().string());
  // Names are sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScratchFolder::RunProgram(const zetra::CodecSet& codecs, const std::vector<std::string>& words) {
  std::ostringstream out;
  const int status = zetra::RunZetra(words, out, codecs);
  // An error left out by the option word ("E0039") is not printed but still fails the run.
  const bool errorsLeftOut = words.size() > 2 && words[2].find('E') != std::string::npos;
  if (!errorsLeftOut || status == 0) {
    EXPECT_EQ(status, ReportsAnError(out.str()) ? 1 : 0) << out.str();
  }
  return out.str();
}

bool ScratchFolder::ReportsAnError(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error ", 0) == 0 || line.rfind("ERROR ", 0) == 0) return true;
  return false;
}

std::vector<std::uint8_t> ScratchFolder::Packed(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> packed(zetra::PackCapacity(bytes.size()));
  // PackCapacity sizes the buffer, which then shrinks to the count PackStream returns.
  packed.resize(zetra::PackStream(bytes.data(), packed.data(), bytes.size(), zetra::PackAll));
  return packed;
}

}  // namespace zetra_test
