// Panel files written byte by byte for the tests, independently of the
// model's writer: a header, element records and the font names, and one
// panel that uses every field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vespera::fixtures {

using Bytes = std::vector<std::uint8_t>;

class PanelBytes {
 public:
  PanelBytes& U8(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  PanelBytes& U16(std::uint32_t v) { return U8(v >> 8).U8(v); }
  PanelBytes& U32(std::uint32_t v) { return U16(v >> 16).U16(v); }
  PanelBytes& Str8(const std::string& s) {
    U8(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  PanelBytes& Str16(const std::string& s) {
    U16(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }

  // Header up to and including the element count.
  PanelBytes& Header(std::uint16_t init, std::uint16_t refresh, std::uint16_t fin, std::uint16_t mask,
                     std::uint8_t defaultLanguage, const std::string& className, const std::string& iconLibrary,
                     std::uint16_t nameTable, const std::uint16_t (&textSizes)[5], std::uint16_t count) {
    U16(init).U16(refresh).U16(fin).U16(mask).U8(defaultLanguage).Str8(className).Str8(iconLibrary).U16(nameTable);
    for (std::uint16_t s : textSizes) U16(s);
    return U16(count);
  }

  struct Element {
    std::uint8_t Type = 4;
    std::uint32_t X1 = 0, Y1 = 0, X2 = 10, Y2 = 10;  // 10 bits each
    std::uint8_t FontId = 0, Group = 0, Shift = 0, Priority = 1, Status = 0, Position = 2, FontIndex = 0;
    std::uint8_t AlignAndSize = 17 << 2;
    std::vector<std::uint8_t> StyleBytes = {0x00, 0x10, 0x00};  // three bytes a style
    std::uint32_t ScreenValue = 1;
    std::uint16_t Key = 0, Idx0 = 0, Idx1 = 0, Method = 0xFFFF;
    std::string Name, Variable, NextPanel;
    std::vector<std::string> Texts = {""};  // as stored, in file order (none for an InputBox)
  };

  PanelBytes& Add(const Element& e) {
    U8(e.Type);
    U8(((e.X1 >> 8) & 3) | (((e.Y1 >> 8) & 3) << 2) | (((e.X2 >> 8) & 3) << 4) | (((e.Y2 >> 8) & 3) << 6));
    U8(e.X1).U8(e.Y1).U8(e.X2).U8(e.Y2);
    U8(e.FontId).U8(e.Group).U8(e.Shift).U8(e.Priority).U8(e.Status).U8(e.Position).U8(e.FontIndex);
    U8(e.AlignAndSize);
    U8(static_cast<std::uint32_t>(e.StyleBytes.size() / 3));
    bytes.insert(bytes.end(), e.StyleBytes.begin(), e.StyleBytes.end());
    U32(e.ScreenValue).U16(e.Key).U16(e.Idx0).U16(e.Idx1).U16(e.Method);
    Str8(e.Name).Str8(e.Variable).Str8(e.NextPanel);
    for (const std::string& t : e.Texts) Str16(t);
    return *this;
  }

  PanelBytes& Fonts(const std::vector<std::string>& names) {
    U8(static_cast<std::uint32_t>(names.size()));
    for (const std::string& n : names) Str8(n);
    return *this;
  }

  Bytes bytes;
};

// A panel using every field: kept bytes the editor does not show, screen
// shifts, three languages of the mask plus high mask bits, an InputBox, a
// Window and texts with LF and bytes above 127.
inline Bytes RichPanel() {
  using Element = PanelBytes::Element;
  Element panbox;
  panbox.Type = 0x01;
  panbox.X1 = 20, panbox.Y1 = 30, panbox.X2 = 560, panbox.Y2 = 400;
  panbox.Shift = 3, panbox.ScreenValue = 7;  // a Panbox's stored screens are kept
  panbox.StyleBytes = {0x12, 0x31, 0x22};
  panbox.Texts = {"PANEL"};

  Element button;
  button.Type = 0x02;
  button.X1 = 10, button.Y1 = 10, button.X2 = 100, button.Y2 = 40;
  button.FontId = 0x85, button.Group = 2, button.Shift = 3, button.ScreenValue = 5;
  button.Priority = 7, button.Status = 0x05, button.Position = 0x12;
  button.FontIndex = 1, button.AlignAndSize = 1 | (20 << 2);
  button.StyleBytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x00};
  button.Key = 630, button.Idx0 = 0x1234, button.Idx1 = 0xABCD, button.Method = 0x0042;
  button.Name = "OK", button.Variable = "var.x", button.NextPanel = "MOD:NEXT";
  button.Texts = {"AB\nCD", "uno", "\xe9t\xe9"};  // languages 0, 1 and 4

  Element input;
  input.Type = 0x03;
  input.Name = "IN";
  input.Texts = {};

  Element window;
  window.Type = 0x10;
  window.Name = "W";
  window.Texts = {"IMG:PIC.rf4"};

  // Name table: A(MAIN) 8 + 4 + 8 + 12 + (4 + 32) + 4; texts: 8 + 8 + 12, 4, 0, 0, 4.
  PanelBytes p;
  p.Header(0x0012, 0x0034, 0xFFFF, 0x00F3, 1, "CLS", "MOD:ICONS", 72, {28, 4, 0, 0, 4}, 4);
  p.Add(panbox).Add(button).Add(input).Add(window).Fonts({"f1", "f2"});
  return p.bytes;
}

}  // namespace vespera::fixtures
