// Writing and reading the element clipboard text.
#include "objects/model/ElementClipboard.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "base/text/HexText.h"

namespace vespera {

TElemento ElementClipboard;

namespace {

// The most that a two-digit hexadecimal length can express.
constexpr std::size_t kMaxClipString = 255;

void AppendHex(std::string& text, std::uint32_t value, int digits) { text += UpperHexText(value, digits); }

// Walks the text field by field; the first field that does not match ends the reading.
class HexReader {
 public:
  // Keeps only a view, so the text must outlive the reader.
  explicit HexReader(std::string_view text) : text_(text) {}

  // Every read first checks for an earlier failure, so after the first bad field the later reads
  // return false without moving and error_ keeps the first reason. pos_ never passes the end of
  // the text, so the subtraction cannot wrap.
  bool Number(std::size_t digits, std::uint32_t& value, const char* what) {
    if (failed()) return false;
    if (text_.size() - pos_ < digits) return fail(std::string("the text ends inside ") + what);
    const std::optional<std::uint32_t> v = UpperHexValue(text_.substr(pos_, digits));
    if (!v) return fail(std::string(what) + " holds a character that is not a hexadecimal digit");
    pos_ += digits;
    value = *v;
    return true;
  }
  bool Byte(std::uint8_t& value, const char* what) {
    std::uint32_t v = 0;
    if (!Number(2, v, what)) return false;
    value = static_cast<std::uint8_t>(v);
    return true;
  }
  // The eight digits are taken as the bits of a signed value: FFFFFFFF gives -1, which matches how
  // ElementToHex writes negative fields.
  bool Int32(std::int32_t& value, const char* what) {
    std::uint32_t v = 0;
    if (!Number(8, v, what)) return false;
    value = static_cast<std::int32_t>(v);
    return true;
  }
  // The length has two digits, so at most 255 bytes follow; they are copied as they stand.
  // Example: 03abc gives abc.
  bool String(std::string& value, const char* what) {
    std::uint32_t length = 0;
    if (!Number(2, length, what)) return false;
    if (text_.size() - pos_ < length) return fail(std::string(what) + " is shorter than its length");
    value.assign(text_.substr(pos_, length));
    pos_ += length;
    return true;
  }
  // Fails when any field failed before or when characters remain after the last one.
  bool End() {
    if (failed()) return false;
    if (pos_ != text_.size()) return fail("characters follow the last text");
    return true;
  }
  void Skip(std::size_t n) { pos_ += n; }
  const std::string& Error() const { return error_; }

