#include "zetra/codecs/PanelCodec.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "zetra/codecs/ListingText.h"
#include "zetra/codecs/ReadBack.h"
#include "zetra/constants/ConstantNames.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ObjectCursor.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// clang-format off
constexpr std::array<const char*, 18> kWidgetNames = {
    "", "$PANBOX", "$BUTTON", "$INPUTBOX", "$TEXTBOX", "$FRAME", "$SPANEL", "$LISTBOX", "$ENUMBOX",
    "$COUNTER", "$SUBPANEL", "$CHECKBOX", "$RADIOBOX", "$BARGRAPH", "$ICONBOX", "$EDITBOX", "$WINDOW", "$SLIDER"};
constexpr std::array<int, 18> kTypeStyles = {0, 1, 3, 2, 1, 1, 1, 2, 2, 1, 1, 2, 1, 2, 3, 2, 2, 1};
constexpr std::array<const char*, 4> kAlignNames = {"$LEFT", "$CENTER", "$RIGHT", "$NONE"};
constexpr std::array<const char*, 4> kBarAlignNames = {"$HORIZ", "$_01", "$VERT", "$NONE"};
constexpr std::array<const char*, 16> kBorderNames = {
    "$BORDER_RECT", "$BORDER_ROUNDRECT", "$BORDER_ORELIEF", "$BORDER_IRELIEF", "$BORDER_ODRELIEF",
    "$BORDER_IDRELIEF", "UNK_BORDER_6", "UNK_BORDER_7", "UNK_BORDER_8", "UNK_BORDER_9", "UNK_BORDER_A",
    "UNK_BORDER_B", "UNK_BORDER_C", "UNK_BORDER_D", "UNK_BORDER_E", "UNK_BORDER_F"};
constexpr std::array<const char*, 6> kStatusKeys = {
    "MultiLang", "QuitPanel", "Bitmap", "InVisible", "Not_Draw", "B_80"};
// clang-format on

constexpr std::size_t kLargestPanel = 61438;
constexpr std::size_t kMostElements = 255;  // a panel of so many is "number of windows" (E0020)
constexpr int kDefaultPriority = 1;
constexpr int kDefaultFontSize = 20;
constexpr int kDefaultJPos = 2;
constexpr std::uint16_t kNoMethod = 0xFFFF;
constexpr std::size_t kMethodListSize = 1024;

struct Style {
  std::uint8_t Bytes[3] = {};
};

struct Element {
  int Pad = 0;  // zero bytes before the element
  std::uint8_t Type = 0;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::uint8_t FontByte = 0, Group = 0, Shift = 0, Priority = kDefaultPriority, Status = 0;
  std::uint8_t Position = kDefaultJPos, FontIndex = 0;
  std::uint8_t AlignSize = kDefaultFontSize << 2;
  std::vector<Style> Styles;
  std::uint32_t Screens = 1;
  std::uint16_t Key = 0, Idx0 = 0, Idx1 = 0, Method = kNoMethod;
  std::string Name, Variable, JmpPanel;
  std::array<std::string, 5> Texts;
};

struct Panel {
  std::uint16_t MetInit = kNoMethod, MetRefr = kNoMethod, MetEnd = kNoMethod, Mask = 1;
  std::uint8_t DefLang = 0;
  std::string Class, IconLibrary;
  std::array<std::uint16_t, 6> Sizes{};  // name table, then texts 0 to 4
  std::vector<Element> Elements;
  std::vector<std::string> Fonts;
  std::size_t BytesRead = 0;
};

bool HasTexts(const Element& e) { return e.Type != 3; }
bool WritesLanguage(const Panel& p, const Element& e, int language) {
  return HasTexts(e) && (language == 0 || ((e.Status & 0x04) && (p.Mask >> language & 1)));
}

std::uint16_t NameSize(std::size_t length) { return length == 0 ? 0 : static_cast<std::uint16_t>((length + 4) & ~3u); }

// The name-table size of the file name: the name without its extension, or the whole name for a
// ".paa" file.
std::uint16_t FileNameSize(const std::string& fileName) {
  if (!fileName.empty() && (fileName.back() == 'a' || fileName.back() == 'A')) return NameSize(fileName.size());
  return NameSize(fileName.size() >= 4 ? fileName.size() - 4 : 0);
}

std::array<std::uint16_t, 6> ComputedSizes(const Panel& p, const std::string& fileName) {
  std::array<std::uint16_t, 6> sizes{};
  sizes[0] = FileNameSize(fileName);
  for (const Element& e : p.Elements) {
    sizes[0] = static_cast<std::uint16_t>(sizes[0] + NameSize(e.Name.size()) + NameSize(e.Variable.size()) +
                                          NameSize(e.JmpPanel.size()) + (e.Type == 3 ? 32 : 0));
    for (int k = 0; k < 5; ++k)
      if (WritesLanguage(p, e, k))
        sizes[static_cast<std::size_t>(k) + 1] += NameSize(e.Texts[static_cast<std::size_t>(k)].size());
  }
  return sizes;
}

bool ReadPanel(std::span<const std::uint8_t> bytes, Panel& p) {
  ObjectCursor c(bytes.data(), bytes.size());
  std::string_view text;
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
  p.BytesRead = c.Position();
  return true;
}

int NumLangOf(std::uint16_t mask) {
  int n = 0;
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

bool NeedsQuotedText(const std::string& text) {
  if (!text.empty() && text.back() == '\n') return true;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '>' || ((c < 0x20 || c == 0x7F) && ch != '\n')) return true;
  }
  return false;
}

struct ListingState {
  bool DropClassPrefix = false;  // option `s0`
  bool PipeLineBreaks = false;   // option `TT`
  std::string PanelName;
  std::string Text;
  int Line = 0;
  void Add(const std::string& line) {
    Text += line;
    for (char c : line) Line += c == '\n';
  }
  void Report(MessageKind kind, int code) { Pending.Add(Line, kind, code); }
  PendingReports Pending;
};

// The window an element stands in: the corners of the last "$PANBOX" before it.
struct Window {
  bool Have = false;
  int X1 = 0, Y1 = 0, X2 = 0x3FF, Y2 = 0x3FF;
};

