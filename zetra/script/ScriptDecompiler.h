// The script decompiler: turns each compiled script of the volume into a block of the assembly
// listing (".cod") and a block of the source listing (".ccc").
//
// The codec holds the decoder (DecompilerDecoder.h), which does the work by job, and what the
// script family tells the final decode of a script's source block.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "zetra/core/ScriptPass.h"

namespace zetra {

namespace decompiler {
class Decoder;
}

class ScriptDecompiler : public ScriptCodec {
 public:
  ScriptDecompiler();
  ~ScriptDecompiler() override;

  // Assembling comes with the assembler; until then a compile run leaves scripts alone.
  void CompileListing(RunContext&, std::FILE*) override {}
  void DecompileScript(RunContext& run, const ScriptOutputs& outputs, const ObjectEntry& script,
                       std::span<const std::uint8_t> bytes, std::uint32_t crc) override;

 protected:
  // What the final decode of a script says of its source block: a block that does not give the
  // script's code back ends with the line "//#Refused %08X %s" (the CRC-32 of the block's text
  // from its "#Script" line to the line before the mark, and why), with error E0038 against it.
  // A compile takes nothing back from such a block while the text above the mark is unchanged.
  struct SourceVerdict {
    bool Refused = false;
    std::string Reason;
  };
  void SetSourceVerdict(SourceVerdict verdict) { verdict_ = std::move(verdict); }
  const SourceVerdict& LastSourceVerdict() const { return verdict_; }
  // The first error the last decode reported: its instruction (from 1; 0 for none) and the code
  // offset of that instruction.
  int FirstErrorInstruction() const;
  std::size_t FirstErrorOffset() const;
  // That error: its code and detail ("E0037 BRK in the instruction at code offset ...").
  const std::string& FirstErrorText() const;

 private:
  std::unique_ptr<decompiler::Decoder> decoder_;
  SourceVerdict verdict_;
};

}  // namespace zetra
