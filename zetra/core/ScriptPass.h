// The script family's pass: each script is decoded twice (a gathering
// decode into a scratch file, then the one that writes), into the source,
// assembly and prototype listings.
#pragma once
#include <cstdint>
#include <span>

#include "zetra/core/FamilyPass.h"

namespace zetra {

// Where a script decode writes: the source listing, the assembly listing (the source listing
// itself with option `S`) and, with option `j`, the prototypes listing. During the first decode
// of a script all three are the scratch file.
struct ScriptOutputs {
  ListingFile* Source = nullptr;
  ListingFile* Assembly = nullptr;
  ListingFile* Prototypes = nullptr;
};

// The script family. Its decompile pass decodes every script twice: the first decode (FinalPass
// clear) only gathers what the second needs and writes into a scratch file that is thrown away;
// the second writes the listings. Line counters are the same for both decodes.
class ScriptCodec : public FamilyCodec {
 public:
  char Letter() const override { return 'c'; }
  const char* Pattern() const override { return "*.cp?"; }
  const char* AnalysisName() const override { return "Script"; }
  const char* ListingExtension() const override { return ".cod"; }

  void Decompile(RunContext& run) override;
  void DecompileObject(RunContext&, ListingFile&, const ObjectEntry&) override {}

  // One decode of one script; `crc` is the CRC-32 of its bytes (0 with option `e`).
  virtual void DecompileScript(RunContext& run, const ScriptOutputs& outputs, const ObjectEntry& script,
                               std::span<const std::uint8_t> bytes, std::uint32_t crc) = 0;

  // Between the two decodes of a script: a family that compiles its source checks here that the
  // source block the final decode will write gives the script's code back; the final decode then
  // marks a block that does not. Nothing is printed or counted here.
  virtual void CheckSource(RunContext&, const ObjectEntry&, std::span<const std::uint8_t>, std::uint32_t) {}
};

}  // namespace zetra
