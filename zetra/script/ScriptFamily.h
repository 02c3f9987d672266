// The whole script family of a Zetra run: the decompile pass of ScriptDecompiler, the assembler
// for a compile run (".cod" into compiled scripts) and the source compiler of a build run (".ccc"
// into ".cod").
#pragma once

#include "zetra/script/ScriptDecompiler.h"

namespace zetra {

class ScriptFamily : public ScriptDecompiler {
 public:
  void CompileListing(RunContext& run, std::FILE* listing) override;
  bool HasSourceCompiler() const override { return true; }
  void CompileSource(RunContext& run, std::FILE* source, ListingFile& assembly) override;
};

}  // namespace zetra