 private:
  // Every reason passed to fail is non-empty, so an empty error_ means nothing has failed yet.
  bool failed() const { return !error_.empty(); }
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// substr clips to the text, so a text shorter than the prefix simply compares unequal.
bool IsElementText(std::string_view text) { return text.substr(0, kElementTextPrefix.size()) == kElementTextPrefix; }

void StyleToHex(const TMHWElementStyle& style, std::string& text) {
  for (std::uint8_t v : {style.FillColour, style.BorderColour, style.TextColour, style.BorderType,
                         style.BorderWidth1, style.BorderWidth2})
    AppendHex(text, v, 2);
}

// Every limit is checked before anything is built, so on refusal `text` keeps its old content.
bool ElementToHex(const TElemento& element, std::string& text, std::string* error) {
  const std::pair<const std::string*, const char*> strings[] = {
      {&element.Name, "the name"},          {&element.Variable, "the variable"},
      {&element.NextPanel, "the next panel"}, {&element.Texts[0], "the text of language 0"},
      {&element.Texts[1], "the text of language 1"}, {&element.Texts[2], "the text of language 2"},
      {&element.Texts[3], "the text of language 3"}, {&element.Texts[4], "the text of language 4"},
  };
  for (const auto& [s, what] : strings)
    if (s->size() > kMaxClipString) {
      if (error)
        *error = "The element cannot be copied: " + std::string(what) + " is " + std::to_string(s->size()) +
                 " bytes long, more than the 255 the clipboard text can carry.";
      return false;
    }
  if (element.Styles.size() > 255) {
    if (error) *error = "The element cannot be copied: it has more than 255 styles.";
    return false;
  }
  std::string out(kElementTextPrefix);
  // Signed fields go out as their 32-bit two's complement: -1 becomes FFFFFFFF.
  for (std::int32_t v : {element.X1, element.Y1, element.X2, element.Y2, element.Key, element.Method})
    AppendHex(out, static_cast<std::uint32_t>(v), 8);
  AppendHex(out, element.Screens, 8);
  for (std::uint8_t v : {element.WidgetType, element.Group, element.FontIndex, element.Alignment,
                         element.ArrayIndex, element.Priority, element.Status, element.Position, element.FontSize})
    AppendHex(out, v, 2);
  AppendHex(out, static_cast<std::uint32_t>(element.Styles.size()), 2);
  for (const TMHWElementStyle& style : element.Styles) StyleToHex(style, out);
  // The strings follow in the order they were checked: a name "ab" becomes 02ab.
  for (const auto& [s, what] : strings) {
    (void)what;
    AppendHex(out, static_cast<std::uint32_t>(s->size()), 2);
    out += *s;
  }
  text = std::move(out);
  return true;
}

// Only the first 12 characters are read, and End demands that all 12 were used. A shorter text
// fails, and anything after the twelfth character is ignored. The loop ignores each result because
// a failure sticks.
bool HexToStyle(std::string_view text, TMHWElementStyle& style) {
  HexReader in(text.substr(0, 12));
  TMHWElementStyle s;
  for (std::uint8_t* v : {&s.FillColour, &s.BorderColour, &s.TextColour, &s.BorderType, &s.BorderWidth1,
                          &s.BorderWidth2})
    in.Byte(*v, "the style");
  if (!in.End()) return false;
  style = s;
  return true;
}

bool HexToElement(std::string_view text, TElemento& element, std::string* error) {
  const auto refuse = [&](const std::string& why) {
    if (error) *error = "The clipboard does not hold a whole panel element: " + why + ".";
    return false;
  };
  if (!IsElementText(text)) return refuse("the text does not start with CF_ELEMENTO");
  HexReader in(text);
  // The prefix has just matched, so skipping it keeps pos_ within the text.
  in.Skip(kElementTextPrefix.size());
  // Once a field fails every later one fails too; End() then reports the first failure.
  TElemento e;
  in.Int32(e.X1, "X1");
  in.Int32(e.Y1, "Y1");
  in.Int32(e.X2, "X2");
  in.Int32(e.Y2, "Y2");
  in.Int32(e.Key, "the key");
  in.Int32(e.Method, "the method");
  in.Number(8, e.Screens, "the screens");
  const std::pair<std::uint8_t*, const char*> bytes[] = {
      {&e.WidgetType, "the type"},       {&e.Group, "the group"},     {&e.FontIndex, "the font index"},
      {&e.Alignment, "the alignment"},   {&e.ArrayIndex, "the array index"}, {&e.Priority, "the priority"},
      {&e.Status, "the status"},         {&e.Position, "the position"}, {&e.FontSize, "the font size"},
  };
  for (const auto& [field, what] : bytes) in.Byte(*field, what);
  std::uint8_t styles = 0;
  // The styles are sized only after their count is read; if that read failed, the list stays empty
  // and every later field fails anyway.
  if (in.Byte(styles, "the style count")) {
    e.Styles.resize(styles);
    for (TMHWElementStyle& s : e.Styles)
      for (std::uint8_t* v : {&s.FillColour, &s.BorderColour, &s.TextColour, &s.BorderType, &s.BorderWidth1,
                              &s.BorderWidth2})
        in.Byte(*v, "a style");
  }
  in.String(e.Name, "the name");
  in.String(e.Variable, "the variable");
  in.String(e.NextPanel, "the next panel");
  static const char* const kTexts[] = {"the text of language 0", "the text of language 1", "the text of language 2",
                                       "the text of language 3", "the text of language 4"};
  for (std::size_t k = 0; k < kLanguageCount; ++k) in.String(e.Texts[k], kTexts[k]);
  // End returns the reason of the first field that failed, or reports trailing characters.
  if (!in.End()) return refuse(in.Error());
  // `element` changes only here, after every field and the end have matched.
  element = std::move(e);
  return true;
}

}  // namespace vespera
