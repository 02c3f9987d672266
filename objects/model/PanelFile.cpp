// Reading and writing the panel file layout of PanelFile.h.
#include "objects/model/PanelFile.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

#include "firmware/tree/TreeModel.h"
#include "objects/model/Panel.h"

namespace vespera {

namespace {

// A reader or writer found the panel unusable; the text says why.
class PanelFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads fields one after the other and refuses any that would lie past the bytes.
class FieldReader {
 public:
  // Holds a view, not a copy, so the bytes must outlive the reader. Parse keeps it inside its try
  // block.
  explicit FieldReader(std::span<const std::uint8_t> data) : data_(data) {}

  // The part names whatever is being read in a damage message. Parse sets it per element, so an
  // error says which element ran past the end.
  void SetPart(std::string part) { part_ = std::move(part); }

  // Big-endian: the bytes 0x01 0x02 read with bytes=2 give 0x0102 = 258. The bounds check runs
  // before any byte is taken, and the callers here pass only 1, 2 or 4.
  std::uint32_t Number(int bytes) {
    need(static_cast<std::size_t>(bytes));
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | data_[pos_++];
    return value;
  }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Number(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Number(2)); }
  std::uint32_t U32() { return Number(4); }
  // A u8 length followed by that many bytes, while WordString uses a u16 length. An empty text is
  // a single zero length.
  std::string ShortString() { return bytes(U8()); }
  std::string WordString() { return bytes(U16()); }
  std::size_t Remaining() const { return data_.size() - pos_; }
  // Takes every byte still unread and marks the data as used up. Parse keeps this as the trailer,
  // which Serialize writes back unchanged.
  std::vector<std::uint8_t> Rest() {
    std::vector<std::uint8_t> rest(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.end());
    pos_ = data_.size();
    return rest;
  }

