#include "scripts/model/RebuiltScriptCheck.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/text/HexText.h"
#include "base/text/TextLines.h"
#include "scripts/model/ZetraLineMeaning.h"

namespace vespera {

namespace {

constexpr const char* kMark = "//#Refused ";
constexpr const char* kStamp = "// Zetra ";

// The lines of a block that tell what its code does: the "#CRC32" line of the bytes decompiled
// and the refusal mark aside. Lines compare with their texts by their bytes (BytesForm); Meant
// holds each as C reads it (ZetraLineMeaning: numbers by value, parentheses that group nothing
// dropped), by which the user's text lines up with the decompile; Shown keeps each as written,
// for the messages.
struct Text {
  std::vector<std::string> Lines;
  std::vector<std::string> Meant;
  std::vector<std::string> Shown;
  std::vector<std::size_t> From;  // the line of the block each came from
};

// A line without the note Zetra writes after a statement ("//#" and a text, outside strings):
// a comment that compiles to nothing, and one whose text may follow the code around it (a method
// start names the panel's element, or warns, by the instruction after it). A string of Zetra's
// source runs to the next double quote: a backslash in it ends nothing and hides nothing.
std::string WithoutNote(const std::string& line) {
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (c == '"') quoted = !quoted;
    if (quoted || c != '/' || k + 1 >= line.size() || line[k + 1] != '/') continue;
    // A line that is a comment and nothing else stays as it is.
    if (k + 2 >= line.size() || line[k + 2] != '#' || line.find_first_not_of(" \t") == k) return line;
    return TrimmedEnd(line.substr(0, k));
  }
  return line;
}

// `line` indented by its depth in the block's braces, a tab a step: the place a statement stands
// in as the braces say, the way the decompile indents it, however the user indented it (tabs,
// blanks, none). `depth`: the braces open before the line, and after it once it is read. Braces
// in texts and comments do not count; the "}" that begin a line close before it.
std::string AtItsDepth(const std::string& line, int& depth) {
  const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
  int leading = 0, change = 0;
  bool text = false, first = true;
  for (std::size_t k = start; k < line.size(); ++k) {
    const char c = line[k];
    if (c == '"') text = !text;
    if (text) continue;
    if (c == '/' && k + 1 < line.size() && line[k + 1] == '/') break;
    if (c == '}') {
      --change;
      if (first) ++leading;
    } else if (c == '{') {
      ++change;
    }
    if (c != '}' && c != ' ' && c != '\t') first = false;
  }
  const int at = std::max(depth - leading, 0);
  depth = std::max(depth + change, 0);
  return std::string(static_cast<std::size_t>(at), '\t') + line.substr(start);
}

// Bytes in one form: every byte below the blank, a backslash, a double quote and 0x7F and above
// as "\xHH", any other as itself.
std::string OneForm(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\' || c == '"')
      out += "\\x" + UpperHexText(byte, 2);
    else
      out += c;
  }
  return out;
}

// A line with its texts by their bytes: a string of the source and a comment's text (not a
// note's) each in one form, however Zetra's escapes or the bytes themselves write it. Blanks at
// the line's end count only in a comment's text, which holds them.
std::string BytesForm(const std::string& line) {
  std::string out;
  for (std::size_t k = 0; k < line.size();) {
    if (line[k] == '"') {
      const std::size_t close = line.find('"', k + 1);
      if (close == std::string::npos) {
        out += line.substr(k);
        break;
      }
      out += '"' + OneForm(ZetraTextBytes(std::string_view(line).substr(k + 1, close - k - 1))) + '"';
      k = close + 1;
    } else if (line.compare(k, 2, "//") == 0 && line.compare(k, 3, "//#") != 0) {
      std::string_view text = std::string_view(line).substr(k + 2);
      if (text.ends_with('\r')) text.remove_suffix(1);
      return out + "//" + OneForm(ZetraTextBytes(text));
    } else if (line.compare(k, 2, "//") == 0) {
      out += line.substr(k);
      break;
    } else {
      out += line[k++];
    }
  }
  return TrimmedEnd(out);
}

