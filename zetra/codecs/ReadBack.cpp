/*
 * Turns listing lines into fields and compares a block's fields with those its object reads back
 * as. FieldOfLine splits a line into a key and values, marking each text value with a leading '<'
 * so texts stay apart from words. AsNumbers, AsNames and AllZero bring fields to a form where
 * equal values compare equal. SameFields finds the first field that differs and refuses the block
 * with a message saying what was lost, gained or changed.
 */
#include "zetra/codecs/ReadBack.h"

#include "zetra/codecs/ListingText.h"
#include "zetra/core/Diagnostics.h"
#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

bool IsComment(const std::string& word) { return word.rfind(";", 0) == 0 || word.rfind("//", 0) == 0; }

// A field as the message shows it: its key and values as a line of the listing would.
std::string Shown(const BlockField& field) {
  std::string text = field.Key;
  // Text values carry only their opening '<', so the closing '>' is added back for display.
  for (const std::string& value : field.Values) text += " " + (value.rfind("<", 0) == 0 ? value + ">" : value);
  return zetra::Shown(text);
}

std::string FieldInAngles(const BlockField& field) {
  std::string out(1, '<');
  out += Shown(field);
  out += '>';
  return out;
}

std::string ShownValues(const BlockField& field) {
  std::string text;
  for (const std::string& value : field.Values)
    text += (text.empty() ? "" : " ") + (value.rfind("<", 0) == 0 ? value + ">" : value);
  return zetra::Shown(text.empty() ? std::string("nothing") : text);
}

}  // namespace

std::string NumberValue(const std::string& word) {
  // A hex number up to the largest signed 64-bit value is brought to upper case without leading
  // zeros, so "00a3" becomes "A3" and "000" becomes "0"; any other word stays as it is.
  if (!ReadNumber(word, {NumberForm::Hex, 0, 0x7FFFFFFFFFFFFFFFLL})) return word;
  std::string value = word;
  for (char& c : value)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  const std::size_t first = value.find_first_not_of('0');
  return first == std::string::npos ? "0" : value.substr(first);
}

BlockField FieldOfLine(const ListingLineText& line, bool backslashPairs) {
  BlockField field;
  field.Line = line.Number;
  LineScanner scanner(line.Text);
  // A blank line, or one whose first word is a comment, yields a field with an empty key and no
  // values.
  if (!scanner.Word(field.Key) || IsComment(field.Key)) {
    field.Key.clear();
    return field;
  }
  while (!scanner.AtEnd()) {
    const std::string_view rest = scanner.Rest();
    std::string value;
    // A value beginning with '<' or '"' is read as one text, spaces and all; a comment word ends
    // the values.
    if (rest.front() == '<' || rest.front() == '"') {
      if (!scanner.Text(value, backslashPairs)) break;  // refused by the block's reader already
      field.Values.push_back("<" + value);
      continue;
    }
    scanner.Word(value);
    if (IsComment(value)) break;
    field.Values.push_back(value);
  }
  return field;
}

void AsNumbers(BlockField& field, std::size_t from) {
  for (std::size_t k = from; k < field.Values.size(); ++k)
    if (field.Values[k].rfind("<", 0) != 0) field.Values[k] = NumberValue(field.Values[k]);
}

void AsNames(BlockField& field) {
  for (std::string& value : field.Values)
    if (value.rfind("<", 0) == 0) value.erase(0, 1);
}

// A field with no values counts as all zero.
bool AllZero(const BlockField& field) {
  for (const std::string& value : field.Values)
    if (value != "0") return false;
  return true;
}

std::vector<ListingLineText> BodyLines(const std::string& listedBody) {
  std::vector<ListingLineText> lines;
  for (ListingLineText& line : SplitListingLines(listedBody)) {
    const std::string first = FirstWordOf(line.Text);
    // Lines whose first word is empty or "}" are dropped, and each kept line's number is set to 0.
    if (first.empty() || first == "}") continue;
    line.Number = 0;
    lines.push_back(std::move(line));
  }
  return lines;
}

bool SameFields(const BuildReporter& reporter, const ListingBlock& block, const std::vector<BlockField>& listed,
                const std::vector<BlockField>& readBack, const std::string& groupKey) {
  const std::size_t common = std::min(listed.size(), readBack.size());
  std::size_t k = 0;
  while (k < common && listed[k].Key == readBack[k].Key && listed[k].Values == readBack[k].Values) ++k;
  if (k == listed.size() && k == readBack.size()) return true;
  std::string detail;
  int line = block.EndLine;
  // Same key but different values: both value lists are shown at the block's line for that field.
  if (k < common && listed[k].Key == readBack[k].Key) {
    line = listed[k].Line;
    detail = listed[k].Key + ": the block gives " + ShownValues(listed[k]) + ", its object reads back " +
             ShownValues(readBack[k]);
  } else if (k < common) {
    // A field the object lost, one it gained, or one in the place of another.
    auto hasKey = [k, &groupKey](const std::vector<BlockField>& fields, const std::string& key) {
      // Looks for the key from k up to the next field with the group key, so a field is sought
      // only within its own group; the field at k itself is always looked at.
      for (std::size_t at = k; at < fields.size() && (at == k || fields[at].Key != groupKey); ++at)
        if (fields[at].Key == key) return true;
      return false;
    };
    line = listed[k].Line;
    if (!hasKey(readBack, listed[k].Key))
      detail = FieldInAngles(listed[k]) + ": its object reads back without it";
    else if (!hasKey(listed, readBack[k].Key))
      detail = "its object reads back with <" + Shown(readBack[k]) + ">, which the block does not give";
    else
      detail = FieldInAngles(listed[k]) + ": its object reads back " + FieldInAngles(readBack[k]) + " in its place";
  } else if (k < listed.size()) {
    // The read-back ended early, so the block's next field is the one lost.
    line = listed[k].Line;
    detail = FieldInAngles(listed[k]) + ": its object reads back without it";
  } else {
    // The block's fields ran out first; with no listed line to point at, the message goes to the
    // block's end line.
    detail = "its object reads back with <" + Shown(readBack[k]) + ">, which the block does not give";
  }
  reporter.Refuse(line, error::kNotReadBack, detail);
  return false;
}

}  // namespace zetra
