// The script editor on a generated script of about 64 KB of code, offscreen:
//   OpenScript: the window made on the node (the script decompiled with the
//   built-in decompiler), its whole text coloured by the rule file, shown.
//   CompileScript: "Compile modifications" on the shown source (both passes
//   of the built-in compiler), the messages listed.
// Times in milliseconds per run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QToolButton>
#include <memory>
#include <random>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "uikit/testing/TestEditorHost.h"

namespace {

using namespace vespera;
using namespace vespera::script_testing;

struct Fixture {
  GeneratedTree tree;
  TTreeNode* node = nullptr;
  std::size_t bytes = 0;
  std::unique_ptr<ui::testing::TestEditorHost> host;
};

// The script: statements added until the compiled script reaches 60 KB (the
// format holds at most 64 KB of code). nullptr when the tables do not load.
Fixture* TheFixture() {
  static Fixture* fixture = []() -> Fixture* {
    ResetInstructionTable();
    if (!LoadInstructionTable(VESPERA_DATA_DIR "/INIs/asm_inst.ini").ok) return nullptr;
    LoadVariableTypes(VESPERA_DATA_DIR "/INIs/Var.ini");
    BuildCompletionLists();
    auto f = std::make_unique<Fixture>();
    BuildGeneratedTree(f->tree);
    std::mt19937 rng(64);
    std::vector<std::string> best;
    for (int statements = 400; statements < 20000; statements += 200) {
      rng.seed(64);
      const auto source = GenerateSource(rng, "big", statements);
      TTreeNode* scratch = PackedFile(f->tree.tree, f->tree.module, "big.cpi", {0});
      const CompileOutcome out = CompileScript(scratch, "big", source);
      f->tree.tree.Delete(scratch);
      if (out.Assembled.Bytes.empty()) break;
      f->bytes = out.Assembled.Bytes.size();
      if (f->bytes >= 60 * 1024) {
        f->node = PackedFile(f->tree.tree, f->tree.module, "big.cpi", out.Assembled.Bytes);
        break;
      }
    }
    if (!f->node) return nullptr;
    f->host = std::make_unique<ui::testing::TestEditorHost>(f->tree.tree);
    f->host->scripts.HighlightersDir = VESPERA_DATA_DIR "/Highlighters";
    return f.release();
  }();
  return fixture;
}

void OpenScript(benchmark::State& state) {
  Fixture* f = TheFixture();
  if (!f) return state.SkipWithError("no 64 KB script could be generated");
  for (auto _ : state) {
    ui::ScriptEditorWindow* w = ui::ScriptEditorWindow::Create(*f->host, f->node);
    f->host->Place(w);
    w->Editor().recolor();  // every line coloured, not only those on screen
    QApplication::processEvents();
    state.PauseTiming();
    delete w->parentWidget();  // the window's frame in the host's area, and the window with it
    state.ResumeTiming();
  }
  state.counters["code bytes"] = static_cast<double>(f->bytes);
}
BENCHMARK(OpenScript)->Unit(benchmark::kMillisecond);

void CompileScript(benchmark::State& state) {
  Fixture* f = TheFixture();
  if (!f) return state.SkipWithError("no 64 KB script could be generated");
  ui::ScriptEditorWindow* w = ui::ScriptEditorWindow::Create(*f->host, f->node);
  f->host->Place(w);
  for (auto _ : state) w->Compile(TCompileMode::Normal);
  if (!w->LastCompile() || !w->LastCompile()->Compiled || w->LastCompile()->Compiled->Assembled.Bytes.empty())
    state.SkipWithError("the shown source did not compile");
  delete w->parentWidget();
}
BENCHMARK(CompileScript)->Unit(benchmark::kMillisecond);

}  // namespace