Text Telling(const std::vector<std::string>& block) {
  Text out;
  int depth = 0;
  for (std::size_t k = 0; k < block.size(); ++k) {
    const std::string line = WithoutNote(block[k]);
    std::string placed = AtItsDepth(BytesForm(line), depth);
    if (line.starts_with("#CRC32") || line.starts_with(kMark)) continue;
    out.Meant.push_back(ZetraLineMeaning(placed));
    out.Lines.push_back(std::move(placed));
    out.Shown.push_back(TrimmedEnd(line));
    out.From.push_back(k);
  }
  return out;
}

// How `b` is made from `a`, line by line: which line of `b` each line of `a` stays as (-1: it
// went), and the lines `b` puts before each line of `a` (gap a.size(): at the end). Not Aligned:
// the middles were too long to line up, and every line of them counts as gone and come anew.
struct Edits {
  std::vector<long> Kept;
  std::vector<std::vector<std::size_t>> Inserted;
  bool Aligned = true;
};

Edits Diff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  Edits e;
  e.Kept.assign(a.size(), -1);
  e.Inserted.assign(a.size() + 1, {});
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) {
    e.Kept[head] = static_cast<long>(head);
    ++head;
  }
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    e.Kept[a.size() - 1 - tail] = static_cast<long>(b.size() - 1 - tail);
    ++tail;
  }
  const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
  auto insertRest = [&](std::size_t from, std::size_t to, std::size_t gap) {
    for (std::size_t j = from; j < to; ++j) e.Inserted[gap].push_back(j);
  };
  if (n == 0 || m == 0 || n * m > (std::size_t{1} << 24)) {
    // Nothing in common in the middle (or too long to align): its lines went and came anew.
    e.Aligned = n == 0 || m == 0;
    insertRest(head, head + m, head);
    return e;
  }
  // The longest common subsequence of the middles, from their ends.
  std::vector<std::uint32_t> table((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  std::size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (a[head + i] == b[head + j]) {
      e.Kept[head + i] = static_cast<long>(head + j);
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      e.Inserted[head + i].push_back(head + j);
      ++j;
    }
  }
  insertRest(head + j, head + m, head + i);
  return e;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A quoted name whose opening quote is at `at`: the bytes up to the closing quote, with the
// escapes of the listing words ("\\", "\"", "\n", "\r", "\t", "\xHH") read back when `escapes`
// (a "#Module" line), as they stand otherwise (a "#Script" line, whose name is a string of the
// source). `at` ends after the closing quote; nullopt when there is none.
std::optional<std::string> QuotedName(std::string_view line, std::size_t& at, bool escapes) {
  std::string name;
  for (++at; at < line.size();) {
    const char c = line[at++];
    if (c == '"') return name;
    if (!escapes || c != '\\' || at >= line.size()) {
      name += c;
      continue;
    }
    const char e = line[at++];
    switch (e) {
      case 'n': name += '\n'; break;
      case 'r': name += '\r'; break;
      case 't': name += '\t'; break;
      case 'x': {
        const int high = at < line.size() ? HexDigit(line[at]) : -1;
        const int low = at + 1 < line.size() ? HexDigit(line[at + 1]) : -1;
        if (high < 0 || low < 0) {
          name += "\\x";
        } else {
          name += static_cast<char>(high * 16 + low);
          at += 2;
        }
        break;
      }
      default: name += e;
    }
  }
  return std::nullopt;
}

// The script named by a "#Script" line: "#Script NAME(" or, for a name that is no plain word of
// the source (a blank, an operator), "#Script \"NAME\"(".
std::optional<std::string> ScriptLineName(std::string_view line) {
  constexpr std::string_view kKey = "#Script ";
  if (!line.starts_with(kKey)) return std::nullopt;
  std::size_t at = kKey.size();
  if (at < line.size() && line[at] == '"') {
    std::optional<std::string> name = QuotedName(line, at, false);
    if (!name || at >= line.size() || line[at] != '(') return std::nullopt;
    return name;
  }
  const std::size_t open = line.find('(', at);
  if (open == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(at, open - at));
}

// The module named by a "#Module" line: the word after the key, quoted when it is no plain word.
std::optional<std::string> ModuleLineName(const std::string& line) {
  constexpr std::string_view kKey = "#Module ";
  const std::string text = TrimmedEnd(line);
  if (!std::string_view(text).starts_with(kKey)) return std::nullopt;
  std::size_t at = kKey.size();
  if (at < text.size() && text[at] == '"') {
    std::optional<std::string> name = ReadQuotedListingWord(text, at);
    if (!name || at != text.size()) return std::nullopt;
    return name;
  }
  return text.substr(at);
}

std::string Offset(std::size_t offset) { return "0x" + UpperHexText(static_cast<std::uint32_t>(offset), 4); }

std::string FirstDifference(const ScriptComparison& c) {
  if (c.InHeader) return "its class lines change (\"" + c.Old + "\" becomes \"" + c.New + "\")";
  return "instruction " + std::to_string(c.Instruction) + " at code offset " + Offset(c.Offset) + " (\"" + c.Old +
         "\" becomes \"" + c.New + "\")";
}

}  // namespace

