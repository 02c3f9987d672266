// The whole script family of a Zetra run: the decompile pass of ScriptDecompiler, the assembler
// for a compile run (".cod" into compiled scripts) and the source compiler of a build run (".ccc"
// into ".cod").
//
// Between the two decodes of a script its source block is checked: decoded as the final decode
// writes it (without what options w, E, e and S add), compiled and assembled in memory, and the
// code compared with the script's own instruction by instruction (CompareScriptCode). A block
// that comes back with other code, or whose decode reported an error, is marked by the final
// decode (ScriptDecompiler::SourceVerdict) with error E0038 naming the first instruction that
// differs and its code offset; no compile takes such a block back. Nothing the check runs is
// printed or counted. With option `I` (the Quillet syntax, which is not compiled) nothing is
// checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zetra/script/ScriptDecompiler.h"
#include "zetra/script/SourceReadBack.h"
#include "zetra/script/SourceStatements.h"

namespace zetra {

class ScriptFamily : public ScriptDecompiler {
 public:
  void CompileListing(RunContext& run, std::FILE* listing) override;
  bool HasSourceCompiler() const override { return true; }
  void CompileSource(RunContext& run, std::FILE* source, ListingFile& assembly) override;
  void CheckSource(RunContext& run, const ObjectEntry& script, std::span<const std::uint8_t> bytes,
                   std::uint32_t crc) override;

  // The code of a source body compiled and assembled alone under `scriptLine` and the classes of
  // `block` (empty when it does not compile): the meaning a build judges a statement by.
  static std::vector<std::uint8_t> BodyCode(RunContext& run, const std::string& scriptLine, const std::string& body,
                                            const SourceBlockReading& block);

 private:
  // Why the script `file` of `module` in the run's volume does not come back from its own
  // decompile (CheckSource on it); "" when it does, or when the volume does not hold it.
  std::string VolumeScriptVerdict(RunContext& run, const std::string& module, const std::string& file);
  // The source block the assembly of one built block lists back as: assembled and decompiled in
  // memory as the script pass decompiles ("" and why, when it gives no script).
  std::string ListBack(RunContext& run, const std::string& module, const std::string& file,
                       const std::string& assembly, std::string& problem);
  // The listing of the script `file` of `module` that the volume holds, as the last ListBack found it
  // (SourceCompiler::ReadBack::Own).
  OwnListing OwnListingOf(const std::string& module, const std::string& file);
  // The first decode of `image`, as the script pass runs it, into memory: the loop headers and the
  // parameter list the final decode takes.
  void FirstDecode(RunContext& run, const ObjectEntry& script, std::span<const std::uint8_t> image, std::uint32_t crc);
  // The source listing of `image` as the script pass writes it (both decodes, in memory).
  std::string Decompiled(RunContext& run, const std::string& module, const std::string& file,
                         std::span<const std::uint8_t> image);

  // How often the script of the volume a build checked a block against starts the method of number
  // `method` in its decompile (0 for another script).
  int StoredMethodStarts(const std::string& module, const std::string& file, int method) const;

  // The last script of the volume a build checked a block against, with the source its check
  // decompiled: a block that builds the same bytes lists back as that source.
  struct CheckedScript {
    std::string Module, File;
    std::vector<std::uint8_t> Bytes;
    std::string Source;
  };
  CheckedScript checked_;
  bool keepChecked_ = false;
  bool listedChecked_ = false;  // the last ListBack's assembly built checked_.Bytes

};

}  // namespace zetra
