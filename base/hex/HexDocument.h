// The bytes a hex editor window edits, as a piece table.
//
// The loaded bytes are kept once and never changed; every edit appends its
// new bytes to a second buffer, and the document is a list of pieces, each
// a run of the loaded or the added bytes. Insert, delete, overwrite and
// replace are a few piece operations whatever the document's size, and the
// bytes that come from the added buffer are the changed ones. Loading is not
// an edit: it forgets every earlier piece and added byte.
//
// Each edit returns a HexChange: the pieces it took out and those it put in.
// Reverting changes in the opposite order of their application (and
// applying them again in the original order) restores exactly the earlier
// piece lists, so an undo stack of changes is all the history there is.
//
// A fixed-length document (the whole image) refuses every edit that would
// change its length; a refused edit changes nothing. Nothing here ever reads
// outside the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vespera {

struct HexPiece {
  bool Added = false;        // from the added bytes (an edit), else from the loaded bytes
  std::uint64_t Start = 0;   // first byte in its buffer
  std::uint64_t Length = 0;  // bytes, never 0 in a document
  friend bool operator==(const HexPiece&, const HexPiece&) = default;
};

// One edit, as the pieces it replaced. Only the document that made it may
// apply or revert it, and only in stack order.
class HexChange {
 public:
  std::uint64_t Position() const { return position_; }  // first byte the edit touched
  std::uint64_t InsertedBytes() const { return insertedBytes_; }

  // Makes this change also hold `next`, a change applied right after it,
  // when `next` only replaced pieces this change put in. Returns false (and
  // changes nothing) otherwise. Typing both digits of one byte becomes one
  // change this way.
  bool Absorb(const HexChange& next);

 private:
  friend class HexDocument;
  std::size_t index_ = 0;  // first piece replaced
  std::vector<HexPiece> removed_;
  std::vector<HexPiece> inserted_;
  std::uint64_t position_ = 0;
  std::uint64_t removedBytes_ = 0;
  std::uint64_t insertedBytes_ = 0;
};

class HexDocument {
 public:
  HexDocument() = default;
  explicit HexDocument(std::vector<std::uint8_t> bytes) { Load(std::move(bytes)); }

  // Takes `bytes` as the document (moved, not copied); earlier pieces and
  // added bytes are dropped. Not an edit.
  void Load(std::vector<std::uint8_t> bytes);
  // Takes `bytes` as the document where they lie, without a copy. `stillThere`
  // is asked before they are read (once per read); when it says no, they are
  // not read again: they read as zero from then on and Lost() is true. Not an edit.
  void Refer(std::span<const std::uint8_t> bytes, std::function<bool()> stillThere);
  bool Lost() const { return lost_; }
  // The loaded bytes, which the loaded pieces are runs of: those moved in
  // by Load, or those given to Refer where they lie.
  std::span<const std::uint8_t> LoadedBytes() const { return loaded_; }

  std::uint64_t Size() const { return starts_.back(); }
  bool Empty() const { return Size() == 0; }

  // Refuse every edit that changes the length.
  void SetFixedLength(bool fixed) { fixedLength_ = fixed; }
  bool FixedLength() const { return fixedLength_; }

  // The byte at `pos`; 0 outside the document.
  std::uint8_t At(std::uint64_t pos) const;
  // Copies up to `count` bytes from `pos` into `out` and returns how many
  // there were. `changed`, when given, gets 1 for every byte an edit put
  // there, 0 for a loaded one.
  std::size_t Read(std::uint64_t pos, std::size_t count, std::uint8_t* out, std::uint8_t* changed = nullptr) const;
  std::vector<std::uint8_t> Bytes(std::uint64_t pos, std::uint64_t count) const;
  std::vector<std::uint8_t> AllBytes() const { return Bytes(0, Size()); }
  // True when the byte at `pos` comes from an edit.
  bool IsChanged(std::uint64_t pos) const;
  // Calls `visit` with the position and bytes of every run that edits put
  // in, in order (what a fixed-length document writes back).
  void ForEachChangedRun(const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& visit) const;

  // ---- Edits. Each applies at once and returns the change, or nullopt
  // when it is refused (position past the end, a fixed-length document
  // whose length would change) or changes nothing at all. ----
  // `removeCount` bytes from `pos` (fewer at the end) replaced by `bytes`.
  std::optional<HexChange> Replace(std::uint64_t pos, std::uint64_t removeCount, std::span<const std::uint8_t> bytes);
  // The bytes from `pos` replaced by `bytes`; past the end the document
  // grows (refused when fixed-length).
  std::optional<HexChange> Overwrite(std::uint64_t pos, std::span<const std::uint8_t> bytes);
  std::optional<HexChange> Insert(std::uint64_t pos, std::span<const std::uint8_t> bytes);
  std::optional<HexChange> Erase(std::uint64_t pos, std::uint64_t count);

  // Undo and redo of a change this document made, in stack order.
  void Revert(const HexChange& change);
  void Apply(const HexChange& change);

  // The first position p with first <= p and p + pattern size - 1 <= last
  // (both inclusive, `last` clamped to the last byte) where the pattern
  // occurs; ASCII letters compare without case when `ignoreCase`. nullopt
  // for an empty pattern, an empty range or no match. Never reads a byte
  // outside first .. last.
  std::optional<std::uint64_t> Find(std::span<const std::uint8_t> pattern, std::uint64_t first, std::uint64_t last,
                                    bool ignoreCase) const;

  // Number of pieces (the cost of an edit grows with it, not with the size).
  std::size_t PieceCount() const { return pieces_.size(); }
  // Bytes held: the loaded ones moved in (not those read in place) plus
  // every byte edits ever added.
  std::size_t HeldBytes() const { return owned_.size() + added_.size(); }

 private:
  // Index of the piece that holds `pos` (pieces_.size() at the end).
  std::size_t PieceAt(std::uint64_t pos) const;
  const std::uint8_t* PieceData(const HexPiece& p) const;
  void ReplacePieces(std::size_t index, std::size_t count, const std::vector<HexPiece>& with);

  // Whether the loaded bytes may be read now (asks the check of Refer).
  bool LoadedReadable() const;
  void Reset(std::span<const std::uint8_t> loaded);

  std::vector<std::uint8_t> owned_;
  std::span<const std::uint8_t> loaded_;  // owned_, or the bytes referred to
  std::function<bool()> stillThere_;
  mutable bool lost_ = false;
  std::vector<std::uint8_t> added_;
  std::vector<HexPiece> pieces_;
  // starts_[i]: document offset of piece i; starts_.back(): the size.
  std::vector<std::uint64_t> starts_{0};
  bool fixedLength_ = false;
};

}  // namespace vespera
