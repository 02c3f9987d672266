/*
 * Reads and writes the panel file's bytes and derives the values the listing and the compile
 * share. ReadPanel and PanelBytes walk the same layout in the same order. First comes a header of
 * methods, mask, default language, class, icon library, six sizes and an element count. Each
 * element follows with its padding, type, packed corners, bytes, styles, screens, words, names and
 * the texts WritesLanguage selects, and the fonts close the file. ComputedSizes derives the six
 * sizes from names and texts, SizeStands decides whether a stored size that differs is accepted,
 * and WindowProblem with TakeWindow checks each element against the screen and the last window.
 */
#include "zetra/codecs/PanelRecord.h"

#include "zetra/core/ObjectCursor.h"
#include "zetra/core/TextFormat.h"

namespace zetra::panel {
namespace {

// A name takes its length plus one, rounded up to a multiple of 4: lengths 3 and 4 take 4 and 8
// bytes, and an empty name takes none.
std::uint16_t NameSize(std::size_t length) { return length == 0 ? 0 : static_cast<std::uint16_t>((length + 4) & ~3u); }

// The name-table size of the file name: the name without its extension, or the whole name for a
// ".paa" file.
std::uint16_t FileNameSize(const std::string& fileName) {
  // A name ending in 'a' or 'A' counts whole; any other loses its last four characters, and one
  // shorter than four counts as empty.
  if (!fileName.empty() && (fileName.back() == 'a' || fileName.back() == 'A')) return NameSize(fileName.size());
  return NameSize(fileName.size() >= 4 ? fileName.size() - 4 : 0);
}

}  // namespace

std::array<std::uint16_t, 6> ComputedSizes(const Panel& p, const std::string& fileName) {
  std::array<std::uint16_t, 6> sizes{};
  sizes[0] = FileNameSize(fileName);
  for (const Element& e : p.Elements) {
    // Each element adds its three names to the name table, plus 32 bytes for type 3; the sums wrap
    // at 16 bits.
    sizes[0] = static_cast<std::uint16_t>(sizes[0] + NameSize(e.Name.size()) + NameSize(e.Variable.size()) +
                                          NameSize(e.JmpPanel.size()) + (e.Type == 3 ? 32 : 0));
    for (int k = 0; k < 5; ++k)
      if (WritesLanguage(p, e, k))
        sizes[static_cast<std::size_t>(k) + 1] += NameSize(e.Texts[static_cast<std::size_t>(k)].size());
  }
  return sizes;
}

bool SizeStands(const Panel& p, std::size_t k, std::uint16_t computed) {
  const std::uint16_t stored = p.Sizes[k];
  if (stored == computed) return true;
  // The name-table size must match exactly. A text size may exceed the computed one only by a
  // multiple of 4, and only when some element leaves that language unstored: stored 0x18 against
  // computed 0x10 stands if one element does, and never for a panel without elements.
  if (k == 0 || stored < computed || (stored - computed) % 4 != 0) return false;
  const int language = static_cast<int>(k) - 1;
  for (const Element& e : p.Elements)
    if (!WritesLanguage(p, e, language)) return true;
  return false;
}

std::string SizeName(std::size_t k) {
  return k == 0 ? std::string("the name-table size") : Format("the text size of language %zu", k - 1);
}

bool ReadPanel(std::span<const std::uint8_t> bytes, Panel& p) {
  ObjectCursor c(bytes.data(), bytes.size());
  std::string_view text;
  // A failed read returns with `p` filled as far as the bytes went.
  if (!c.ReadU16(p.MetInit) || !c.ReadU16(p.MetRefr) || !c.ReadU16(p.MetEnd) || !c.ReadU16(p.Mask) ||
      !c.ReadU8(p.DefLang) || !c.ReadStr8(text))
    return false;
  p.Class.assign(text);
  if (!c.ReadStr8(text)) return false;
  p.IconLibrary.assign(text);
  for (std::uint16_t& size : p.Sizes)
    if (!c.ReadU16(size)) return false;
  std::uint16_t count = 0;
  if (!c.ReadU16(count)) return false;
  for (unsigned n = 0; n < count; ++n) {
    Element e;
    while (c.ReadU8(e.Type) && e.Type == 0) ++e.Pad;
    std::uint8_t r[5];
    for (std::uint8_t& b : r)
      if (!c.ReadU8(b)) return false;
    // The first byte holds the top two bits of each corner (X1 in bits 0-1, Y1 in 2-3, X2 in 4-5,
    // Y2 in 6-7), and the next four bytes hold the low bytes: a first byte of 0x12 with X1's low
    // byte 0x40 gives X1 0x240 and puts X2 at 0x100 plus its low byte.
    e.X1 = (r[0] & 3) << 8 | r[1];
    e.Y1 = (r[0] >> 2 & 3) << 8 | r[2];
    e.X2 = (r[0] >> 4 & 3) << 8 | r[3];
    e.Y2 = (r[0] >> 6 & 3) << 8 | r[4];
    std::uint8_t styles = 0;
    if (!c.ReadU8(e.FontByte) || !c.ReadU8(e.Group) || !c.ReadU8(e.Shift) || !c.ReadU8(e.Priority) ||
        !c.ReadU8(e.Status) || !c.ReadU8(e.Position) || !c.ReadU8(e.FontIndex) || !c.ReadU8(e.AlignSize) ||
        !c.ReadU8(styles))
      return false;
    e.Styles.resize(styles);
    for (Style& s : e.Styles)
      for (std::uint8_t& b : s.Bytes)
        if (!c.ReadU8(b)) return false;
    if (!c.ReadU32(e.Screens) || !c.ReadU16(e.Key) || !c.ReadU16(e.Idx0) || !c.ReadU16(e.Idx1) || !c.ReadU16(e.Method))
      return false;
    for (std::string* name : {&e.Name, &e.Variable, &e.JmpPanel}) {
      if (!c.ReadStr8(text)) return false;
      name->assign(text);
    }
    for (int k = 0; k < 5; ++k) {
      // Which texts follow depends on the mask read in the header and this element's MultiLang
      // bit.
      if (!WritesLanguage(p, e, k)) continue;
      if (!c.ReadStr16B(text)) return false;
      e.Texts[static_cast<std::size_t>(k)].assign(text);
    }
    p.Elements.push_back(std::move(e));
  }
  std::uint8_t fonts = 0;
  if (!c.ReadU8(fonts)) return false;
  for (unsigned n = 0; n < fonts; ++n) {
    if (!c.ReadStr8(text)) return false;
    p.Fonts.emplace_back(text);
  }
  // Bytes past the fonts are left unread; BytesRead tells how far the panel went.
  p.BytesRead = c.Position();
  return true;
}

int NumLangOf(std::uint16_t mask) {
  int n = 0;
  // Only the highest set bit counts: mask 5 gives 3, mask 0 gives 0.
  for (int bit = 0; bit < 16; ++bit)
    if (mask >> bit & 1) n = bit + 1;
  return n;
}

std::string WidgetName(std::uint8_t type) {
  if (type >= 1 && type <= 17) return kWidgetNames[type];
  return Format("$UNK_%02X", type);
}

const char* TextKey(std::uint8_t type) {
  return type == 14 ? "IcoN" : type == 10 ? "PanN" : type == 16 ? "ImaN" : "Text";
}

WindowFault WindowProblem(const Element& e, const Window& w) {
  auto fault = [](const char* key, std::string why) { return WindowFault{key, std::move(why)}; };
  // The checks run in this order and the first fault found is returned; the screen's last point is
  // (2CF,23F), that is 719 by 575.
  if (e.X1 > 719 || e.Y1 > 575)
    return fault("Origen", Format("its corner (%03X,%03X) is off the screen, which ends at (2CF,23F)", e.X1, e.Y1));
  // Containment in the last window is checked only for elements other than windows, and only once
  // a window has been taken.
  if (e.Type != 1 && w.Have && (e.X1 < w.X1 || e.Y1 < w.Y1))
    return fault("Origen", Format("its corner (%03X,%03X) is outside its window, which begins at (%03X,%03X) (an "
                                  "Origen that takes the corner past 3FF wraps it)",
                                  e.X1, e.Y1, w.X1, w.Y1));
  // A size of 0, or one that takes the far corner past 3FF, the most a corner holds: it wraps.
  auto size = [](const char* key, int from, int to) {
    // A far corner not past the near one means a size of 0 or one that wrapped: X1 0x300 with X2
    // 0x100 reads as Width 200 from 300, wrapping to 100.
    const int value = (to - from) & 0x3FF;
    if (value == 0) return Format("its %s is 0", key);
    return Format("%s %03X from %03X passes 3FF, the most a corner holds: the corner wraps to %03X", key, value, from,
                  to);
  };
  if (e.X1 >= e.X2) return fault("Width", size("Width", e.X1, e.X2));
  if (e.Y1 >= e.Y2) return fault("Higth", size("Higth", e.Y1, e.Y2));
  if (e.X2 > 719) return fault("Width", Format("its right corner %03X is off the screen, which ends at 2CF", e.X2));
  if (e.Y2 > 575) return fault("Higth", Format("its bottom corner %03X is off the screen, which ends at 23F", e.Y2));
  if (e.Type != 1 && w.Have && e.X2 > w.X2)
    return fault("Width", Format("its right corner %03X passes its window's %03X", e.X2, w.X2));
  if (e.Type != 1 && w.Have && e.Y2 > w.Y2)
    return fault("Higth", Format("its bottom corner %03X passes its window's %03X", e.Y2, w.Y2));
  return {};
}

// The window the elements after `e` stand in.
void TakeWindow(const Element& e, Window& w) {
  if (e.Type == 1) w = {true, e.X1, e.Y1, e.X2, e.Y2};
}

std::vector<std::uint8_t> PanelBytes(const Panel& p, const std::string& fileName,
                                     const std::array<std::uint16_t, 6>& adjust, bool& fits) {
  // Counts too large for their fields are still written, cut to their width, with `fits` false.
  fits = p.Fonts.size() <= 0xFF && p.Elements.size() <= 0xFFFF;
  ObjectBuilder out;
  for (std::uint16_t w : {p.MetInit, p.MetRefr, p.MetEnd, p.Mask}) out.WriteU16(w);
  out.WriteU8(p.DefLang);
  // The write stands left of && so it still happens once `fits` is already false.
  fits = out.WriteStr8Sized(p.Class) && fits;
  fits = out.WriteStr8Sized(p.IconLibrary) && fits;
  std::array<std::uint16_t, 6> sizes = ComputedSizes(p, fileName);
  // Adding the SizeAdj values back with 16-bit wrap rebuilds the sizes as the panel stored them.
  for (std::size_t k = 0; k < sizes.size(); ++k) sizes[k] = static_cast<std::uint16_t>(sizes[k] + adjust[k]);
  for (std::uint16_t w : sizes) out.WriteU16(w);
  out.WriteU16(static_cast<std::uint16_t>(p.Elements.size()));
  for (const Element& e : p.Elements) {
    for (int k = 0; k < e.Pad; ++k) out.WriteU8(0);
    out.WriteU8(e.Type);
    // Packs the corners' top bits as ReadPanel unpacks them, then writes their low bytes.
    out.WriteU8(static_cast<std::uint8_t>((e.X1 >> 8 & 3) | (e.Y1 >> 8 & 3) << 2 | (e.X2 >> 8 & 3) << 4 |
                                          (e.Y2 >> 8 & 3) << 6));
    for (int v : {e.X1, e.Y1, e.X2, e.Y2}) out.WriteU8(static_cast<std::uint8_t>(v));
    for (std::uint8_t b : {e.FontByte, e.Group, e.Shift, e.Priority, e.Status, e.Position, e.FontIndex, e.AlignSize})
      out.WriteU8(b);
    fits = fits && e.Styles.size() <= 0xFF;
    out.WriteU8(static_cast<std::uint8_t>(e.Styles.size()));
    for (const Style& st : e.Styles)
      for (std::uint8_t b : st.Bytes) out.WriteU8(b);
    out.WriteU32(e.Screens);
    for (std::uint16_t w : {e.Key, e.Idx0, e.Idx1, e.Method}) out.WriteU16(w);
    for (const std::string* name : {&e.Name, &e.Variable, &e.JmpPanel}) fits = out.WriteStr8Sized(*name) && fits;
    for (int k = 0; k < 5; ++k) {
      if (!WritesLanguage(p, e, k)) continue;
      const std::string& text = e.Texts[static_cast<std::size_t>(k)];
      fits = fits && text.size() <= 0xFFFF;
      out.WriteStr16Sized(text);
    }
  }
  out.WriteU8(static_cast<std::uint8_t>(p.Fonts.size()));
  for (const std::string& font : p.Fonts) fits = out.WriteStr8Sized(font) && fits;
  return out.Bytes();
}

}  // namespace zetra::panel
