// The block container of the Sony TS3 kinds: data blocks, each preceded by a
// chain of 28-byte headers carrying the text "bl_magic_word".
#include <algorithm>
#include <cstring>

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

namespace {

constexpr std::string_view kMagic = "bl_magic_word";

// The first offset p in [from, from + window) where the whole text starts
// inside the len bytes at raw; -1 when none.
std::int64_t FindMagicStart(const std::uint8_t* raw, std::uint64_t len, std::uint64_t from, std::uint64_t window) {
  if (from >= len) return -1;
  std::uint64_t span = std::min<std::uint64_t>(len - from, window + kMagic.size() - 1);
  std::int64_t hit = FindBytes(kMagic, raw + from, static_cast<std::uint32_t>(span), false);
  return hit < 0 ? -1 : static_cast<std::int64_t>(from) + hit;
}

// Calls visit(start, count) for each block's data range of Raw, in order.
template <typename Visit>
void WalkBlocks(const TFirmware& fw, Visit visit) {
  const std::uint8_t* raw = fw.Raw.data();
  const std::uint64_t len = fw.FileSize;
  std::uint64_t j = fw.NextMagicBlock(0);
  while (j < len) {
    std::int64_t next = FindMagicStart(raw, len, j, len);
    if (next < 0) break;  // no header behind this block: nothing more to read
    std::int64_t end = next - 5;
    if (end >= static_cast<std::int64_t>(j)) visit(j, static_cast<std::uint64_t>(end) - j + 1);
    std::uint64_t after = fw.NextMagicBlock(static_cast<std::uint32_t>(std::max<std::int64_t>(end, 0)));
    if (after <= j) break;
    j = after;
  }
}

}  // namespace

std::uint32_t TFirmware::NextMagicBlock(std::uint32_t From) const {
  const std::uint8_t* raw = Raw.data();
  const std::uint64_t len = std::min<std::uint64_t>(FileSize, Raw.size());
  std::int64_t p = FindMagicStart(raw, len, From, 15);
  std::int64_t cur;
  if (p >= 0) {
    cur = p;
  } else {
    if (From == 0) return FileSize;
    cur = static_cast<std::int64_t>(From) - 1;
  }
  std::int64_t last;
  for (;;) {
    last = cur;
    if (static_cast<std::uint64_t>(cur) + 60 > len) break;
    std::int64_t q = FindMagicStart(raw, len, static_cast<std::uint64_t>(cur) + 25, 35);
    if (q < 0) break;
    cur = q;
  }
  if (last != 0 && static_cast<std::uint64_t>(last) + 60 <= len) return static_cast<std::uint32_t>(last + 24);
  return FileSize;
}

void TFirmware::UnwrapMagicBlocks() {
  Data.assign(static_cast<std::size_t>(FileSize) + 1, 0);
  const std::uint64_t len = std::min<std::uint64_t>(FileSize, Raw.size());
  if (FindMagicStart(Raw.data(), len, 0, 15) < 0) {
    std::memcpy(Data.data(), Raw.data(), static_cast<std::size_t>(len));
    Raw.clear();
    Raw.shrink_to_fit();
    return;
  }
  std::uint64_t out = 0;
  WalkBlocks(*this, [&](std::uint64_t start, std::uint64_t count) {
    count = std::min<std::uint64_t>(count, FileSize - out);
    std::memcpy(Data.data() + out, Raw.data() + start, static_cast<std::size_t>(count));
    out += count;
  });
}

void TFirmware::WrapMagicBlocks(const std::uint8_t* Src) {
  if (Raw.empty()) {
    Raw.assign(static_cast<std::size_t>(FileSize) + 1, 0);
    std::memcpy(Raw.data(), Src, FileSize);
    return;
  }
  std::uint64_t in = 0;
  WalkBlocks(*this, [&](std::uint64_t start, std::uint64_t count) {
    count = std::min<std::uint64_t>(count, FileSize - in);
    std::memcpy(Raw.data() + start, Src + in, static_cast<std::size_t>(count));
    in += count;
  });
}

}  // namespace vespera
