// Fuzz target: the procedure-table files (".prt") and their text form.
// Byte 0 picks the reader (even: the file, odd: the text form), the rest is
// the input. Properties:
//   - a file that reads gives its rows (sorted by each column); when the
//     text form can carry its names, that text builds a file that reads to
//     the same rows, and whose text builds it again;
//   - a text that builds gives a file that reads, and whose text builds
//     that file again.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/tools/PrtTable.h"
#include "fuzz/FuzzCheck.h"

namespace {

using namespace vespera;

bool SameRows(const std::vector<PrtRow>& a, const std::vector<PrtRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Number != b[i].Number || a[i].Section != b[i].Section || a[i].Name != b[i].Name ||
        a[i].Function != b[i].Function)
      return false;
  return true;
}

// The text form is in fixed columns: it carries procedure and group names
// of printable characters other than blanks and the dots it pads with,
// that fit their 34 columns with the level dots, and section names of up to
// 20 printable characters without blanks at their ends, the last ending at
// the procedure count.
bool TextFormCarries(const PrtTable& table) {
  for (const PrtNameEntry& e : table.Entries) {
    if (static_cast<std::size_t>(e.Level) + e.Name.size() > kPrtNameColumns) return false;
    for (char c : e.Name)
      if (c <= ' ' || c > '~' || c == '.') return false;
  }
  // The builder makes the last section end at the procedure count.
  if (table.Sections.empty() || table.Sections.back().Bound != table.NumProcs) return false;
  for (const PrtSection& s : table.Sections) {
    if (s.Name.size() > 20 || (!s.Name.empty() && (s.Name.front() == ' ' || s.Name.back() == ' '))) return false;
    for (char c : s.Name)
      if (c < ' ' || c > '~') return false;
  }
  return true;
}

void File(std::span<const std::uint8_t> bytes) {
  std::string error;
  const auto table = ReadPrt(bytes, error);
  if (!table) return;
  std::vector<PrtRow> rows = PrtRows(*table);
  for (int column = 0; column < 3; ++column) SortPrtRows(rows, column);
  if (!TextFormCarries(*table)) return;
  const std::string text = ExportPrtText(*table);
  // A table the text form cannot say (a group without procedures, numbers
  // that are not 0 .. n - 1) is refused by the builder; what it builds must
  // say the same.
  const auto built = BuildPrtFromText(text, error);
  if (!built) return;
  const auto again = ReadPrt(*built, error);
  FUZZ_CHECK(again.has_value(), "a file built from a table's text form does not read");
  FUZZ_CHECK(SameRows(PrtRows(*again), PrtRows(*table)), "a file built from a table's text form has other rows");
  // The builder writes what the text says, not the layout read: an empty
  // type block becomes no block and the block area's other bytes go, so the
  // file is the same from its first build on.
  const auto rebuilt = BuildPrtFromText(ExportPrtText(*again), error);
  FUZZ_CHECK(rebuilt.has_value() && *rebuilt == *built, "a built file's text form builds another file");
}

void Text(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string error;
  const auto built = BuildPrtFromText(text, error);
  if (!built) return;
  const auto table = ReadPrt(*built, error);
  FUZZ_CHECK(table.has_value(), "a file built from a text does not read");
  const auto again = BuildPrtFromText(ExportPrtText(*table), error);
  FUZZ_CHECK(again.has_value(), "the text form of a built file does not build");
  FUZZ_CHECK(*again == *built, "the text form of a built file builds another file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0)
    File(rest);
  else
    Text(rest);
  return 0;
}
