// Fuzz target: the readers of the class, application and script models and
// the built-in decompiler. Byte 0 picks the family (modulo 3), the rest is
// the object as unpacked from an image:
//   0 class        read; written and read again, the same class (an array
//                  of one element or none becomes a plain variable);
//   1 application  read and written back to the very bytes read (and the
//                  empty comment lists a short file leaves out);
//   2 script       read in the generated tree of the tests and decompiled; the
//                  listing assembles, and the script it makes decompiles to
//                  a listing that assembles to the same bytes again. The
//                  source goes through the compiler.
// The instruction table is the repository's data/INIs/asm_inst.ini.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "firmware/tree/TreeModel.h"
#include "fuzz/FuzzCheck.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/ScriptGenerator.h"

namespace {

using namespace vespera;
using Bytes = std::span<const std::uint8_t>;

// The generated tree of the tests (module "gen" with the class "Gen", and
// "basic" with "Basic") and the script node the inputs go into.
struct ScriptTree {
  script_testing::GeneratedTree generated;
  TTreeNode* script = nullptr;

  ScriptTree() {
    script_testing::BuildGeneratedTree(generated);
    script = generated.tree.AddChild(generated.module, "fuzz.cpz");
  }
};

void LoadTables() {
  static const bool loaded = [] {
    ResetInstructionTable();
    const InstructionLoadResult r = LoadInstructionTable(VESPERA_DATA_DIR "/INIs/asm_inst.ini");
    if (!r.ok) {
      std::fprintf(stderr, "cannot read the instruction table: %s\n", r.error.c_str());
      std::abort();
    }
    return true;
  }();
  (void)loaded;
}

void Class(Bytes data) {
  TMHWClass cls;
  std::string error;
  if (!cls.Parse(data, &error)) return;
  const auto written = cls.Serialize(&error);
  if (!written) return;  // names or counts the file cannot carry
  TMHWClass again;
  FUZZ_CHECK(again.Parse(*written, &error), "a written class does not read");
  FUZZ_CHECK(again.ClassName == cls.ClassName, "a written class reads with another name");
  // The writer marks an array by its dimensions: an array flag read with
  // both dimensions 1 is written as a plain variable (a dimension 0 stays).
  // Apart from that the variables come back, and the class writes the same
  // bytes again.
  FUZZ_CHECK(again.Variables.size() == cls.Variables.size(), "a written class reads to another variable count");
  for (std::size_t i = 0; i < cls.Variables.size(); ++i) {
    TVariables expected = cls.Variables[i];
    if (expected.Dim1 == 1 && expected.Dim2 == 1) expected.ArrayKind = 0;
    FUZZ_CHECK(again.Variables[i] == expected, "a written class reads to other variables");
  }
  const auto writtenAgain = again.Serialize(&error);
  FUZZ_CHECK(writtenAgain && *writtenAgain == *written, "a written class writes other bytes again");
}

void Application(Bytes data) {
  TMHWApplication app;
  std::string error;
  if (!app.Parse(data, &error)) return;
  const auto written = app.Serialize(&error);
  FUZZ_CHECK(written.has_value(), "an application that was read cannot be written");
  // A file that ends after a complete comment list is read with the lists
  // after it empty, and written with them: the bytes read, then zero words.
  FUZZ_CHECK(written->size() >= data.size() && std::equal(data.begin(), data.end(), written->begin()) &&
                 std::all_of(written->begin() + static_cast<std::ptrdiff_t>(data.size()), written->end(),
                             [](std::uint8_t b) { return b == 0; }),
             "an unchanged application is not written back to the bytes read");
}

// The listing of `bytes` decompiled in place of the script node; empty when
// the script cannot be read or decompiled.
std::unique_ptr<TMHWScript> Decompiled(ScriptTree& t, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  auto script = TMHWScript::FromBytes(t.script, bytes, false, &error);
  if (!script) return nullptr;
  if (!Decompile(*script, DecompileOptions{false, true})) return nullptr;
  return script;
}

void Script(Bytes data) {
  LoadTables();
  static ScriptTree t;
  auto first = Decompiled(t, std::vector<std::uint8_t>(data.begin(), data.end()));
  if (!first) return;
  std::vector<std::string> messages;
  const AssembleOutcome assembled = AssembleScript(t.script, first->Name, first->PCode, nullptr, messages);
  CompileScript(t.script, first->Name, first->Source);
  if (assembled.Bytes.empty()) return;
  auto second = Decompiled(t, assembled.Bytes);
  FUZZ_CHECK(second != nullptr, "an assembled listing gives a script that does not decompile");
  messages.clear();
  const AssembleOutcome again = AssembleScript(t.script, second->Name, second->PCode, nullptr, messages);
  FUZZ_CHECK(again.Bytes == assembled.Bytes, "a decompiled and assembled script changes when it goes round again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Bytes object(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: Class(object); break;
    case 1: Application(object); break;
    default: Script(object); break;
  }
  return 0;
}
