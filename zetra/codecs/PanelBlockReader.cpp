/*
 * Builds a panel from the lines of one listing block. Read passes each line to ReadLine, and Take
 * dispatches on the line's key in word_ to the header, font, widget and element handlers. The keys
 * of an element collect in a draft from its Widget line to the next Widget line or the block's
 * end. Finish then checks the draft's required keys, places its corners and appends it to the
 * panel. Settle runs last and derives the mask and the font table from what the whole block gave.
 * A handler whose value fails to read returns at once and leaves its field as it was.
 */
#include "zetra/codecs/PanelBlockReader.h"

#include "zetra/constants/ConstantNames.h"
#include "zetra/core/TextFormat.h"

namespace zetra::panel {
namespace {

// Corners are 10 bits wide, which matches the & 0x3FF wrap in PlaceCorners.
constexpr NumberField kCoordinate{NumberForm::Hex, 0, 0x3FF};

}  // namespace

void PanelBlockReader::Read(const ListingBlock& block) {
  // Finish closes the last element, which no Widget line follows, and Settle needs the text
  // languages gathered from every line.
  for (const ListingLineText& line : block.Lines) ReadLine(line);
  Finish();
  Settle();
}

void PanelBlockReader::Take() {
  // Widget is tested first because TakeWidget finishes the open draft before any key of the new
  // element is read.
  if (word_ == "Widget") return TakeWidget();
  if (IsOneOf(kHeaderKeys, word_)) return TakeHeaderKey();
  if (word_ == "FONTS") return TakeFont();
  Element* e = draft_ ? &draft_->E : nullptr;
  if (word_ == "{" && !e) return;  // the block's brace, on the line after "PanF"
  const bool elementKey = IsOneOf(kElementKeys, word_) || IsOneOf(kJumpKeys, word_);
  const bool textKey = word_ == "Text" || word_ == "PanN" || word_ == "ImaN" || word_ == "IcoN";
  if (!elementKey && !textKey && word_ != "ColorSt") return Refuse("(no key of a panel)");
  if (!e) return Refuse("(an element's key before the first Widget)");
  // Pags and Screens say the same screens: one of them.
  if (elementKey && !Once(draft_->Keys, word_ == "Screens" ? "Pags" : word_)) return;
  if (textKey) return TakeText(*e);
  TakeElementKey(*e);
}

// An element is complete at the next Widget line or the block's end: its corners follow from its
// Origen, Width and Higth wherever they stand among its lines.
void PanelBlockReader::Finish() {
  if (!draft_) return;
  ElementDraft& d = *draft_;
  Element& e = d.E;
  std::string missing;
  for (const char* key : kRequiredKeys) {
    bool given = false;
    for (const auto& [name, line] : d.Keys) given = given || name == key;
    // The missing keys are joined with ", ", for example "Width, Higth".
    if (!given) missing += missing.empty() ? key : std::string(", ") + key;
  }
  // A refused element is still appended, so Elements and elementLines_ stay paired one entry per
  // draft.
  if (!missing.empty())
    reporter_.Refuse(d.Line, error::kSyntax,
                     Format("Widget %s without its %s", WidgetName(e.Type).c_str(), missing.c_str()));
  else if (d.Origin && d.Width && d.Height)
    PlaceCorners(d);
  p_.Elements.push_back(std::move(e));
  elementLines_.push_back({d.Line, d.LineOf("Origen"), d.LineOf("Width"), d.LineOf("Higth")});
  draft_.reset();
}

void PanelBlockReader::PlaceCorners(ElementDraft& d) {
  Element& e = d.E;
  const auto [x, y] = *d.Origin;
  // A type 1 element sets the window origin that later elements are placed from: with an origin of
  // 0x100, an Origen of 0x320 gives (0x100 + 0x320) & 0x3FF = 0x020.
  if (e.Type == 1) {
    e.X1 = static_cast<int>(x);
    e.Y1 = static_cast<int>(y);
    originX_ = e.X1;
    originY_ = e.Y1;
  } else {
    // Relative to the window, within the 10 bits of a corner: a corner past them wraps, and the
    // panel's check refuses it.
    e.X1 = static_cast<int>((originX_ + x) & 0x3FF);
    e.Y1 = static_cast<int>((originY_ + y) & 0x3FF);
  }
  e.X2 = static_cast<int>((e.X1 + *d.Width) & 0x3FF);
  e.Y2 = static_cast<int>((e.Y1 + *d.Height) & 0x3FF);
  if (!e.Styles.empty()) {
    // The borders add the two nibbles of style 0's third byte (w1 and w2 in TakeStyle), and
    // AlignSize >> 2 is the FntSize. With FntSize 0x10 and borders 2 and 2, a height below 0x14
    // warns on every Text line of the element.
    const int borders = (e.Styles[0].Bytes[2] >> 4) + (e.Styles[0].Bytes[2] & 15);
    if (((e.Y2 - e.Y1) & 0x3FF) < (e.AlignSize >> 2) + borders)
      for (int line : d.TextLines) reporter_.Report(line, MessageKind::Warning, warning::kWindowLowForFont);
  }
}

void PanelBlockReader::TakeWidget() {
  Finish();
  // When the number fails, no draft is opened, so the element's keys that follow are refused as
  // keys before the first Widget.
  if (!Number(kHexWord)) return;  // the element's number, as listed
  s_->Word(value_);
  int type = -1;
  // A later match in the names table wins. A "$UNK_" name gives its hex byte as the type, so
  // "$UNK_1A" gives 26.
  for (int t = 1; t <= 17; ++t)
    if (value_ == kWidgetNames[static_cast<std::size_t>(t)]) type = t;
  if (value_.rfind("$UNK_", 0) == 0)
    if (const auto unknown = ReadNumber(value_.substr(5), kHexByte)) type = static_cast<int>(*unknown);
  if (type < 0) return Refuse("(no widget type of that name)");
  draft_.emplace();
  draft_->Line = line_->Number;
  draft_->E.Type = static_cast<std::uint8_t>(type);
  // Status starts at 0, and the State key and the status keys then set its bits.
  draft_->E.Status = 0;
}

void PanelBlockReader::TakeHeaderKey() {
  // Each header key may stand once in a block.
  if (!Once(headerKeys_, word_)) return;
  if (word_ == "MetInit" || word_ == "MetRefr" || word_ == "MetEnd") {
    if (const auto n = Number(kHexWord))
      (word_ == "MetInit" ? p_.MetInit : word_ == "MetRefr" ? p_.MetRefr : p_.MetEnd) = static_cast<std::uint16_t>(*n);
  } else if (word_ == "NumLang") {
    // NumLang runs from 0 to 16 and becomes the count of low mask bits in Settle.
    if (const auto n = Number({NumberForm::Hex, 0, 16})) {
      haveNumLang_ = true;
      numLang_ = static_cast<int>(*n);
    }
  } else if (word_ == "Mask") {
    if (const auto n = Number(kHexWord)) {
      haveMask_ = true;
      p_.Mask = static_cast<std::uint16_t>(*n);
    }
  } else if (word_ == "DefLang") {
    if (const auto n = Number(kHexByte)) p_.DefLang = static_cast<std::uint8_t>(*n);
  } else if (word_ == "Class") {
    Name(p_.Class);
  } else if (word_ == "IcoLibFile") {
    Name(p_.IconLibrary);
  } else {
    // Any other header key reads a hex word into each adjust_ entry in turn.
    for (std::uint16_t& a : adjust_)
      if (const auto n = Number(kHexWord)) a = static_cast<std::uint16_t>(*n);
  }
}

void PanelBlockReader::TakeFont() {
  const auto n = Number({NumberForm::Hex, 0, 0xFE});
  std::string font;
  Name(font);
  // The name is read before the number is tested; a duplicate number is refused, and Settle places
  // each font at its number.
  if (!n) return;
  for (const auto& [earlier, text] : fonts_)
    if (earlier == *n) return Refuse(Format("(font %X is given twice)", static_cast<unsigned>(*n)));
  fonts_.emplace_back(static_cast<int>(*n), font);
}

void PanelBlockReader::TakeElementKey(Element& e) {
  if (word_ == "Origen") {
    TakeOrigen();
  } else if (word_ == "Width" || word_ == "Higth") {
    // Width and Higth are held in the draft, so they may stand before or after Origen.
    if (const auto n = Number(kCoordinate)) (word_ == "Width" ? draft_->Width : draft_->Height) = *n;
  } else if (word_ == "FntId" || word_ == "FIdf" || word_ == "Group" || word_ == "Priority" || word_ == "FntNum" ||
             word_ == "FntSize" || word_ == "State" || word_ == "Pad") {
    TakeByteField(e);
  } else if (IndexOfName(kStatusKeys, word_) >= 0) {
    const auto n = Number({NumberForm::Hex, 0, 1});
    if (!n) return;
    // Status keys take bits from 2 upward by their index, above the two bits of State: the key at
    // index 1 sets or clears bit 3.
    const int bit = IndexOfName(kStatusKeys, word_) + 2;
    e.Status = static_cast<std::uint8_t>((e.Status & ~(1 << bit)) | *n << bit);
  } else if (word_ == "Methode" || word_ == "Idx0" || word_ == "Idx1") {
    if (const auto n = Number(kHexWord))
      (word_ == "Methode" ? e.Method : word_ == "Idx0" ? e.Idx0 : e.Idx1) = static_cast<std::uint16_t>(*n);
  } else if (word_ == "ColorSt") {
    TakeStyle(e);
  } else if (word_ == "Pags" || word_ == "Screens") {
    TakePags(e);
  } else if (word_ == "Align") {
    s_->Word(value_);
    int align = IndexOfName(kAlignNames, value_);
    if (align < 0) align = IndexOfName(kBarAlignNames, value_);
    if (align < 0) return Refuse("(no alignment of that name)");
    // Align fills the low 2 bits of AlignSize and keeps the 6 bits of FntSize above them; the
    // plain alignment names are tried before the bar names.
    e.AlignSize = static_cast<std::uint8_t>((e.AlignSize & 0xFC) | align);
  } else if (word_ == "KeyCode") {
    TakeKeyCode(e);
  } else if (word_ == "Name" || word_ == "Variable" || word_ == "JmpPanel") {
    Name(word_ == "Name" ? e.Name : word_ == "Variable" ? e.Variable : e.JmpPanel);
  } else if (word_ == "JPos" || word_ == "JPage") {
    TakeJump(e);
  }
}

void PanelBlockReader::TakeOrigen() {
  s_->Word(value_);
  const std::size_t comma = value_.find(',');
  const std::string xWord = value_.substr(0, comma), yWord = comma == std::string::npos ? "" : value_.substr(comma + 1);
  // Origen is one word "x,y"; a word without a comma leaves y's word empty. y is read only when x
  // is valid, so a bad word gives one refusal.
  const auto x = CheckedNumber(reporter_, line_->Number, word_, xWord, kCoordinate);
  const auto y = x ? CheckedNumber(reporter_, line_->Number, word_, yWord, kCoordinate) : std::nullopt;
  if (x && y) draft_->Origin = std::make_pair(*x, *y);
}

// A value of a byte of the element, checked against the bits it has in its byte.
void PanelBlockReader::TakeByteField(Element& e) {
  // The highest value is the width of the field's bits: FntId is the low 7 bits of FontByte, FIdf
  // bit 7, FntSize the upper 6 bits of AlignSize, and State bits 0 and 1 of Status.
  const std::int64_t high = word_ == "FntId"     ? 0x7F
                            : word_ == "FIdf"    ? 1
                            : word_ == "FntSize" ? 0x3F
                            : word_ == "State"   ? 3
                                                 : 0xFF;
  const auto n = Number({NumberForm::Hex, 0, high});
  if (!n) return;
  const auto v = static_cast<std::uint8_t>(*n);
  if (word_ == "FntId")
    e.FontByte = static_cast<std::uint8_t>((e.FontByte & 0x80) | v);
  else if (word_ == "FIdf")
    e.FontByte = static_cast<std::uint8_t>((e.FontByte & 0x7F) | v << 7);
  else if (word_ == "Group")
    e.Group = v;
  else if (word_ == "Priority")
    e.Priority = v;
  else if (word_ == "FntNum")
    e.FontIndex = v;
  else if (word_ == "FntSize")
    e.AlignSize = static_cast<std::uint8_t>((e.AlignSize & 3) | v << 2);
  else if (word_ == "State")
    e.Status = static_cast<std::uint8_t>((e.Status & 0xFC) | v);
  else
    e.Pad = v;
}

void PanelBlockReader::TakeStyle(Element& e) {
  const auto n = Number({NumberForm::Hex, 0, 0xFE});
  if (!n) return;
  const auto style = static_cast<std::size_t>(*n);
  if (draft_->StyleGiven.size() > style && draft_->StyleGiven[style])
    return Refuse(Format("(style %X is given twice)", static_cast<unsigned>(style)));
  // Each value is read only when the one before it read, so a bad value gives one refusal and
  // leaves the style unset. The bytes pack as f<<4|b, t<<4|border and w1<<4|w2: f 1 and b 2 give
  // 0x12.
  const auto f = Number(kHexNibble), b = f ? Number(kHexNibble) : std::nullopt,
             t = b ? Number(kHexNibble) : std::nullopt;
  if (!t) return;
  std::string border;
  s_->Word(border);
  const int type = IndexOfName(kBorderNames, border);
  if (type < 0) return Refuse("(no border of that name)");
  const auto w1 = Number(kHexNibble), w2 = w1 ? Number(kHexNibble) : std::nullopt;
  if (!w2) return;
  // Styles grows to reach the index, and any index skipped keeps a default style.
  if (e.Styles.size() < style + 1) e.Styles.resize(style + 1);
  if (draft_->StyleGiven.size() < style + 1) draft_->StyleGiven.resize(style + 1);
  draft_->StyleGiven[style] = true;
  std::uint8_t* bytes = e.Styles[style].Bytes;
  bytes[0] = static_cast<std::uint8_t>(*f << 4 | *b);
  bytes[1] = static_cast<std::uint8_t>(*t << 4 | type);
  bytes[2] = static_cast<std::uint8_t>(*w1 << 4 | *w2);
}

// The screens: "Pags" with the shift and each screen from it on, "Screens" with the shift and the
// stored screen word.
void PanelBlockReader::TakePags(Element& e) {
  if (word_ == "Screens") {
    const auto shift = Number(kHexByte), screens = shift ? Number(kHexLong) : std::nullopt;
    if (!screens) return;
    e.Shift = static_cast<std::uint8_t>(*shift);
    e.Screens = static_cast<std::uint32_t>(*screens);
    return;
  }
  const auto shift = Number(kHexByte);
  if (!shift) return;
  e.Shift = static_cast<std::uint8_t>(*shift);
  // The shift's own screen is always bit 0, and each further value v sets bit v − shift: "Pags 4 6
  // 9" gives 1 | 4 | 32 = 0x25.
  e.Screens = 1;
  // Each further value is a screen from the shift on: one of the 32 bits of the mask.
  const NumberField screen{NumberForm::Hex, *shift, *shift + 31};
  // A bad value stops the line, and the bits already set are kept.
  while (!s_->OnlyCommentLeft())
    if (const auto n = Number(screen))
      e.Screens |= 1u << (*n - *shift);
    else
      return;
}

void PanelBlockReader::TakeKeyCode(Element& e) {
  s_->Word(value_);
  bool named = false;
  // A key name gives kFirstKey plus its index; any other word must be a hex word.
  for (int k = 0; k < kKeyNameCount; ++k)
    if (value_ == kKeyNames[k]) {
      e.Key = static_cast<std::uint16_t>(kFirstKey + k);
      named = true;
    }
  if (!named)
    if (const auto n = CheckedNumber(reporter_, line_->Number, word_, value_, kHexWord))
      e.Key = static_cast<std::uint16_t>(*n);
}

void PanelBlockReader::TakeJump(Element& e) {
  s_->Word(value_);
  int v = -1;
  // JPos takes a position name or a nibble and fills the low nibble; JPage takes only a nibble and
  // fills the high nibble.
  if (word_ == "JPos")
    for (int k = 0; k < kPanelPositionNameCount; ++k)
      if (value_ == kPanelPositionNames[k]) v = k;
  if (v < 0) {
    const auto n = CheckedNumber(reporter_, line_->Number, word_, value_, kHexNibble);
    if (!n) return;
    v = static_cast<int>(*n);
  }
  // Kept even without a jump panel (the warning says it is of no use).
  if (word_ == "JPos")
    e.Position = static_cast<std::uint8_t>((e.Position & 0xF0) | v);
  else
    e.Position = static_cast<std::uint8_t>((e.Position & 0x0F) | v << 4);
}

void PanelBlockReader::TakeText(Element& e) {
  // The text key must be the one the widget's type takes.
  if (word_ != TextKey(e.Type))
    return Refuse(Format("(the texts of a %s are %s lines)", WidgetName(e.Type).c_str(), TextKey(e.Type)));
  const auto n = Number({NumberForm::Hex, 0, 4});
  if (!n) return;
  std::string text;
  // The text must be closed and followed by nothing but a comment.
  if (!s_->Text(text) || !s_->OnlyCommentLeft()) return Refuse(s_->TextProblem());
  const auto k = static_cast<std::size_t>(*n);
  textMask_ = static_cast<std::uint16_t>(textMask_ | 1u << k);
  // A second line with the same index adds a new line to that text, joined by "\n".
  if (draft_->TextStarted[k])
    e.Texts[k] += "\n" + text;
  else
    e.Texts[k] = text;
  draft_->TextStarted[k] = true;
  // Only Text lines are kept, for the warning about a window too low for its font.
  if (word_ == "Text") draft_->TextLines.push_back(line_->Number);
}

// The block read: the mask from its Mask line, else from NumLang and the languages of the texts;
// the fonts in their numbers' places.
void PanelBlockReader::Settle() {
  // Without a Mask line, NumLang 2 with a text at index 3 gives 0b11 | 0b1000 = 0xB; without
  // NumLang, bit 0 stands in for the low bits.
  if (!haveMask_) p_.Mask = static_cast<std::uint16_t>((haveNumLang_ ? (1u << numLang_) - 1 : 1u) | textMask_);
  for (const auto& [number, name] : fonts_) {
    // The font table grows to the highest number given, and numbers not given keep empty names.
    if (p_.Fonts.size() < static_cast<std::size_t>(number) + 1) p_.Fonts.resize(static_cast<std::size_t>(number) + 1);
    p_.Fonts[static_cast<std::size_t>(number)] = name;
  }
}

void PanelBlockReader::Name(std::string& into) {
  // A name must be one closed word with nothing but a comment after it.
  if (s_->Word(value_) && !s_->Unclosed() && s_->OnlyCommentLeft()) {
    into = value_;
    return;
  }
  Refuse(s_->Unclosed() ? s_->TextProblem() : "(" + word_ + " takes one name)");
}

// The line of each key's first use is kept so that a repeat can name it; false tells the caller to
// skip the line.
bool PanelBlockReader::Once(std::vector<std::pair<std::string, int>>& met, const std::string& key) {
  for (const auto& [name, at] : met)
    if (name == key) {
      Refuse(Format("(%s is given twice: at line %d too)", key.c_str(), at));
      return false;
    }
  met.emplace_back(key, line_->Number);
  return true;
}

}  // namespace zetra::panel
