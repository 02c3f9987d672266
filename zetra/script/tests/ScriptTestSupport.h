// Shared pieces of the script tests: a stand-in for the class pass that only fills the run's class
// tables, so that script tests can decompile and compile without class objects on disk.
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

}  // namespace zetra_test
