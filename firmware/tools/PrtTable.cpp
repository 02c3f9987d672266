/*
 * Reads, lists, exports and rebuilds a binary procedure table: a big-endian header, section names
 * and bounds, a name tree whose nodes are groups or procedures, and per-procedure offsets into a
 * shared area of parameter type lists. PrtReader walks the bytes and fills a PrtTable, rebuilding
 * each full name from the group labels on its path. PrtRows and ExportPrtText render that table as
 * list rows or as fixed-column text. BuildPrtFromText parses the column layout the export writes,
 * checks it, and lays the bytes out again. Each failure leaves one message in `error` and returns
 * nullopt.
 */
#include "firmware/tools/PrtTable.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/tables/VariableTypes.h"
#include "base/text/HexText.h"
#include "base/text/TextLines.h"
#include "firmware/bytes/ByteHelpers.h"

namespace vespera {

namespace {

// The header is five big-endian 16-bit words: section count, procedure count, tree length,
// block-area length and a last word kept as End.
constexpr std::size_t kHeaderBytes = 10;
constexpr std::uint32_t kMaxTreeBytes = 0x8000;     // child offsets are 15-bit
constexpr std::uint32_t kMaxBlockBytes = 0xFFFF;    // 0xFFFF itself means "no block"
constexpr std::size_t kMaxEntries = kMaxTreeBytes;  // every node takes at least one byte
constexpr std::size_t kTypeColumns = 36;            // the type codes of an entry line, columns 55-90

// A code at or past the end of HdlParamTypeNames gives an empty string instead of failing.
std::string TypeName(std::uint8_t code) {
  return code < HdlParamTypeNames.size() ? HdlParamTypeNames[code] : std::string();
}

// ---- Reading ----

class PrtReader {
 public:
  // `error` is held by reference, so every Fail reaches the caller's string.
  PrtReader(std::span<const std::uint8_t> bytes, std::string& error) : b_(bytes), error_(error) {}

  // Only the first failure is kept: outer calls that return false after an inner Fail do not
  // overwrite its more specific message.
  bool Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }
  // Big-endian: bytes 0x12 0x34 give 0x1234. A read past the end fails instead of touching bytes
  // outside the span.
  bool U16(std::size_t at, std::uint16_t& v) {
    if (at + 2 > b_.size()) return Fail("the file ends inside its tables");
    v = static_cast<std::uint16_t>((b_[at] << 8) | b_[at + 1]);
    return true;
  }

  // Reads the child list at `listPos` (relative to the tree) one level deeper
  // than `level`; `end` becomes the end of its last child's subtree.
  bool ReadTrie(std::size_t listPos, int level, std::uint32_t& end) {
    // This limit also bounds the recursion depth and the index into prefixes_.
    if (level >= kPrtMaxLevels) return Fail("the name tree is deeper than 10 levels");
    std::vector<std::uint16_t> children;
    // A child list is a run of words with the top bit set, each a 15-bit offset from the tree
    // start. The first word without that bit ends the list; in a built file that is the first byte
    // of the next node's label.
    for (std::size_t p = listPos;; p += 2) {
      // Counting every list word and label byte against workLimit_ stops lists that point back
      // into each other from looping or growing without bound.
      if (++work_ > workLimit_) return Fail("the name tree refers to its own nodes over and over");
      std::uint16_t w = 0;
      if (!U16(treeStart_ + p, w)) return false;
      if (!(w & 0x8000)) break;
      children.push_back(w & 0x7FFF);
    }
    // The builder refuses childless groups too, so a built table always passes here.
    if (children.empty()) return Fail("a group of the name tree has no children");
    for (std::uint16_t child : children) {
      if (entries_->size() >= kMaxEntries) return Fail("the name tree has more nodes than it can hold");
      std::size_t p = treeStart_ + child;
      if (p >= b_.size()) return Fail("a child offset of the name tree lies outside the file");
      std::string label;
      // A label runs up to a zero byte (a procedure number follows) or a top-bit byte (the node's
      // own child list starts there).
      while (true) {
        if (p >= b_.size()) return Fail("a name of the tree runs past the end of the file");
        const std::uint8_t c = b_[p];
        if (c == 0 || (c & 0x80)) break;
        if (++work_ > workLimit_) return Fail("the name tree refers to its own nodes over and over");
        label.push_back(static_cast<char>(c));
        ++p;
      }
      std::string prefix;
      // The full name is the labels of the enclosing groups, outermost first, then this label:
      // group "Sys" holding group "Io" holding "Read" gives "SysIoRead".
      for (int l = 0; l < level; ++l) prefix += prefixes_[static_cast<std::size_t>(l)];
      PrtNameEntry e;
      e.Level = level;
      // A procedure node is its label, a zero byte and a big-endian number, so it takes the label
      // length plus 3 bytes.
      if (b_[p] == 0) {
        std::uint16_t number = 0;
        if (!U16(p + 1, number)) return false;
        if (number >= numProcs_) return Fail("a procedure number is not below the number of procedures");
        e.Kind = 'E';
        e.Name = prefix + label;
        e.Number = number;
        e.Id = UpperHexText(number, 4);
        entries_->push_back(std::move(e));
        // After the walk `end` holds the end of the last procedure visited, which Read takes as
        // the end of the tree.
        end = static_cast<std::uint32_t>(p + 3 - treeStart_);
      } else {
        // The group's label stays in prefixes_[level] while its subtree is read, then is cleared
        // so its siblings do not inherit it.
        prefixes_[static_cast<std::size_t>(level)] = label;
        e.Kind = 'G';
        e.Name = prefix + label;
        e.Id = "FFFF";
        entries_->push_back(std::move(e));
        // The child list begins at the top-bit byte that ended the label, so p - treeStart_ is its
        // tree offset.
        if (!ReadTrie(p - treeStart_, level + 1, end)) return false;
        prefixes_[static_cast<std::size_t>(level)].clear();
      }
    }
    return true;
  }