std::string ZetraTextBytes(std::string_view written) {
  std::string bytes;
  for (std::size_t k = 0; k < written.size(); ++k) {
    const char c = written[k];
    if (c != '\\' || k + 1 >= written.size()) {
      bytes += c;
    } else if (written[k + 1] == 'n' || written[k + 1] == 'f') {
      bytes += written[++k] == 'n' ? '\n' : '>';
    } else if (k + 4 < written.size() && written[k + 1] == '0' && written[k + 2] == 'x' &&
               HexDigit(written[k + 3]) >= 0 && HexDigit(written[k + 4]) >= 0) {
      bytes += static_cast<char>(HexDigit(written[k + 3]) * 16 + HexDigit(written[k + 4]));
      k += 4;
    } else {
      bytes += c;  // the backslash, and the character after it, each for itself
      bytes += written[++k];
    }
  }
  return bytes;
}

std::optional<std::string> ReadQuotedListingWord(std::string_view line, std::size_t& at) {
  return QuotedName(line, at, true);
}

std::vector<std::string> ZetraSourceBlock(const std::vector<std::string>& listing, const std::string& module,
                                          const std::string& file) {
  for (std::size_t k = 0; k < listing.size(); ++k) {
    if (ScriptLineName(listing[k]) != file) continue;
    std::size_t end = k;
    while (end < listing.size() && !listing[end].starts_with("} // End")) ++end;
    if (end == listing.size()) return {};
    std::vector<std::string> block(listing.begin() + static_cast<std::ptrdiff_t>(k),
                                   listing.begin() + static_cast<std::ptrdiff_t>(end + 1));
    if (module.empty()) return block;
    for (const std::string& line : block)
      if (ModuleLineName(line) == module) return block;
  }
  return {};
}

std::string CheckCompiledText(const std::vector<std::string>& decompiled, const std::vector<std::string>& compiled,
                              const std::string& module, const std::string& file, int* atLine) {
  if (atLine) *atLine = 1;
  const std::vector<std::string> block = ZetraSourceBlock(compiled, module, file);
  if (block.empty())
    return "the text holds no source of the script " + file + " (its lines from \"#Script " + file +
           "(\" to \"} // End\"), so nothing of it would be compiled";
  // Where the block stands in each text, and the lines around it: blank ones aside, and the
  // stamp Zetra ends every listing with ("// Zetra 3.0" and the time of the run).
  auto around = [&](const std::vector<std::string>& text, const std::vector<std::string>& own) {
    std::vector<std::size_t> lines;
    std::size_t start = text.size();
    for (std::size_t k = 0; k + own.size() <= text.size() && !own.empty(); ++k)
      if (std::equal(own.begin(), own.end(), text.begin() + static_cast<std::ptrdiff_t>(k))) {
        start = k;
        break;
      }
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (k >= start && k < start + own.size()) continue;
      const std::string line = TrimmedEnd(text[k]);
      if (line.find_first_not_of(" \t") != std::string::npos && !line.starts_with(kStamp)) lines.push_back(k);
    }
    return lines;
  };
  const std::vector<std::string> shown = ZetraSourceBlock(decompiled, module, file);
  const std::vector<std::size_t> outside = around(compiled, block), before = around(decompiled, shown);
  for (std::size_t k = 0; k < outside.size(); ++k) {
    const std::string& line = compiled[outside[k]];
    const std::string shownLine = Trimmed(line);  // a line not blank
    const bool script = shownLine.starts_with("#Script");
    if (!script && k < before.size() && TrimmedEnd(line) == TrimmedEnd(decompiled[before[k]])) continue;
    if (atLine) *atLine = static_cast<int>(outside[k] + 1);
    return "line " + std::to_string(outside[k] + 1) + ", \"" + shownLine + "\", stands outside the source of " +
           "the script " + file + (script ? " (a second script)" : "") + ", which alone is compiled and stored";
  }
  if (outside.size() < before.size())
    return "the lines around the source of the script " + file + " were taken out (\"" +
           TrimmedEnd(decompiled[before[outside.size()]]) + "\")";
  return {};
}

