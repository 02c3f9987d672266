// A panel file built from one ".pas" block: the block's lines read into a panel record, its bytes
// written, and the panel listed again, which must say what the block says and list without an
// error.
#include "zetra/codecs/PanelBlockReader.h"
#include "zetra/codecs/PanelCodec.h"
#include "zetra/codecs/PanelListing.h"
#include "zetra/codecs/ReadBack.h"
#include "zetra/core/TextFormat.h"

namespace zetra {

using namespace panel;

namespace {

// Refuses what the listing of the panel a block built would report as an error: an element off
// the screen or outside its window (E0030), 255 elements or more (E0020), more bytes than a panel
// holds (E0018), stored sizes other than those of its names and texts, but for texts it leaves
// unstored (E0011, E0014).
bool ListsWithoutError(const BuildReporter& reporter, const ListingBlock& block, const Panel& p, std::size_t size,
                       const std::vector<ElementLines>& lines) {
  Window window;
  for (std::size_t k = 0; k < p.Elements.size() && k < lines.size(); ++k) {
    const Element& e = p.Elements[k];
    if (const WindowFault fault = WindowProblem(e, window); fault.Key)
      reporter.RefuseListed(
          lines[k].Of(fault.Key), error::kWindowSize,
          Format("Widget %02X %s: %s", static_cast<unsigned>(k + 1), WidgetName(e.Type).c_str(), fault.Why.c_str()));
    TakeWindow(e, window);
  }
  if (p.Elements.size() >= kMostElements)
    reporter.RefuseListed(lines[kMostElements - 1].Widget, error::kWindowCount,
                          Format("a panel holds at most %zu elements", kMostElements - 1));
  if (size > kLargestPanel)
    reporter.RefuseListed(block.EndLine, error::kSizeFile,
                          Format("the panel takes %zu bytes, more than %zu", size, kLargestPanel));
  int sizeLine = block.EndLine;
  for (const ListingLineText& line : block.Lines)
    if (FirstWordOf(line.Text) == "SizeAdj") sizeLine = line.Number;
  const std::array<std::uint16_t, 6> computed = ComputedSizes(p, block.Header.File);
  auto refuseSize = [&](std::size_t k, int code, const char* what) {
    reporter.RefuseListed(
        sizeLine, code,
        Format("SizeAdj: %s would be %04X, not the %04X %s take%s; delete the SizeAdj line to store the sizes of "
               "the panel's names and texts",
               SizeName(k).c_str(), p.Sizes[k], computed[k], what,
               k == 0 ? ""
                      : ", nor that more by whole 4-byte units with an element that leaves a text of the "
                        "language unstored"));
  };
  if (!SizeStands(p, 0, computed[0])) refuseSize(0, error::kSizeNames, "the panel's names");
  for (std::size_t k = 1; k < 6; ++k)
    if (!SizeStands(p, k, computed[k])) {
      refuseSize(k, error::kSize, "its texts");
      break;
    }
  return !reporter.Refused;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildPanelBlock(const ListingBlock& block, const BuildReporter& reporter) {
  PanelBlockReader reader(reporter);
  reader.Read(block);
  const Panel& p = reader.Result();
  bool fits = true;
  std::vector<std::uint8_t> bytes = PanelBytes(p, block.Header.File, reader.SizeAdjust(), fits);
  if (!fits) {
    reporter.Report(block.EndLine, MessageKind::Error, error::kSize,
                    block.Header.File + " (a name over 255 bytes, over 255 fonts or styles)");
    return std::nullopt;
  }
  if (reporter.Refused) return bytes;  // refused already: not written, nothing to read back
  // Read back: the panel listed again is the block, or the block is refused.
  Panel built;
  ListingState again;
  if (!ReadPanel(bytes, built)) {
    reporter.Refuse(block.EndLine, error::kNotReadBack, "its panel does not read back");
    return std::nullopt;
  }
  ListPanelBody(again, built, ComputedSizes(built, block.Header.File));
  if (!SameFields(reporter, block, PanelFields(block.Lines), PanelFields(BodyLines(again.Text)), "Widget"))
    return std::nullopt;
  if (!ListsWithoutError(reporter, block, built, bytes.size(), reader.Lines())) return std::nullopt;
  return bytes;
}

}  // namespace zetra
