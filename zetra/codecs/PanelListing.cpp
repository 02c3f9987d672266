/*
 * Writes the body of a panel's listing block from a read panel record. ListPanelBody lists the
 * header keys that differ from their defaults. It then walks the elements in order, keeping the
 * origin and window of the last window element, so each later element's Origen is listed relative
 * to it and its corners are checked against it. It ends with the fonts. ListElement writes one
 * element's keys, mostly only where a value differs from its default, and finishes with ListTexts
 * for its text lines; warnings and errors wait in the state's pending reports at the line count
 * reached when they are raised.
 */
#include "zetra/codecs/PanelListing.h"

#include "zetra/constants/ConstantNames.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/TextFormat.h"

namespace zetra::panel {
namespace {

// A plain "<...>" line cannot hold this text. A trailing line break would be lost by splitting at
// breaks (splitting "a\n" gives only "a"), and a '>' or a control character other than the line
// break cannot stand between the angle brackets.
bool NeedsQuotedText(const std::string& text) {
  if (!text.empty() && text.back() == '\n') return true;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '>' || ((c < 0x20 || c == 0x7F) && ch != '\n')) return true;
  }
  return false;
}

// An element's text lines, each language's text split at its line breaks (or on one line with its
// breaks as "|" for option `TT`, or quoted when it cannot stand between "<" and ">").
void ListTexts(ListingState& out, const Panel& p, const Element& e, int number) {
  // Set only by the quoted and split forms, so in the `TT` form the height check below is never
  // made.
  bool textWritten = false;
  for (int k = 0; k < 5; ++k) {
    if (!WritesLanguage(p, e, k)) continue;
    const std::string& text = e.Texts[static_cast<std::size_t>(k)];
    if (out.PipeLineBreaks) {
      if (text.empty()) continue;
      std::string piped = text;
      for (char& ch : piped)
        if (ch == '\n') ch = '|';
      // The piped line carries its own key: "_", the panel name, the zero-based element number in
      // two hex digits, then the text key and language, so element 1 of panel "P" in language 0
      // gives "_P00 Text0 <...>".
      out.Add(Format("_%s%02X %s%X <%s>\n", out.PanelName.c_str(), number - 1, TextKey(e.Type), k, piped.c_str()));
      continue;
    }
    if (NeedsQuotedText(text)) {
      out.Add(Format("%s %X     %s\n", TextKey(e.Type), k, QuoteText(text).c_str()));
      textWritten = true;
      continue;
    }
    // Each break starts a new line of the same key and language: "a\nb" lists as "<a>" then "<b>",
    // and an empty text lists no line at all.
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.Add(Format("%s %X     <%s>\n", TextKey(e.Type), k, text.substr(start, end - start).c_str()));
      textWritten = true;
      start = end + 1;
    }
  }
  // Warns when the element's height is less than its font size plus the two border nibbles of its
  // first style: font 20 (AlignSize 0x50) with style byte 0x21 needs 23, so a height of 0x16
  // warns.
  if (textWritten && !e.Styles.empty()) {
    const int borders = (e.Styles[0].Bytes[2] >> 4) + (e.Styles[0].Bytes[2] & 15);
    if (((e.Y2 - e.Y1) & 0x3FF) < (e.AlignSize >> 2) + borders)
      out.Report(MessageKind::Warning, warning::kWindowLowForFont);
  }
}

