// Shared pieces of the script tests and benchmarks: a stand-in for the class
// pass that only fills the run's class tables, so that they can decompile and
// compile without class objects on disk, and the one of the generated volume.
#pragma once

#include <cstdio>

#include "zetra/core/FamilyPass.h"

namespace zetra_test {

// A class pass that reads and writes nothing; a test derives from it and enters its classes in
// Decompile.
class ClassPassStub : public zetra::FamilyCodec {
 public:
  char Letter() const override { return 'v'; }
  const char* Pattern() const override { return "*.cl?"; }
  const char* AnalysisName() const override { return "Class"; }
  const char* ListingExtension() const override { return ".var"; }
  void DecompileObject(zetra::RunContext&, zetra::ListingFile&, const zetra::ObjectEntry&) override {}
  void CompileListing(zetra::RunContext&, std::FILE*) override {}
};

// The classes the generated script volume names ("Basic" and "menu"),
// entered whenever a run decompiles or reads its classes: a script whose
// classes are not found is not written.
class GeneratedVolumeClasses : public ClassPassStub {
 public:
  void Decompile(zetra::RunContext& run) override { Enter(run); }
  void CompileListing(zetra::RunContext& run, std::FILE*) override { Enter(run); }

 private:
  static void Enter(zetra::RunContext& run) {
    run.Classes.Enter(run, zetra::ClassEntry{"Basic", "basic.cla", "basic", 1, {}, {}},
                      {{"x", 0x0200}, {"name", 0x0100}, {"total", 0x0300}});
    run.Classes.Enter(run, zetra::ClassEntry{"menu", "menu.cla", "basic", 2, {}, {}}, {{"item", 0x0200}});
  }
};

}  // namespace zetra_test
