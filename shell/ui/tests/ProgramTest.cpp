// The built program as a user starts it: its usage, and the scripted
// screenshot run, whose message boxes go to standard error so that it never
// waits for a click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/RunProgram.h"
#include "base/testing/TestDir.h"
#include "firmware/testing/TestImageBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace vespera::testimage;

// A program folder of its own (the program, its INIs folder), so that the runs
// keep their settings and session folders away from the build.
class VesperaProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path built(VESPERA_PATH);
    program_ = dir_.path() / "bin" / "Vespera";
    fs::create_directories(program_.parent_path());
    std::error_code ec;
    fs::create_hard_link(built, program_, ec);
    if (ec) fs::copy_file(built, program_);
    fs::copy(built.parent_path() / "INIs", program_.parent_path() / "INIs", fs::copy_options::recursive);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  vespera::ProgramRun Run(const std::vector<std::string>& args) {
    // A run that waited for a click would never end: the guard stops it.
    return vespera::RunProgram(program_.string(), args, dir_.path() / "out.txt", dir_.path() / "err.txt", 120);
  }

  fs::path Path(const std::string& name) const { return dir_.path() / name; }

  TestDir dir_{"program"};
  fs::path program_;
};

TEST_F(VesperaProgram, HelpPrintsTheUsage) {
  // Also where no display can be reached.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  for (const char* option : {"--help", "-h"}) {
    const vespera::ProgramRun run = Run({option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_NE(run.out.find("usage: Vespera [--open KIND FILE [--edit PATH]...] [--screenshot FILE]"), std::string::npos) << run.out;
  }
  const vespera::ProgramRun bad = Run({"--open", "48", "x.bin"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("usage: Vespera"), std::string::npos) << bad.err;
}

TEST_F(VesperaProgram, AScreenshotRunWritesItsMessageBoxesAndGoesOn) {
  // A type-5 image without its HDL table: the open says so in a box and goes on.
  const std::string image = Path("nokia.bin").string();
  BuildTestImage(5, WithProgramFiles(5)).WriteTo(image);
  const std::string picture = Path("shot.png").string();
  const vespera::ProgramRun run = Run({"--open", "5", image, "--screenshot", picture});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Vespera: error: The HDL Table was not found."), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(picture));
  // The session folder of the run is gone again.
  EXPECT_FALSE(fs::exists(program_.parent_path() / "Temp" / "Ses0"));
}

TEST_F(VesperaProgram, AScreenshotOfAFileThatDoesNotOpenEndsWithStatusOne) {
  const std::string picture = Path("shot.png").string();
  const vespera::ProgramRun run = Run({"--open", "2", Path("missing.bin").string(), "--screenshot", picture});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Vespera: error: The file can not be opened!"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(picture));
}

}  // namespace