void ListElement(ListingState& out, const Panel& p, const Element& e, int number, int originX, int originY,
                 const Window& window) {
  out.Add("\n");
  out.Add(Format("Widget %02X  %s\n", number, WidgetName(e.Type).c_str()));
  if (!e.Name.empty()) out.Add(Format("Name       %s\n", ListWord(e.Name).c_str()));
  // A window element lists its corner as it stands; any other lists it relative to the last
  // window's corner, wrapped to 10 bits, so X1 0x010 under origin 0x020 lists as 3F0.
  const int relX = e.Type == 1 ? e.X1 : (e.X1 - originX) & 0x3FF;
  const int relY = e.Type == 1 ? e.Y1 : (e.Y1 - originY) & 0x3FF;
  out.Add(Format("Origen     %03X,%03X\n", relX, relY));
  out.Add(Format("Width      %03X\n", (e.X2 - e.X1) & 0x3FF));
  out.Add(Format("Higth      %03X\n", (e.Y2 - e.Y1) & 0x3FF));
  if (WindowProblem(e, window).Key) out.Report(MessageKind::Error, error::kWindowSize);
  const int fontSize = e.AlignSize >> 2;
  // FntId and FIdf are the low 7 bits and the top bit of the font byte, and State is the low two
  // status bits. Each is listed only when it differs from its default: 1 for Priority (the only
  // format starting with 'P') and 0 for the rest.
  const std::pair<const char*, int> values[] = {{"FntId      %02X\n", e.FontByte & 0x7F},
                                                {"FIdf       %02X\n", e.FontByte >> 7},
                                                {"Group      %02X\n", e.Group},
                                                {"Priority   %02X\n", e.Priority},
                                                {"State      %02X\n", e.Status & 3}};
  for (const auto& [format, value] : values)
    if (value != (format[0] == 'P' ? kDefaultPriority : 0)) out.Add(Format(format, value));
  constexpr int kQuitPanelBit = 3;  // listed after the jump panel's position and page
  // Status bits 2 to 7 are the flags of kStatusKeys in order, each listed as 01 when set.
  for (int bit = 2; bit < 8; ++bit)
    if (bit != kQuitPanelBit && (e.Status >> bit & 1))
      out.Add(Format("%-11s%02X\n", kStatusKeys[static_cast<std::size_t>(bit - 2)], 1));
  if (e.FontIndex != 0) out.Add(Format("FntNum     %02X\n", e.FontIndex));
  if (fontSize != kDefaultFontSize) out.Add(Format("FntSize    %02X\n", fontSize));
  if ((e.AlignSize & 3) != 0)
    out.Add(Format("Align      %s\n", (e.Type == 13 ? kBarAlignNames : kAlignNames)[e.AlignSize & 3]));
  if (e.Pad != 0) out.Add(Format("Pad        %X\n", e.Pad));
  // A type past the table is expected to have no styles, so any style it has draws the style-count
  // warning.
  const int typeStyles = e.Type < kTypeStyles.size() ? kTypeStyles[e.Type] : 0;
  for (std::size_t k = 0; k < e.Styles.size(); ++k) {
    const std::uint8_t* b = e.Styles[k].Bytes;
    out.Add(Format("ColorSt %X  %1X %1X %1X %-17s %1X %1X\n", static_cast<unsigned>(k), b[0] >> 4, b[0] & 15, b[1] >> 4,
                   kBorderNames[b[1] & 15], b[2] >> 4, b[2] & 15));
  }
  if (static_cast<int>(e.Styles.size()) != typeStyles) out.Report(MessageKind::Warning, warning::kStyleCount);
  // With bit 0 set, the screens list as page numbers counted from Shift, so Screens 5 with Shift 4
  // gives "Pags 04 06", and page 0 alone with no shift lists nothing. Without bit 0, the raw Shift
  // and mask are listed.
  if (e.Screens & 1) {
    if (e.Screens != 1 || e.Shift != 0) {
      std::string line = "Pags      ";
      for (int b = 0; b < 32; ++b)
        if (e.Screens >> b & 1) line += Format(" %02X", e.Shift + b);
      out.Add(line + "\n");
    }
  } else {
    out.Add(Format("Screens    %02X %08X\n", e.Shift, e.Screens));
  }
  if (e.Key != 0) {
    if (e.Key >= kFirstKey && e.Key < kFirstKey + kKeyNameCount)
      out.Add(Format("KeyCode    %s\n", kKeyNames[e.Key - kFirstKey]));
    else
      out.Add(Format("KeyCode    %04X\n", e.Key));
  }
  if (e.Method != kNoMethod) out.Add(Format("Methode    %X\n", e.Method));
  if (!e.Variable.empty()) {
    std::string variable = e.Variable;
    // Under `s0`, a variable that begins with the panel's class loses the class and the one
    // character after it, so class "Main" with variable "Main.x" lists "x"; a variable no longer
    // than the class plus one keeps it.
    if (out.DropClassPrefix && !p.Class.empty() && variable.size() > p.Class.size() + 1 &&
        variable.compare(0, p.Class.size(), p.Class) == 0)
      variable.erase(0, p.Class.size() + 1);
    out.Add(Format("Variable   %s\n", ListWord(variable).c_str()));
  }
  if (e.Idx0 != 0) out.Add(Format("Idx0       %04X\n", e.Idx0));
  if (e.Idx1 != 0) out.Add(Format("Idx1       %04X\n", e.Idx1));
  if (!e.JmpPanel.empty()) out.Add(Format("JmpPanel   %s\n", ListWord(e.JmpPanel).c_str()));
  const int jpos = e.Position & 15, jpage = e.Position >> 4;
  const bool jump = !e.JmpPanel.empty();
  // A jump panel forces both JPos and JPage out; without one, a non-default value is still listed
  // but warned as a useless jump.
  if (jpos != kDefaultJPos || jump) {
    out.Add(Format("JPos       %s\n", kPanelPositionNames[jpos]));
    if (!jump) out.Report(MessageKind::Warning, warning::kUselessJump);
  }
  if (jpage != 0 || jump) {
    out.Add(Format("JPage      %02X\n", jpage));
    if (!jump) out.Report(MessageKind::Warning, warning::kUselessJump);
  }
  // Listed here, after JPos and JPage, rather than with the other status flags.
  if (e.Status >> kQuitPanelBit & 1) out.Add(Format("QuitPanel  %02X\n", 1));
  ListTexts(out, p, e, number);
}

}  // namespace

