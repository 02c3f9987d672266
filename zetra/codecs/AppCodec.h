#pragma once
// The application codec: application files (".ap?") into blocks of the application listing
// (".aps") and back. Every application decompiled is entered into the run's application table.
//
// Counts are read and written as the 16-bit words they are; names that are no plain word (empty,
// with blanks or control bytes) are quoted, and a comment that holds a ">" or a line break is
// quoted instead of standing between "<" and ">". Comments keep their whole length.
#include <cstdint>
#include <optional>
#include <vector>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/core/FamilyPass.h"

namespace zetra {

class AppCodec : public FamilyCodec {
 public:
  char Letter() const override { return 'a'; }
  const char* Pattern() const override { return "*.ap?"; }
  const char* AnalysisName() const override { return "App"; }
  const char* ListingExtension() const override { return ".aps"; }
  void DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) override;
  void CompileListing(RunContext& run, std::FILE* listing) override;
};

// Builds an application file from one ".aps" block (exposed for tests).
std::optional<std::vector<std::uint8_t>> BuildAppBlock(const ListingBlock& block, const BuildReporter& reporter);

}  // namespace zetra
