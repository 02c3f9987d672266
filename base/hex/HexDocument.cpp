/*
 * Implements the piece table: pieces_ lists runs of either the loaded span or the append-only
 * added_ buffer, and starts_ holds each piece's document offset plus the total size, so PieceAt
 * finds a byte by binary search. Every edit goes through Replace, which builds the few pieces that
 * take the place of the touched range, records both piece lists in a HexChange and hands it to
 * Apply. Revert and Apply only swap those lists through ReplacePieces, which also rebuilds starts_
 * from the changed index on. Reads walk the pieces from PieceAt and ask the Refer check at most
 * once per call; Find reuses Read a chunk at a time.
 */
#include "base/hex/HexDocument.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace vespera {
namespace {

// Searches are read a chunk at a time, so that a search costs a chunk of
// memory and not a copy of the document.
constexpr std::size_t kSearchChunk = std::size_t{1} << 20;

// Upper-cases only the bytes 'a' to 'z', by subtracting 32, and maps every other byte to itself,
// so case folding in Find leaves non-ASCII bytes as they are; the table is built at compile time.
constexpr std::array<std::uint8_t, 256> MakeAsciiFold() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
  return t;
}
constexpr std::array<std::uint8_t, 256> kAsciiFold = MakeAsciiFold();

// True when b starts exactly where a ends in the same buffer, so the two can become one piece of
// length a.Length + b.Length; added (0,2) and added (2,1) join into added (0,3).
bool Contiguous(const HexPiece& a, const HexPiece& b) { return a.Added == b.Added && a.Start + a.Length == b.Start; }

}  // namespace

// Works only on piece lists: next must have replaced a run lying wholly inside this change's
// inserted_. removed_ is kept as it is, so reverting the merged change restores the list from
// before both edits.
bool HexChange::Absorb(const HexChange& next) {
  if (next.index_ < index_ || next.index_ + next.removed_.size() > index_ + inserted_.size()) return false;
  const auto from = inserted_.begin() + static_cast<std::ptrdiff_t>(next.index_ - index_);
  // The pieces next took out must equal the pieces this change put in at the same index; otherwise
  // next also touched pieces from elsewhere.
  if (!std::equal(next.removed_.begin(), next.removed_.end(), from)) return false;
  // Splices next's inserted pieces in place of the slice it removed. Typing two digits at byte 1
  // of "0123": this change holds loaded(0,1), added(0,1), loaded(2,2); next replaced index 1,
  // added(0,1), with added(1,1); the result is loaded(0,1), added(1,1), loaded(2,2).
  std::vector<HexPiece> merged(inserted_.begin(), from);
  merged.insert(merged.end(), next.inserted_.begin(), next.inserted_.end());
  merged.insert(merged.end(), from + static_cast<std::ptrdiff_t>(next.removed_.size()), inserted_.end());
  inserted_ = std::move(merged);
  position_ = std::min(position_, next.position_);
  // Subtracts the bytes next removed, capped at what this change inserted; in the two-digit case 1
  // + 1 - min(1, 1) gives 1.
  insertedBytes_ = insertedBytes_ + next.insertedBytes_ - std::min(next.removedBytes_, insertedBytes_);
  return true;
}

// loaded_ becomes a span over owned_, and owned_ is changed only by the next Load or Refer, so the
// span stays valid until then.
void HexDocument::Load(std::vector<std::uint8_t> bytes) {
  owned_ = std::move(bytes);
  stillThere_ = nullptr;
  Reset(owned_);
}

void HexDocument::Refer(std::span<const std::uint8_t> bytes, std::function<bool()> stillThere) {
  owned_.clear();
  // Frees the memory of an earlier Load, so HeldBytes counts only added bytes for referred data.
  owned_.shrink_to_fit();
  stillThere_ = std::move(stillThere);
  Reset(bytes);
}

// Shared by Load and Refer: it drops every piece and added byte and clears lost_ so a new referral
// is asked afresh. It also keeps the rule that no piece has length zero, which is why an empty
// load leaves no piece at all.
void HexDocument::Reset(std::span<const std::uint8_t> loaded) {
  loaded_ = loaded;
  lost_ = false;
  added_.clear();
  added_.shrink_to_fit();
  pieces_.clear();
  // starts_ always has one more entry than pieces_, and its last entry is the size; the size is 0
  // here until the loaded piece is added.
  starts_.assign(1, 0);
  if (!loaded_.empty()) {
    pieces_.push_back({false, 0, loaded_.size()});
    starts_.push_back(loaded_.size());
  }
}

bool HexDocument::LoadedReadable() const {
  // lost_ is sticky: once the check has said no it is never called again. Without a check (after
  // Load) the bytes always stay readable.
  if (!lost_ && stillThere_ && !stillThere_()) lost_ = true;
  return !lost_;
}

