// The byte level of the object codecs: a bounds-checked cursor over an
// unpacked object, a builder for the bytes of a rebuilt one, and the 10-bit
// rectangle of a panel element as the listings print it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zetra {

std::uint16_t Align4(std::uint32_t n);  // (n + 3) & 0xFFFC on the low 16 bits
std::uint32_t Align2(std::uint32_t n);  // (n + 1) & 0xFFFE

// Reads big-endian values and length-prefixed strings from an unpacked object. Strings are views
// into the object's bytes. A read that would pass the end of the object reads nothing, returns
// false and marks the cursor failed.
class ObjectCursor {
 public:
  ObjectCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool ReadU8(std::uint8_t& value);
  bool ReadU16(std::uint16_t& value);
  bool ReadU32(std::uint32_t& value);
  // 16-bit length and text; the optional size counter grows by (n + 5) & 0xFFFC when n > 0.
  bool ReadStr16(std::string_view& text, std::uint16_t* counter = nullptr);
  // The same with the length read as two single bytes; the counter grows by (n + 4) & 0xFFFC.
  bool ReadStr16B(std::string_view& text, std::uint16_t* counter = nullptr);
  // 8-bit length and text; the counter grows by (n + 4) & 0xFFFC when n > 0.
  bool ReadStr8(std::string_view& text, std::uint16_t* counter = nullptr);

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return size_ - position_; }
  bool Failed() const { return failed_; }

 private:
  bool Take(std::size_t count, const std::uint8_t*& start);
  bool ReadText(std::size_t length, std::string_view& text);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// Appends `value` high byte first.
void AppendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value);

// Builds the bytes of a rebuilt object.
class ObjectBuilder {
 public:
  void WriteU8(std::uint8_t value) { bytes_.push_back(value); }
  void WriteU16(std::uint16_t value) { AppendU16(bytes_, value); }
  void WriteU32(std::uint32_t value);
  // 16-bit length (0 for no text) and the bytes.
  void WriteStr16(std::string_view text);
  // Length as two single bytes, high first, and the bytes; the counter grows by (n + 4) & 0xFFFC.
  void WriteStr16Sized(std::string_view text, std::uint16_t* counter = nullptr);
  // The low 8 bits of the length and the bytes. A text longer than 255 bytes is cut to 255 (so the
  // length byte still tells the truth) and false is returned for the caller to report.
  bool WriteStr8Sized(std::string_view text, std::uint16_t* counter = nullptr);

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A panel element's rectangle: 10-bit inclusive corners and the position relative to the panel.
struct ElementRect {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int Width = 0, Height = 0;
  int RelX = 0, RelY = 0;
};

// The origin of the panel being read: the corner of its first window element.
struct PanelOrigin {
  bool Taken = false;
  int X = 0;
  int Y = 0;
};

// Reads the five rectangle bytes of an element of `type` and returns "(%03X,%03X)-(%03X,%03X)";
// an empty text when the bytes are missing.
std::string ReadRect10(ObjectCursor& cursor, int type, PanelOrigin& origin, ElementRect& rect);

}  // namespace zetra
