// What a hex editor window shows and where its bytes go back: the unpacked
// content of an object file, the bytes of a node as stored, the whole image
// (the tree's root), or the code of an HDL procedure with its trailer
// decoded. The window only paints and edits; opening and storing are here.
//
// Opening refuses what cannot be shown faithfully (a never-packed file or
// bytes that are no packed stream in the unpacked view) with a message for
// the user. Storing refuses 0 bytes (a 0-size entry reads back as a
// directory) and, for the whole image, any change of the image since the
// window opened (TFirmware::Generation); a refused store changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vespera {

class HexDocument;
class TFirmware;
class TTreeNode;

// The side panel of the procedure view: the trailer of an HDL node.
struct HdlProcView {
  std::string Address;                  // six hexadecimal characters
  std::string ParamCount;               // n as two upper-case hexadecimal digits
  std::string Name;                     // the three number characters
  std::string Assembly;                 // "THUMB" or "ARM"
  std::string SymbolicName;             // the instruction table's name, "" when none
  std::vector<std::string> ParamLines;  // "k - XX (type name)"
};

class HexSource {
 public:
  enum class Kind {
    Unpacked,    // an object file's unpacked bytes; stored packed
    Raw,         // a node's bytes as stored
    WholeImage,  // the flat image of the open firmware (fixed length)
    ProcView,    // the code of an HDL procedure (read-only)
    ImageFile,   // the file of an image that keeps no flat image (read-only)
  };

  // The source for `node`, as the launchers ask for it: unpacked, as stored
  // (the image's root gives the whole image), or the procedure view.
  // nullopt, with `refusal` set to a message for the user, when the node
  // cannot be shown that way.
  static std::optional<HexSource> Open(TTreeNode* node, bool unpack, bool procView, TFirmware* firmware,
                                       std::string* refusal);

  Kind What() const { return kind_; }
  TTreeNode* Node() const { return node_; }
  // The bytes the window starts with (a copy of its own), for every kind
  // shown as a copy (not InPlace()).
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }
  // The whole image and the file of an image are shown where they lie in the
  // open firmware, not copied: their bytes, and the check that they are
  // still there (the firmware is still the open one, its bytes were neither
  // replaced, reallocated nor cut since). Empty for the other kinds.
  bool InPlace() const { return kind_ == Kind::WholeImage || kind_ == Kind::ImageFile; }
  std::span<const std::uint8_t> ImageView() const;
  std::function<bool()> ImageStillThere() const;
  bool ReadOnly() const { return kind_ == Kind::ProcView || kind_ == Kind::ImageFile; }
  // Edits may not change the length (the whole image).
  bool FixedLength() const { return kind_ == Kind::WholeImage; }
  // The procedure view's panel; empty (nullopt) when the node is shorter
  // than its trailer (its bytes are then shown whole).
  const std::optional<HdlProcView>& Proc() const { return proc_; }

  // Stores `bytes` into the node (packed for Unpacked) or into the image.
  // False, with `refusal` set and nothing changed, for a read-only source,
  // 0 bytes, or a whole image that changed since Open.
  bool Store(const std::vector<std::uint8_t>& bytes, std::string* refusal);
  // The same from the window's document; the whole image takes only the
  // bytes the edits changed.
  bool StoreEdits(const HexDocument& document, std::string* refusal);

 private:
  // The image is where and what it was when opened, `length` bytes long.
  bool ImageUnchanged(std::uint64_t length) const;

  Kind kind_ = Kind::Raw;
  TTreeNode* node_ = nullptr;
  TFirmware* firmware_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  std::optional<HdlProcView> proc_;
  std::uint64_t generation_ = 0;  // the image's count when opened
  std::uint64_t imageLength_ = 0;
  const std::uint8_t* imageBytes_ = nullptr;  // where the image (or its file) lay when opened
};

// The node is the image itself: the first top-level node of its tree.
bool IsImageRoot(const TTreeNode* node);
// The procedure panel of a proc node's bytes; nullopt when they cannot hold a trailer.
std::optional<HdlProcView> ReadProcView(const TTreeNode* node);

}  // namespace vespera