  std::optional<PrtTable> Read() {
    PrtTable t;
    // The raw bytes are kept beside the parsed parts so that SaveAs can write them unchanged.
    t.Bytes.assign(b_.begin(), b_.end());
    if (b_.size() < kHeaderBytes) {
      Fail("the file is shorter than its header");
      return std::nullopt;
    }
    // These reads cannot fail: the size check above guarantees the ten header bytes.
    U16(0, t.NumSections);
    U16(2, t.NumProcs);
    U16(4, t.TreeLen);
    U16(6, t.BlocksLen);
    U16(8, t.End);
    numProcs_ = t.NumProcs;

    // Section names: LF between them, NUL after the last.
    std::vector<std::string> names(1);
    // names starts with one empty name that takes the first bytes; each LF opens the next, so
    // "A\nB" followed by a zero byte gives "A" and "B".
    std::size_t p = kHeaderBytes;
    for (;; ++p) {
      if (p >= b_.size()) {
        Fail("the section names run past the end of the file");
        return std::nullopt;
      }
      if (b_[p] == 0) break;
      if (b_[p] == '\n')
        names.emplace_back();
      else
        names.back().push_back(static_cast<char>(b_[p]));
    }
    ++p;
    // Surplus names are accepted and ignored; too few fail, because each section needs one.
    if (names.size() < t.NumSections) {
      Fail("the file names fewer sections than it holds");
      return std::nullopt;
    }
    p += 2;  // reserved word
    for (std::uint16_t s = 0; s < t.NumSections; ++s, p += 2) {
      PrtSection section{names[s], 0};
      if (!U16(p, section.Bound)) return std::nullopt;
      t.Sections.push_back(std::move(section));
    }

    // The tree starts right after the section bounds, and every node offset counts from here.
    treeStart_ = p;
    entries_ = &t.Entries;
    std::uint32_t treeEnd = 0;
    // TreeLen from the header is not used to find the tree's end; the walk's own end is.
    if (!ReadTrie(0, 0, treeEnd)) return std::nullopt;

    // After the tree come one 16-bit block offset per procedure, in procedure-number order, then
    // BlocksLen bytes of blocks.
    const std::size_t offsets = treeStart_ + treeEnd;
    const std::size_t blocks = offsets + 2 * static_cast<std::size_t>(t.NumProcs);
    if (blocks + t.BlocksLen > b_.size()) {
      Fail("the parameter blocks run past the end of the file");
      return std::nullopt;
    }
    t.BlockOffsetOfProc.resize(t.NumProcs);
    t.BlockOfProc.assign(t.NumProcs, 0);
    // These reads stay in range, because the check above covers the whole offset area.
    for (std::uint16_t n = 0; n < t.NumProcs; ++n) U16(offsets + 2 * n, t.BlockOffsetOfProc[n]);

    // Procedures with equal type lists share one offset, so each distinct offset is read and
    // numbered once.
    std::vector<std::uint16_t> distinct;
    for (std::uint16_t o : t.BlockOffsetOfProc)
      if (o != kPrtNoBlock) distinct.push_back(o);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::map<std::uint16_t, int> numberOf;
    for (std::uint16_t o : distinct) {
      // A block is a count byte and that many type codes and must lie wholly inside the area: with
      // BlocksLen 5 and offset 2, count 2 ends at 5 and passes, count 3 fails.
      if (o >= t.BlocksLen || o + 1u + b_[blocks + o] > t.BlocksLen) {
        Fail("a parameter block lies outside the block area");
        return std::nullopt;
      }
      PrtBlock block;
      const std::uint8_t count = b_[blocks + o];
      block.Types.assign(b_.begin() + static_cast<std::ptrdiff_t>(blocks + o + 1),
                         b_.begin() + static_cast<std::ptrdiff_t>(blocks + o + 1 + count));
      for (std::uint8_t code : block.Types)
        if (code >= HdlParamTypeNames.size()) {
          Fail("a parameter type code has no name");
          return std::nullopt;
        }
      t.Blocks.push_back(std::move(block));
      // Block numbers are 1-based in ascending offset order, leaving 0 in BlockOfProc for a
      // procedure without a block.
      numberOf[o] = static_cast<int>(t.Blocks.size());
    }
    for (std::uint16_t n = 0; n < t.NumProcs; ++n)
      if (t.BlockOffsetOfProc[n] != kPrtNoBlock) t.BlockOfProc[n] = numberOf[t.BlockOffsetOfProc[n]];
    return t;
  }

