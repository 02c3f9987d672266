// Scripts the built-in compiler wrote, put through Zetra as a volume: its
// decompile with the check of every source block ("//#Refused" marks what
// does not give the script's code back), then a build from that source and
// the assembly of the scripts it rebuilt. A script whose block passed the
// check must come back as the same code; one refused must name the
// instruction and its code offset, and is never rebuilt from its source.
//
// The shapes the built-in compiler writes that Zetra's language can say are
// checked one by one; random programs of the built-in language
// (GenerateSource) are checked for soundness, and BUILTIN_ZETRA_PROGRAMS=N
// runs N of them (BUILTIN_ZETRA_STATEMENTS=K, about K statements each) and
// prints the share Zetra refuses, with the instructions named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "firmware/pack/Pack.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "zetra/codecs/ClassCodec.h"
#include "zetra/core/ZetraRun.h"
#include "zetra/script/ScriptFamily.h"

namespace fs = std::filesystem;

namespace vespera {
namespace {

using namespace script_testing;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string_view StoredBytes(const TTreeNode* node) {
  return {reinterpret_cast<const char*>(node->Data()->data()), static_cast<std::size_t>(node->Data()->Size)};
}

// What Zetra made of one script.
struct ZetraOutcome {
  bool Refused = false;
  std::string Reason;  // the refusal mark's reason
  bool Rebuilt = false;
  ScriptMatch Match = ScriptMatch::Different;  // of the rebuilt script
  std::string Block;                           // its source block
};

struct BuiltScript {
  std::string Name;
  std::vector<std::string> Source;
  std::vector<std::uint8_t> Bytes;
};

// The classes of the generated sources (Gen in module "gen", Basic in
// "basic") and two more variables of Gen: a REAL and a FORMAT.
struct ProgramTree {
  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* module = nullptr;
};

void BuildProgramTree(ProgramTree& t) {
  t.root = Dir(t.tree, nullptr, "image");
  TTreeNode* basic = Dir(t.tree, t.root, "basic");
  t.module = Dir(t.tree, t.root, "gen");
  PackedFile(t.tree, basic, "basic.cla", ClassBytes("basic", {Variable("SHARED")}));
  std::vector<TVariables> vars;
  for (const char* name : {"COUNT", "NAME", "TABLE", "GRID", "MEM", "FLAG", "TOTAL", "TEXT", "RATE", "PRICE"})
    vars.push_back(Variable(name));
  vars[1].VarType = 0;
  vars[2].Dim1 = 10;
  vars[2].ArrayKind = 1;
  vars[3].Dim1 = 4;
  vars[3].Dim2 = 4;
  vars[3].ArrayKind = 2;
  vars[4].VarType = 9;
  vars[8].VarType = 3;
  vars[8].Length = 5;
  vars[9].VarType = 6;
  PackedFile(t.tree, t.module, "gen.cla", ClassBytes("gen", vars));
}

class BuiltinProgramsZetra : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    BuildProgramTree(t_);
  }

  // The built-in compiler's bytes of `source` (the statements of the body; header lines are
  // added unless the first line is one), or empty after a failure.
  BuiltScript Compile(const std::string& name, std::vector<std::string> source) {
    if (source.empty() || !source.front().starts_with("#Script")) {
      source.insert(source.begin(), {"#Script " + name + "()", "{", "#Default Class Gen", "#Private Class Gen",
                                     "#Public Class Basic", ""});
      source.push_back("}");
    }
    TTreeNode* node = PackedFile(t_.tree, t_.module, name + ".cpi", {0, 0});
    const CompileOutcome out = CompileScript(node, name, source);
    EXPECT_FALSE(out.Assembled.Bytes.empty()) << name << "\n" << Joined(source) << Joined(out.Messages);
    return {name, source, out.Assembled.Bytes};
  }