void ListPanelBody(ListingState& out, const Panel& p, const std::array<std::uint16_t, 6>& computed) {
  if (p.MetInit != kNoMethod) out.Add(Format("MetInit    %04X\n", p.MetInit));
  if (p.MetRefr != kNoMethod) out.Add(Format("MetRefr    %04X\n", p.MetRefr));
  if (p.MetEnd != kNoMethod) out.Add(Format("MetEnd     %04X\n", p.MetEnd));
  // NumLang is listed unless 1, and Mask only when it is not the low bits NumLang implies: mask 5
  // gives NumLang 3 and, not being 7, is listed; mask 0 gives NumLang 0 and is always listed.
  const int numLang = NumLangOf(p.Mask);
  if (numLang != 1) out.Add(Format("NumLang    %02X\n", numLang));
  if (numLang == 0 || p.Mask != (1u << numLang) - 1) out.Add(Format("Mask       %04X\n", p.Mask));
  if (p.DefLang != 0) out.Add(Format("DefLang    %02X\n", p.DefLang));
  if (!p.Class.empty()) out.Add(Format("Class      %s\n", ListWord(p.Class).c_str()));
  if (!p.IconLibrary.empty()) out.Add(Format("IcoLibFile %s\n", ListWord(p.IconLibrary).c_str()));
  // SizeAdj gives each stored size minus its computed one in 16 bits, so stored 0x0010 against
  // computed 0x0014 lists FFFC; PanelBytes adds these back to rebuild the stored sizes.
  if (computed != p.Sizes) {
    std::string line = "SizeAdj   ";
    for (std::size_t k = 0; k < 6; ++k) line += Format(" %04X", static_cast<std::uint16_t>(p.Sizes[k] - computed[k]));
    out.Add(line + "\n");
  }
  int originX = 0, originY = 0;
  Window window;
  for (std::size_t k = 0; k < p.Elements.size(); ++k) {
    const Element& e = p.Elements[k];
    // The origin moves before a window element is listed, but the window is taken only after, so
    // each element is checked against the window before it (a window itself skips those checks).
    if (e.Type == 1) {
      originX = e.X1;
      originY = e.Y1;
    }
    ListElement(out, p, e, static_cast<int>(k) + 1, originX, originY, window);
    TakeWindow(e, window);
  }
  out.Add("\n");
  for (std::size_t k = 0; k < p.Fonts.size(); ++k)
    out.Add(Format("FONTS %X    %s\n", static_cast<unsigned>(k), ListWord(p.Fonts[k]).c_str()));
}

}  // namespace zetra::panel
