// The three runs of the IDE's batch jobs over a generated volume of every family: decompile
// ("-sqOTW0012Q"), build ("-BOqT") and rebuild ("-bvcq").
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>

#include "zetra/codecs/AppCodec.h"
#include "zetra/codecs/ClassCodec.h"
#include "zetra/codecs/DataCodec.h"
#include "zetra/codecs/PanelCodec.h"
#include "zetra/codecs/tests/CodecFixture.h"
#include "zetra/core/Packer.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/EndedScripts.h"

extern char** environ;

namespace zetra_test {
namespace {

zetra::CodecSet IdeCodecs() {
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::DataCodec>());
  codecs.Install(std::make_unique<zetra::ClassCodec>());
  codecs.Install(std::make_unique<zetra::PanelCodec>());
  codecs.Install(std::make_unique<zetra::AppCodec>());
  codecs.Install(std::make_unique<zetra::ScriptFamily>());
  return codecs;
}

// The class "Basic" the generated scripts use (x, name, total), as the class editor writes it;
// `digits` is the INTEGER's digits byte.
std::vector<std::uint8_t> BasicClass(unsigned digits) {
  return Bytes()
      .U16(3).U16(0x0101).U16(0).U16(24).U16(8).U16(6).U16(13)
      .U8(0x02).U8(digits).U8(0x41).U8(1).U16(10).U8(0x03).U8(0x52)
      .ZText("Basic").ZText("x").ZText("name").ZText("total").U16(0)
      .Data;
}

std::vector<std::uint8_t> MenuClass() {
  return Bytes()
      .U16(1).U16(0x0101).U16(0).U16(8).U16(2).U16(5).U16(5)
      .U8(0x02).U8(10).ZText("menu").ZText("item").U16(0)
      .Data;
}

std::vector<std::uint8_t> PanelFile(const std::string& text) {
  Bytes out;
  const unsigned textSize = static_cast<unsigned>((text.size() + 4) & ~3u);
  out.U16(0).U16(0xFFFF).U16(0xFFFF).U16(1).U8(0).Str8("Basic").Str8("").U16(8 + 8);
  out.U16(textSize).U16(0).U16(0).U16(0).U16(0).U16(2);
  out.U8(1).U8(0).U8(10).U8(10).U8(200).U8(100).U8(0).U8(0).U8(0).U8(1).U8(1).U8(2).U8(0).U8(80).U8(1);
  out.U8(0x12).U8(0x30).U8(0x11).U32(1).U16(0).U16(0).U16(0).U16(0xFFFF).Str8("").Str8("").Str8("").Str16("");
  out.U8(4).U8(0).U8(20).U8(20).U8(150).U8(60).U8(0).U8(0).U8(0).U8(1).U8(1).U8(2).U8(0).U8(80).U8(1);
  out.U8(0x12).U8(0x30).U8(0x11).U32(1).U16(0).U16(0).U16(0).U16(0xFFFF).Str8("title").Str8("").Str8("");
  out.Str16(text);
  out.U8(1).Str8("Arial");
  return out.Data;
}

std::vector<std::uint8_t> AppFile() {
  Bytes out;
  out.Str16("").Str16("s1").Str16("s1").Str16("pal").U16(2).Str16("basic").Str16("menu");
  for (int k = 0; k < 25; ++k) {
    if (k == 5) out.U16(1).Str16("a comment");
    else out.U16(0);
  }
  return out.Data;
}

std::vector<std::uint8_t> Unpacked(const std::vector<std::uint8_t>& packed) {
  std::vector<std::uint8_t> bytes(zetra::kObjectBufferSize);
  const zetra::UnpackResult result = zetra::UnpackStream(packed.data(), packed.size(), bytes.data(), bytes.size());
  bytes.resize(result.Size);
  return bytes;
}

class IdeRunsTest : public CodecTest {
 protected:
  // Two scripts as the compiler writes them: generated scripts decompiled, compiled from their
  // source and assembled once (the generator uses code forms the compiler never writes, and
  // scripts in images were written by a compiler).
  static std::map<std::string, std::vector<std::uint8_t>> CompiledScripts() {
    // With the classes the scripts name: no script is written whose classes are not found.
    WriteFile("gen/main/basic.cla", Packed(BasicClass(10)));
    WriteFile("gen/main/menu.cla", Packed(MenuClass()));
    WriteFile("gen/main/s1.cpi", Packed(GenerateEndedScript(7, 600)));
    WriteFile("gen/menu/s2.cpi", Packed(GenerateEndedScript(8, 900)));
    RunProgram(IdeCodecs(), {"Zetra", "gen", "qc"});
    RunProgram(IdeCodecs(), {"Zetra", "gen", "qB"});
    RunProgram(IdeCodecs(), {"Zetra", "gen", "qCs"});
    std::map<std::string, std::vector<std::uint8_t>> scripts = {
        {"main/s1.cpi", Unpacked(ReadFile("Nuevo/main/s1.cpi"))},
        {"menu/s2.cpi", Unpacked(ReadFile("Nuevo/menu/s2.cpi"))}};
    std::filesystem::remove_all("gen");
    std::filesystem::remove_all("Nuevo");
    for (const char* listing : {"gen.ccc", "gen.cod", "gen.cfg", "gen.crc"}) std::filesystem::remove(listing);
    return scripts;
  }