 private:
  std::span<const std::uint8_t> b_;
  std::string& error_;
  std::size_t treeStart_ = 0;
  std::uint16_t numProcs_ = 0;
  std::vector<PrtNameEntry>* entries_ = nullptr;
  std::string prefixes_[kPrtMaxLevels];
  // A tree read once touches each of its bytes about once; one whose nodes
  // are shared by many lists stops here.
  std::size_t work_ = 0;
  // b_ is declared before this member, so it is already set when the limit is computed.
  std::size_t workLimit_ = 4 * b_.size() + 64;
};

// ---- Text form ----

std::string PadOrCut(std::string s, std::size_t width) {
  // A short string is padded with blanks to `width`, a longer one loses its tail, as the fixed
  // columns of the export need.
  s.resize(width, ' ');
  return s;
}

// Only blanks are trimmed; a string of blanks gives an empty string.
std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

// Columns `from`..`to` (1-based, inclusive) of a line; shorter lines give what they have.
std::string_view Columns(std::string_view line, std::size_t from, std::size_t to) {
  // Columns("abcdef", 2, 4) is "bcd" and Columns("ab", 2, 4) is "b"; a line shorter than `from`
  // gives an empty view.
  if (line.size() < from || to < from) return {};
  return line.substr(from - 1, std::min(line.size(), to) - (from - 1));
}

// A decimal number at the start of `s` (after blanks); nullopt when none or too big.
std::optional<std::uint32_t> LeadingDecimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // The number must start right after the blanks and stops at the first non-digit, so " 42 x"
  // gives 42.
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  std::uint64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    // The 64-bit value is tested after each digit, so it cannot wrap before the test catches it.
    if (v > 0xFFFFFFFF) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// The parsed form of an entry line; its tree label, children and node offset are filled in later
// passes.
struct TextEntry {
  char kind = 'E';
  int level = 0;
  std::string name;
  std::string label;
  std::uint32_t id = 0;
  std::vector<std::uint8_t> types;
  std::uint32_t offset = 0;   // of its label in the tree
  std::vector<std::size_t> children;
};

// Type lists compared code by code; a list that begins a longer one comes first.
struct TypeListLess {
  // Codes are compared in order, so {1} comes before {1, 2}, which comes before {2}; as a map
  // order this brings equal lists to one key.
  bool operator()(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i]) return a[i] < b[i];
    return a.size() < b.size();
  }
};

// Big-endian like the reader's U16; only the low 16 bits of v are written.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::optional<PrtTable> ReadPrt(std::span<const std::uint8_t> bytes, std::string& error) {
  // Fail writes only into an empty string, so the error is cleared first for this read's message.
  error.clear();
  return PrtReader(bytes, error).Read();
}

