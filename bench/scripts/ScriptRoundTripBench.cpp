// Decompiling and recompiling 200 generated scripts of 2-8 KB with the
// built-in decompiler and compiler; items per second is scripts per second.
//   DecompileAll: the whole volume decompiled to source and code listing.
//   DecompileAndRecompile: each script decompiled, its source compiled again
//   (both passes), the bytes checked against the stored ones.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "base/tables/InstructionTable.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"

namespace {

using namespace vespera;
using namespace vespera::script_testing;

struct Volume {
  GeneratedTree tree;
  std::vector<TTreeNode*> scripts;
  std::vector<std::vector<std::uint8_t>> bytes;
  std::size_t totalBytes = 0;
};

// The volume, or nullptr when the instruction table does not load or the
// generator gives too few scripts of the wanted size (the compiler then
// fails on every script, and the volume would never fill).
const Volume* TheVolume() {
  static const Volume* volume = []() -> const Volume* {
    ResetInstructionTable();
    if (!LoadInstructionTable(VESPERA_DATA_DIR "/INIs/asm_inst.ini").ok) return nullptr;
    auto v = std::make_unique<Volume>();
    BuildGeneratedTree(v->tree);
    std::mt19937 rng(200);
    for (int attempt = 0; v->scripts.size() < 200; ++attempt) {
      if (attempt == 20000) return nullptr;
      std::string name(1, 's');
      name += std::to_string(v->scripts.size());
      const auto source = GenerateSource(rng, name, 20 + static_cast<int>(rng() % 60));
      TTreeNode* scratch = PackedFile(v->tree.tree, v->tree.module, name + ".cpi", {0});
      const CompileOutcome out = CompileScript(scratch, name, source);
      v->tree.tree.Delete(scratch);
      const std::size_t size = out.Assembled.Bytes.size();
      if (size < 2048 || size > 8192) continue;
      v->scripts.push_back(PackedFile(v->tree.tree, v->tree.module, name + ".cpi", out.Assembled.Bytes));
      v->bytes.push_back(out.Assembled.Bytes);
      v->totalBytes += size;
    }
    return v.release();
  }();
  return volume;
}

void DecompileAll(benchmark::State& state) {
  const Volume* volume = TheVolume();
  if (!volume) {
    state.SkipWithError("the script volume could not be built");
    return;
  }
  const Volume& v = *volume;
  for (auto _ : state) {
    std::size_t lines = 0;
    for (TTreeNode* node : v.scripts) {
      auto script = TMHWScript::Create(node, false, nullptr);
      Decompile(*script, {});
      lines += script->Source.size();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * v.scripts.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * v.totalBytes));
}
BENCHMARK(DecompileAll)->Unit(benchmark::kMillisecond);

void DecompileAndRecompile(benchmark::State& state) {
  const Volume* volume = TheVolume();
  if (!volume) {
    state.SkipWithError("the script volume could not be built");
    return;
  }
  const Volume& v = *volume;
  for (auto _ : state) {
    for (std::size_t i = 0; i < v.scripts.size(); ++i) {
      auto script = TMHWScript::Create(v.scripts[i], false, nullptr);
      Decompile(*script, {});
      const CompileOutcome out = CompileScript(v.scripts[i], script->Name, script->Source);
      if (out.Assembled.Bytes != v.bytes[i]) {
        state.SkipWithError("a recompiled script differs from the stored one");
        return;
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * v.scripts.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * v.totalBytes));
}
BENCHMARK(DecompileAndRecompile)->Unit(benchmark::kMillisecond);

}  // namespace
