/*
 * Opens a tree node for the hex window as one of five kinds and writes edited bytes back. Open
 * picks the kind from the two flags and the node: the image root, asked for as stored, is shown in
 * place over the firmware's flat image or, when there is none, over its file as read; every other
 * node is copied raw, unpacked or as procedure code. The in-place kinds remember where their bytes
 * lay, their length and the firmware's Generation. ImageStillThere and ImageUnchanged compare
 * against these before anything is stored into the image. Each store into the whole image bumps
 * Generation and records the new value, so the same window can store again.
 */
#include "objects/model/HexSource.h"

#include <algorithm>
#include <climits>

#include "base/hex/HexDocument.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/text/HexText.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/PackedNode.h"

namespace vespera {
namespace {

// The "parent:child" name used in messages; a top-level node gives only its own text.
std::string NodeName(const TTreeNode* node) {
  return node->Parent() ? node->Parent()->Text() + ":" + node->Text() : node->Text();
}

// Sets the refusal only when the caller passed somewhere to put it, and always returns false so
// callers can return its result directly.
bool Refuse(std::string* refusal, std::string text) {
  if (refusal) *refusal = std::move(text);
  return false;
}

std::optional<HexSource> NoSource(std::string* refusal, std::string text) {
  Refuse(refusal, std::move(text));
  return std::nullopt;
}

// The bytes of the image's file as read.
std::uint64_t FileLength(const TFirmware& fw) { return std::min<std::size_t>(fw.Raw.size(), fw.FileSize); }

}  // namespace

// Null-safe: a null node is not the root.
bool IsImageRoot(const TTreeNode* node) { return node && !node->Parent() && node->Index() == 0; }

// Returns nullopt for a null node, a node without data, or bytes that hold no trailer.
std::optional<HdlProcView> ReadProcView(const TTreeNode* node) {
  const TNodeData* data = node ? node->Data() : nullptr;
  const std::optional<HdlProcTrailer> t = data ? ReadHdlTrailer(*data) : std::nullopt;
  if (!t) return std::nullopt;
  HdlProcView v;
  v.Address = t->AddressDigits;
  // The count is shown in two upper-case hex digits, e.g. 10 parameters give "0A".
  v.ParamCount = UpperHexText(static_cast<std::uint32_t>(t->ParamTypes.size()), 2);
  v.Name = t->NumberDigits;
  v.Assembly = t->Mode != 0 ? "THUMB" : "ARM";
  // SymbolicName stays "" unless Name parses as hex and falls inside the instruction table.
  if (const auto number = UpperHexValue(v.Name); number && *number < InstructionTable.size())
    v.SymbolicName = InstructionTable[*number].name;
  for (std::size_t k = 0; k < t->ParamTypes.size(); ++k) {
    const std::uint8_t type = t->ParamTypes[k];
    // Type names are numbered from 1, so a type of 0 or one past the table gives an empty name,
    // e.g. "2 - 00 ()".
    const std::string name = type >= 1 && type <= HdlParamTypeNames.size() ? HdlParamTypeNames[type - 1u] : "";
    v.ParamLines.push_back(std::to_string(k) + " - " + UpperHexText(type, 2) + " (" + name + ")");
  }
  return v;
}

std::optional<HexSource> HexSource::Open(TTreeNode* node, bool unpack, bool procView, TFirmware* firmware,
                                         std::string* refusal) {
  if (!node) return NoSource(refusal, Msg(kMsgHexNoNode));
  HexSource s;
  s.node_ = node;
  s.firmware_ = firmware;
  const TNodeData* data = node->Data();

  // The root is shown as the whole image only when neither flag is set; asking for it unpacked or
  // as a procedure falls through to the node's own data.
  if (!unpack && !procView && IsImageRoot(node)) {
    if (!firmware) return NoSource(refusal, Msg(kMsgHexNoImage));
    if (firmware->ImageLength() > 0) {
      s.kind_ = Kind::WholeImage;
      // The window reads Data in place and stores into it: Data's buffer
      // becomes its own now, so that it stays where it is from here on.
      firmware->OwnImageBytes();
      s.imageBytes_ = firmware->ImageBytes();
      s.generation_ = firmware->Generation;
      s.imageLength_ = firmware->ImageLength();
      return s;
    }
    // There is no flat image and no file bytes either, so nothing can be shown in place.
    if (firmware->Raw.empty())
      return NoSource(refusal, FormatMsg(kMsgHexNoImageBytes, {node->Text()}));
    // Patch files whose sections live only in the tree: the file as read, where the firmware keeps it.
    s.kind_ = Kind::ImageFile;
    s.imageBytes_ = firmware->Raw.data();
    // Clamped to the smaller of the buffer and FileSize, so the view never reaches past the bytes
    // actually held.
    s.imageLength_ = FileLength(*firmware);
    return s;
  }

  // A directory, a negative size and a size past the buffer all get the same refusal.
  if (!data || data->IsDir || data->Size < 0 || static_cast<std::size_t>(data->Size) > data->Buffer.size())
    return NoSource(refusal, FormatMsg(kMsgHexDirectory, {NodeName(node)}));
  const std::uint8_t* stored = data->data();
  const auto size = static_cast<std::size_t>(data->Size);

  if (procView) {
    s.kind_ = Kind::ProcView;
    s.proc_ = ReadProcView(node);
    // With a trailer, only the code before it is shown; without one, proc_ stays nullopt and the
    // node is shown whole.
    const std::size_t code = s.proc_ ? static_cast<std::size_t>(HdlCodeLength(*data)) : size;
    s.bytes_.assign(stored, stored + code);
    return s;
  }
  if (unpack) {
    s.kind_ = Kind::Unpacked;
    // Never-packed names are refused before any unpacking is tried.
    if (IsNeverPackedName(node->Text()))
      return NoSource(refusal, FormatMsg(kMsgHexNeverPacked, {NodeName(node)}));
    // An empty node gives an Unpacked source with no bytes, without trying to unpack it.
    if (size == 0) return s;
    std::optional<std::vector<std::uint8_t>> unpacked = UnpackedStream(std::span(stored, size));
    if (!unpacked) return NoSource(refusal, FormatMsg(kMsgHexNotPacked, {NodeName(node)}));
    s.bytes_ = std::move(*unpacked);
    return s;
  }
  s.kind_ = Kind::Raw;
  s.bytes_.assign(stored, stored + size);
  return s;
}

std::span<const std::uint8_t> HexSource::ImageView() const {
  if (!InPlace()) return {};
  return {imageBytes_, static_cast<std::size_t>(imageLength_)};
}

// The closure captures the firmware, pointer and length as they are now, so the window can call it
// later. It fails once another firmware is current, or once the bytes moved or changed length.
// Copy kinds have nothing to lose and always pass.
std::function<bool()> HexSource::ImageStillThere() const {
  if (kind_ == Kind::ImageFile)
    return [fw = firmware_, bytes = imageBytes_, length = imageLength_] {
      return CurrentFirmware == fw && fw && fw->Raw.data() == bytes && FileLength(*fw) == length;
    };
  if (kind_ != Kind::WholeImage) return [] { return true; };
  return [fw = firmware_, bytes = imageBytes_, length = imageLength_] {
    return CurrentFirmware == fw && fw && fw->ImageBytes() == bytes && fw->ImageLength() == length;
  };
}

// Besides the checks of ImageStillThere, the Generation must match and the new length must equal
// the opened one, which keeps edits of the whole image from changing its size.
bool HexSource::ImageUnchanged(std::uint64_t length) const {
  return firmware_ && ImageStillThere()() && firmware_->Generation == generation_ && length == imageLength_;
}

// Other kinds store the document's whole content through Store, with all of its refusals.
bool HexSource::StoreEdits(const HexDocument& document, std::string* refusal) {
  if (kind_ != Kind::WholeImage) return Store(document.AllBytes(), refusal);
  if (!ImageUnchanged(document.Size())) return Refuse(refusal, Msg(kMsgHexImageChanged));
  // Only the bytes the edits put in go back: the rest is the image itself.
  firmware_->OwnImageBytes();
  document.ForEachChangedRun([this](std::uint64_t pos, std::span<const std::uint8_t> run) {
    // Each changed run is copied at its own offset. The length check above ties the document's
    // offsets to the image's.
    std::copy(run.begin(), run.end(), firmware_->Data.begin() + static_cast<std::ptrdiff_t>(pos));
  });
  // Bumping Generation makes every other window opened on the earlier image fail ImageUnchanged.
  // Recording it here lets this window store again.
  ++firmware_->Generation;
  generation_ = firmware_->Generation;
  return true;
}

bool HexSource::Store(const std::vector<std::uint8_t>& bytes, std::string* refusal) {
  // The checks run in this order: read-only, then empty, then the per-kind checks, so a read-only
  // source is refused even for empty bytes.
  if (ReadOnly()) return Refuse(refusal, Msg(kMsgHexReadOnly));
  if (bytes.empty())
    return Refuse(refusal, Msg(kMsgHexZeroBytes));
  if (kind_ == Kind::WholeImage) {
    if (!ImageUnchanged(bytes.size())) return Refuse(refusal, Msg(kMsgHexImageChanged));
    firmware_->OwnImageBytes();
    std::copy(bytes.begin(), bytes.end(), firmware_->Data.begin());
    ++firmware_->Generation;
    generation_ = firmware_->Generation;
    return true;
  }
  TNodeData* data = node_ ? node_->Data() : nullptr;
  if (!data || data->IsDir) return Refuse(refusal, Msg(kMsgHexNodeGone));
  // Anything above INT32_MAX / 32 (67108863 bytes) is refused before packing or assigning. This
  // also keeps the int32 cast below in range.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX) / 32)
    return Refuse(refusal, Msg(kMsgHexTooLarge));
  if (kind_ == Kind::Unpacked) {
    // Unpacked content goes back packed; a failure to pack is refused rather than stored raw.
    if (!AssignPacked(*data, bytes)) return Refuse(refusal, Msg(kMsgHexCannotPack));
    return true;
  }
  data->Assign(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return true;
}

}  // namespace vespera
