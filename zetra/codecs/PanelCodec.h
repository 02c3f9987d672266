#pragma once
// The panel codec: panel files (".pa?") into blocks of the panel listing (".pas") and back, and
// the run's panel method list that the script decoder names methods from.
//
// Beyond the plain listing form, a block may carry "Mask" (a language mask that NumLang cannot
// say), "SizeAdj" (what the stored name-table and text sizes hold beyond the sizes of the written
// names and texts: taken where it counts texts an element leaves unstored, as the panel editor
// stores them, refused otherwise with the way out), and an element "Pad" (zero bytes before it) or "Screens" (shift and stored
// screen word, when screen 0 is not among them). Texts that hold a ">", a control byte other than
// a line break, or end with a line break are quoted on one line; names that are no plain word are
// quoted. Corners are kept modulo 1,024 relative to the last window before the element.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/core/FamilyPass.h"

namespace zetra {

class PanelCodec : public FamilyCodec {
 public:
  char Letter() const override { return 'p'; }
  const char* Pattern() const override { return "*.pa?"; }
  const char* AnalysisName() const override { return "Pan"; }
  const char* ListingExtension() const override { return ".pas"; }
  void DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) override;
  void CompileListing(RunContext& run, std::FILE* listing) override;

 private:
  PanelCounter counter_;
};

// Builds a panel file from one ".pas" block (exposed for tests).
std::optional<std::vector<std::uint8_t>> BuildPanelBlock(const ListingBlock& block, const BuildReporter& reporter);

}  // namespace zetra
