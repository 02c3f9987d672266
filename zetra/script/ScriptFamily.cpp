#include "zetra/script/ScriptFamily.h"

#include "zetra/core/TextFormat.h"
#include "zetra/script/Assembler.h"
#include "zetra/script/ListingText.h"
#include "zetra/script/SourceCompiler.h"

namespace zetra {

// Both listings are read as they are compiled, a piece at a time. One that cannot be read at all
// compiles nothing; one whose reading breaks off is reported after what was read.
void ScriptFamily::CompileListing(RunContext& run, std::FILE* listing) {
  const std::string name = run.ListingName(".cod");
  ListingText reader(listing);
  if (!reader.Failed()) ScriptAssembler(run, name).Assemble(reader);
  if (reader.Failed()) run.Diag.Fault(Format("cannot read <%s>", name.c_str()));
}

void ScriptFamily::CompileSource(RunContext& run, std::FILE* source, ListingFile& assembly) {
  const std::string name = run.ListingName(".ccc");
  ListingText reader(source);
  if (!reader.Failed()) SourceCompiler(run, name).Compile(reader, assembly);
  if (reader.Failed()) run.Diag.Fault(Format("cannot read <%s>", name.c_str()));
}

}  // namespace zetra
