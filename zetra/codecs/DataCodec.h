#pragma once
// The data codec: every object that is not a class, panel, application or script (icon libraries,
// images, palettes, satellite tables, the symbol-rate table "tsr.dat", string tables, texts and
// any other data) into blocks of the data listing (".dat") and back.
//
// A file of a name stored unpacked (a ".fnu" still, "TCS", ...) is listed from its stored bytes as
// "HEX" lines and rebuilt to exactly those bytes, never packed.
//
// Each block is checked when it is written: when it would not build back to the object's bytes
// (an object whose layout the body cannot say), the block gives "PLAIN" and the bytes as "HEX"
// lines instead, so every data object comes back byte for byte. Beyond the plain listing form a
// block may carry "Size <width> <height>" for an image or icon whose width is odd or whose rows
// hold no byte, "CRLF <text>" for a text line ended by a carriage return and a line feed, and
// "RAW_STR" for a last text line without its end. Texts that the angle form cannot carry are
// quoted.
#include <cstdint>
#include <optional>
#include <vector>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/core/FamilyPass.h"

namespace zetra {

class DataCodec : public FamilyCodec {
 public:
  char Letter() const override { return 'd'; }
  const char* Pattern() const override { return "*.*"; }
  const char* AnalysisName() const override { return "Dat"; }
  const char* ListingExtension() const override { return ".dat"; }
  bool Handles(const std::string& fileName) const override;
  void DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) override;
  void CompileListing(RunContext& run, std::FILE* listing) override;

 private:
  std::vector<int> symbolRates_;  // from "tsr.dat", once the data pass has listed it
};

// Builds a data object from one ".dat" block (exposed for tests).
std::optional<std::vector<std::uint8_t>> BuildDataBlock(const ListingBlock& block, const BuildReporter& reporter);

}  // namespace zetra