  // The scripts as a volume through Zetra: decompile with the check, build from the source
  // listing, assemble what it rebuilt.
  std::map<std::string, ZetraOutcome> ThroughZetra(const std::vector<BuiltScript>& scripts) {
    TestDir dir("builtin-zetra");
    const fs::path vol = dir.path() / "vol";
    for (TTreeNode* m = t_.root->GetFirstChild(); m; m = m->GetNextSibling())
      for (TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling())
        if (f->Text().ends_with(".cla")) WriteBytes(vol / m->Text() / f->Text(), StoredBytes(f));
    for (const BuiltScript& s : scripts) {
      const std::vector<std::uint8_t> packed = PackBytes(s.Bytes.data(), s.Bytes.size());
      WriteBytes(vol / "gen" / (s.Name + ".cpi"),
                 std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
    }
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<zetra::ClassCodec>());
    codecs.Install(std::make_unique<zetra::ScriptFamily>());
    std::ostringstream console;
    zetra::RunZetra({"Zetra", "vol", "vqc"}, console, codecs);
    const std::string listing = ReadAll("vol.ccc");
    zetra::RunZetra({"Zetra", "vol", "qB"}, console, codecs);
    zetra::RunZetra({"Zetra", "vol", "qCsu"}, console, codecs);
    std::map<std::string, ZetraOutcome> out;
    for (const BuiltScript& s : scripts) {
      ZetraOutcome& o = out[s.Name];
      const std::size_t from = listing.find("#Script " + s.Name + ".cpi(");
      const std::size_t to = listing.find("} // End", from);
      o.Block = from == std::string::npos ? std::string() : listing.substr(from, to - from);
      if (const std::size_t mark = o.Block.find("//#Refused "); mark != std::string::npos) {
        o.Refused = true;
        const std::size_t reason = mark + std::string_view("//#Refused 01234567 ").size();
        o.Reason = o.Block.substr(reason, o.Block.find('\n', mark) - reason);
      }
      const fs::path rebuilt = fs::path("Nuevo") / "gen" / (s.Name + ".cpi");
      o.Rebuilt = fs::exists(rebuilt);
      if (o.Rebuilt) {
        const std::string bytes = ReadAll(rebuilt);
        o.Match = CompareCompiledScripts(s.Bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.end())).Match;
      }
    }
    fs::current_path(previous);
    return out;
  }

  ProgramTree t_;
};

// "instruction N at code offset 0xXXXX: ..." (the first instruction the refusal names), or "".
std::string NamedInstruction(const std::string& reason) {
  if (!reason.starts_with("instruction ") || reason.find(" at code offset 0x") == std::string::npos) return {};
  const std::size_t colon = reason.find(": ");
  return colon == std::string::npos ? std::string() : reason.substr(colon + 2);
}

// Shapes of the built-in compiler's code that Zetra's language says: each comes back from
// Zetra's source as the same code.
struct Shape {
  const char* What;
  std::vector<std::string> Source;
};

const Shape kShapes[] = {
    {"abs as a statement", {"\tabs(COUNT);"}},
    {"abs as a statement in a loop", {"\tfor (COUNT = 1; COUNT <= 5; COUNT++) {", "\t\tabs(FLAG - 3);", "\t\tTOTAL = 1;", "\t}"}},
    {"an operator called as a statement", {"\tSIN(RATE);", "\tFLAG = 2;"}},
    {"a negated number", {"\tCOUNT = --21;"}},
    {"not of a text", {"\tFLAG = !\"a\";"}},
    {"an address in an expression", {"\tTOTAL = COUNT - &FLAG;"}},
    {"an address in an expression handed to a system call", {"\tWrite_Trace(&COUNT + 1, \"x\");"}},
    {"a FORMAT parameter", {"#Script s()", "{", "#Default Class Gen", "#Private Class Gen", "", "\tCOUNT = 1;", "}"}},
    {"a loop counting down by a real", {"\tfor (RATE = 5; RATE > 0; RATE -= 0.5) {", "\t\tFLAG = 1;", "\t}"}},
    {"a loop stepping by an int", {"\tfor (COUNT = 0; COUNT < 100000; COUNT += 40000) {", "\t}"}},
    {"a comparison in a loop's initial value", {"\tfor (COUNT = FLAG != 3; COUNT < 10; COUNT++) {", "\t}"}},
    {"a cast of a text", {"\tCOUNT = CINT(\"7\");"}},
    {"a cast of an element", {"\tRATE = CDBL(TABLE[2]);"}},
    {"a cast to float", {"\tRATE = CFLT(COUNT);"}},
    {"a call whose name is no word", {"\t_ERROR_NOT_AVAIL_2B7();"}},
};

TEST_F(BuiltinProgramsZetra, ShapesZetraSaysComeBackThroughItsSource) {
  std::vector<BuiltScript> scripts;
  for (std::size_t k = 0; k < std::size(kShapes); ++k) {
    std::vector<std::string> source = kShapes[k].Source;
    if (source.front().starts_with("#Script")) {
      source.front() = "#Script s" + std::to_string(k) + "(PRICE)";  // a parameter of FORMAT type
    }
    scripts.push_back(Compile("s" + std::to_string(k), source));
  }
  const auto outcomes = ThroughZetra(scripts);
  for (std::size_t k = 0; k < std::size(kShapes); ++k) {
    const ZetraOutcome& o = outcomes.at(scripts[k].Name);
    EXPECT_FALSE(o.Refused) << kShapes[k].What << ": " << o.Reason << "\n" << o.Block;
    EXPECT_TRUE(o.Rebuilt && o.Match != ScriptMatch::Different) << kShapes[k].What << "\n" << o.Block;
  }
}