 private:
  std::string bytes(std::size_t length) {
    need(length);
    std::string text(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return text;
  }
  // Compared as length > size - pos rather than pos + length > size, so a huge length cannot
  // overflow. pos_ only grows after this check passes, so the subtraction never goes below zero.
  void need(std::size_t length) const {
    if (length > data_.size() - pos_)
      throw PanelFileError("The panel file is damaged: " + part_ + " runs past the end of its " +
                           std::to_string(data_.size()) + " bytes.");
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::string part_ = "the header";
};

// Appends fields and refuses any value that does not fit its field.
class FieldWriter {
 public:
  void SetPart(std::string part) { part_ = std::move(part); }

  // Writes the low `bytes` bytes big-endian and drops higher bits without a check, so
  // Number(0x1234, 1) writes 0x34. Callers mask the value first, or use Counted when a too-large
  // value must be refused.
  void Number(std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void U8(std::uint32_t value) { Number(value, 1); }
  void U16(std::uint32_t value) { Number(value, 2); }
  void U32(std::uint32_t value) { Number(value, 4); }
  // A count, length or size that must fit `limit`.
  void Counted(std::size_t value, std::size_t limit, const char* what) {
    // The field width follows the limit: kMaxShortString gives one byte, and any other limit gives
    // two. For example, 300 against 255 throws, while 300 against 65535 writes 0x01 0x2C.
    if (value > limit) refuse(what, value, limit);
    Number(static_cast<std::uint32_t>(value), limit == kMaxShortString ? 1 : 2);
  }
  void ShortString(const std::string& text, const char* what) { string(text, kMaxShortString, what); }
  void WordString(const std::string& text, const char* what) { string(text, kMaxWordString, what); }
  void Bytes(const std::vector<std::uint8_t>& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  // The length goes through Counted first, so an over-long text throws before any of its bytes are
  // appended.
  void string(const std::string& text, std::size_t limit, const char* what) {
    Counted(text.size(), limit, what);
    out_.insert(out_.end(), text.begin(), text.end());
  }
  [[noreturn]] void refuse(const char* what, std::size_t value, std::size_t limit) const {
    throw PanelFileError("The panel cannot be stored: " + std::string(what) + " of " + part_ + " is " +
                         std::to_string(value) + ", more than the " + std::to_string(limit) +
                         " its field can hold.");
  }

  std::vector<std::uint8_t> out_;
  std::string part_ = "the panel";
};

// The name-table size and the text sizes of languages 0..4.
std::array<std::uint32_t, 6> PanelSizes(std::string_view nodeText, const TVectorElementos& elements) {
  // Slot 0 is the name-table size and slots 1..5 are languages 0..4, the order in which the header
  // stores them.
  std::array<std::uint32_t, 6> sizes{};
  sizes[0] = NameTableSize(nodeText, elements);
  std::uint32_t texts[kLanguageCount];
  LanguageTextSizes(elements, texts);
  std::copy(std::begin(texts), std::end(texts), sizes.begin() + 1);
  return sizes;
}

std::string ElementPart(std::size_t index) { return "element " + std::to_string(index); }

// Clamps a read coordinate against a limit that element 0 may raise.
void ClampCoordinate(std::int32_t& value, std::int32_t& limit, bool firstElement) {
  // A corner at or past the limit is handled in one of two ways. Element 0 raises the limit to
  // value + 1, which grows the panel; any later element is pulled back to limit - 1. For example,
  // with width 720, element 0 with X2 = 800 makes the width 801, and a later X2 of 900 becomes
  // 800.
  if (value < limit) return;
  if (firstElement)
    limit = value + 1;
  else
    value = limit - 1;
}

// Clamps the four corners as read; the stored ones are kept beside them.
void ReadCorners(FieldReader& in, TElemento& e, bool firstElement, std::int32_t& width, std::int32_t& height) {
  // Each corner takes two high bits from this byte: X1 bits 0-1, Y1 bits 2-3, X2 bits 4-5 and Y2
  // bits 6-7. With high = 0x01 and X1's byte 0x20, X1 is 0x120 = 288.
  const std::uint8_t high = in.U8();
  std::array<std::uint16_t, 4>& stored = e.ReadForm.StoredCorners;
  for (int k = 0; k < 4; ++k) stored[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(in.U8() | (((high >> (2 * k)) & 0x03) << 8));
  e.X1 = stored[0];
  e.Y1 = stored[1];
  e.X2 = stored[2];
  e.Y2 = stored[3];
  // X1 is checked before X2, because element 0 may raise the shared width on X1 before X2 is
  // compared with it.
  ClampCoordinate(e.X1, width, firstElement);
  ClampCoordinate(e.X2, width, firstElement);
  ClampCoordinate(e.Y1, height, firstElement);
  ClampCoordinate(e.Y2, height, firstElement);
  // The values are recorded after clamping, so CornerBits can later tell whether the user moved a
  // corner.
  e.ReadForm.Corners = std::array<std::int32_t, 4>{e.X1, e.Y1, e.X2, e.Y2};
}

// Text 0 of a Window or SubPanel is shown with its target name cut to
// eight characters; the stored text is kept when the cut changed it.
void CutTargetName(TElemento& e) {
  // For any type other than Window or SubPanel the cut equals the text, and the function returns
  // without recording a read form.
  std::string cut = e.Texts[0];
  if (e.WidgetType == kWindow) cut = CutWindowTarget(e.Texts[0]);
  if (e.WidgetType == kSubPanel) cut = CutSubPanelTarget(e.Texts[0]);
  if (cut == e.Texts[0]) return;
  // `cut` was copied from the text before this move, so moving the original out is safe.
  e.ReadForm.StoredTarget = std::move(e.Texts[0]);
  e.ReadForm.CutTarget = cut;
  e.Texts[0] = std::move(cut);
}

// Reads the fields in file-layout order. `width` and `height` are the panel's and are shared
// across calls, and only the call with firstElement set may raise them.
TElemento ReadElement(FieldReader& in, bool firstElement, std::uint16_t languageMask, std::int32_t& width,
                      std::int32_t& height) {
  TElemento e;
  e.WidgetType = in.U8();
  ReadCorners(in, e, firstElement, width, height);
  e.Kept.FontIdByte = in.U8();
  e.Group = in.U8();
  // The screen shift is read here but applied only once the screen word has been read, further
  // down the record.
  const std::uint8_t shift = in.U8();
  e.Priority = in.U8();
  e.Status = in.U8();
  e.Position = in.U8();
  e.FontIndex = in.U8();
  // The low two bits are the alignment and the rest is the font size, so 0x29 gives alignment 1
  // and size 10.
  const std::uint8_t alignAndSize = in.U8();
  e.Alignment = alignAndSize & 0x03;
  e.FontSize = alignAndSize >> 2;
  const std::uint8_t styleCount = in.U8();
  e.Styles.resize(styleCount);
  for (TMHWElementStyle& s : e.Styles) {
    const std::uint8_t b0 = in.U8(), b1 = in.U8(), b2 = in.U8();
    s = TMHWElementStyle{static_cast<std::uint8_t>(b0 >> 4), static_cast<std::uint8_t>(b0 & 0x0F),
                         static_cast<std::uint8_t>(b1 >> 4), static_cast<std::uint8_t>(b1 & 0x0F),
                         static_cast<std::uint8_t>(b2 >> 4), static_cast<std::uint8_t>(b2 & 0x0F)};
  }
  const std::uint32_t screens = in.U32();
  // A Panbox is shown on every screen. Its stored shift and value are kept untouched in Kept and
  // written back as they are.
  if (e.WidgetType == kPanbox) {
    e.Screens = 0xFFFFFFFFu;
    e.Kept.PanboxScreenShift = shift;
    e.Kept.PanboxScreenValue = screens;
  } else {
    // Taking the shift modulo 32 keeps the shift defined; for example, shift 3 with value 0x5
    // gives 0x28. Different shift/value pairs can give the same mask (shift 0 with 8, or shift 3
    // with 1), so the stored pair is recorded for writing back.
    e.Screens = screens << (shift % 32);
    e.ReadForm.Screens = e.Screens;
    e.ReadForm.ScreenShift = shift;
    e.ReadForm.ScreenValue = screens;
  }
  e.Key = in.U16();
  const std::uint16_t arrayIndex = in.U16();
  e.ArrayIndex = static_cast<std::uint8_t>(arrayIndex & 0xFF);
  e.Kept.ArrayIndexHigh = static_cast<std::uint8_t>(arrayIndex >> 8);
  e.Kept.SecondIndex = in.U16();
  e.Method = in.U16();
  e.Name = in.ShortString();
  e.Variable = in.ShortString();
  e.NextPanel = in.ShortString();
  // An InputBox record ends after the three short strings, so all of its texts stay empty.
  if (e.WidgetType == kInputBox) return e;
  e.Texts[0] = in.WordString();
  CutTargetName(e);
  // Text 0 is always present. Texts 1..4 are present only on a multi-language element, and each
  // only when its bit is set in the header mask.
  if (e.Status & kStatusMultiLanguage)
    for (int k = 1; k < kLanguageCount; ++k)
      if (languageMask & (1u << k)) e.Texts[static_cast<std::size_t>(k)] = in.WordString();
  return e;
}

struct FontListCleanup {
  std::vector<std::string> Names;
  std::vector<std::uint8_t> FontIndexes;  // one per element
};

// The font list without the names no element uses, the first `kept`
// names excepted (those read from the file stay, used or not). Names are
// examined in list order; after a removal the name that moved into the
// freed place is examined next, and every element index above the removed
// place drops by one. A list whose only name is unused becomes empty with
// the element indexes left as they are.
FontListCleanup CleanFontList(const std::vector<std::string>& names, const TVectorElementos& elements,
                              std::size_t kept) {
  // Works on copies of the names and of the element indexes, so the panel itself is not changed
  // here.
  FontListCleanup r{names, {}};
  r.FontIndexes.reserve(elements.size());
  for (const TElemento& e : elements) r.FontIndexes.push_back(e.FontIndex);
  // The first `kept` names are never examined, so they stay even when no element uses them.
  std::size_t i = std::min(kept, r.Names.size());
  while (i < r.Names.size()) {
    // Compares names, not places: an element pointing at an equal name elsewhere also counts as
    // using this one. An index past the list uses nothing.
    const bool used = std::any_of(r.FontIndexes.begin(), r.FontIndexes.end(), [&](std::uint8_t index) {
      return index < r.Names.size() && r.Names[index] == r.Names[i];
    });
    if (used) {
      ++i;
      continue;
    }
    if (r.Names.size() == 1) {
      r.Names.clear();
      break;
    }
    // For example, with names A,B,C, indexes {0,2} and kept 0: B is unused and erased, the index 2
    // becomes 1, and i stays at 1, so C is examined next.
    r.Names.erase(r.Names.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::uint8_t& index : r.FontIndexes)
      if (index > i) --index;
  }
  return r;
}

// A corner as the field holds it: the stored value while the corner is
// still the one read, else its low 10 bits.
std::uint32_t CornerBits(const TElemento& e, int k, std::int32_t value) {
  // While a corner still has the clamped value that was read, the unclamped stored value goes
  // back. For example, a stored X2 of 900 read as 719 writes 900 for as long as X2 stays 719. Any
  // other value keeps only its low 10 bits, so 1030 is written as 6.
  if (e.ReadForm.Corners && (*e.ReadForm.Corners)[static_cast<std::size_t>(k)] == value)
    return e.ReadForm.StoredCorners[static_cast<std::size_t>(k)] & 0x3FFu;
  return static_cast<std::uint32_t>(value) & 0x3FFu;
}

// Mirrors ReadElement field for field. The font index comes from the cleaned font list, not from
// e.FontIndex.
void WriteElement(FieldWriter& out, const TElemento& e, std::uint8_t fontIndex, std::int32_t languageMask) {
  out.U8(e.WidgetType);
  const std::uint32_t x1 = CornerBits(e, 0, e.X1), y1 = CornerBits(e, 1, e.Y1), x2 = CornerBits(e, 2, e.X2),
                      y2 = CornerBits(e, 3, e.Y2);
  out.U8((x1 >> 8) | ((y1 >> 8) << 2) | ((x2 >> 8) << 4) | ((y2 >> 8) << 6));
  out.U8(x1 & 0xFF);
  out.U8(y1 & 0xFF);
  out.U8(x2 & 0xFF);
  out.U8(y2 & 0xFF);
  out.U8(e.Kept.FontIdByte);
  out.U8(e.Group);
  const bool panbox = e.WidgetType == kPanbox;
  // An element made in the editor has no read screens, so the optional compares unequal and a new
  // shift is derived.
  const bool asRead = !panbox && e.ReadForm.Screens == e.Screens;
  // A changed mask is shifted by its lowest set bit, so 0x28 is stored as shift 3 and value 0x5. A
  // mask with only bit 31 set gets shift 32 and value 0x80000000, which reading turns back into
  // the same mask, since 32 % 32 is 0.
  const int shift = panbox ? e.Kept.PanboxScreenShift : asRead ? e.ReadForm.ScreenShift : LowestSetBit(e.Screens);
  out.U8(static_cast<std::uint32_t>(shift));
  out.U8(e.Priority);
  out.U8(e.Status);
  out.U8(e.Position);
  out.U8(fontIndex);
  // Font sizes above 63 lose their high bits in this byte.
  out.U8(((e.Alignment & 0x03) + e.FontSize * 4u) & 0xFF);
  out.Counted(e.Styles.size(), kMaxShortString, "the style count");
  for (const TMHWElementStyle& s : e.Styles) {
    out.U8(((s.FillColour & 0x0F) << 4) | (s.BorderColour & 0x0F));
    out.U8(((s.TextColour & 0x0F) << 4) | (s.BorderType & 0x0F));
    out.U8(((s.BorderWidth1 & 0x0F) << 4) | (s.BorderWidth2 & 0x0F));
  }
  out.U32(panbox ? e.Kept.PanboxScreenValue : asRead ? e.ReadForm.ScreenValue : e.Screens >> (shift % 32));
  out.U16(static_cast<std::uint32_t>(e.Key) & 0xFFFF);
  out.U16((static_cast<std::uint32_t>(e.Kept.ArrayIndexHigh) << 8) | e.ArrayIndex);
  out.U16(e.Kept.SecondIndex);
  out.U16(static_cast<std::uint32_t>(e.Method) & 0xFFFF);
  out.ShortString(e.Name, "the name length");
  out.ShortString(e.Variable, "the variable length");
  out.ShortString(e.NextPanel, "the next-panel length");
  if (e.WidgetType == kInputBox) return;
  // Without a cut the optional is empty and never equals the text. While the user keeps the cut
  // text, the full stored text is written instead.
  const bool storedTarget = e.ReadForm.CutTarget == e.Texts[0];
  out.WordString(storedTarget ? e.ReadForm.StoredTarget : e.Texts[0], "the text length of language 0");
  if (!(e.Status & kStatusMultiLanguage)) return;
  static const char* const kTextLengths[] = {"", "the text length of language 1", "the text length of language 2",
                                             "the text length of language 3", "the text length of language 4"};
  // Uses the same mask bits as the reader, so a text is written only where reading would expect
  // one.
  for (int k = 1; k < kLanguageCount; ++k)
    if (languageMask & (1 << k)) out.WordString(e.Texts[static_cast<std::size_t>(k)], kTextLengths[k]);
}

}  // namespace

// The length plus one, rounded up to four: "ABC" gives 4 and "ABCD" gives 8.
std::uint32_t AlignedSize(std::string_view text) {
  if (text.empty()) return 0;
  return static_cast<std::uint32_t>((text.size() + 1 + 3) / 4 * 4);
}

// For example, "MENU.pa1" gives "MENU" and "MENU.paa" stays whole. A text shorter than four
// characters gives "".
std::string NameTableFileName(std::string_view nodeText) {
  if (!nodeText.empty() && (nodeText.back() == 'a' || nodeText.back() == 'A')) return std::string(nodeText);
  return std::string(nodeText.substr(0, nodeText.size() >= 4 ? nodeText.size() - 4 : 0));
}

int LowestSetBit(std::uint32_t mask) {
  // Bit 31 is not checked, so a mask with only bit 31 set also returns 32, the same as an empty
  // mask.
  for (int bit = 0; bit <= 30; ++bit)
    if (mask & (1u << bit)) return bit;
  return 32;
}

std::uint32_t NameTableSize(std::string_view nodeText, const TVectorElementos& elements) {
  std::uint32_t size = AlignedSize(NameTableFileName(nodeText));
  for (const TElemento& e : elements) {
    size += AlignedSize(e.Name) + AlignedSize(e.Variable) + AlignedSize(e.NextPanel);
    // Each InputBox adds a fixed 32 on top of its three names.
    if (e.WidgetType == kInputBox) size += 32;
  }
  return size;
}

void LanguageTextSizes(const TVectorElementos& elements, std::uint32_t (&sizes)[kLanguageCount]) {
  // The sizes are reset first, because the loop below only adds.
  for (std::uint32_t& s : sizes) s = 0;
  for (const TElemento& e : elements)
    for (std::size_t k = 0; k < kLanguageCount; ++k) sizes[k] += AlignedSize(e.Texts[k]);
}

std::string CutWindowTarget(const std::string& text) {
  // Only the first ".rf4" counts, and anything after it is dropped. For example,
  // "PICS:LONGNAME1.rf4" becomes "PICS:LONGNAME.rf4", and "ABCDEFGHIJ.rf4" becomes "ABCDEFGH.rf4".
  // A colon after the extension leaves the text unchanged.
  const std::size_t colon = text.find(':');
  const std::size_t ext = text.find(".rf4");
  if (ext == std::string::npos) return text;
  if (colon == std::string::npos) return text.substr(0, std::min<std::size_t>(ext, 8)) + ".rf4";
  if (colon > ext) return text;
  return text.substr(0, colon + 1) + text.substr(colon + 1, std::min<std::size_t>(ext - colon - 1, 8)) + ".rf4";
}

std::string CutSubPanelTarget(const std::string& text) {
  // Keeps the module part and at most eight characters after the colon, so "MOD:LONGPANEL" becomes
  // "MOD:LONGPANE". Without a colon, the first eight characters are kept.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return text.substr(0, 8);
  return text.substr(0, colon + 1 + 8);
}

bool TMHWPanel::Parse(std::span<const std::uint8_t> data, std::string_view fileName, std::string* error) {
  // Parses into a copy, so a damaged file leaves this panel unchanged; the copy replaces it only
  // after success.
  TMHWPanel p = *this;
  p.Elements.clear();
  p.FontNames.clear();
  p.FileName = std::string(fileName);
  try {
    FieldReader in(data);
    p.InitializationMethod = in.U16();
    p.RefreshMethod = in.U16();
    p.FinalizationMethod = in.U16();
    const std::uint16_t mask = in.U16();
    // The low five bits are the languages, and the high bits are kept so they are written back as
    // read.
    p.LanguageMask = mask & 0x1F;
    p.LanguageMaskHighBits = mask & 0xFFE0;
    p.DefaultLanguage = in.U8();
    p.PanelClassName = in.ShortString();
    p.IconLibrary = in.ShortString();
    // The read form is reset so that nothing from an earlier read carries over.
    p.ReadForm = PanelReadForm{};
    for (std::uint16_t& size : p.ReadForm.StoredSizes) size = in.U16();
    p.ElementCount = in.U16();
    // The panel size starts from the settings and can only grow, through element 0's corners.
    p.PanelWidth = settings_.PanelWidth;
    p.PanelHeight = settings_.PanelHeight;
    // Every element takes at least 30 bytes: a count beyond that is damage, not a reason to reserve.
    p.Elements.reserve(std::min<std::size_t>(static_cast<std::size_t>(p.ElementCount), in.Remaining() / 30));
    for (std::int32_t i = 0; i < p.ElementCount; ++i) {
      in.SetPart(ElementPart(static_cast<std::size_t>(i)));
      // The whole u16 mask is passed, and ReadElement looks only at bits 1..4.
      p.Elements.push_back(ReadElement(in, i == 0, mask, p.PanelWidth, p.PanelHeight));
    }
    in.SetPart("the font names");
    const std::uint8_t fontCount = in.U8();
    for (int i = 0; i < fontCount; ++i) p.FontNames.push_back(in.ShortString());
    p.ReadForm.Trailer = in.Rest();
  } catch (const PanelFileError& e) {
    if (error) *error = e.what();
    return false;
  }
  p.ReadForm.Read = true;
  // These computed sizes are what Serialize compares against to decide whether to reuse the stored
  // ones.
  p.ReadForm.ComputedSizes = PanelSizes(fileName, p.Elements);
  // The names read from the file are the ones CleanFontList always keeps.
  p.ReadForm.FontNamesRead = p.FontNames.size();
  *this = std::move(p);
  return true;
}

std::optional<std::vector<std::uint8_t>> TMHWPanel::Serialize(std::string* error) const {
  // The cleaned list is used for this output only, because FontNames stays unchanged in this const
  // method.
  const FontListCleanup fonts = CleanFontList(FontNames, Elements, ReadForm.FontNamesRead);
  // A size whose computed value is still the one computed when reading is written as it was stored.
  std::array<std::uint32_t, 6> sizes =
      PanelSizes(Node ? std::string_view(Node->Text()) : std::string_view(FileName), Elements);
  // For example, a stored name-table size of 100 that was computed as 96 on reading is written as
  // 100 while the computed value stays 96. If edits make it 104, 104 is written.
  if (ReadForm.Read)
    for (std::size_t k = 0; k < sizes.size(); ++k)
      if (sizes[k] == ReadForm.ComputedSizes[k]) sizes[k] = ReadForm.StoredSizes[k];
  try {
    FieldWriter out;
    out.U16(static_cast<std::uint32_t>(InitializationMethod) & 0xFFFF);
    out.U16(static_cast<std::uint32_t>(RefreshMethod) & 0xFFFF);
    out.U16(static_cast<std::uint32_t>(FinalizationMethod) & 0xFFFF);
    out.U16((static_cast<std::uint32_t>(LanguageMask) & 0x1F) | (LanguageMaskHighBits & 0xFFE0));
    out.U8(static_cast<std::uint32_t>(DefaultLanguage) & 0xFF);
    out.ShortString(PanelClassName, "the class-name length");
    out.ShortString(IconLibrary, "the icon-library length");
    static const char* const kSizes[] = {"the name-table size",         "the text size of language 0",
                                         "the text size of language 1", "the text size of language 2",
                                         "the text size of language 3", "the text size of language 4"};
    // Each size and the element count go into two-byte fields and throw past 65535.
    for (std::size_t k = 0; k < sizes.size(); ++k) out.Counted(sizes[k], kMaxWordString, kSizes[k]);
    out.Counted(Elements.size(), kMaxWordString, "the element count");
    for (std::size_t i = 0; i < Elements.size(); ++i) {
      out.SetPart(ElementPart(i));
      // FontIndexes holds one entry per element, in element order, so index i matches Elements[i].
      WriteElement(out, Elements[i], fonts.FontIndexes[i], LanguageMask);
    }
    out.SetPart("the font names");
    out.Counted(fonts.Names.size(), kMaxShortString, "the font-name count");
    for (const std::string& name : fonts.Names) out.ShortString(name, "a font-name length");
    out.Bytes(ReadForm.Trailer);
    // Output is taken only after every field fits; on an exception the partly written bytes are
    // thrown away.
    return out.Take();
  } catch (const PanelFileError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

void TMHWPanel::RemoveUnusedFonts() {
  // Applies the same cleanup that Serialize writes, so the editor's font names and element indexes
  // match the stored file.
  FontListCleanup fonts = CleanFontList(FontNames, Elements, ReadForm.FontNamesRead);
  FontNames = std::move(fonts.Names);
  for (std::size_t i = 0; i < Elements.size(); ++i) Elements[i].FontIndex = fonts.FontIndexes[i];
}

}  // namespace vespera