// Why an element is a "window size error" (E0030): off the screen (719 by 575), a corner not
// right of or below the other (a width or height of 0, or one whose corner wrapped past the 10
// bits a corner has), or, but for a window, outside the last window; with the key of the value at
// fault. No key when the element stands. The listing reports it and the compile refuses it alike.
struct WindowFault {
  const char* Key = nullptr;
  std::string Why;
};
WindowFault WindowProblem(const Element& e, const Window& w) {
  auto fault = [](const char* key, std::string why) { return WindowFault{key, std::move(why)}; };
  if (e.X1 > 719 || e.Y1 > 575)
    return fault("Origen", Format("its corner (%03X,%03X) is off the screen, which ends at (2CF,23F)", e.X1, e.Y1));
  if (e.Type != 1 && w.Have && (e.X1 < w.X1 || e.Y1 < w.Y1))
    return fault("Origen", Format("its corner (%03X,%03X) is outside its window, which begins at (%03X,%03X) (an "
                                  "Origen that takes the corner past 3FF wraps it)",
                                  e.X1, e.Y1, w.X1, w.Y1));
  // A size of 0, or one that takes the far corner past 3FF, the most a corner holds: it wraps.
  auto size = [](const char* key, int from, int to) {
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

void ListElement(ListingState& out, const Panel& p, const Element& e, int number, int originX, int originY,
                 const Window& window) {
  out.Add("\n");
  out.Add(Format("Widget %02X  %s\n", number, WidgetName(e.Type).c_str()));
  if (!e.Name.empty()) out.Add(Format("Name       %s\n", ListWord(e.Name).c_str()));
  const int relX = e.Type == 1 ? e.X1 : (e.X1 - originX) & 0x3FF;
  const int relY = e.Type == 1 ? e.Y1 : (e.Y1 - originY) & 0x3FF;
  out.Add(Format("Origen     %03X,%03X\n", relX, relY));
  out.Add(Format("Width      %03X\n", (e.X2 - e.X1) & 0x3FF));
  out.Add(Format("Higth      %03X\n", (e.Y2 - e.Y1) & 0x3FF));
  if (WindowProblem(e, window).Key) out.Report(MessageKind::Error, error::kWindowSize);
  const int fontSize = e.AlignSize >> 2;
  const std::pair<const char*, int> values[] = {{"FntId      %02X\n", e.FontByte & 0x7F},
                                                {"FIdf       %02X\n", e.FontByte >> 7},
                                                {"Group      %02X\n", e.Group},
                                                {"Priority   %02X\n", e.Priority},
                                                {"State      %02X\n", e.Status & 3}};
  for (const auto& [format, value] : values)
    if (value != (format[0] == 'P' ? kDefaultPriority : 0)) out.Add(Format(format, value));
  constexpr int kQuitPanelBit = 3;  // listed after the jump panel's position and page
  for (int bit = 2; bit < 8; ++bit)
    if (bit != kQuitPanelBit && (e.Status >> bit & 1))
      out.Add(Format("%-11s%02X\n", kStatusKeys[static_cast<std::size_t>(bit - 2)], 1));
  if (e.FontIndex != 0) out.Add(Format("FntNum     %02X\n", e.FontIndex));
  if (fontSize != kDefaultFontSize) out.Add(Format("FntSize    %02X\n", fontSize));
  if ((e.AlignSize & 3) != 0)
    out.Add(Format("Align      %s\n", (e.Type == 13 ? kBarAlignNames : kAlignNames)[e.AlignSize & 3]));
  if (e.Pad != 0) out.Add(Format("Pad        %X\n", e.Pad));
  const int typeStyles = e.Type < kTypeStyles.size() ? kTypeStyles[e.Type] : 0;
  for (std::size_t k = 0; k < e.Styles.size(); ++k) {
    const std::uint8_t* b = e.Styles[k].Bytes;
    out.Add(Format("ColorSt %X  %1X %1X %1X %-17s %1X %1X\n", static_cast<unsigned>(k), b[0] >> 4, b[0] & 15, b[1] >> 4,
                   kBorderNames[b[1] & 15], b[2] >> 4, b[2] & 15));
  }
  if (static_cast<int>(e.Styles.size()) != typeStyles) out.Report(MessageKind::Warning, warning::kStyleCount);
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
  if (jpos != kDefaultJPos || jump) {
    out.Add(Format("JPos       %s\n", kPanelPositionNames[jpos]));
    if (!jump) out.Report(MessageKind::Warning, warning::kUselessJump);
  }
  if (jpage != 0 || jump) {
    out.Add(Format("JPage      %02X\n", jpage));
    if (!jump) out.Report(MessageKind::Warning, warning::kUselessJump);
  }
  if (e.Status >> kQuitPanelBit & 1) out.Add(Format("QuitPanel  %02X\n", 1));
  bool textWritten = false;
  for (int k = 0; k < 5; ++k) {
    if (!WritesLanguage(p, e, k)) continue;
    const std::string& text = e.Texts[static_cast<std::size_t>(k)];
    if (out.PipeLineBreaks) {
      if (text.empty()) continue;
      std::string piped = text;
      for (char& ch : piped)
        if (ch == '\n') ch = '|';
      out.Add(Format("_%s%02X %s%X <%s>\n", out.PanelName.c_str(), number - 1, TextKey(e.Type), k, piped.c_str()));
      continue;
    }
    if (NeedsQuotedText(text)) {
      out.Add(Format("%s %X     %s\n", TextKey(e.Type), k, QuoteText(text).c_str()));
      textWritten = true;
      continue;
    }
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.Add(Format("%s %X     <%s>\n", TextKey(e.Type), k, text.substr(start, end - start).c_str()));
      textWritten = true;
      start = end + 1;
    }
  }
  if (textWritten && !e.Styles.empty()) {
    const int borders = (e.Styles[0].Bytes[2] >> 4) + (e.Styles[0].Bytes[2] & 15);
    if (((e.Y2 - e.Y1) & 0x3FF) < fontSize + borders) out.Report(MessageKind::Warning, warning::kWindowLowForFont);
  }
}

// The lines of a panel's block after its header lines, up to its closing "}".
void ListPanelBody(ListingState& out, const Panel& p, const std::array<std::uint16_t, 6>& computed) {
  if (p.MetInit != kNoMethod) out.Add(Format("MetInit    %04X\n", p.MetInit));
  if (p.MetRefr != kNoMethod) out.Add(Format("MetRefr    %04X\n", p.MetRefr));
  if (p.MetEnd != kNoMethod) out.Add(Format("MetEnd     %04X\n", p.MetEnd));
  const int numLang = NumLangOf(p.Mask);
  if (numLang != 1) out.Add(Format("NumLang    %02X\n", numLang));
  if (numLang == 0 || p.Mask != (1u << numLang) - 1) out.Add(Format("Mask       %04X\n", p.Mask));
  if (p.DefLang != 0) out.Add(Format("DefLang    %02X\n", p.DefLang));
  if (!p.Class.empty()) out.Add(Format("Class      %s\n", ListWord(p.Class).c_str()));
  if (!p.IconLibrary.empty()) out.Add(Format("IcoLibFile %s\n", ListWord(p.IconLibrary).c_str()));
  if (computed != p.Sizes) {
    std::string line = "SizeAdj   ";
    for (std::size_t k = 0; k < 6; ++k) line += Format(" %04X", static_cast<std::uint16_t>(p.Sizes[k] - computed[k]));
    out.Add(line + "\n");
  }
  int originX = 0, originY = 0;
  Window window;
  for (std::size_t k = 0; k < p.Elements.size(); ++k) {
    const Element& e = p.Elements[k];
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

bool OpensPanelBlock(const std::string& word) { return word == "PanF"; }

template <std::size_t N>
int IndexOfName(const std::array<const char*, N>& names, const std::string& word) {
  for (std::size_t k = 0; k < N; ++k)
    if (word == names[k]) return static_cast<int>(k);
  return -1;
}

// How many entries a panel adds to the run's method list: one for each element with a method,
// and its init, end and refresh methods.
std::size_t MethodCount(const Panel& p) {
  std::size_t count = 0;
  for (const Element& e : p.Elements) count += e.Method != kNoMethod;
  for (std::uint16_t method : {p.MetInit, p.MetEnd, p.MetRefr}) count += method != kNoMethod;
  return count;
}

// Adds a panel's methods to the run's list, as many as it holds. A panel whose methods do not all
// fit gets E0017 when `report` (each such panel: its compile is refused alike).
void AddMethods(RunContext& run, const Panel& p, const std::string& panelName, const std::string& module,
                const std::string& listingName, bool report = true) {
  if (report && run.PanelMethods.size() + MethodCount(p) > kMethodListSize)
    run.Diag.Report(listingName, run.BlockLine, MessageKind::Error, error::kMethodCount, panelName.c_str());
  auto add = [&](int method, int type, const std::string& element) {
    if (run.PanelMethods.size() < kMethodListSize)
      run.PanelMethods.push_back({panelName, module, method, type, element.substr(0, 75)});
  };
  for (const Element& e : p.Elements)
    if (e.Method != kNoMethod) add(e.Method, e.Type, e.Name);
  if (p.MetInit != kNoMethod) add(p.MetInit, 0, "Panel_Init");
  if (p.MetEnd != kNoMethod) add(p.MetEnd, 0, "Panel_End");
  if (p.MetRefr != kNoMethod) add(p.MetRefr, 0, "Panel_Refresh");
}

// Option `r`: the class, icon library, variables, jump panels, sub-panels and images a panel names.
void TrackReferences(RunContext& run, const Panel& p) {
  ReferenceCount& references = run.References;
  references.Track(run, p.Class, ".cl", ReferenceCount::kName);
  references.Track(run, p.IconLibrary, ".ic", ReferenceCount::kName);
  for (const Element& e : p.Elements) {
    references.Track(run, e.Variable, ".cl", ReferenceCount::kDottedName);
    references.Track(run, e.JmpPanel, ".pa", ReferenceCount::kName);
    if (e.Type == 7 || e.Type == 10) references.Track(run, e.Texts[0], ".pa", ReferenceCount::kName);
    if (e.Type == 16) references.Track(run, e.Texts[0], ".im", ReferenceCount::kName);
  }
}

// The keys of a panel block. A header key and an element key stand at most once (an element's
// Origen, Width and Higth exactly once); ColorSt once for each style, FONTS once for each font;
// the text lines of an element, with the text key of its type, as often as its text has lines.
// clang-format off
constexpr std::array<const char*, 9> kHeaderKeys = {
    "MetInit", "MetRefr", "MetEnd", "NumLang", "Mask", "DefLang", "Class", "IcoLibFile", "SizeAdj"};
constexpr std::array<const char*, 27> kElementKeys = {
    "Name", "Origen", "Width", "Higth", "FntId", "FIdf", "Group", "Priority", "State", "MultiLang",
    "QuitPanel", "Bitmap", "InVisible", "Not_Draw", "B_80", "FntNum", "FntSize", "Align", "Pad", "Pags",
    "Screens", "KeyCode", "Methode", "Variable", "Idx0", "Idx1", "JmpPanel"};
constexpr std::array<const char*, 2> kJumpKeys = {"JPos", "JPage"};
constexpr std::array<const char*, 3> kRequiredKeys = {"Origen", "Width", "Higth"};
// clang-format on

template <std::size_t N>
bool IsOneOf(const std::array<const char*, N>& names, const std::string& word) {
  for (const char* name : names)
    if (word == name) return true;
  return false;
}

// One element as its lines give it, until the next Widget line or the block's end.
struct ElementDraft {
  Element E;
  int Line = 0;                                   // its Widget line
  std::vector<std::pair<std::string, int>> Keys;  // the keys met once, with their lines
  std::optional<std::pair<std::int64_t, std::int64_t>> Origin;
  std::optional<std::int64_t> Width, Height;
  std::vector<int> TextLines;  // the lines of its "Text" key
  std::array<bool, 5> TextStarted{};
  std::vector<bool> StyleGiven;

  int LineOf(const std::string& key) const {
    for (const auto& [name, line] : Keys)
      if (name == key) return line;
    return Line;
  }
};

// The lines of one element of a block: its Widget line and the lines of its corners.
struct ElementLines {
  int Widget = 0, Origen = 0, Width = 0, Higth = 0;
  int Of(const char* key) const {
    const std::string k = key;
    return k == "Origen" ? Origen : k == "Width" ? Width : k == "Higth" ? Higth : Widget;
  }
};

// The fields of a panel block as its read-back compares them. A panel's lines may stand in any
// order within the header and within an element, and a line may give a value the listing leaves
// out (its default); numbers count by value, names and texts by their bytes; a text's lines of
// one language are one text. So each element's fields are sorted by key (ColorSt by style, texts
// by language), lines at their defaults are dropped, and names of positions, keys, alignments and
// widget types count as their numbers.
std::vector<BlockField> PanelFields(const std::vector<ListingLineText>& lines) {
  std::vector<BlockField> header, fonts;
  std::vector<std::vector<BlockField>> elements;
  for (const ListingLineText& line : lines) {
    BlockField f = FieldOfLine(line);
    if (f.Key.empty() || f.Key == "{") continue;
    if (f.Key == "Widget") {
      // The element's number is a label; its type counts by number.
      std::string type = f.Values.size() > 1 ? f.Values[1] : "";
      for (int t = 1; t <= 17; ++t)
        if (type == kWidgetNames[static_cast<std::size_t>(t)]) type = Format("%X", t);
      if (type.rfind("$UNK_", 0) == 0) type = NumberValue(type.substr(5));
      f.Values = {type};
      elements.push_back({f});
    } else if (IsOneOf(kHeaderKeys, f.Key) || f.Key == "FONTS" || elements.empty()) {
      (f.Key == "FONTS" ? fonts : header).push_back(f);
    } else {
      elements.back().push_back(f);
    }
  }
  auto numberOf = [](const std::string& value, auto names, int count, int first) {
    for (int k = 0; k < count; ++k)
      if (value == names[k]) return Format("%X", first + k);
    return NumberValue(value);
  };
  auto sortFields = [](std::vector<BlockField>& fields) {
    // By key; ColorSt by its style, texts by their language (numbers as NumberValue writes them).
    auto byNumber = [](const BlockField& f) {
      return f.Values.empty() ? std::string()
                              : std::string(8 - std::min<std::size_t>(8, f.Values[0].size()), '0') + f.Values[0];
    };
    std::stable_sort(fields.begin(), fields.end(), [&](const BlockField& a, const BlockField& b) {
      if (a.Key != b.Key) return a.Key < b.Key;
      return byNumber(a) < byNumber(b);
    });
  };
  std::vector<BlockField> result;
  // The header: numbers, names, and what its defaults leave out. The languages are one field, the
  // mask the panel gets: its Mask line, else the NumLang languages (one by default), with the bit
  // of every language a text is given in.
  std::optional<std::int64_t> mask, numLang;
  int maskLine = 0;
  for (BlockField& f : header) {
    if (f.Key == "Class" || f.Key == "IcoLibFile") {
      AsNames(f);
      continue;
    }
    AsNumbers(f);
    if (f.Values.size() == 1 && (f.Key == "Mask" || f.Key == "NumLang")) {
      (f.Key == "Mask" ? mask : numLang) = ReadNumber(f.Values[0], {NumberForm::Hex, 0, 0xFFFF});
      maskLine = f.Line;
    }
  }
  std::int64_t languages = mask ? *mask : numLang && *numLang < 16 ? (std::int64_t{1} << *numLang) - 1 : 1;
  for (const std::vector<BlockField>& element : elements)
    for (const BlockField& f : element)
      if ((f.Key == "Text" || f.Key == "PanN" || f.Key == "ImaN" || f.Key == "IcoN") && !f.Values.empty())
        if (const auto language = ReadNumber(f.Values[0], {NumberForm::Hex, 0, 4}); language && !mask)
          languages |= std::int64_t{1} << *language;
  if (languages != 1)
    result.push_back({maskLine, "Mask", {NumberValue(Format("%llX", static_cast<unsigned long long>(languages)))}});
  for (BlockField& f : header) {
    const std::string value = f.Values.size() == 1 ? f.Values[0] : "";
    const bool atDefault = ((f.Key == "MetInit" || f.Key == "MetRefr" || f.Key == "MetEnd") && value == "FFFF") ||
                           f.Key == "NumLang" || f.Key == "Mask" || (f.Key == "DefLang" && value == "0") ||
                           ((f.Key == "Class" || f.Key == "IcoLibFile") && f.Values == std::vector<std::string>{""}) ||
                           (f.Key == "SizeAdj" && AllZero(f));
    if (!atDefault) result.push_back(f);
  }
  sortFields(result);
  for (std::vector<BlockField>& element : elements) {
    result.push_back(element.front());
    std::vector<BlockField> fields;
    std::vector<BlockField> texts;
    for (std::size_t k = 1; k < element.size(); ++k) {
      BlockField f = element[k];
      if (f.Key == "Name" || f.Key == "Variable" || f.Key == "JmpPanel") {
        AsNames(f);
        if (f.Values == std::vector<std::string>{""}) continue;
        fields.push_back(f);
        continue;
      }
      if (f.Key == "Text" || f.Key == "PanN" || f.Key == "ImaN" || f.Key == "IcoN") {
        AsNumbers(f, 0);
        // The lines of one language make one text, in their order.
        bool joined = false;
        for (BlockField& text : texts)
          if (text.Key == f.Key && !text.Values.empty() && !f.Values.empty() && text.Values[0] == f.Values[0] &&
              text.Values.size() == 2 && f.Values.size() == 2) {
            text.Values[1] += "\n" + f.Values[1].substr(1);
            joined = true;
          }
        if (!joined) texts.push_back(f);
        continue;
      }
      if (f.Key == "Origen" && f.Values.size() == 1) {
        const std::string both = f.Values[0];
        const std::size_t comma = both.find(',');
        if (comma != std::string::npos) f.Values = {both.substr(0, comma), both.substr(comma + 1)};
      }
      if (f.Key == "KeyCode" && f.Values.size() == 1)
        f.Values[0] = numberOf(f.Values[0], kKeyNames, kKeyNameCount, kFirstKey);
      if (f.Key == "JPos" && f.Values.size() == 1)
        f.Values[0] = numberOf(f.Values[0], kPanelPositionNames, kPanelPositionNameCount, 0);
      if (f.Key == "Align" && f.Values.size() == 1) {
        int align = IndexOfName(kAlignNames, f.Values[0]);
        if (align < 0) align = IndexOfName(kBarAlignNames, f.Values[0]);
        if (align >= 0) f.Values[0] = Format("%X", align);
      }
      AsNumbers(f);
      if ((f.Key == "Pags" || f.Key == "Screens") && !f.Values.empty()) {
        // The screens as their shift and mask, however the line gives them.
        const auto shift = ReadNumber(f.Values[0], kHexByte);
        std::int64_t mask = 1;
        bool maskRead = true;
        if (f.Key == "Screens" && f.Values.size() == 2) {
          const auto listed = ReadNumber(f.Values[1], kHexLong);
          maskRead = listed.has_value();
          mask = listed.value_or(0);
        }
        if (f.Key == "Pags" && shift)
          for (std::size_t v = 1; v < f.Values.size() && maskRead; ++v) {
            const auto screen = ReadNumber(f.Values[v], {NumberForm::Hex, *shift, *shift + 31});
            maskRead = screen.has_value();
            if (screen) mask |= std::int64_t{1} << (*screen - *shift);
          }
        if (shift && maskRead)
          f = {f.Line,
               "Pags",
               {NumberValue(Format("%X", static_cast<unsigned>(*shift))),
                NumberValue(Format("%llX", static_cast<unsigned long long>(mask)))}};
      }
      const std::string value = f.Values.size() == 1 ? f.Values[0] : "";
      static const std::pair<const char*, const char*> kDefaults[] = {
          {"FntId", "0"},     {"FIdf", "0"},       {"Group", "0"},    {"Priority", "1"},  {"State", "0"},
          {"MultiLang", "0"}, {"QuitPanel", "0"},  {"Bitmap", "0"},   {"InVisible", "0"}, {"Not_Draw", "0"},
          {"B_80", "0"},      {"FntNum", "0"},     {"FntSize", "14"}, {"Align", "0"},     {"Pad", "0"},
          {"KeyCode", "0"},   {"Methode", "FFFF"}, {"Idx0", "0"},     {"Idx1", "0"},      {"JPos", "2"},
          {"JPage", "0"}};
      bool atDefault = f.Key == "Pags" && f.Values == std::vector<std::string>{"0", "1"};
      for (const auto& [key, byDefault] : kDefaults) atDefault = atDefault || (f.Key == key && value == byDefault);
      if (!atDefault) fields.push_back(f);
    }
    for (BlockField& text : texts)
      if (!(text.Values.size() == 2 && text.Values[1] == "<")) fields.push_back(text);
    sortFields(fields);
    result.insert(result.end(), fields.begin(), fields.end());
  }
  for (BlockField& f : fonts) {
    AsNumbers(f);
    if (f.Values.size() == 2 && f.Values[1].rfind("<", 0) == 0) f.Values[1].erase(0, 1);
  }
  sortFields(fonts);
  result.insert(result.end(), fonts.begin(), fonts.end());
  return result;
}

// Refuses what the listing of the panel a block built would report as an error: an element off
// the screen or outside its window (E0030), 255 elements or more (E0020), more bytes than a panel
// holds (E0018), stored sizes other than those of its names and texts (E0011, E0014).
bool ListsWithoutError(const BuildReporter& reporter, const ListingBlock& block, const Panel& p, std::size_t size,
                       const std::vector<ElementLines>& lines) {
  Window window;
  for (std::size_t k = 0; k < p.Elements.size() && k < lines.size(); ++k) {
    const Element& e = p.Elements[k];
    if (const WindowFault fault = WindowProblem(e, window); fault.Key)
      reporter.RefuseListed(
          lines[k].Of(fault.Key), error::kWindowSize,
          Format("Widget %02X %s: %s", static_cast<unsigned>(k + 1), WidgetName(e.Type).c_str(), fault.Why.c_str()));
    TakeWindow(e, window);
  }
  if (p.Elements.size() >= kMostElements)
    reporter.RefuseListed(lines[kMostElements - 1].Widget, error::kWindowCount,
                          Format("a panel holds at most %zu elements", kMostElements - 1));
  if (size > kLargestPanel)
    reporter.RefuseListed(block.EndLine, error::kSizeFile,
                          Format("the panel takes %zu bytes, more than %zu", size, kLargestPanel));
  int sizeLine = block.EndLine;
  for (const ListingLineText& line : block.Lines)
    if (FirstWordOf(line.Text) == "SizeAdj") sizeLine = line.Number;
  const std::array<std::uint16_t, 6> computed = ComputedSizes(p, block.Header.File);
  if (computed[0] != p.Sizes[0])
    reporter.RefuseListed(sizeLine, error::kSizeNames,
                          "SizeAdj: the name-table size would not be that of the panel's names");
  if (!std::equal(computed.begin() + 1, computed.end(), p.Sizes.begin() + 1))
    reporter.RefuseListed(sizeLine, error::kSize, "SizeAdj: the text sizes would not be those of the panel's texts");
  return !reporter.Refused;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildPanelBlock(const ListingBlock& block, const BuildReporter& reporter) {
  Panel p;
  bool haveNumLang = false, haveMask = false;
  int numLang = 1;
  std::uint16_t textMask = 0;
  std::array<std::uint16_t, 6> adjust{};
  std::vector<std::pair<int, std::string>> fonts;
  std::vector<std::pair<std::string, int>> headerKeys;  // the header keys met, with their lines
  int originX = 0, originY = 0;
  std::optional<ElementDraft> draft;
  std::vector<ElementLines> elementLines;  // where each element's lines stand, for the messages
  constexpr NumberField kCoordinate{NumberForm::Hex, 0, 0x3FF};

  // An element is complete at the next Widget line or the block's end: its corners follow from its
  // Origen, Width and Higth wherever they stand among its lines.
  auto finish = [&] {
    if (!draft) return;
    ElementDraft& d = *draft;
    Element& e = d.E;
    std::string missing;
    for (const char* key : kRequiredKeys) {
      bool given = false;
      for (const auto& [name, line] : d.Keys) given = given || name == key;
      if (!given) missing += missing.empty() ? key : std::string(", ") + key;
    }
    if (!missing.empty()) {
      reporter.Refuse(d.Line, error::kSyntax,
                      Format("Widget %s without its %s", WidgetName(e.Type).c_str(), missing.c_str()));
    } else if (d.Origin && d.Width && d.Height) {
      const auto [x, y] = *d.Origin;
      if (e.Type == 1) {
        e.X1 = static_cast<int>(x);
        e.Y1 = static_cast<int>(y);
        originX = e.X1;
        originY = e.Y1;
      } else {
        // Relative to the window, within the 10 bits of a corner: a corner past them wraps, and
        // the panel's check (below) refuses it.
        e.X1 = static_cast<int>((originX + x) & 0x3FF);
        e.Y1 = static_cast<int>((originY + y) & 0x3FF);
      }
      e.X2 = static_cast<int>((e.X1 + *d.Width) & 0x3FF);
      e.Y2 = static_cast<int>((e.Y1 + *d.Height) & 0x3FF);
      if (!e.Styles.empty()) {
        const int borders = (e.Styles[0].Bytes[2] >> 4) + (e.Styles[0].Bytes[2] & 15);
        if (((e.Y2 - e.Y1) & 0x3FF) < (e.AlignSize >> 2) + borders)
          for (int line : d.TextLines) reporter.Report(line, MessageKind::Warning, warning::kWindowLowForFont);
      }
    }
    p.Elements.push_back(std::move(e));
    elementLines.push_back({d.Line, d.LineOf("Origen"), d.LineOf("Width"), d.LineOf("Higth")});
    draft.reset();
  };

  for (const ListingLineText& line : block.Lines) {
    LineScanner s(line.Text);
    std::string word, value;
    if (!s.Word(word) || word.rfind(";", 0) == 0 || word == "//") continue;
    // Every value is checked against the bits its field has: a number that does not fit, a word
    // that is no number, a name that is none of the table's, a key that is none of the panel's or
    // a key given twice refuses the panel, never a value cut to its field or a line left out.
    auto number = [&](const NumberField& field) {
      s.Word(value);
      return CheckedNumber(reporter, line.Number, word, value, field);
    };
    auto refuse = [&](const std::string& why) { reporter.RefuseLine(line.Number, line.Text, why); };
    auto name = [&](std::string& into) {
      if (s.Word(value) && !s.Unclosed() && s.OnlyCommentLeft()) {
        into = value;
        return;
      }
      refuse(s.Unclosed() ? s.TextProblem() : "(" + word + " takes one name)");
    };
    // A key that stands at most once where it stands (the header or the element).
    auto once = [&](std::vector<std::pair<std::string, int>>& met, const std::string& key) {
      for (const auto& [name, at] : met)
        if (name == key) {
          refuse(Format("(%s is given twice: at line %d too)", key.c_str(), at));
          return false;
        }
      met.emplace_back(key, line.Number);
      return true;
    };
    Element* e = draft ? &draft->E : nullptr;
    const int refusalsBefore = reporter.Refusals;
    auto take = [&] {
      if (word == "Widget") {
        finish();
        if (!number(kHexWord)) return;  // the element's number, as listed
        s.Word(value);
        int type = -1;
        for (int t = 1; t <= 17; ++t)
          if (value == kWidgetNames[static_cast<std::size_t>(t)]) type = t;
        if (value.rfind("$UNK_", 0) == 0)
          if (const auto unknown = ReadNumber(value.substr(5), kHexByte)) type = static_cast<int>(*unknown);
        if (type < 0) {
          refuse("(no widget type of that name)");
          return;
        }
        draft.emplace();
        draft->Line = line.Number;
        draft->E.Type = static_cast<std::uint8_t>(type);
        draft->E.Status = 0;
        return;
      }
      if (IsOneOf(kHeaderKeys, word)) {
        if (!once(headerKeys, word)) return;
        if (word == "MetInit" || word == "MetRefr" || word == "MetEnd") {
          if (const auto n = number(kHexWord))
            (word == "MetInit" ? p.MetInit : word == "MetRefr" ? p.MetRefr : p.MetEnd) = static_cast<std::uint16_t>(*n);
        } else if (word == "NumLang") {
          if (const auto n = number({NumberForm::Hex, 0, 16})) {
            haveNumLang = true;
            numLang = static_cast<int>(*n);
          }
        } else if (word == "Mask") {
          if (const auto n = number(kHexWord)) {
            haveMask = true;
            p.Mask = static_cast<std::uint16_t>(*n);
          }
        } else if (word == "DefLang") {
          if (const auto n = number(kHexByte)) p.DefLang = static_cast<std::uint8_t>(*n);
        } else if (word == "Class") {
          name(p.Class);
        } else if (word == "IcoLibFile") {
          name(p.IconLibrary);
        } else {
          for (std::uint16_t& a : adjust)
            if (const auto n = number(kHexWord)) a = static_cast<std::uint16_t>(*n);
        }
        return;
      }
      if (word == "FONTS") {
        const auto n = number({NumberForm::Hex, 0, 0xFE});
        std::string font;
        name(font);
        if (!n) return;
        for (const auto& [earlier, text] : fonts)
          if (earlier == *n) {
            refuse(Format("(font %X is given twice)", static_cast<unsigned>(*n)));
            return;
          }
        fonts.emplace_back(static_cast<int>(*n), font);
        return;
      }
      if (word == "{" && !e) return;  // the block's brace, on the line after "PanF"
      const bool elementKey = IsOneOf(kElementKeys, word) || IsOneOf(kJumpKeys, word);
      const bool textKey = word == "Text" || word == "PanN" || word == "ImaN" || word == "IcoN";
      if (!elementKey && !textKey && word != "ColorSt") {
        refuse("(no key of a panel)");
        return;
      }
      if (!e) {
        refuse("(an element's key before the first Widget)");
        return;
      }
      // Pags and Screens say the same screens: one of them.
      if (elementKey && !once(draft->Keys, word == "Screens" ? "Pags" : word)) return;
      if (word == "Origen") {
        s.Word(value);
        const std::size_t comma = value.find(',');
        const std::string xWord = value.substr(0, comma),
                          yWord = comma == std::string::npos ? "" : value.substr(comma + 1);
        const auto x = CheckedNumber(reporter, line.Number, word, xWord, kCoordinate);
        const auto y = x ? CheckedNumber(reporter, line.Number, word, yWord, kCoordinate) : std::nullopt;
        if (x && y) draft->Origin = std::make_pair(*x, *y);
      } else if (word == "Width" || word == "Higth") {
        if (const auto n = number(kCoordinate)) (word == "Width" ? draft->Width : draft->Height) = *n;
      } else if (word == "FntId" || word == "FIdf" || word == "Group" || word == "Priority" || word == "FntNum" ||
                 word == "FntSize" || word == "State" || word == "Pad") {
        // The bits each value has in its byte.
        const std::int64_t high = word == "FntId"     ? 0x7F
                                  : word == "FIdf"    ? 1
                                  : word == "FntSize" ? 0x3F
                                  : word == "State"   ? 3
                                                      : 0xFF;
        const auto n = number({NumberForm::Hex, 0, high});
        if (!n) return;
        const auto v = static_cast<std::uint8_t>(*n);
        if (word == "FntId")
          e->FontByte = static_cast<std::uint8_t>((e->FontByte & 0x80) | v);
        else if (word == "FIdf")
          e->FontByte = static_cast<std::uint8_t>((e->FontByte & 0x7F) | v << 7);
        else if (word == "Group")
          e->Group = v;
        else if (word == "Priority")
          e->Priority = v;
        else if (word == "FntNum")
          e->FontIndex = v;
        else if (word == "FntSize")
          e->AlignSize = static_cast<std::uint8_t>((e->AlignSize & 3) | v << 2);
        else if (word == "State")
          e->Status = static_cast<std::uint8_t>((e->Status & 0xFC) | v);
        else
          e->Pad = v;
      } else if (IndexOfName(kStatusKeys, word) >= 0) {
        const auto n = number({NumberForm::Hex, 0, 1});
        if (!n) return;
        const int bit = IndexOfName(kStatusKeys, word) + 2;
        e->Status = static_cast<std::uint8_t>((e->Status & ~(1 << bit)) | *n << bit);
      } else if (word == "Methode" || word == "Idx0" || word == "Idx1") {
        if (const auto n = number(kHexWord))
          (word == "Methode" ? e->Method : word == "Idx0" ? e->Idx0 : e->Idx1) = static_cast<std::uint16_t>(*n);
      } else if (word == "ColorSt") {
        const auto n = number({NumberForm::Hex, 0, 0xFE});
        if (!n) return;
        const auto style = static_cast<std::size_t>(*n);
        if (draft->StyleGiven.size() > style && draft->StyleGiven[style]) {
          refuse(Format("(style %X is given twice)", static_cast<unsigned>(style)));
          return;
        }
        const auto f = number(kHexNibble), b = f ? number(kHexNibble) : std::nullopt,
                   t = b ? number(kHexNibble) : std::nullopt;
        if (!t) return;
        std::string border;
        s.Word(border);
        const int type = IndexOfName(kBorderNames, border);
        if (type < 0) {
          refuse("(no border of that name)");
          return;
        }
        const auto w1 = number(kHexNibble), w2 = w1 ? number(kHexNibble) : std::nullopt;
        if (!w2) return;
        if (e->Styles.size() < style + 1) e->Styles.resize(style + 1);
        if (draft->StyleGiven.size() < style + 1) draft->StyleGiven.resize(style + 1);
        draft->StyleGiven[style] = true;
        std::uint8_t* bytes = e->Styles[style].Bytes;
        bytes[0] = static_cast<std::uint8_t>(*f << 4 | *b);
        bytes[1] = static_cast<std::uint8_t>(*t << 4 | type);
        bytes[2] = static_cast<std::uint8_t>(*w1 << 4 | *w2);
      } else if (word == "Pags") {
        const auto shift = number(kHexByte);
        if (!shift) return;
        e->Shift = static_cast<std::uint8_t>(*shift);
        e->Screens = 1;
        // Each further value is a screen from the shift on: one of the 32 bits of the mask.
        const NumberField screen{NumberForm::Hex, *shift, *shift + 31};
        while (!s.OnlyCommentLeft())
          if (const auto n = number(screen))
            e->Screens |= 1u << (*n - *shift);
          else
            return;
      } else if (word == "Screens") {
        const auto shift = number(kHexByte), screens = shift ? number(kHexLong) : std::nullopt;
        if (!screens) return;
        e->Shift = static_cast<std::uint8_t>(*shift);
        e->Screens = static_cast<std::uint32_t>(*screens);
      } else if (word == "Align") {
        s.Word(value);
        int align = IndexOfName(kAlignNames, value);
        if (align < 0) align = IndexOfName(kBarAlignNames, value);
        if (align < 0) {
          refuse("(no alignment of that name)");
          return;
        }
        e->AlignSize = static_cast<std::uint8_t>((e->AlignSize & 0xFC) | align);
      } else if (word == "KeyCode") {
        s.Word(value);
        bool named = false;
        for (int k = 0; k < kKeyNameCount; ++k)
          if (value == kKeyNames[k]) {
            e->Key = static_cast<std::uint16_t>(kFirstKey + k);
            named = true;
          }
        if (!named)
          if (const auto n = CheckedNumber(reporter, line.Number, word, value, kHexWord))
            e->Key = static_cast<std::uint16_t>(*n);
      } else if (word == "Name" || word == "Variable" || word == "JmpPanel") {
        name(word == "Name" ? e->Name : word == "Variable" ? e->Variable : e->JmpPanel);
      } else if (word == "JPos" || word == "JPage") {
        s.Word(value);
        int v = -1;
        if (word == "JPos")
          for (int k = 0; k < kPanelPositionNameCount; ++k)
            if (value == kPanelPositionNames[k]) v = k;
        if (v < 0) {
          const auto n = CheckedNumber(reporter, line.Number, word, value, kHexNibble);
          if (!n) return;
          v = static_cast<int>(*n);
        }
        // Kept even without a jump panel (the warning says it is of no use).
        if (word == "JPos")
          e->Position = static_cast<std::uint8_t>((e->Position & 0xF0) | v);
        else
          e->Position = static_cast<std::uint8_t>((e->Position & 0x0F) | v << 4);
      } else if (textKey) {
        if (word != TextKey(e->Type)) {
          refuse(Format("(the texts of a %s are %s lines)", WidgetName(e->Type).c_str(), TextKey(e->Type)));
          return;
        }
        const auto n = number({NumberForm::Hex, 0, 4});
        if (!n) return;
        std::string text;
        if (!s.Text(text) || !s.OnlyCommentLeft()) {
          refuse(s.TextProblem());
          return;
        }
        const auto k = static_cast<std::size_t>(*n);
        textMask = static_cast<std::uint16_t>(textMask | 1u << k);
        if (draft->TextStarted[k])
          e->Texts[k] += "\n" + text;
        else
          e->Texts[k] = text;
        draft->TextStarted[k] = true;
        if (word == "Text") draft->TextLines.push_back(line.Number);
      }
    };
    take();
    if (reporter.Refusals == refusalsBefore && s.Unclosed()) refuse(s.TextProblem());
    if (reporter.Refusals == refusalsBefore && !s.OnlyCommentLeft()) refuse("(more than its key takes)");
  }
  finish();

  if (!haveMask) p.Mask = static_cast<std::uint16_t>((haveNumLang ? (1u << numLang) - 1 : 1u) | textMask);
  for (const auto& [number, name] : fonts) {
    if (p.Fonts.size() < static_cast<std::size_t>(number) + 1) p.Fonts.resize(static_cast<std::size_t>(number) + 1);
    p.Fonts[static_cast<std::size_t>(number)] = name;
  }
  const std::string panelName = block.Header.File.empty() ? std::string() : block.Header.File;
  bool fits = p.Fonts.size() <= 0xFF && p.Elements.size() <= 0xFFFF;
  ObjectBuilder out;
  for (std::uint16_t w : {p.MetInit, p.MetRefr, p.MetEnd, p.Mask}) out.WriteU16(w);
  out.WriteU8(p.DefLang);
  fits = out.WriteStr8Sized(p.Class) && fits;
  fits = out.WriteStr8Sized(p.IconLibrary) && fits;
  std::array<std::uint16_t, 6> sizes = ComputedSizes(p, block.Header.File);
  for (std::size_t k = 0; k < sizes.size(); ++k) sizes[k] = static_cast<std::uint16_t>(sizes[k] + adjust[k]);
  for (std::uint16_t w : sizes) out.WriteU16(w);
  out.WriteU16(static_cast<std::uint16_t>(p.Elements.size()));
  for (const Element& e : p.Elements) {
    for (int k = 0; k < e.Pad; ++k) out.WriteU8(0);
    out.WriteU8(e.Type);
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
  if (!fits) {
    reporter.Report(block.EndLine, MessageKind::Error, error::kSize,
                    panelName + " (a name over 255 bytes, over 255 fonts or styles)");
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes = out.Bytes();
  if (reporter.Refused) return bytes;  // refused already: not written, nothing to read back
  // Read back: the panel listed again is the block, or the block is refused.
  Panel built;
  ListingState again;
  if (!ReadPanel(bytes, built)) {
    reporter.Refuse(block.EndLine, error::kNotReadBack, "its panel does not read back");
    return std::nullopt;
  }
  ListPanelBody(again, built, ComputedSizes(built, block.Header.File));
  if (!SameFields(reporter, block, PanelFields(block.Lines), PanelFields(BodyLines(again.Text)), "Widget"))
    return std::nullopt;
  if (!ListsWithoutError(reporter, block, built, bytes.size(), elementLines)) return std::nullopt;
  return bytes;
}

void PanelCodec::DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) {
  const std::string listingName = listing.Name();
  std::span<const std::uint8_t> bytes;
  if (!ReadObject(run, object.Path, listingName, bytes)) return;
  counter_.Count(run);
  if (bytes.size() > kLargestPanel)
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSizeFile, object.Path.c_str());
  Panel p;
  if (!ReadPanel(bytes, p)) {
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSizeFile, object.Path.c_str());
    return;
  }
  if (p.Elements.size() >= kMostElements)
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kWindowCount, object.Path.c_str());
  const std::array<std::uint16_t, 6> computed = ComputedSizes(p, object.FileName);
  for (std::size_t k = 1; k < 6; ++k)
    if (computed[k] != p.Sizes[k]) {
      run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSize, object.Path.c_str());
      break;
    }
  if (computed[0] != p.Sizes[0])
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSizeNames, object.Path.c_str());

  const std::vector<std::uint8_t> original(bytes.begin(), bytes.end());
  const std::string panelName = object.FileName.substr(0, object.FileName.find('.'));
  ListingState out{run.Opt.DropClassPrefix(), run.Opt.PipeLineBreaks(), panelName, {}, run.ListingLine, {}};
  out.Add(Format("PanF    %s\n{\n#Volume %s\n#Module %s\n#File   %s\n#CRC32  %08X\n\n", ListWord(panelName).c_str(),
                 run.Volume.c_str(), ListWord(object.Module).c_str(), ListWord(object.FileName).c_str(),
                 Crc32(original.data(), original.size())));
  ListPanelBody(out, p, computed);
  out.Add("}\n\n");
  const std::string canon = CanonicalLine(run, out.Text, OpensPanelBlock, BuildPanelBlock, original);
  if (!canon.empty()) out.Text.insert(out.Text.find("\n\n"), "\n" + canon.substr(0, canon.size() - 1));
  // A block that does not build back its object says so, if nothing else it reported does.
  if (!canon.empty() && out.Pending.Empty()) out.Report(MessageKind::Warning, warning::kListingIncomplete);
  out.Pending.Emit(run, listingName, object.Path, canon.empty() ? 0 : 1);
  listing.Write(out.Text);
  for (char c : out.Text) run.ListingLine += c == '\n';
  run.Progress(
      Format("\t\tPan %-20s 0x%X Registros\n", Shown(object.FileName).c_str(), static_cast<unsigned>(p.Elements.size())));
  AddMethods(run, p, panelName, object.Module, listingName);
  TrackReferences(run, p);
}

