/*
 * Reads and writes the big-endian fields of an object. ObjectCursor takes bytes from a fixed
 * buffer and stays failed once a read would pass its end, so a chain of reads can be checked once.
 * Reads and writes can add each string's length, rounded to a multiple of 4, to a 16-bit size
 * counter.
 */
#include "zetra/core/ObjectCursor.h"

#include <algorithm>

#include "zetra/core/TextFormat.h"

namespace zetra {

// Align4(5) is 8, and the result is cut to 16 bits; Align2(5) is 6.
std::uint16_t Align4(std::uint32_t n) { return static_cast<std::uint16_t>((n + 3) & 0xFFFC); }
std::uint32_t Align2(std::uint32_t n) { return (n + 1) & 0xFFFE; }

namespace {

void AddSize(std::uint16_t* counter, std::size_t length, std::size_t extra) {
  // The length plus `extra` is rounded down to a multiple of 4 and wraps at 16 bits. Length 3 with
  // extra 4 adds 4, and with extra 5 adds 8; an empty string adds nothing.
  if (counter && length > 0) *counter = static_cast<std::uint16_t>(*counter + ((length + extra) & 0xFFFC));
}

}  // namespace

bool ObjectCursor::Take(std::size_t count, const std::uint8_t*& start) {
  // Comparing against the bytes left, rather than computing position_ + count, cannot overflow. A
  // failed read leaves position_ where it was.
  if (failed_ || count > size_ - position_) {
    failed_ = true;
    return false;
  }
  start = data_ + position_;
  position_ += count;
  return true;
}

bool ObjectCursor::ReadU8(std::uint8_t& value) {
  const std::uint8_t* p;
  if (!Take(1, p)) return false;
  value = p[0];
  return true;
}

bool ObjectCursor::ReadU16(std::uint16_t& value) {
  const std::uint8_t* p;
  if (!Take(2, p)) return false;
  value = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  return true;
}

bool ObjectCursor::ReadU32(std::uint32_t& value) {
  const std::uint8_t* p;
  if (!Take(4, p)) return false;
  value = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  return true;
}

bool ObjectCursor::ReadText(std::size_t length, std::string_view& text) {
  const std::uint8_t* p;
  if (!Take(length, p)) return false;
  // The view points into the cursor's buffer and is valid only as long as that buffer.
  text = std::string_view(reinterpret_cast<const char*>(p), length);
  return true;
}

bool ObjectCursor::ReadStr16(std::string_view& text, std::uint16_t* counter) {
  std::uint16_t length;
  if (!ReadU16(length) || !ReadText(length, text)) return false;
  AddSize(counter, length, 5);
  return true;
}

bool ObjectCursor::ReadStr16B(std::string_view& text, std::uint16_t* counter) {
  std::uint8_t high, low;
  if (!ReadU8(high) || !ReadU8(low)) return false;
  const std::size_t length = (std::size_t{high} << 8) | low;
  if (!ReadText(length, text)) return false;
  AddSize(counter, length, 4);
  return true;
}

bool ObjectCursor::ReadStr8(std::string_view& text, std::uint16_t* counter) {
  std::uint8_t length;
  if (!ReadU8(length) || !ReadText(length, text)) return false;
  AddSize(counter, length, 4);
  return true;
}

void AppendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  bytes.push_back(static_cast<std::uint8_t>(value));
}

void ObjectBuilder::WriteU32(std::uint32_t value) {
  WriteU16(static_cast<std::uint16_t>(value >> 16));
  WriteU16(static_cast<std::uint16_t>(value));
}

void ObjectBuilder::WriteStr16(std::string_view text) {
  // Text past 65535 bytes is cut, and the length written matches the bytes that follow it.
  const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFF);
  WriteU16(static_cast<std::uint16_t>(length));
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void ObjectBuilder::WriteStr16Sized(std::string_view text, std::uint16_t* counter) {
  WriteStr16(text);
  AddSize(counter, std::min<std::size_t>(text.size(), 0xFFFF), 4);
}

bool ObjectBuilder::WriteStr8Sized(std::string_view text, std::uint16_t* counter) {
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  WriteU8(static_cast<std::uint8_t>(length));
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  AddSize(counter, length, 4);
  // A false result tells the caller the text was cut to 255 bytes.
  return length == text.size();
}

std::string ReadRect10(ObjectCursor& cursor, int type, PanelOrigin& origin, ElementRect& rect) {
  std::uint8_t high, x1, y1, x2, y2;
  if (!cursor.ReadU8(high) || !cursor.ReadU8(x1) || !cursor.ReadU8(y1) || !cursor.ReadU8(x2) ||
      !cursor.ReadU8(y2))
    return {};
  // The first byte holds the two high bits of each 10-bit coordinate, two bits each for X1, Y1, X2
  // and Y2 from the low end. A high byte of 0x01 with x1 0x20 gives X1 0x120.
  rect.X1 = ((high & 0x03) << 8) | x1;
  rect.Y1 = ((high & 0x0C) << 6) | y1;
  rect.X2 = ((high & 0x30) << 4) | x2;
  rect.Y2 = ((high & 0xC0) << 2) | y2;
  rect.Width = rect.X2 - rect.X1;
  rect.Height = rect.Y2 - rect.Y1;
  // The first type 1 element taken sets the origin and keeps its own coordinates as its relative
  // ones. Every other element is placed relative to that origin.
  if (type == 1 && !origin.Taken) {
    origin = PanelOrigin{true, rect.X1, rect.Y1};
    rect.RelX = rect.X1;
    rect.RelY = rect.Y1;
  } else {
    rect.RelX = rect.X1 - origin.X;
    rect.RelY = rect.Y1 - origin.Y;
  }
  return Format("(%03X,%03X)-(%03X,%03X)", rect.X1, rect.Y1, rect.X2, rect.Y2);
}

}  // namespace zetra
