#pragma once
// The lines of one ".pas" block into a panel record. Every value is checked against the bits its
// field has: a number that does not fit, a word that is no number, a name that is none of the
// table's, a key that is none of the panel's or a key given twice refuses the panel, never a
// value cut to its field or a line left out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zetra/codecs/KeyLineReader.h"
#include "zetra/codecs/ListingBlocks.h"
#include "zetra/codecs/ListingText.h"
#include "zetra/codecs/PanelRecord.h"

namespace zetra::panel {

// The lines of one element of a block: its Widget line and the lines of its corners.
struct ElementLines {
  int Widget = 0, Origen = 0, Width = 0, Higth = 0;
  int Of(const char* key) const {
    const std::string k = key;
    return k == "Origen" ? Origen : k == "Width" ? Width : k == "Higth" ? Higth : Widget;
  }
};

// One element of a block as its lines give it, until the next Widget line or the block's end.
// It stands outside the reader that holds it in a std::optional: nested there, with its member
// initializers, clang takes it for a class that cannot be default-constructed.
struct ElementDraft {
  Element E;
  int Line = 0;                                   // its Widget line
  std::vector<std::pair<std::string, int>> Keys;  // the keys met once, with their lines
  std::optional<std::pair<std::int64_t, std::int64_t>> Origin;
  std::optional<std::int64_t> Width, Height;
  std::vector<int> TextLines;  // the lines of its "Text" key
  std::array<bool, 5> TextStarted{};
  std::vector<bool> StyleGiven;

  int LineOf(const std::string& key) const {
    for (const auto& [name, line] : Keys)
      if (name == key) return line;
    return Line;
  }
};

class PanelBlockReader : public KeyLineReader {
 public:
  explicit PanelBlockReader(const BuildReporter& reporter) : KeyLineReader(reporter) {}

  // Reads every line of the block: the panel is then Result(), its elements' lines Lines().
  void Read(const ListingBlock& block);

  Panel& Result() { return p_; }
  // What the block's SizeAdj line adds to the sizes of the panel's names and texts.
  const std::array<std::uint16_t, 6>& SizeAdjust() const { return adjust_; }
  const std::vector<ElementLines>& Lines() const { return elementLines_; }

 private:
  void Take() override;
  void Finish();
  void PlaceCorners(ElementDraft& d);
  void TakeWidget();
  void TakeHeaderKey();
  void TakeFont();
  void TakeElementKey(Element& e);
  void TakeOrigen();
  void TakeByteField(Element& e);
  void TakeStyle(Element& e);
  void TakePags(Element& e);
  void TakeKeyCode(Element& e);
  void TakeJump(Element& e);
  void TakeText(Element& e);
  void Settle();

  // The line's next word as the one name the key takes.
  void Name(std::string& into);
  // A key that stands at most once where it stands (the header or the element).
  bool Once(std::vector<std::pair<std::string, int>>& met, const std::string& key);

  Panel p_;
  bool haveNumLang_ = false, haveMask_ = false;
  int numLang_ = 1;
  std::uint16_t textMask_ = 0;
  std::array<std::uint16_t, 6> adjust_{};
  std::vector<std::pair<int, std::string>> fonts_;
  std::vector<std::pair<std::string, int>> headerKeys_;  // the header keys met, with their lines
  int originX_ = 0, originY_ = 0;
  std::optional<ElementDraft> draft_;
  std::vector<ElementLines> elementLines_;  // where each element's lines stand, for the messages
};

}  // namespace zetra::panel
