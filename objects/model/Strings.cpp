/*
 * Reads and writes the text-strings table. FromBytes walks the offset table, tells from the first
 * offsets whether lengths take one or two bytes, and copies each string. Create runs FromBytes on
 * a node's unpacked bytes and remembers the node. The editing calls change Strings in place. Save
 * turns the list back into bytes with Serialise and packs them into that node, so the form that
 * was read is the form written.
 */
#include "objects/model/Strings.h"

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/pack/Pack.h"
#include "objects/model/PackedNode.h"

namespace vespera {

namespace {

// Offsets are big-endian u16, so no string may start past this byte.
constexpr std::uint64_t kFieldMax = 65535;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// The big-endian word at `at`, or -1 when it lies past the bytes.
std::int64_t WordAt(std::span<const std::uint8_t> b, std::size_t at) {
  // Callers pass 0, 2 or a u16 offset, so the sum cannot overflow.
  if (at + 2 > b.size()) return -1;
  return BytesToIntBE(b.data() + at, 2);
}

}  // namespace

std::unique_ptr<TMHWStringsList> TMHWStringsList::FromBytes(std::span<const std::uint8_t> b, std::string* error) {
  auto list = std::make_unique<TMHWStringsList>();
  // No bytes at all is read as a table of zero strings, not as an error.
  if (b.empty()) return list;  // a table of no strings
  const std::int64_t first = WordAt(b, 0);
  if (first < 0) {
    Fail(error, "The text strings table is shorter than its first offset.");
    return nullptr;
  }
  // The first offset also ends the offset table: a first offset of 10 gives 5 offsets, and an odd
  // one such as 7 gives 3.
  const std::size_t count = static_cast<std::size_t>(first) / 2;
  // For example, a first offset of 10 in 8 bytes would need 10 bytes of offsets and is refused.
  if (2 * count > b.size()) {
    Fail(error, "The text strings table of " + std::to_string(count) + " offsets runs past its end.");
    return nullptr;
  }
  const std::int64_t lengthAtFirst = WordAt(b, static_cast<std::size_t>(first));
  // The long form is chosen when string 0, read with a u16 length, ends exactly where string 1
  // starts: offsets 4 and 9 with a u16 of 3 at byte 4 give 4 + 2 + 3 = 9. With one string, that
  // string must end exactly at the end of the bytes. Otherwise the short form is chosen.
  if (first > 2)
    list->WideLengths = lengthAtFirst >= 0 && WordAt(b, 2) == first + 2 + lengthAtFirst;
  else
    list->WideLengths = lengthAtFirst >= 0 && static_cast<std::int64_t>(b.size()) == first + 2 + lengthAtFirst;
  const std::size_t lengthBytes = list->WideLengths ? 2 : 1;
  list->Strings.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Offsets need not be in order; each is checked only against the byte count.
    const std::size_t at = BytesToIntBE(b.data() + 2 * i, 2);
    if (at + lengthBytes > b.size()) {
      Fail(error, "String " + std::to_string(i) + " of the text strings table starts past its end.");
      return nullptr;
    }
    const std::size_t length = BytesToIntBE(b.data() + at, static_cast<std::uint8_t>(lengthBytes));
    if (at + lengthBytes + length > b.size()) {
      Fail(error, "String " + std::to_string(i) + " of the text strings table runs past its end.");
      return nullptr;
    }
    list->Strings.emplace_back(reinterpret_cast<const char*>(b.data() + at + lengthBytes), length);
  }
  return list;
}

std::unique_ptr<TMHWStringsList> TMHWStringsList::Create(TTreeNode* node, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> plain = UnpackedNodeBytes(node);
  if (!plain) {
    Fail(error, "The node holds no text strings.");
    return nullptr;
  }
  auto list = FromBytes(*plain, error);
  // The node is kept only on success, so Save writes back to the node the table came from.
  if (list) list->node_ = node;
  return list;
}

std::uint64_t TMHWStringsList::EncodedSize() const {
  // This is the final byte count that Serialise reaches in `at`.
  std::uint64_t size = 2 * static_cast<std::uint64_t>(Strings.size());
  for (const std::string& s : Strings) size += s.size() + (WideLengths ? 2 : 1);
  return size;
}

bool TMHWStringsList::Serialise(std::vector<std::uint8_t>& out, std::string* error) const {
  const std::size_t lengthBytes = WideLengths ? 2 : 1;
  std::uint64_t at = 2 * static_cast<std::uint64_t>(Strings.size());
  // More than 32767 strings would leave string 0's offset unwritable.
  if (at > kFieldMax) return Fail(error, "The text strings table holds more than 32767 strings.");
  for (std::size_t i = 0; i < Strings.size(); ++i) {
    // A 300-byte string is refused in the short form and kept in the long form.
    if (Strings[i].size() > MaxLength())
      return Fail(error, "String " + std::to_string(i) + " is " + std::to_string(Strings[i].size()) +
                             " bytes long; this table holds at most " + std::to_string(MaxLength()) + ".");
    // Only a string's start must fit in 16 bits, since only the start is stored; its end may pass
    // 65535.
    if (at > kFieldMax)
      return Fail(error, "String " + std::to_string(i) + " would start at byte " + std::to_string(at) +
                             "; the offsets of a text strings table reach at most 65535.");
    // In the short form with "AB" and "": the offsets take 4 bytes, "AB" starts at 4 and the empty
    // string at 4 + 1 + 2 = 7.
    at += lengthBytes + Strings[i].size();
  }
  std::vector<std::uint8_t> b;
  // The first pass left `at` at the final size. The offset table is made first and filled in as
  // each string is appended.
  b.reserve(static_cast<std::size_t>(at));
  b.resize(2 * Strings.size());
  std::size_t next = b.size();
  for (std::size_t i = 0; i < Strings.size(); ++i) {
    // High byte first, the big-endian order that FromBytes reads.
    b[2 * i] = static_cast<std::uint8_t>(next >> 8);
    b[2 * i + 1] = static_cast<std::uint8_t>(next);
    const std::size_t len = Strings[i].size();
    if (WideLengths) b.push_back(static_cast<std::uint8_t>(len >> 8));
    b.push_back(static_cast<std::uint8_t>(len));
    b.insert(b.end(), Strings[i].begin(), Strings[i].end());
    next = b.size();
  }
  out = std::move(b);
  return true;
}

bool TMHWStringsList::Save(std::string* error) {
  if (!node_ || !node_->Data()) return Fail(error, "The text strings have no node.");
  std::vector<std::uint8_t> bytes;
  if (!Serialise(bytes, error)) return false;
  // A list of no strings serialises to zero bytes, and a refusal from AssignPacked is reported as
  // that case.
  if (!AssignPacked(*node_->Data(), bytes)) return Fail(error, "A text strings table of no strings cannot be stored.");
  return true;
}

bool TMHWStringsList::InsertAfter(int index) {
  // -1 inserts at the front and n − 1 appends; on an empty list only -1 is accepted.
  if (index < -1 || index >= static_cast<int>(Strings.size())) return false;
  Strings.insert(Strings.begin() + (index + 1), std::string());
  return true;
}

bool TMHWStringsList::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(Strings.size())) return false;
  Strings.erase(Strings.begin() + index);
  return true;
}

std::string TextToStrings(std::string_view s) {
  std::string t;
  t.reserve(s.size());
  for (char c : s) {
    // An existing "\r\n" becomes "\r\r\n".
    if (c == '\n') t += '\r';
    t += c;
  }
  return t;
}

}  // namespace vespera