void PanelCodec::CompileListing(RunContext& run, std::FILE* listing) {
  const std::string listingName = run.ListingName(".pas");
  std::size_t methods = 0;  // the methods of the panels taken so far
  int panels = 0;
  auto panelName = [](const ListingBlock& block) { return block.Header.File.substr(0, block.Header.File.find('.')); };
  BlockBuilder build = [&](const ListingBlock& block,
                           const BuildReporter& reporter) -> std::optional<std::vector<std::uint8_t>> {
    std::optional<std::vector<std::uint8_t>> bytes = BuildPanelBlock(block, reporter);
    Panel p;
    if (!bytes || reporter.Refused || !ReadPanel(*bytes, p)) return bytes;
    // What the panel pass would report listing these panels is an error here too: methods past the
    // run's list, panels past its 1,000.
    const std::size_t needed = MethodCount(p);
    if (run.PanelMethods.size() + methods + needed > kMethodListSize) {
      reporter.Refuse(
          block.Start.Number, error::kMethodCount,
          Format("%s: its %zu methods pass the run's list of %zu (%zu are taken before it)",
                 Shown(panelName(block)).c_str(), needed, kMethodListSize, run.PanelMethods.size() + methods));
      return std::nullopt;
    }
    if (++panels > PanelCounter::kLimit) {
      reporter.Refuse(
          block.Start.Number, error::kClassCount,
          Format("%s: a run holds at most %d panels", Shown(panelName(block)).c_str(), PanelCounter::kLimit));
      return std::nullopt;
    }
    methods += needed;
    return bytes;
  };
  // The methods of every panel once the listing is settled: those of the panel a block wrote, else
  // of the volume's own (a refused block changes nothing).
  ObjectListingHooks hooks;
  hooks.Settled = [&](const ListingBlock& block, const std::vector<std::uint8_t>* taken) {
    std::optional<std::vector<std::uint8_t>> volume;
    if (!taken && !block.Header.File.empty()) volume = ReadVolumeObject(run, block.Header.Module, block.Header.File);
    if (!taken && !volume) return;
    Panel p;
    if (!ReadPanel(taken ? *taken : *volume, p)) return;
    run.BlockLine = block.Start.Number;
    AddMethods(run, p, panelName(block), block.Header.Module, listingName, false);
  };
  CompileObjectListing(run, listing, listingName, 'p', OpensPanelBlock, build, run.Opt.Has('P'), hooks);
}

}  // namespace zetra