  void SetUp() override {
    CodecTest::SetUp();
    const auto scripts = CompiledScripts();
    ASSERT_FALSE(scripts.at("main/s1.cpi").empty());
    ASSERT_FALSE(scripts.at("menu/s2.cpi").empty());
    Bytes strings;
    strings.Str8("Hello").Str8("World");
    WriteVolume({{"main/basic.cla", BasicClass(10)},
                 {"main/menu.cla", MenuClass()},
                 {"main/main.pan", PanelFile("Main menu")},
                 {"main/main.app", AppFile()},
                 {"main/pal.lut", std::vector<std::uint8_t>(64, 3)},
                 {"main/logo.im4", Bytes().U16(4).U16(2).U8(1).U8(2).U8(3).U8(4).Data},
                 {"main/text.str", strings.Data},
                 {"main/s1.cpi", scripts.at("main/s1.cpi")},
                 {"menu/s2.cpi", scripts.at("menu/s2.cpi")}});
  }

  // Runs Zetra as the IDE does: the volume folder and one option word.
  std::string Ide(const std::string& word) { return RunProgram(IdeCodecs(), {"Zetra", "vol", word}); }
};

TEST_F(IdeRunsTest, UntouchedListingsRebuildNothing) {
  const std::string decompiled = Ide("-sqOTW0012Q");
  for (const char* extension : {".dat", ".var", ".pas", ".aps", ".ccc", ".cod"})
    EXPECT_TRUE(Exists(std::string("vol") + extension)) << extension;
  EXPECT_NE(decompiled.find("  0 Errors"), std::string::npos) << decompiled;
  const std::string built = Ide("-BOqT");
  EXPECT_NE(built.find("  0 Errors"), std::string::npos) << built;
  const std::string rebuilt = Ide("-bvcq");
  EXPECT_NE(rebuilt.find("  0 Errors"), std::string::npos) << rebuilt;
  EXPECT_FALSE(Exists("Nuevo")) << built << rebuilt;
}

TEST_F(IdeRunsTest, OneClassVariableAndOnePanelTextRewriteExactlyThoseTwo) {
  Ide("-sqOTW0012Q");
  std::string classes = ReadText("vol.var");
  const std::size_t variable = classes.find("INTEGER               x ");
  ASSERT_NE(variable, std::string::npos) << classes;
  classes.replace(variable, 23, "INTEGER_04            x ");
  WriteText("vol.var", classes);
  std::string panels = ReadText("vol.pas");
  const std::size_t text = panels.find("<Main menu>");
  ASSERT_NE(text, std::string::npos) << panels;
  panels.replace(text, 11, "<Main menu, edited>");
  WriteText("vol.pas", panels);

  const std::string built = Ide("-BOqT");
  const std::string rebuilt = Ide("-bvcq");
  EXPECT_NE(rebuilt.find("  0 Errors"), std::string::npos) << rebuilt;
  ASSERT_TRUE(Exists("Nuevo/main")) << built << rebuilt;
  EXPECT_EQ(Entries("Nuevo"), std::vector<std::string>{"main"});
  EXPECT_EQ(Entries("Nuevo/main"), (std::vector<std::string>{"basic.cla", "main.pan"}));
  EXPECT_EQ(Unpacked(ReadFile("Nuevo/main/basic.cla")), BasicClass(4));
  EXPECT_EQ(Unpacked(ReadFile("Nuevo/main/main.pan")), PanelFile("Main menu, edited"));
}

// The built program, started as the IDE starts it: two arguments, no input, its output captured.
TEST_F(IdeRunsTest, TheProgramRunsTheThreeWordsOverEveryFamily) {
  auto start = [this](const std::string& word) {
    const std::string program = std::string(VESPERA_TEST_BIN_DIR) + "/Zetra";
    std::vector<std::string> arguments = {program, "vol", word};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string output = ReadText("out.txt");
    std::filesystem::remove("out.txt");
    return output;
  };
  const std::string decompiled = start("-sqOTW0012Q");
  for (const char* extension : {".dat", ".var", ".pas", ".aps", ".ccc"}) {
    EXPECT_TRUE(Exists(std::string("vol") + extension)) << extension;
  }
  EXPECT_NE(ReadText("vol.var").find("Class   Basic {"), std::string::npos);
  EXPECT_NE(ReadText("vol.pas").find("<Main menu>"), std::string::npos);
  EXPECT_NE(ReadText("vol.aps").find("Coment   05  <a comment>"), std::string::npos);
  EXPECT_NE(ReadText("vol.dat").find("L1_STR_0000 <Hello>"), std::string::npos);
  const std::string rebuilt = start("-bvcq");
  EXPECT_NE(rebuilt.find("  0 Errors"), std::string::npos) << decompiled << rebuilt;
  EXPECT_FALSE(Exists("Nuevo")) << rebuilt;
}

}  // namespace
}  // namespace zetra_test
