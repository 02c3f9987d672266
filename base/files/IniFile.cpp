/*
 * Keeps a profile as its lines, a preamble and then sections, so that a write touches only the
 * line of its key. Parse classifies each decoded line with MakeLine. Reads find the first
 * case-insensitive match of section and key. Writes rebuild or insert a Line through MakeLine,
 * which keeps the key and value offset in step with the text. ToText joins the lines again.
 */
#include "base/files/IniFile.h"

#include "base/files/SafeFile.h"
#include "base/text/HexText.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"

namespace vespera {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are blanks; any other character ends the trim.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII only: any byte outside 'A'..'Z', each byte of a multi-byte UTF-8 character included, comes
// back unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A value as it is written: line breaks would start new lines of the file.
std::string OneLine(std::string_view v) {
  std::string out(v);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// A missing or unreadable file leaves the profile empty, but the path stays for UpdateFile.
TIniFile::TIniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::string bytes;
  if (ReadWholeFile(path_, bytes)) {
    fileWasRead_ = true;
    Parse(DecodeTextFile(bytes));
  }
}

TIniFile TIniFile::FromText(std::string_view text) {
  TIniFile ini{std::filesystem::path()};
  ini.Parse(DecodeTextFile(text));
  return ini;
}

// Blank lines and lines whose first non-blank character is ';' get no key. Otherwise the key is
// the trimmed text before the first '=', and valueAt points just past it, so "Eq=a=b" has key "Eq"
// and value "a=b". A line without '=' keeps an empty key and is never matched.
TIniFile::Line TIniFile::MakeLine(std::string text) {
  Line line;
  line.text = std::move(text);
  const std::string_view t = Trim(line.text);
  if (!t.empty() && t.front() != ';') {
    const std::size_t eq = line.text.find('=');
    if (eq != std::string::npos) {
      line.key = std::string(Trim(std::string_view(line.text).substr(0, eq)));
      line.valueAt = eq + 1;
    }
  }
  return line;
}

void TIniFile::Parse(std::string_view text) {
  preamble_.clear();
  sections_.clear();
  // One CR LF anywhere makes ToText end every line with CR LF.
  crlf_ = text.find("\r\n") != std::string_view::npos;
  for (std::string& raw : SplitLines(text)) {
    const std::string_view t = Trim(raw);
    const std::size_t close = t.find(']');
    // A header is a trimmed line starting with '[' and holding a ']'. Its name is the trimmed text
    // before the first ']', and anything after that is dropped. The header line itself is stored
    // without a key as the first line of its section.
    if (!t.empty() && t.front() == '[' && close != std::string_view::npos) {
      sections_.push_back(Section{std::string(Trim(t.substr(1, close - 1))), {}});
      sections_.back().lines.push_back(Line{std::move(raw), {}, 0});
      continue;
    }
    Line line = MakeLine(std::move(raw));
    if (sections_.empty()) {
      line.key.clear();  // keys outside any section are kept but never read
      preamble_.push_back(std::move(line));
    } else {
      sections_.back().lines.push_back(std::move(line));
    }
  }
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_)
    if (SameTextIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

TIniFile::Section* TIniFile::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

const TIniFile::Line* TIniFile::FindKey(const Section& s, std::string_view key) {
  for (const Line& l : s.lines)
    if (!l.key.empty() && SameTextIgnoringCase(l.key, key)) return &l;
  return nullptr;
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s && FindKey(*s, key);
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (!l.key.empty()) keys.push_back(l.key);
  return keys;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const Section* s = FindSection(section);
  const Line* l = s ? FindKey(*s, key) : nullptr;
  if (!l) return std::string(def);
  std::string_view v = Trim(std::string_view(l->text).substr(l->valueAt));
  // Quotes come off only when the same quote character opens and closes a value of at least two
  // characters, so "\"half'" stays as written.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return Utf8Prefix(v, kIniValueMaxChars);
}

std::optional<std::int32_t> TIniFile::ParseInteger(std::string_view text) {
  std::string_view t = Trim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  std::int64_t value = 0;
  // A prefix alone, as "0x" or "$", is no hexadecimal number: it falls through to the decimal
  // loop, where its letter fails.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    t.remove_prefix(2);
  } else if (t.size() > 1 && t[0] == '$') {
    t.remove_prefix(1);
  } else {
    if (t.empty()) return std::nullopt;
    for (char c : t) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
      // The magnitude may reach 2147483648 so that "-2147483648" parses; the check also keeps the
      // sum from overflowing.
      if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
  }
  // Hexadecimal: up to 32 bits, read as a signed 32-bit number.
  for (char c : t) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
    if (value > 0xFFFFFFFFLL) return std::nullopt;
  }
  // Bits above 0x7FFFFFFF wrap to negative: "$ff000008" is 4278190088, which reads back as
  // -16777208.
  auto bits = static_cast<std::uint32_t>(value);
  // A sign negates in two's complement, so "-$1" gives -1.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
  // A missing key reads as "", which is no number either.
  return ParseInteger(ReadString(section, key, "")).value_or(def);
}

// The default goes in as 1 or 0, so a missing or non-numeric value returns it unchanged.
bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string k = OneLine(Trim(key));
  const std::string text = k + "=" + OneLine(value);
  Section* s = FindSection(section);
  // A new section is appended after every other line of the file, its header naming it as given.
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
    std::string header = "[";
    header += OneLine(section);
    header += ']';
    s->lines.push_back(Line{std::move(header), {}, 0});
  }
  for (Line& l : s->lines) {
    if (!l.key.empty() && SameTextIgnoringCase(l.key, k)) {
      // The text up to and including '=' stays and only the value is replaced: "languageused = 2"
      // becomes "languageused =5".
      l = MakeLine(l.text.substr(0, l.valueAt) + OneLine(value));
      return;
    }
  }
  // New keys go after the last non-empty line of the section, so a blank
  // line that separates it from the next section stays where it is.
  auto at = s->lines.end();
  while (at != s->lines.begin() + 1 && Trim(std::prev(at)->text).empty()) --at;
  // The walk stops at the header, lines[0], so a new key always lands after it; with [header, key,
  // blank], the key goes before the blank.
  s->lines.insert(at, MakeLine(text));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::ToText() const {
  const char* eol = crlf_ ? "\r\n" : "\n";
  std::string out;
  // Every line, the last included, gets an ending, so text without a final line break gains one.
  for (const Line& l : preamble_) out += l.text + eol;
  for (const Section& s : sections_)
    for (const Line& l : s.lines) out += l.text + eol;
  return out;
}

bool TIniFile::UpdateFile(std::string* error) const {
  if (path_.empty()) {
    if (error) *error = "no file name";
    return false;
  }
  return WriteFileReplacing(path_, ToText(), error);
}

}  // namespace vespera