std::size_t HexDocument::PieceAt(std::uint64_t pos) const {
  if (pos >= Size()) return pieces_.size();
  // Pieces never have length zero, so starts_ increases strictly: upper_bound finds the first
  // start past pos, and the piece before it holds pos. With starts_ 0, 1, 2, 4, position 1 gives
  // index 2, minus 1, piece 1.
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

const std::uint8_t* HexDocument::PieceData(const HexPiece& p) const {
  return (p.Added ? added_.data() : loaded_.data()) + p.Start;
}

std::uint8_t HexDocument::At(std::uint64_t pos) const {
  // Stays 0 when Read copies nothing because pos is at or past the end.
  std::uint8_t b = 0;
  Read(pos, 1, &b);
  return b;
}

bool HexDocument::IsChanged(std::uint64_t pos) const {
  const std::size_t i = PieceAt(pos);
  return i < pieces_.size() && pieces_[i].Added;
}

void HexDocument::ForEachChangedRun(
    const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& visit) const {
  for (std::size_t i = 0; i < pieces_.size(); ++i)
    if (pieces_[i].Added) visit(starts_[i], {PieceData(pieces_[i]), static_cast<std::size_t>(pieces_[i].Length)});
}

// Clamps count to the bytes left, then copies piece by piece from the piece holding pos. Only that
// first piece can start before the position, so skip is nonzero at most once.
std::size_t HexDocument::Read(std::uint64_t pos, std::size_t count, std::uint8_t* out, std::uint8_t* changed) const {
  if (pos >= Size()) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, Size() - pos));
  std::size_t done = 0;
  int loadedReadable = -1;  // asked once, at the first loaded piece
  for (std::size_t i = PieceAt(pos); done < count && i < pieces_.size(); ++i) {
    const HexPiece& p = pieces_[i];
    const std::uint64_t skip = pos + done - starts_[i];
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(p.Length - skip, count - done));
    // A read that meets only added pieces never calls the check. Lost loaded bytes come out as
    // zeros while added bytes still copy, and the changed map is filled either way.
    if (!p.Added && loadedReadable < 0) loadedReadable = LoadedReadable() ? 1 : 0;
    if (!p.Added && loadedReadable == 0)
      std::memset(out + done, 0, n);
    else
      std::memcpy(out + done, PieceData(p) + skip, n);
    if (changed) std::memset(changed + done, p.Added ? 1 : 0, n);
    done += n;
  }
  return done;
}

std::vector<std::uint8_t> HexDocument::Bytes(std::uint64_t pos, std::uint64_t count) const {
  if (pos >= Size()) return {};
  // count is 64-bit, so it is clamped to the bytes left before it sizes the vector.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::min(count, Size() - pos)));
  out.resize(Read(pos, out.size(), out.data()));
  return out;
}

// Pieces before index keep their offsets, so starts_[index] stays correct and only later entries
// are recomputed; the cost grows with the number of pieces from index to the end.
void HexDocument::ReplacePieces(std::size_t index, std::size_t count, const std::vector<HexPiece>& with) {
  const auto at = pieces_.begin() + static_cast<std::ptrdiff_t>(index);
  pieces_.erase(at, at + static_cast<std::ptrdiff_t>(count));
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(index), with.begin(), with.end());
  starts_.resize(pieces_.size() + 1);
  for (std::size_t i = index; i < pieces_.size(); ++i) starts_[i + 1] = starts_[i] + pieces_[i].Length;
}