std::vector<PrtRow> PrtRows(const PrtTable& table) {
  std::vector<PrtRow> rows;
  for (const PrtNameEntry& e : table.Entries) {
    // Groups give no row; only procedures are listed.
    if (e.Kind != 'E') continue;
    PrtRow r;
    r.Number = e.Number;
    r.Name = e.Name;
    // A procedure belongs to the first section whose bound exceeds its number: bounds 10 and 25
    // put procedure 12 in the second section. A number at or past every bound gets no section
    // name.
    for (const PrtSection& s : table.Sections)
      if (s.Bound > e.Number) {
        r.Section = s.Name;
        break;
      }
    std::string types;
    // BlockOfProc is 1-based with 0 for none, hence block - 1 below.
    const int block = e.Number < table.BlockOfProc.size() ? table.BlockOfProc[e.Number] : 0;
    if (block > 0) {
      bool first = true;
      for (std::uint8_t code : table.Blocks[static_cast<std::size_t>(block - 1)].Types) {
        types += (first ? "" : " ") + TypeName(code);
        first = false;
      }
    }
    r.Function = e.Name + "(" + types + ")";
    rows.push_back(std::move(r));
  }
  return rows;
}

void SortPrtRows(std::vector<PrtRow>& rows, int column) {
  // Column 2 sorts by name and every other value by number; stable_sort keeps the earlier order
  // among equal keys.
  if (column == 2)
    std::stable_sort(rows.begin(), rows.end(), [](const PrtRow& a, const PrtRow& b) { return a.Name < b.Name; });
  else
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PrtRow& a, const PrtRow& b) { return a.Number < b.Number; });
}

