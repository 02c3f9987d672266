#include <algorithm>
#include <optional>

#include "zetra/codecs/PanelListing.h"
#include "zetra/constants/ConstantNames.h"
#include "zetra/core/TextFormat.h"

namespace zetra::panel {
namespace {

bool IsTextKey(const std::string& key) { return key == "Text" || key == "PanN" || key == "ImaN" || key == "IcoN"; }

// A name of a table's as the number it stands for (from `first`), else the value as a number.
std::string NumberOfName(const std::string& value, const char* const* names, int count, int first) {
  for (int k = 0; k < count; ++k)
    if (value == names[k]) return Format("%X", first + k);
  return NumberValue(value);
}

// By key; ColorSt by its style, texts by their language (numbers as NumberValue writes them).
void SortFields(std::vector<BlockField>& fields) {
  auto byNumber = [](const BlockField& f) {
    return f.Values.empty() ? std::string()
                            : std::string(8 - std::min<std::size_t>(8, f.Values[0].size()), '0') + f.Values[0];
  };
  std::stable_sort(fields.begin(), fields.end(), [&](const BlockField& a, const BlockField& b) {
    if (a.Key != b.Key) return a.Key < b.Key;
    return byNumber(a) < byNumber(b);
  });
}

// The block's lines as fields: the header's, each element's (its Widget line first) and the fonts.
struct BlockGroups {
  std::vector<BlockField> Header, Fonts;
  std::vector<std::vector<BlockField>> Elements;
};

BlockGroups GroupsOf(const std::vector<ListingLineText>& lines) {
  BlockGroups g;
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
      g.Elements.push_back({f});
    } else if (IsOneOf(kHeaderKeys, f.Key) || f.Key == "FONTS" || g.Elements.empty()) {
      (f.Key == "FONTS" ? g.Fonts : g.Header).push_back(f);
    } else {
      g.Elements.back().push_back(f);
    }
  }
  return g;
}

// The header: numbers, names, and what its defaults leave out. The languages are one field, the
// mask the panel gets: its Mask line, else the NumLang languages (one by default), with the bit of
// every language a text is given in.
std::vector<BlockField> HeaderFields(std::vector<BlockField>& header,
                                     const std::vector<std::vector<BlockField>>& elements) {
  std::vector<BlockField> result;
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
      if (IsTextKey(f.Key) && !f.Values.empty())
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
  SortFields(result);
  return result;
}

// The screens of a Pags or Screens line as their shift and mask, however the line gives them.
void AsScreens(BlockField& f) {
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

// An element's value line with its names as their numbers; false when it gives the default.
bool AsElementValue(BlockField& f) {
  if (f.Key == "Origen" && f.Values.size() == 1) {
    const std::string both = f.Values[0];
    const std::size_t comma = both.find(',');
    if (comma != std::string::npos) f.Values = {both.substr(0, comma), both.substr(comma + 1)};
  }
  if (f.Key == "KeyCode" && f.Values.size() == 1)
    f.Values[0] = NumberOfName(f.Values[0], kKeyNames, kKeyNameCount, kFirstKey);
  if (f.Key == "JPos" && f.Values.size() == 1)
    f.Values[0] = NumberOfName(f.Values[0], kPanelPositionNames, kPanelPositionNameCount, 0);
  if (f.Key == "Align" && f.Values.size() == 1) {
    int align = IndexOfName(kAlignNames, f.Values[0]);
    if (align < 0) align = IndexOfName(kBarAlignNames, f.Values[0]);
    if (align >= 0) f.Values[0] = Format("%X", align);
  }
  AsNumbers(f);
  if ((f.Key == "Pags" || f.Key == "Screens") && !f.Values.empty()) AsScreens(f);
  const std::string value = f.Values.size() == 1 ? f.Values[0] : "";
  static const std::pair<const char*, const char*> kDefaults[] = {
      {"FntId", "0"},     {"FIdf", "0"},       {"Group", "0"},    {"Priority", "1"},  {"State", "0"},
      {"MultiLang", "0"}, {"QuitPanel", "0"},  {"Bitmap", "0"},   {"InVisible", "0"}, {"Not_Draw", "0"},
      {"B_80", "0"},      {"FntNum", "0"},     {"FntSize", "14"}, {"Align", "0"},     {"Pad", "0"},
      {"KeyCode", "0"},   {"Methode", "FFFF"}, {"Idx0", "0"},     {"Idx1", "0"},      {"JPos", "2"},
      {"JPage", "0"}};
  bool atDefault = f.Key == "Pags" && f.Values == std::vector<std::string>{"0", "1"};
  for (const auto& [key, byDefault] : kDefaults) atDefault = atDefault || (f.Key == key && value == byDefault);
  return !atDefault;
}

// An element's fields after its Widget line, sorted.
std::vector<BlockField> ElementFields(const std::vector<BlockField>& element) {
  std::vector<BlockField> fields;
  std::vector<BlockField> texts;
  for (std::size_t k = 1; k < element.size(); ++k) {
    BlockField f = element[k];
    if (f.Key == "Name" || f.Key == "Variable" || f.Key == "JmpPanel") {
      AsNames(f);
      if (f.Values != std::vector<std::string>{""}) fields.push_back(f);
      continue;
    }
    if (IsTextKey(f.Key)) {
      AsNumbers(f, 0);
      // The lines of one language make one text, in their order.
      bool joined = false;
      for (BlockField& text : texts)
        if (text.Key == f.Key && !text.Values.empty() && !f.Values.empty() && text.Values[0] == f.Values[0] &&
            text.Values.size() == 2 && f.Values.size() == 2) {
          text.Values[1] += '\n';
          text.Values[1].append(f.Values[1], 1);  // past its "<"
          joined = true;
        }
      if (!joined) texts.push_back(f);
      continue;
    }
    if (AsElementValue(f)) fields.push_back(f);
  }
  for (BlockField& text : texts)
    if (!(text.Values.size() == 2 && text.Values[1] == "<")) fields.push_back(text);
  SortFields(fields);
  return fields;
}

}  // namespace

std::vector<BlockField> PanelFields(const std::vector<ListingLineText>& lines) {
  BlockGroups g = GroupsOf(lines);
  std::vector<BlockField> result = HeaderFields(g.Header, g.Elements);
  for (const std::vector<BlockField>& element : g.Elements) {
    result.push_back(element.front());
    const std::vector<BlockField> fields = ElementFields(element);
    result.insert(result.end(), fields.begin(), fields.end());
  }
  for (BlockField& f : g.Fonts) {
    AsNumbers(f);
    if (f.Values.size() == 2 && f.Values[1].rfind("<", 0) == 0) f.Values[1].erase(0, 1);
  }
  SortFields(g.Fonts);
  result.insert(result.end(), g.Fonts.begin(), g.Fonts.end());
  return result;
}

}  // namespace zetra::panel
