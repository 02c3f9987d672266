/*
 * Reads and writes the 16-entry palette. A node's unpacked 64 bytes become Entries through
 * FromBytes, and Bytes turns them back for Save. JASC-PAL text or a 4-bit BMP colour table can
 * replace the colours. Only a palette from Create remembers its node, so Save fails for one built
 * with FromBytes alone. The imports write Entries only after every entry has been read.
 */
#include "objects/model/Palette.h"
#include "base/messages/MessageIds.h"

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/text/TextLines.h"
#include "firmware/pack/Pack.h"
#include "objects/model/PackedNode.h"
#include "objects/model/ImageBmp.h"

namespace vespera {

namespace {

// Sets `error` only when the caller gave a place for it, and always returns false so that callers
// can return its result directly.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// A decimal number 0..255 of one to three digits.
bool ParseByte(std::string_view s, std::uint8_t& out) {
  // Three digits at most keeps v below 1000, so it cannot overflow; "256" passes the digit check
  // and is refused below. Leading zeros are accepted: "007" gives 7.
  if (s.empty() || s.size() > 3) return false;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 255) return false;
  out = static_cast<std::uint8_t>(v);
  return true;
}

}  // namespace

std::unique_ptr<TMHWPalette> TMHWPalette::FromBytes(std::span<const std::uint8_t> bytes, std::string* error) {
  // Any other length, an empty span included, is refused before anything is allocated.
  if (bytes.size() != kPaletteBytes) {
    Fail(error, Msg(kMsgPaletteLength));
    return nullptr;
  }
  auto p = std::make_unique<TMHWPalette>();
  for (std::size_t k = 0; k < 16; ++k)
    p->Entries[k] = PaletteEntry{bytes[4 * k], bytes[4 * k + 1], bytes[4 * k + 2], bytes[4 * k + 3]};
  return p;
}

std::unique_ptr<TMHWPalette> TMHWPalette::Create(TTreeNode* node, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> plain = UnpackedNodeBytes(node);
  if (!plain) {
    // A node that is empty, a directory or does not unpack is reported with the same message as a
    // wrong length.
    Fail(error, Msg(kMsgPaletteLength));
    return nullptr;
  }
  auto p = FromBytes(*plain, error);
  if (p) p->node_ = node;
  return p;
}

std::array<std::uint8_t, kPaletteBytes> TMHWPalette::Bytes() const {
  std::array<std::uint8_t, kPaletteBytes> b{};
  for (std::size_t k = 0; k < 16; ++k) {
    b[4 * k] = Entries[k].R;
    b[4 * k + 1] = Entries[k].G;
    b[4 * k + 2] = Entries[k].B;
    b[4 * k + 3] = Entries[k].Mode;
  }
  return b;
}

bool TMHWPalette::Save(std::string* error) {
  if (!node_ || !node_->Data()) return Fail(error, "The palette has no node.");
  if (!AssignPacked(*node_->Data(), Bytes())) return Fail(error, "The palette could not be packed.");
  return true;
}

std::string TMHWPalette::JascPalText() const {
  // Only R, G and B are written and the modes are dropped, so a round trip through JASC-PAL leaves
  // every mode at 1.
  std::string t = "JASC-PAL\r\n0100\r\n16\r\n";
  for (const PaletteEntry& e : Entries)
    t += std::to_string(e.R) + " " + std::to_string(e.G) + " " + std::to_string(e.B) + "\r\n";
  return t;
}

bool TMHWPalette::ExportJascPal(const std::filesystem::path& fileName, std::string* error) const {
  return WriteFileReplacing(fileName, JascPalText(), error);
}

bool TMHWPalette::ParseJascPal(std::string_view text, PaletteEntries& entries, std::string* error) {
  const std::vector<std::string> lines = SplitLines(text);
  // 3 header lines plus 16 entry lines; any other line count is refused before an entry is read.
  if (lines.size() != 19 || lines[0] != "JASC-PAL" || lines[1] != "0100" || lines[2] != "16")
    return Fail(error, Msg(kMsgPalFile));
  // The entries are parsed into a copy, so a fault on any line leaves `entries` untouched.
  PaletteEntries read = entries;
  for (std::size_t k = 0; k < 16; ++k) {
    const std::string& line = lines[3 + k];
    const std::size_t a = line.find(' ');
    // The second blank is searched for only after a first one. For "10 20 30", a = 2 and b = 5,
    // which gives "10", "20" and "30". A fourth field, as in "1 2 3 4", leaves "3 4" for blue,
    // which fails the digit check.
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    PaletteEntry e;
    if (b == std::string::npos || !ParseByte(std::string_view(line).substr(0, a), e.R) ||
        !ParseByte(std::string_view(line).substr(a + 1, b - a - 1), e.G) ||
        !ParseByte(std::string_view(line).substr(b + 1), e.B))
      return Fail(error, Msg(kMsgPalFile) + " (line " + std::to_string(4 + k) + ")");
    e.Mode = 1;
    read[k] = e;
  }
  entries = read;
  return true;
}

bool TMHWPalette::ImportJascPal(const std::filesystem::path& fileName, std::string* error) {
  std::string text, reason;
  if (!ReadWholeFile(fileName, text, &reason))
    return Fail(error, FileMessage(kMsgCannotOpenFile, fileName.string(), reason));
  return ParseJascPal(text, Entries, error);
}

bool TMHWPalette::ImportBitmapPalette(const std::filesystem::path& fileName, std::string* error) {
  Bmp4Picture pic;
  if (!ReadBmpFile(fileName, pic, error)) return false;
  // Only 4-bit pictures are taken; ReadBmpFile has already set `error` when the file itself fails.
  if (pic.BitsPerPixel != 4) return Fail(error, Msg(kMsgSixteenColours));
  for (std::size_t k = 0; k < 16; ++k) Entries[k] = PaletteEntry{pic.ColourTable[k].R, pic.ColourTable[k].G, pic.ColourTable[k].B, 1};
  return true;
}

std::array<Rgb, 16> PaletteColourTable(const PaletteEntries& entries) {
  std::array<Rgb, 16> t{};
  for (std::size_t k = 0; k < 16; ++k) t[k] = Rgb{entries[k].R, entries[k].G, entries[k].B};
  return t;
}

}  // namespace vespera