// Shapes Zetra's language has no statement for: refused, by the instruction and its code offset,
// and never rebuilt from their source.
const Shape kRefusedShapes[] = {
    {"BRK", {"\tfor (COUNT = 1; COUNT <= 5; COUNT++) {", "\t\tif (FLAG) {", "\t\t\tBreak;", "\t\t}", "\t}"}},
    {"BRK", {"\twhile (FLAG) {", "\t\tBreak;", "\t}"}},
    // The script is handed over as a text parameter; Zetra pushes it and moves it.
    {"PASTR", {"\tEVSET(\"main\", 1, 2);"}},
    // The built-in compiler hands no value of "!" over: the call gets one argument of two.
    {"CALL <552, Write_Trace>", {"\tWrite_Trace(!(0xFA12), \"x\");"}},
};

TEST_F(BuiltinProgramsZetra, ShapesZetraCannotSayAreRefusedByInstruction) {
  std::vector<BuiltScript> scripts;
  for (std::size_t k = 0; k < std::size(kRefusedShapes); ++k)
    scripts.push_back(Compile("r" + std::to_string(k), kRefusedShapes[k].Source));
  const auto outcomes = ThroughZetra(scripts);
  for (std::size_t k = 0; k < std::size(kRefusedShapes); ++k) {
    const ZetraOutcome& o = outcomes.at(scripts[k].Name);
    EXPECT_TRUE(o.Refused) << o.Block;
    EXPECT_NE(NamedInstruction(o.Reason).find(kRefusedShapes[k].What), std::string::npos)
        << kRefusedShapes[k].What << ": " << o.Reason;
    EXPECT_FALSE(o.Rebuilt) << kRefusedShapes[k].What;
  }
}

int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Random programs of the built-in language: whatever Zetra takes back from its source comes back
// as the same code, whatever it refuses names an instruction and its code offset. With
// BUILTIN_ZETRA_PROGRAMS set, the share refused is printed, by the instruction named.
TEST_F(BuiltinProgramsZetra, RandomProgramsComeBackOrAreRefusedByInstruction) {
  const bool report = std::getenv("BUILTIN_ZETRA_PROGRAMS") != nullptr;
  const int count = FromEnvironment("BUILTIN_ZETRA_PROGRAMS", 40);
  const int statements = FromEnvironment("BUILTIN_ZETRA_STATEMENTS", 6);
  const auto seed = static_cast<std::uint32_t>(FromEnvironment("BUILTIN_ZETRA_SEED", 52));
  int refused = 0, compiled = 0;
  std::map<std::string, int> named;  // refusals by the instruction they name
  constexpr int kBatch = 200;
  for (int first = 0; first < count; first += kBatch) {
    std::vector<BuiltScript> scripts;
    for (int k = first; k < count && k < first + kBatch; ++k) {
      std::mt19937 rng(seed * 100003u + static_cast<std::uint32_t>(k));
      const std::string name = "p" + std::to_string(k);
      BuiltScript script = Compile(name, GenerateSource(rng, name, statements));
      if (!script.Bytes.empty()) scripts.push_back(std::move(script));
    }
    compiled += static_cast<int>(scripts.size());
    for (const auto& [name, o] : ThroughZetra(scripts)) {
      if (!o.Refused) {
        EXPECT_TRUE(o.Rebuilt && o.Match != ScriptMatch::Different) << name << " comes back changed\n" << o.Block;
        continue;
      }
      ++refused;
      const std::string instruction = NamedInstruction(o.Reason);
      EXPECT_FALSE(instruction.empty()) << name << " is refused without its instruction: " << o.Reason;
      EXPECT_FALSE(o.Rebuilt) << name << " is refused and rebuilt all the same";
      ++named[instruction.substr(0, instruction.find_first_of(" :<"))];
    }
  }
  if (report) {
    std::cout << compiled << " programs of about " << statements << " statements compiled by the built-in compiler, "
              << refused << " refused by Zetra (" << (compiled ? 100 * refused / compiled : 0) << " %)\n";
    for (const auto& [instruction, n] : named) std::cout << "  " << n << " naming " << instruction << "\n";
  }
}

}  // namespace
}  // namespace vespera