std::string ZetraRefusal(const std::vector<std::string>& block) {
  for (const std::string& line : block)
    if (line.starts_with(kMark)) {
      // "//#Refused %08X %s"
      const std::size_t reason = line.find(' ', std::char_traits<char>::length(kMark));
      return TrimmedEnd(reason == std::string::npos ? line.substr(std::char_traits<char>::length(kMark))
                                                 : line.substr(reason + 1));
    }
  return {};
}

StoreCheck CheckRebuiltScript(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> fresh,
                              const ZetraSourceBlocks& blocks) {
  StoreCheck out;
  const ScriptComparison bytes = CompareCompiledScripts(stored, fresh);
  out.Match = bytes.Match;
  if (bytes.Match != ScriptMatch::Different) return out;
  auto refuse = [&](const std::string& why) {
    out.Ok = false;
    out.Message = why + "; the first instruction that would change is " + FirstDifference(bytes) + ".";
    return out;
  };
  if (blocks.Decompiled.empty()) return refuse("there is no decompiled source of the script to check it against");
  if (const std::string why = ZetraRefusal(blocks.Decompiled); !why.empty())
    return refuse("Zetra's decompile refused its source (" + why + "), so it is never taken back from it");
  const Text d = Telling(blocks.Decompiled), c = Telling(blocks.Compiled);
  if (blocks.ClassesKept && d.Meant == c.Meant)
    return refuse(d.Lines == c.Lines ? "its source was not edited, yet the script comes back changed"
                                     : "its source was only spelled otherwise (the same numbers, the same "
                                       "statements), yet the script comes back changed");
  if (blocks.Rebuilt.empty()) return refuse("the rebuilt script was not decompiled, so what it does is not known");
  if (const std::string why = ZetraRefusal(blocks.Rebuilt); !why.empty())
    return refuse("the rebuilt script's own source does not give its code back (" + why + ")");
  const Text r = Telling(blocks.Rebuilt);
  // The user's text lines up with the decompile by what its lines mean, however they are spelled,
  // and so does the rebuilt script's decompile, which spells them as the first one did.
  const Edits edited = Diff(d.Meant, c.Meant), rebuilt = Diff(d.Meant, r.Meant);
  // Lines that could not be lined up would all count as edited, and pass whatever they became.
  if (!edited.Aligned || !rebuilt.Aligned)
    return refuse("its source is too long to line up the edited statements with the rebuilt script's");
  auto editedAt = [&](std::size_t line) { return line < d.Lines.size() && edited.Kept[line] < 0; };
  for (std::size_t gap = 0; gap <= d.Lines.size(); ++gap) {
    if (!rebuilt.Inserted[gap].empty() && edited.Inserted[gap].empty() && !editedAt(gap) &&
        !(gap > 0 && editedAt(gap - 1))) {
      const std::string where = gap < d.Lines.size() ? "before \"" + d.Shown[gap] + "\"" : "at its end";
      return refuse("the rebuilt script reads back with \"" + r.Shown[rebuilt.Inserted[gap].front()] + "\" " + where +
                    ", where the source was not edited");
    }
    // A statement nobody edited comes back as it was decompiled, byte for byte.
    const bool kept = gap < d.Lines.size() && rebuilt.Kept[gap] >= 0 &&
                      r.Lines[static_cast<std::size_t>(rebuilt.Kept[gap])] == d.Lines[gap];
    if (gap < d.Lines.size() && !kept && !editedAt(gap))
      return refuse("the rebuilt script changes the statement \"" + d.Shown[gap] + "\" (line " +
                    std::to_string(d.From[gap] + 1) + " of its block), which was not edited");
  }
  return out;
}

}  // namespace vespera