std::optional<HexChange> HexDocument::Replace(std::uint64_t pos, std::uint64_t removeCount,
                                              std::span<const std::uint8_t> bytes) {
  const std::uint64_t size = Size();
  // pos equal to the size is allowed and appends; a pos past it is refused.
  if (pos > size) return std::nullopt;
  removeCount = std::min(removeCount, size - pos);
  if (removeCount == 0 && bytes.empty()) return std::nullopt;
  // Compared after clamping, so in a fixed-length document an overwrite that runs past the end is
  // refused here as well.
  if (fixedLength_ && removeCount != bytes.size()) return std::nullopt;

  // first is pieces_.size() when pos is the end. A removal ends at the piece holding its last
  // byte; an insertion inside a piece must take that piece out to split it, while an insertion at
  // a piece boundary replaces nothing.
  std::size_t first = PieceAt(pos);
  std::size_t end = first;  // one past the last piece replaced
  if (removeCount > 0)
    end = PieceAt(pos + removeCount - 1) + 1;
  else if (first < pieces_.size() && pos > starts_[first])
    end = first + 1;  // an insertion inside a piece splits it

  std::vector<HexPiece> with;
  // Keeps the part of the first piece that lies before pos.
  if (first < pieces_.size() && pos > starts_[first]) {
    const HexPiece& p = pieces_[first];
    with.push_back({p.Added, p.Start, pos - starts_[first]});
  }
  if (!bytes.empty()) {
    // New bytes always go to the end of added_ and stay there after a revert, so a later Apply
    // finds them again and HeldBytes keeps counting them.
    with.push_back({true, added_.size(), bytes.size()});
    added_.insert(added_.end(), bytes.begin(), bytes.end());
  }
  const std::uint64_t tail = pos + removeCount;
  // Keeps the part of the last replaced piece after the removed range; for an insertion inside a
  // piece this is the rest of that same piece.
  if (end > first && tail < starts_[end]) {
    const HexPiece& p = pieces_[end - 1];
    with.push_back({p.Added, p.Start + (tail - starts_[end - 1]), starts_[end] - tail});
  }
  // Neighbours that continue a run of the same buffer join it, so that
  // typing byte after byte keeps one piece.
  if (first > 0 && !with.empty() && Contiguous(pieces_[first - 1], with.front())) {
    --first;
    with.insert(with.begin(), pieces_[first]);
  }
  if (end < pieces_.size() && !with.empty() && Contiguous(with.back(), pieces_[end])) {
    with.push_back(pieces_[end]);
    ++end;
  }
  // Also merges adjacent entries inside with. Typing at the byte after an added run gives with =
  // added(0,1), added(1,1), loaded tail, which joins to added(0,2), loaded tail, so the piece
  // count stays the same.
  std::vector<HexPiece> joined;
  for (const HexPiece& p : with) {
    if (!joined.empty() && Contiguous(joined.back(), p))
      joined.back().Length += p.Length;
    else
      joined.push_back(p);
  }

  // removed_ copies the pieces from first to end, including any neighbour pulled in above, so
  // Revert puts back exactly the earlier list.
  HexChange change;
  change.index_ = first;
  change.removed_.assign(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                         pieces_.begin() + static_cast<std::ptrdiff_t>(end));
  change.inserted_ = std::move(joined);
  change.position_ = pos;
  change.removedBytes_ = removeCount;
  change.insertedBytes_ = bytes.size();
  Apply(change);
  return change;
}

std::optional<HexChange> HexDocument::Overwrite(std::uint64_t pos, std::span<const std::uint8_t> bytes) {
  // Replace clamps removeCount at the end, so past the end the document grows by the overhang:
  // Overwrite(8, "XYZ") on ten bytes removes 2 and inserts 3. A fixed-length document refuses that
  // here first.
  if (fixedLength_ && (pos > Size() || bytes.size() > Size() - pos)) return std::nullopt;
  return Replace(pos, bytes.size(), bytes);
}

std::optional<HexChange> HexDocument::Insert(std::uint64_t pos, std::span<const std::uint8_t> bytes) {
  return Replace(pos, 0, bytes);
}

std::optional<HexChange> HexDocument::Erase(std::uint64_t pos, std::uint64_t count) {
  // A pos at or past the end has nothing to erase.
  if (pos >= Size() || count == 0) return std::nullopt;
  return Replace(pos, count, {});
}

void HexDocument::Revert(const HexChange& change) {
  // Correct only while the pieces at index_ are the ones this change inserted, which holds when
  // changes are reverted in stack order.
  ReplacePieces(change.index_, change.inserted_.size(), change.removed_);
}

void HexDocument::Apply(const HexChange& change) {
  // Replace also applies new changes this way; a redo needs the pieces at index_ to be the ones
  // this change removed.
  ReplacePieces(change.index_, change.removed_.size(), change.inserted_);
}

std::optional<std::uint64_t> HexDocument::Find(std::span<const std::uint8_t> pattern, std::uint64_t first,
                                               std::uint64_t last, bool ignoreCase) const {
  const std::uint64_t size = Size();
  if (pattern.empty() || size == 0) return std::nullopt;
  // last is clamped to the final byte before the check that the range can hold the pattern at all.
  last = std::min(last, size - 1);
  if (first > last || last - first + 1 < pattern.size()) return std::nullopt;

  std::vector<std::uint8_t> needle(pattern.begin(), pattern.end());
  if (ignoreCase)
    for (std::uint8_t& b : needle) b = kAsciiFold[b];
  // Pattern and text are folded with the same table, so a case-insensitive search is a plain byte
  // search.
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
  const std::uint64_t m = needle.size();
  std::vector<std::uint8_t> chunk;
  for (std::uint64_t at = first; at + m - 1 <= last;) {
    // Each chunk reads m - 1 bytes beyond kSearchChunk, and the next chunk starts m - 1 bytes
    // before this one ended, so a match across a chunk boundary is found whole. A chunk never
    // passes last, so no match can end beyond it. The loop condition keeps n at least m, so at
    // always advances.
    const std::uint64_t n = std::min<std::uint64_t>(kSearchChunk + m - 1, last - at + 1);
    chunk.resize(static_cast<std::size_t>(n));
    Read(at, chunk.size(), chunk.data());
    if (ignoreCase)
      for (std::uint8_t& b : chunk) b = kAsciiFold[b];
    const auto hit = std::search(chunk.begin(), chunk.end(), searcher);
    if (hit != chunk.end()) return at + static_cast<std::uint64_t>(hit - chunk.begin());
    at += n - m + 1;
  }
  return std::nullopt;
}

}  // namespace vespera