std::string ExportPrtText(const PrtTable& table) {
  std::string out;
  auto line = [&out](const std::string& s) { out += s + "\r\n"; };
  line("[HEADER]");
  // Each value starts at column 13, after the 12-character label, where the builder reads it.
  line(" Num Sez. = " + std::to_string(table.NumSections));
  line(" Num Proc = " + std::to_string(table.NumProcs));
  line(" Tree Len = " + std::to_string(table.TreeLen));
  line(" Blks Len = " + std::to_string(table.BlocksLen));
  line(" End      = " + std::to_string(table.End));
  line("[SECTIONS DESCRIPTOR]");
  for (const PrtSection& s : table.Sections)
    line(" Name Sect = " + PadOrCut(s.Name, 20) + " > Dim = " + std::to_string(s.Bound));
  // The second heading opens the entry lines; the builder skips the one line after the sections
  // without reading it.
  line("[SECTIONS DESCRIPTOR]");
  int number = 0;
  for (const PrtNameEntry& e : table.Entries) {
    char head[16];
    // Columns 1-10: a blank, the running number in 2-6, the kind in 7, a blank, the level digit in
    // 9 and a blank.
    std::snprintf(head, sizeof head, " %5d%c %d ", ++number, e.Kind, e.Level);
    std::string l = head;
    // Level dots and name fill columns 11-44, padded with dots; a longer name is written whole and
    // shifts the columns after it.
    std::string name = std::string(static_cast<std::size_t>(e.Level), '.') + e.Name;
    if (name.size() < kPrtNameColumns) name.resize(kPrtNameColumns, '.');
    l += name;
    if (e.Kind == 'E') {
      // A procedure's four hexadecimal digits fill columns 45-48; a group line ends with its name.
      l += e.Id;
      const int block = e.Number < table.BlockOfProc.size() ? table.BlockOfProc[e.Number] : 0;
      if (block > 0) {
        const PrtBlock& b = table.Blocks[static_cast<std::size_t>(block - 1)];
        char count[16];
        // Columns 49-54 hold " [", the count in 51-52, and "] ".
        std::snprintf(count, sizeof count, " [%2d] ", static_cast<int>(b.Types.size()));
        l += count;
        std::string codes, names;
        for (std::uint8_t code : b.Types) {
          codes += "  " + std::to_string(code);
          names += "  " + TypeName(code);
        }
        // The codes, two blanks before each, fill columns 55-90 and are cut past there; the names
        // follow unpadded and the builder ignores them.
        l += PadOrCut(codes, kTypeColumns) + names;
      }
    }
    line(l);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> BuildPrtFromText(std::string_view text, std::string& error) {
  error.clear();
  auto fail = [&error](std::string what) -> std::optional<std::vector<std::uint8_t>> {
    error = std::move(what);
    return std::nullopt;
  };
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() < 7) return fail("the text has no complete header");
  std::uint32_t header[5];
  for (int i = 0; i < 5; ++i) {
    const auto v = LeadingDecimal(Columns(lines[static_cast<std::size_t>(i + 1)], 13, 200));
    if (!v || *v > 0xFFFF) return fail("header line " + std::to_string(i + 2) + " holds no number up to 65535");
    header[i] = *v;
  }
  // Only the section count and End come from the header; the procedure count and both lengths are
  // recomputed from the entries.
  const std::uint32_t numSections = header[0];
  if (numSections == 0) return fail("the text names no sections");
  // The line after the last section is the entry heading, hence 8 rather than 7.
  if (lines.size() < 8 + numSections) return fail("the text has fewer section lines than sections");

  std::vector<PrtSection> sections;
  for (std::uint32_t s = 0; s < numSections; ++s) {
    const std::string& l = lines[7 + s];
    // The bound follows " > Dim = " in columns 34-42, where the export puts
    // it behind the padded name (which may hold those characters itself);
    // a line whose name was not padded has it nearer.
    constexpr std::string_view kDim = " > Dim = ";
    const auto dim = l.size() >= 33 + kDim.size() && std::string_view(l).substr(33, kDim.size()) == kDim
                         ? std::size_t{33}
                         : l.find(kDim);
    // dim + 9 skips the nine characters of " > Dim = " to the number.
    const auto bound = dim == std::string::npos ? std::nullopt : LeadingDecimal(std::string_view(l).substr(dim + 9));
    if (!bound || *bound > 0xFFFF) return fail("section line " + std::to_string(s + 1) + " has no bound");
    // The name stands in columns 14 to 33, or up to the bound's " > Dim = "
    // in a line whose name was not padded to its columns (none when that
    // stands before column 14).
    std::string name = Trim(Columns(l, 14, std::min<std::size_t>(33, dim)));
    // The file ends each name with a line feed (the last with a zero byte).
    if (name.find_first_of(std::string_view("\0\n", 2)) != std::string::npos)
      return fail("section line " + std::to_string(s + 1) + " has a character a name cannot hold");
    // The text's bounds are kept except the last, which is replaced by the procedure count before
    // writing.
    sections.push_back({std::move(name), static_cast<std::uint16_t>(*bound)});
  }

  // Entry lines.
  std::vector<TextEntry> entries;
  // Lines that do not start with a blank, such as headings or empty lines, are not entries.
  for (std::size_t i = 8 + numSections; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty() || l[0] != ' ') continue;
    const std::string where = "line " + std::to_string(i + 1);
    TextEntry e;
    // Kind in column 7 and level digit in column 9, where the export's prefix puts them.
    e.kind = l.size() >= 7 ? l[6] : ' ';
    if (e.kind != 'E' && e.kind != 'G') return fail(where + " is neither a procedure (E) nor a group (G)");
    if (l.size() < 9 || l[8] < '0' || l[8] > '9') return fail(where + " has no level digit");
    e.level = l[8] - '0';
    std::string name(Columns(l, 10, 44));
    // Dots become blanks and are trimmed, removing the level dots and the dot padding the export
    // adds.
    std::replace(name.begin(), name.end(), '.', ' ');
    e.name = Trim(name);
    // The export puts the level dots and the name in columns 11-44; a longer
    // one would push the number out of its columns.
    if (static_cast<std::size_t>(e.level) + e.name.size() > kPrtNameColumns)
      return fail(where + " has a name that does not fit columns 11-44 with its level dots");
    if (e.kind == 'E') {
      const std::string id = Trim(Columns(l, 45, 48));
      // The procedure number comes from columns 45-48 as hexadecimal; a negative result from
      // HexToInt or one above 0xFFFF is refused.
      const std::int64_t v = HexToInt(id);
      if (v < 0 || v > 0xFFFF) return fail(where + " has no hexadecimal procedure number");
      e.id = static_cast<std::uint32_t>(v);
      // Count and type codes are read only when an id was present.
      if (!id.empty()) {
        // The count stands in columns 51-52, inside the brackets; a blank count means no
        // parameters.
        const std::string countText = Trim(Columns(l, 51, 52));
        std::uint32_t count = 0;
        if (!countText.empty()) {
          const auto c = LeadingDecimal(countText);
          if (!c) return fail(where + " has no parameter count");
          count = *c;
        }
        // The type field, columns 54 to 90: decimal numbers between blanks.
        std::vector<std::uint32_t> codes;
        const std::string_view field = Columns(l, 54, 90);
        for (std::size_t p = 0; p < field.size();) {
          if (field[p] == ' ') {
            ++p;
            continue;
          }
          std::size_t q = p;
          while (q < field.size() && field[q] != ' ') ++q;
          const std::string_view token = field.substr(p, q - p);
          const auto code = LeadingDecimal(token);
          if (!code || token.size() > 3 || token.find_first_not_of("0123456789") != std::string_view::npos) return fail(where + " has a type code that is not a number");
          // At most ten codes are kept; the count decides how many are used, and a missing one
          // becomes 0.
          if (codes.size() < 10) codes.push_back(*code);
          p = q;
        }
        std::size_t width = 0;
        // Count 3 with codes "5 12" gives types 5, 12, 0 and a width of 3 + 4 + 3 = 10 columns.
        for (std::uint32_t k = 0; k < count; ++k) {
          const std::uint32_t code = k < codes.size() ? codes[k] : 0;
          if (code >= HdlParamTypeNames.size()) return fail(where + " has a type code without a name");
          e.types.push_back(static_cast<std::uint8_t>(code));
          width += 2 + std::to_string(code).size();
        }
        // The export writes the codes into columns 55-90 and cuts what does
        // not fit: a list it would cut could not be read back as it is.
        if (width > kTypeColumns) return fail(where + " has more type codes than columns 55-90 hold");
      }
    }
    entries.push_back(std::move(e));
  }

  // Parents, labels and child lists.
  std::vector<std::size_t> rootChildren;
  // groupAt[l] holds the latest group at level l; each entry clears its own level and deeper, so a
  // later entry cannot join a group that has ended.
  std::vector<std::size_t> groupAt(kPrtMaxLevels, SIZE_MAX);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TextEntry& e = entries[i];
    const std::string where = "entry " + std::to_string(i + 1) + " (" + e.name + ")";
    for (int l = e.level; l < kPrtMaxLevels; ++l) groupAt[static_cast<std::size_t>(l)] = SIZE_MAX;
    if (e.level == 0) {
      e.label = e.name;
      rootChildren.push_back(i);
    } else {
      // Group "Sys" at level 0 followed by "SysRead" at level 1 gives parent Sys and label "Read";
      // the reader joins them back into "SysRead".
      const std::size_t parent = groupAt[static_cast<std::size_t>(e.level - 1)];
      if (parent == SIZE_MAX) return fail(where + " has no group one level above it");
      const std::string& prefix = entries[parent].name;
      if (e.name.compare(0, prefix.size(), prefix) != 0) return fail(where + " does not continue its group's name");
      e.label = e.name.substr(prefix.size());
      entries[parent].children.push_back(i);
    }
    // Labels are written raw into the tree, where a zero byte or a top-bit byte would end them
    // early for the reader.
    for (char c : e.label)
      if (c == 0 || (static_cast<std::uint8_t>(c) & 0x80)) return fail(where + " has a character a name cannot hold");
    if (e.kind == 'G') {
      // An empty group label would make the node start with a top-bit word, which the reader would
      // take as one more child of the list before it.
      if (e.label.empty()) return fail(where + " is a group without a name of its own");
      groupAt[static_cast<std::size_t>(e.level)] = i;
    }
  }
  // Each group needs a child, because the reader fails on an empty child list.
  for (const TextEntry& e : entries)
    if (e.kind == 'G' && e.children.empty()) return fail("the group " + e.name + " has no procedures");
  if (rootChildren.empty()) return fail("the text lists no procedures");

  // Procedure numbers 0 .. n - 1, each once.
  std::vector<const TextEntry*> procs;
  for (const TextEntry& e : entries)
    if (e.kind == 'E') procs.push_back(&e);
  if (procs.size() > 0xFFFF) return fail("the text lists more procedures than a table holds");
  // Sorting by id and then requiring id n at position n catches gaps and duplicates alike: ids 0,
  // 1, 1 fail at position 2.
  std::stable_sort(procs.begin(), procs.end(), [](const TextEntry* a, const TextEntry* b) { return a->id < b->id; });
  for (std::size_t n = 0; n < procs.size(); ++n)
    if (procs[n]->id != n) return fail("the procedures are not numbered 0 to " + std::to_string(procs.size() - 1) + ", each once");

  // Offsets of the tree nodes.
  std::uint32_t offset = static_cast<std::uint32_t>(2 * rootChildren.size());
  // Nodes are laid out in text order after the root list of 2 bytes per root child; a group takes
  // its label plus 2 bytes per child, a procedure its label plus 3. One group "AB" with "ABc" and
  // "ABd" puts AB at 2, c at 8, d at 12, and the tree length is 16.
  for (TextEntry& e : entries) {
    e.offset = offset;
    offset += static_cast<std::uint32_t>(e.label.size()) +
              (e.kind == 'G' ? 2 * static_cast<std::uint32_t>(e.children.size()) : 3);
    // An offset is stored in 15 bits behind the 0x8000 flag, so each node must start below 0x8000.
    if (e.offset >= kMaxTreeBytes) return fail("the name tree is larger than 15-bit offsets reach");
  }
  const std::uint32_t treeLen = offset;
  if (treeLen > 0xFFFF) return fail("the name tree is larger than 15-bit offsets reach");

  // Parameter blocks: each distinct list once, in ascending order of the lists.
  std::map<std::vector<std::uint8_t>, std::uint32_t, TypeListLess> blockOffset;
  // Equal type lists fall on one key, so procedures with the same parameters share one block.
  for (const TextEntry* p : procs)
    if (!p->types.empty()) blockOffset[p->types] = 0;
  std::vector<std::uint8_t> blockArea;
  for (auto& [types, at] : blockOffset) {
    // Offsets follow the map order: lists {1} and {1, 2} get offsets 0 and 2, and the area is 1 1
    // 2 1 2.
    at = static_cast<std::uint32_t>(blockArea.size());
    // A block must start below 0xFFFF, because that offset value means "no block".
    if (at >= kMaxBlockBytes) return fail("the parameter blocks are larger than 16-bit offsets reach");
    blockArea.push_back(static_cast<std::uint8_t>(types.size()));
    blockArea.insert(blockArea.end(), types.begin(), types.end());
  }
  if (blockArea.size() > 0xFFFF) return fail("the parameter blocks are larger than 16-bit offsets reach");

  std::vector<std::uint8_t> out;
  PutU16(out, numSections);
  PutU16(out, static_cast<std::uint32_t>(procs.size()));
  PutU16(out, treeLen);
  PutU16(out, static_cast<std::uint32_t>(blockArea.size()));
  // End is copied from the text unchanged.
  PutU16(out, header[4]);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    out.insert(out.end(), sections[s].Name.begin(), sections[s].Name.end());
    // The names are joined by LF and the last is followed by a zero byte, as the reader splits
    // them.
    out.push_back(s + 1 == sections.size() ? 0 : '\n');
  }
  // The reserved word that the reader steps over.
  PutU16(out, 0);
  // Forcing the last bound to the procedure count puts every procedure in some section when rows
  // are listed.
  sections.back().Bound = static_cast<std::uint16_t>(procs.size());
  for (const PrtSection& s : sections) PutU16(out, s.Bound);
  // The root child list: each node offset with the top bit set.
  for (std::size_t c : rootChildren) PutU16(out, 0x8000 + entries[c].offset);
  for (const TextEntry& e : entries) {
    out.insert(out.end(), e.label.begin(), e.label.end());
    if (e.kind == 'G') {
      // A group's child list follows its label directly; the top bit of its first word ends the
      // label for the reader.
      for (std::size_t c : e.children) PutU16(out, 0x8000 + entries[c].offset);
    } else {
      // The zero byte ends a procedure's label, and its number follows.
      out.push_back(0);
      PutU16(out, e.id);
    }
  }
  // procs is in id order, so the nth offset word belongs to procedure n, as the reader expects.
  for (const TextEntry* p : procs) PutU16(out, p->types.empty() ? kPrtNoBlock : blockOffset[p->types]);
  out.insert(out.end(), blockArea.begin(), blockArea.end());
  return out;
}

}  // namespace vespera
