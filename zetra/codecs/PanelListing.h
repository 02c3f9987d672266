#pragma once
// The panel listing (".pas") written from a panel record, and the fields of a block as the
// read-back compares them (PanelFields.cpp).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/codecs/PanelRecord.h"
#include "zetra/codecs/ReadBack.h"

namespace zetra::panel {

// The text of a panel's block as it is written, with the line it has reached and the messages
// that wait for the block's end.
struct ListingState {
  bool DropClassPrefix = false;  // option `s0`
  bool PipeLineBreaks = false;   // option `TT`
  std::string PanelName;
  std::string Text;
  int Line = 0;
  void Add(const std::string& line) {
    Text += line;
    for (char c : line) Line += c == '\n';
  }
  void Report(MessageKind kind, int code) { Pending.Add(Line, kind, code); }
  PendingReports Pending;
};

// The lines of a panel's block after its header lines, up to its closing "}".
void ListPanelBody(ListingState& out, const Panel& p, const std::array<std::uint16_t, 6>& computed);

// The fields of a panel block as its read-back compares them. A panel's lines may stand in any
// order within the header and within an element, and a line may give a value the listing leaves
// out (its default); numbers count by value, names and texts by their bytes; a text's lines of
// one language are one text. So each element's fields are sorted by key (ColorSt by style, texts
// by language), lines at their defaults are dropped, and names of positions, keys, alignments and
// widget types count as their numbers.
std::vector<BlockField> PanelFields(const std::vector<ListingLineText>& lines);

}  // namespace zetra::panel
