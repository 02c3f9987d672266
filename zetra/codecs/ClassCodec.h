#pragma once
// The class codec: class files (".cl?") into blocks of the class listing (".var") and back. Every
// class decompiled or compiled is entered into the run's class symbol table, which the script
// pass of the same run reads.
//
// Beyond the plain listing form, a block may carry "#Const" (the two unused header words when
// they are not 0101 0000), "#Rule IDE" (the data size follows the IDE's rule rather than Zetra's)
// "#Size" (a stored data size that follows neither rule) and "#EndWord" (the word after the
// names when it is not 0); a descriptor the type words cannot
// say is listed with the type word "RAW_<byte 0>_<byte 1>[_<extra byte>]" and its words in
// brackets. Attribute bytes are kept whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/core/FamilyPass.h"

namespace zetra {

class ClassCodec : public FamilyCodec {
 public:
  char Letter() const override { return 'v'; }
  const char* Pattern() const override { return "*.cl?"; }
  const char* AnalysisName() const override { return "Class"; }
  const char* ListingExtension() const override { return ".var"; }
  void DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) override;
  void CompileListing(RunContext& run, std::FILE* listing) override;
};

// Builds a class file from one ".var" block (exposed for tests).
std::optional<std::vector<std::uint8_t>> BuildClassBlock(const ListingBlock& block, const BuildReporter& reporter);

}  // namespace zetra
