#include "zetra/script/ScriptFamily.h"

#include "zetra/core/ListingReader.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/Assembler.h"
#include "zetra/script/ListingText.h"
#include "zetra/script/SourceCompiler.h"

namespace zetra {

void ScriptFamily::CompileListing(RunContext& run, std::FILE* listing) {
  std::string text;
  const std::string name = run.ListingName(".cod");
  if (!ReadWholeFile(listing, text)) {
    run.Diag.Fault(Format("cannot read <%s>", name.c_str()));
    return;
  }
  ListingText reader(std::move(text));
  ScriptAssembler(run, name).Assemble(reader);
}

void ScriptFamily::CompileSource(RunContext& run, std::FILE* source, ListingFile& assembly) {
  std::string text;
  const std::string name = run.ListingName(".ccc");
  if (!ReadWholeFile(source, text)) {
    run.Diag.Fault(Format("cannot read <%s>", name.c_str()));
    return;
  }
  ListingText reader(std::move(text));
  SourceCompiler(run, name).Compile(reader, assembly);
}

}  // namespace zetra
