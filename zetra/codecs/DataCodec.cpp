#include "zetra/codecs/DataCodec.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "zetra/codecs/KeyLineReader.h"
#include "zetra/codecs/ListingText.h"
#include "zetra/codecs/ReadBack.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/Letters.h"
#include "zetra/core/ObjectCursor.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/PassTables.h"
#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// clang-format off
constexpr std::array<const char*, 17> kBuiltInRates = {
    "22000", "27195", "27500", "29900", "30000", "28000", "25500", "18056", "20000", "27800", "24500",
    "28120", "17000", "12130", "13400", "26470", "26000"};
constexpr std::array<const char*, 4> kFecNames = {"1/2", "2/3", "3/4", "5/6"};
// clang-format on

constexpr std::size_t kSatelliteRecords = 32;
constexpr std::size_t kSatelliteRecordSize = 32;
constexpr std::size_t kPaletteSize = 64;
constexpr std::size_t kHexLine = 16;

using ByteSpan = std::span<const std::uint8_t>;

unsigned U16At(ByteSpan b, std::size_t at) { return static_cast<unsigned>(b[at] << 8 | b[at + 1]); }

std::string HexLine(const std::uint8_t* bytes, std::size_t count) { return "HEX  " + HexBytes(bytes, count) + ";\n"; }

std::string HexBody(ByteSpan bytes, std::size_t perLine = kHexLine) {
  std::string body;
  for (std::size_t at = 0; at < bytes.size(); at += perLine)
    body += HexLine(bytes.data() + at, std::min(perLine, bytes.size() - at));
  return body;
}

bool IsStringByte(std::uint8_t c) { return c >= 0x20 || c == '\n'; }

// A string-table text: the angle form with "\n" and "\f" where that reads back, else quoted.
std::string TableText(const std::string& text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '\\' || ((c < 0x20 || c == 0x7F) && ch != '\n')) return QuoteText(text);
  }
  std::string out = "<";
  for (char ch : text) out += ch == '\n' ? std::string("\\n") : ch == '>' ? std::string("\\f") : std::string(1, ch);
  return out + ">";
}

// The strings of an 8-bit-length table that fills `bytes` exactly. Strictly, a length byte 0 ends
// the table and every byte is text; `relaxed` also takes empty strings and some control bytes, as
// long as the table reads as text (tried only where neither strict table fits).
std::optional<std::vector<std::pair<std::size_t, std::string>>> ShortStrings(ByteSpan bytes, bool relaxed) {
  std::vector<std::pair<std::size_t, std::string>> strings;
  std::size_t at = 0, textBytes = 0, allBytes = 0;
  bool anyText = false;
  while (at < bytes.size()) {
    const std::size_t length = bytes[at];
    if (at + 1 + length > bytes.size() || (!relaxed && length == 0)) return std::nullopt;
    std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    for (char c : text) textBytes += IsStringByte(static_cast<std::uint8_t>(c));
    allBytes += length;
    anyText = anyText || length > 0;
    strings.emplace_back(at, std::move(text));
    at += 1 + length;
  }
  if (!anyText || textBytes * 4 < allBytes * (relaxed ? 3 : 4)) return std::nullopt;
  return strings;
}

std::optional<std::vector<std::pair<std::size_t, std::string>>> LongStrings(ByteSpan bytes) {
  std::vector<std::pair<std::size_t, std::string>> strings;
  std::size_t at = 0;
  while (at + 2 <= bytes.size()) {
    const std::size_t length = U16At(bytes, at);
    if (at + 2 + length > bytes.size()) return std::nullopt;
    for (std::size_t k = 0; k < length; ++k)
      if (!IsStringByte(bytes[at + 2 + k])) return std::nullopt;
    strings.emplace_back(at, std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + length)));
    at += 2 + length;
  }
  if (at != bytes.size() || strings.empty()) return std::nullopt;
  return strings;
}

std::string ShortStringLines(const std::vector<std::pair<std::size_t, std::string>>& strings) {
  std::string body;
  for (std::size_t k = 0; k < strings.size(); ++k) {
    const auto& [offset, text] = strings[k];
    if (k % 5 == 0)
      body += Format("L1_STR_%04X %s  // %04X \n", static_cast<unsigned>(offset), TableText(text).c_str(),
                     static_cast<unsigned>(k / 5));
    else
      body += Format("L1_STR_%04X %s  \n", static_cast<unsigned>(offset), TableText(text).c_str());
  }
  return body;
}

std::string LongStringLines(const std::vector<std::pair<std::size_t, std::string>>& strings) {
  std::string body;
  for (const auto& [offset, text] : strings)
    body += Format("L2_STR_%04X %s\n", static_cast<unsigned>(offset), TableText(text).c_str());
  return body;
}

// A string table's lines: the 8-bit table, else the 16-bit one, else the 8-bit one relaxed; empty
// when none fits.
std::string StringTableLines(ByteSpan bytes) {
  if (const auto strings = ShortStrings(bytes, false)) return ShortStringLines(*strings);
  if (const auto strings = LongStrings(bytes)) return LongStringLines(*strings);
  if (const auto strings = ShortStrings(bytes, true)) return ShortStringLines(*strings);
  return {};
}

// "Size <width> <height>" for an image or icon whose rows do not say its size.
std::string SizeLine(int width, int height) {
  return (width % 2 != 0 || width < 2 || height == 0) ? Format("Size %d %d\n", width, height) : std::string();
}

using Reports = std::function<void(MessageKind kind, int code)>;

// The body of an icon library (at least 4 bytes): each icon's name, size when its rows do not say
// it, and rows.
std::string IconLibraryBody(ByteSpan bytes, const Reports& report) {
  std::string body;
  const unsigned count = U16At(bytes, 2);
  std::size_t table = 4 + 2 * static_cast<std::size_t>(count), computed = table, at = table;
  std::string previous;
  for (unsigned n = 0; n < count && 4 + 2 * n + 1 < bytes.size(); ++n) {
    const std::size_t start = table + U16At(bytes, 4 + 2 * n);
    if (start != at) report(MessageKind::Warning, warning::kSize);
    at = start;
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    if (end + 4 > bytes.size()) break;
    const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(end));
    const int width = bytes[end + 1], height = bytes[end + 2];
    const std::size_t rowBytes = static_cast<std::size_t>(width / 2);
    if (n > 0 && name < previous) report(MessageKind::Error, error::kIconOrder);
    previous = name;
    body += "C_STR  " + AngleText(name) + "\n" + SizeLine(width, height);
    std::size_t pixel = end + 4;
    for (int row = 0; row < height && pixel + rowBytes <= bytes.size(); ++row, pixel += rowBytes)
      body += HexLine(bytes.data() + pixel, rowBytes);
    at = pixel;
    computed += name.size() + 4 + rowBytes * static_cast<std::size_t>(height);
  }
  if (U16At(bytes, 0) + 4u != computed || bytes.size() != computed) report(MessageKind::Warning, warning::kSizeFile);
  return body;
}

// The body of an image (at least 4 bytes): its size when its rows do not say it, and its rows.
std::string ImageBody(ByteSpan bytes, const Reports& report) {
  const int width = static_cast<int>(U16At(bytes, 0)), height = static_cast<int>(U16At(bytes, 2));
  const std::size_t rowBytes = static_cast<std::size_t>(width / 2);
  if (bytes.size() != 4 + rowBytes * static_cast<std::size_t>(height)) report(MessageKind::Warning, warning::kSizeFile);
  std::string body = SizeLine(width, height);
  for (std::size_t at = 4, row = 0; row < static_cast<std::size_t>(height) && at + rowBytes <= bytes.size();
       ++row, at += rowBytes)
    body += HexLine(bytes.data() + at, rowBytes);
  return body;
}

bool IsTextByte(std::uint8_t c) { return c == 0 || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x80); }

std::string TextBody(ByteSpan bytes) {
  std::string body, piece;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const char c = static_cast<char>(bytes[k]);
    if (c == 0) {
      body += "C_STR " + AngleText(piece) + "\n";
    } else if (c == '\n') {
      if (!piece.empty() && piece.back() == '\r') {
        piece.pop_back();
        body += "CRLF  " + AngleText(piece) + "\n";
      } else {
        body += "LINE  " + AngleText(piece) + "\n";
      }
    } else {
      piece += c;
      continue;
    }
    piece.clear();
  }
  if (!piece.empty()) body += "RAW_STR " + AngleText(piece) + "\n";
  return body;
}

// A fixed-width field of a satellite record: the bytes between "<" and ">" when they read back so.
std::string FieldText(ByteSpan bytes) {
  const std::string text(bytes.begin(), bytes.end());
  return AngleText(text);
}

// The records of a satellite table of 32 records, a group of lines each: its name, its reserved
// byte, its values by key, with what its switches and symbol rate say as comments (the rate from
// "tsr.dat" when the run has listed it).
std::string SatelliteBody(ByteSpan bytes, const std::vector<int>& symbolRates) {
  std::string body;
  for (std::size_t r = 0; r < kSatelliteRecords; ++r) {
    const ByteSpan rec = bytes.subspan(r * kSatelliteRecordSize, kSatelliteRecordSize);
    const unsigned srate = rec[22];
    std::string rate = "?";
    if (!symbolRates.empty()) {
      if (srate < symbolRates.size()) rate = Format("%5d", symbolRates[srate]);
    } else if (srate < kBuiltInRates.size()) {
      rate = kBuiltInRates[srate];
    }
    body += Format("SATNAME %s                 ;\n", FieldText(rec.subspan(0, 12)).c_str());
    body += Format("\tHEX        %02X                  ; reserved\n", rec[12]);
    body += Format("\tACTIVA     %02X                  ; %s\n", rec[13], rec[13] & 1 ? "NO USO" : "EN USO");
    body += Format("\tSWNUM      %02X                  ;\n", rec[14]);
    body += Format("\tSATPOS     %02X                  ;\n", rec[15]);
    body += Format("\tFRECABS %5u                  ;\n", U16At(rec, 16));
    body += Format("\tFRECLNB %5u                  ;\n", U16At(rec, 18));
    body += Format("\tPOLAR      %02X                  ; %s\n", rec[20], rec[20] & 1 ? "HORIZONTAL" : "VERTICAL");
    body += Format("\tTONO       %02X                  ; %s\n", rec[21], rec[21] & 1 ? "22Khz" : "NO 22Khz");
    body += Format("\tSRATE      %02X                  ; %s\n", rec[22], rate.c_str());
    body += Format("\tFEC        %02X                  ; %s\n", rec[23], kFecNames[rec[23] & 3]);
    body += Format("\tBANDA      %02X                  ; %s\n", rec[24], rec[24] & 1 ? "C" : "Ku");
    body += Format("\tSATSIT %s                 ;\n", FieldText(rec.subspan(25, 5)).c_str());
    body += Format("\tRATE    %5u                  ;\n", U16At(rec, 30));
  }
  return body;
}

// The body of "tsr.dat": its count and its symbol rates, which go to `ratesRead` when given; empty
// when the file is no such table.
std::string SymbolRateLines(const std::string& fileName, ByteSpan bytes, std::vector<int>* ratesRead) {
  if (fileName != "tsr.dat" || bytes.size() < 4 || bytes.size() != 4 + 4 * std::size_t{U16At(bytes, 2)} ||
      U16At(bytes, 0) != 0)
    return {};
  std::vector<int> rates;
  for (std::size_t at = 4; at < bytes.size(); at += 4) {
    if (U16At(bytes, at) != 0) return {};
    rates.push_back(static_cast<int>(U16At(bytes, at + 2)));
  }
  if (ratesRead) *ratesRead = rates;
  std::string body = Format("NSYM %d\n", static_cast<int>(rates.size()));
  for (int rate : rates) body += Format("SYMB %d\n", rate);
  return body;
}

// Whether a file of this name is listed as an indexed string table when its bytes hold one: the
// string files of the menus, named ".mpg".
bool NamesIndexedTable(const std::string& fileName) { return fileName.find(".mpg") != std::string::npos; }

// An indexed string table's lines: "INDEX" and the strings after the index, whose length its first
// word gives; empty when the bytes hold no such table.
std::string IndexedTableLines(const std::string& fileName, ByteSpan bytes) {
  if (!NamesIndexedTable(fileName) || bytes.size() < 2 || U16At(bytes, 0) >= bytes.size()) return {};
  const std::string table = StringTableLines(bytes.subspan(U16At(bytes, 0)));
  return table.empty() ? std::string() : "INDEX\n" + table;
}

// The body the listing writes for an object of `fileName`, before the check that it builds back
// (a body that does not is written "PLAIN" with the bytes): the satellites' symbol rates named
// from `rates`; a "tsr.dat" listed gives its rates to `ratesRead` when given.
std::string ListedBody(const std::string& fileName, ByteSpan bytes, const std::vector<int>& rates,
                       std::vector<int>* ratesRead, const Reports& report) {
  const DataKind kind = DataKindOfName(fileName);
  // Stored unpacked (a still, the receiver's tables): its stored bytes, as they are.
  if (IsStoredUnpacked(fileName)) return HexBody(bytes);
  if (kind == DataKind::IconLibrary && bytes.size() >= 4) return IconLibraryBody(bytes, report);
  if (kind == DataKind::Image && bytes.size() >= 4) return ImageBody(bytes, report);
  if (kind == DataKind::Palette) {
    if (bytes.size() != kPaletteSize) report(MessageKind::Warning, warning::kSizeFile);
    return HexBody(bytes, 4);
  }
  if (kind == DataKind::Satellite && bytes.size() == kSatelliteRecords * kSatelliteRecordSize)
    return SatelliteBody(bytes, rates);
  if (kind != DataKind::Generic && kind != DataKind::Satellite) return HexBody(bytes);
  if (std::string body = SymbolRateLines(fileName, bytes, ratesRead); !body.empty()) return body;
  if (std::string body = IndexedTableLines(fileName, bytes); !body.empty()) return body;
  if (std::string body = StringTableLines(bytes); !body.empty()) return body;
  return std::all_of(bytes.begin(), bytes.end(), IsTextByte) ? TextBody(bytes) : HexBody(bytes);
}

// The keys of a satellite record, with where each value stands in its 32 bytes and what it takes:
// a text of its whole width, a byte ("%02X") or a 16-bit decimal number.
struct SatelliteKey {
  const char* Key;
  std::size_t At;
  enum { Text, Byte, Decimal } Kind;
  std::size_t Width;
};
// clang-format off
constexpr std::array<SatelliteKey, 14> kSatelliteKeys = {{
    {"SATNAME", 0, SatelliteKey::Text, 12}, {"HEX", 12, SatelliteKey::Byte, 1},
    {"ACTIVA", 13, SatelliteKey::Byte, 1},  {"SWNUM", 14, SatelliteKey::Byte, 1},
    {"SATPOS", 15, SatelliteKey::Byte, 1},  {"FRECABS", 16, SatelliteKey::Decimal, 2},
    {"FRECLNB", 18, SatelliteKey::Decimal, 2}, {"POLAR", 20, SatelliteKey::Byte, 1},
    {"TONO", 21, SatelliteKey::Byte, 1},    {"SRATE", 22, SatelliteKey::Byte, 1},
    {"FEC", 23, SatelliteKey::Byte, 1},     {"BANDA", 24, SatelliteKey::Byte, 1},
    {"SATSIT", 25, SatelliteKey::Text, 5},  {"RATE", 30, SatelliteKey::Decimal, 2}}};
// clang-format on

const SatelliteKey* SatelliteKeyOf(const std::string& word) {
  for (const SatelliteKey& key : kSatelliteKeys)
    if (word == key.Key) return &key;
  return nullptr;
}

// Whether a block lists a satellite table by its records: a "SATNAME" line stands in it, and its
// body does not begin with "PLAIN".
bool ListsSatelliteRecords(const ListingBlock& block) {
  bool first = true, records = false;
  for (const ListingLineText& line : block.Lines) {
    const std::string word = FirstWordOf(line.Text);
    if (word.empty()) continue;
    if (first && word == "PLAIN") return false;
    first = false;
    records = records || word == "SATNAME";
  }
  return records;
}

// The fields of a satellite table's block as its read-back compares them: each record from its
// SATNAME line, its keys in any order (sorted), numbers by value, texts by their bytes.
std::vector<BlockField> SatelliteFields(const std::vector<ListingLineText>& lines) {
  std::vector<BlockField> fields, record;
  auto flush = [&] {
    if (record.empty()) return;
    std::stable_sort(record.begin() + 1, record.end(),
                     [](const BlockField& a, const BlockField& b) { return a.Key < b.Key; });
    fields.insert(fields.end(), record.begin(), record.end());
    record.clear();
  };
  for (const ListingLineText& line : lines) {
    BlockField f = FieldOfLine(line);
    if (f.Key.empty()) continue;
    AsNumbers(f);
    if (f.Key == "SATNAME") flush();
    record.push_back(f);
  }
  flush();
  return fields;
}

// Whether `word` is the key `keyword`: the whole word, but for the string keys, which may carry
// their string's offset ("L1_STR_0004", a label the compiler does not need).
bool IsKeyword(const std::string& word, const char* keyword) {
  const std::string k = keyword;
  if (word == k) return true;
  if (k != "L1_STR" && k != "L2_STR") return false;
  if (word.size() < k.size() + 2 || word.size() > k.size() + 5 || word.compare(0, k.size() + 1, k + "_") != 0)
    return false;
  return ReadNumber(std::string_view(word).substr(k.size() + 1), kHexWord).has_value();
}

// The forms of a block of plain data, each with the keys of its lines, as the listing writes one
// form a block: its bytes ("PLAIN" or "HEX" lines, and "DUP", "CHK" and "SHORT"), "tsr.dat"'s
// symbol rates, a string table with its index (INDEX, then its strings) or without one, a text.
enum class PlainForm { None, Bytes, SymbolRates, Indexed, Strings, Text };

PlainForm FormOfKey(const std::string& word) {
  if (word == "PLAIN" || IsKeyword(word, "HEX") || IsKeyword(word, "DUP") || IsKeyword(word, "CHK") ||
      IsKeyword(word, "SHORT"))
    return PlainForm::Bytes;
  if (IsKeyword(word, "NSYM") || IsKeyword(word, "SYMB")) return PlainForm::SymbolRates;
  if (IsKeyword(word, "INDEX")) return PlainForm::Indexed;
  if (IsKeyword(word, "L1_STR") || IsKeyword(word, "L2_STR")) return PlainForm::Strings;
  if (IsKeyword(word, "C_STR") || IsKeyword(word, "LINE") || IsKeyword(word, "RAW_STR") || word == "CRLF")
    return PlainForm::Text;
  return PlainForm::None;
}

const char* FormName(PlainForm form) {
  switch (form) {
    case PlainForm::Bytes: return "bytes (HEX, DUP, CHK, SHORT)";
    case PlainForm::SymbolRates: return "a symbol-rate table (NSYM, SYMB)";
    case PlainForm::Indexed: return "an indexed string table (INDEX, then its L1_STR or L2_STR strings)";
    case PlainForm::Strings: return "a string table (L1_STR or L2_STR)";
    case PlainForm::Text: return "a text (C_STR, LINE, CRLF, RAW_STR)";
    case PlainForm::None: break;
  }
  return "no data";
}

struct Icon {
  std::string Name;
  std::vector<std::uint8_t> Pixels;
  int RowBytes = -1;
  int Rows = 0;
  std::optional<std::pair<int, int>> Size;
};

bool OpensDataBlock(const std::string& word) { return word == "File"; }

// The fields of an icon library's or an image's block as its read-back compares them: numbers by
// value, names by their bytes; a "Size" line that its rows say already is left out.
std::vector<BlockField> PictureFields(const std::vector<ListingLineText>& lines) {
  std::vector<BlockField> fields;
  for (const ListingLineText& line : lines) {
    BlockField f = FieldOfLine(line);
    if (f.Key.empty() || f.Key == "PLAIN") continue;
    AsNumbers(f);
    fields.push_back(f);
  }
  std::vector<BlockField> kept;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].Key == "Size") {
      std::size_t rows = 0, rowBytes = 0;
      for (std::size_t r = k + 1; r < fields.size() && fields[r].Key == "HEX"; ++r, ++rows)
        if (rows == 0) rowBytes = fields[r].Values.size();
      if (rows > 0 && fields[k].Values == std::vector<std::string>{std::to_string(rowBytes * 2), std::to_string(rows)})
        continue;
    }
    kept.push_back(fields[k]);
  }
  return kept;
}

// The read-back of a block of plain data: each line, in its order, is found in the object's bytes
// as its key writes them (bytes, numbers, strings with their lengths, texts with their ends), the
// index of an "INDEX" block before them; and nothing is left over. False after refusing the block
// at the first line whose bytes differ.
bool PlainDataReadsBack(const ListingBlock& block, ByteSpan bytes, const BuildReporter& reporter) {
  // The strings an index lists: those after the INDEX line.
  std::size_t indexed = 0;
  bool index = false;
  for (const ListingLineText& line : block.Lines) {
    const std::string key = FirstWordOf(line.Text);
    if (key == "INDEX") index = true;
    if (index && (IsKeyword(key, "L1_STR") || IsKeyword(key, "L2_STR"))) ++indexed;
  }
  const std::size_t base = index ? 2 * indexed : 0;
  std::size_t at = base, entry = 0;
  bool inIndex = false;
  auto refuse = [&](int line, const std::string& key, const std::vector<std::uint8_t>& expected) {
    const std::size_t shown = std::min(expected.size(), bytes.size() - std::min(at, bytes.size()));
    reporter.Refuse(line, error::kNotReadBack,
                    Format("%s: the block gives %s, its object reads back %s", key.c_str(),
                           HexBytes(expected.data(), expected.size()).c_str(),
                           shown == 0 ? "nothing more" : HexBytes(bytes.data() + at, shown).c_str()));
    return false;
  };
  for (const ListingLineText& line : block.Lines) {
    LineScanner s(line.Text);
    std::string key, word, text;
    if (!s.Word(key) || key.rfind(";", 0) == 0 || key == "//") continue;
    std::vector<std::uint8_t> expected;
    auto u16 = [&expected](std::int64_t value) {
      expected.push_back(static_cast<std::uint8_t>(value >> 8));
      expected.push_back(static_cast<std::uint8_t>(value));
    };
    auto number = [&](const NumberField& field) {
      s.Word(word);
      return ReadNumber(word, field).value_or(0);
    };
    if (key == "INDEX") {
      inIndex = true;
      continue;
    }
    if (IsKeyword(key, "L1_STR") || IsKeyword(key, "L2_STR")) {
      s.Text(text, true);
      if (inIndex) {
        // Its index entry: where the string stands, counted from the start of the object.
        if (2 * entry + 1 >= bytes.size() || U16At(bytes, 2 * entry) != at) {
          const std::size_t was = at;
          at = 2 * entry;
          std::vector<std::uint8_t> place = {static_cast<std::uint8_t>(was >> 8), static_cast<std::uint8_t>(was)};
          return refuse(line.Number, key + " index", place);
        }
        ++entry;
      }
      if (key[1] == '1')
        expected.push_back(static_cast<std::uint8_t>(text.size()));
      else
        u16(static_cast<std::int64_t>(text.size()));
      expected.insert(expected.end(), text.begin(), text.end());
    } else if (key == "HEX") {
      s.HexValues(expected);
    } else if (key == "SHORT") {
      u16(number({NumberForm::Decimal, -0x8000, 0xFFFF}));
    } else if (key == "NSYM" || key == "SYMB") {
      u16(0);
      u16(number(kDecimalWord));
    } else if (key == "DUP") {
      const std::int64_t count = number(kHexWord);
      expected.assign(static_cast<std::size_t>(count), static_cast<std::uint8_t>(number(kHexByte)));
    } else if (key == "CHK") {
      // The complement of the exclusive-or of the bytes it names (counted after an index).
      const std::int64_t first = number(kHexWord), last = number(kHexWord);
      std::uint8_t x = 0;
      for (std::int64_t k = first; k <= last && base + static_cast<std::size_t>(k) < bytes.size(); ++k)
        x ^= bytes[base + static_cast<std::size_t>(k)];
      expected.push_back(static_cast<std::uint8_t>(~x));
    } else if (key == "RAW_STR" || key == "C_STR" || key == "LINE" || key == "CRLF") {
      s.Text(text);
      expected.assign(text.begin(), text.end());
      if (key == "C_STR") expected.push_back(0);
      if (key == "LINE") expected.push_back('\n');
      if (key == "CRLF") expected.insert(expected.end(), {'\r', '\n'});
    } else {
      continue;  // PLAIN
    }
    if (at + expected.size() > bytes.size() ||
        !std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
      return refuse(line.Number, key, expected);
    at += expected.size();
  }
  if (at != bytes.size()) {
    reporter.Refuse(block.EndLine, error::kNotReadBack,
                    Format("its object reads back %zu bytes more than the block gives", bytes.size() - at));
    return false;
  }
  return true;
}

// Refuses a symbol-rate table whose NSYM line does not count its SYMB lines: NSYM stands once,
// before them, and gives their number (a SYMB line lost or added would leave the table's count
// saying another number than it holds).
void CheckSymbolCount(const ListingBlock& block, const BuildReporter& reporter) {
  int countLine = 0, rates = 0;
  std::optional<std::int64_t> count;
  for (const ListingLineText& line : block.Lines) {
    LineScanner s(line.Text);
    std::string word, value;
    s.Word(word);
    if (word == "SYMB") ++rates;
    if (word != "NSYM") continue;
    if (countLine != 0 || rates > 0) {
      reporter.RefuseLine(line.Number, line.Text,
                          countLine != 0 ? Format("(NSYM is given at line %d too)", countLine)
                                         : "(NSYM stands before the SYMB lines it counts)");
      return;
    }
    countLine = line.Number;
    s.Word(value);
    count = ReadNumber(value, {NumberForm::Decimal, 0, 0xFFFF});
  }
  if (countLine != 0 && count && *count != rates)
    reporter.Refuse(countLine, error::kSyntax,
                    Format("NSYM %lld counts the SYMB lines, and the block gives %d of them",
                           static_cast<long long>(*count), rates));
}

// One record of a satellite table's block: the line of its SATNAME and of each of its keys.
struct SatelliteRecord {
  int Line = 0;
  std::array<int, kSatelliteKeys.size()> KeyLines{};
};

// Takes one line of a satellite table's block into its record's bytes; false after refusing it.
bool TakeSatelliteLine(const ListingLineText& line, std::vector<std::uint8_t>& out,
                       std::vector<SatelliteRecord>& records, const BuildReporter& reporter) {
  LineScanner s(line.Text);
  std::string word, value;
  if (!s.Word(word) || word.rfind(";", 0) == 0 || word == "//") return true;
  auto refuse = [&](const std::string& why) {
    reporter.RefuseLine(line.Number, line.Text, why);
    return false;
  };
  const SatelliteKey* key = SatelliteKeyOf(word);
  if (!key)
    return refuse(
        "(no key of a satellite record: SATNAME, HEX, ACTIVA, SWNUM, SATPOS, FRECABS, FRECLNB, "
        "POLAR, TONO, SRATE, FEC, BANDA, SATSIT, RATE)");
  if (key == &kSatelliteKeys[0]) {
    records.push_back({line.Number, {}});
    out.resize(records.size() * kSatelliteRecordSize, 0);
  }
  if (records.empty()) return refuse("(a satellite record begins with its SATNAME line)");
  SatelliteRecord& record = records.back();
  int& at = record.KeyLines[static_cast<std::size_t>(key - kSatelliteKeys.data())];
  if (at != 0) return refuse(Format("(%s is given twice in one record: at line %d too)", key->Key, at));
  at = line.Number;
  std::uint8_t* field = out.data() + (records.size() - 1) * kSatelliteRecordSize + key->At;
  if (key->Kind == SatelliteKey::Text) {
    std::string text;
    if (!s.Text(text)) return refuse(s.TextProblem());
    if (text.size() != key->Width)
      return refuse(Format("(%s takes a text of exactly %zu bytes, this one holds %zu: pad it with blanks)", key->Key,
                           key->Width, text.size()));
    std::copy(text.begin(), text.end(), field);
  } else {
    s.Word(value);
    const auto n =
        CheckedNumber(reporter, line.Number, word, value, key->Kind == SatelliteKey::Byte ? kHexByte : kDecimalWord);
    if (!n) return false;
    if (key->Width == 2) *field++ = static_cast<std::uint8_t>(*n >> 8);
    *field = static_cast<std::uint8_t>(*n);
  }
  if (s.Unclosed()) return refuse(s.TextProblem());
  if (!s.OnlyCommentLeft()) return refuse("(more than its key takes)");
  return true;
}

// A satellite table from the records of its block: each record from its SATNAME line, each of its
// 14 keys once and in any order (a value goes where its key says, never where its line stands),
// and 32 records. A key missing, given twice or of no record refuses the block; so does an object
// that, listed again, is not the block.
std::optional<std::vector<std::uint8_t>> BuildSatelliteTable(const ListingBlock& block, const BuildReporter& reporter) {
  std::vector<std::uint8_t> out;
  std::vector<SatelliteRecord> records;
  for (const ListingLineText& line : block.Lines) TakeSatelliteLine(line, out, records, reporter);
  for (const SatelliteRecord& record : records) {
    std::string missing;
    for (std::size_t k = 0; k < kSatelliteKeys.size(); ++k)
      if (record.KeyLines[k] == 0) missing += std::string(missing.empty() ? "" : ", ") + kSatelliteKeys[k].Key;
    if (!missing.empty())
      reporter.Refuse(record.Line, error::kSyntax,
                      "the record of this SATNAME lacks its " + missing + ": a record gives each of its 14 keys once");
  }
  if (records.size() != kSatelliteRecords)
    reporter.Refuse(block.EndLine, error::kSyntax,
                    Format("a satellite table holds %zu records of 32 bytes; the block gives %zu", kSatelliteRecords,
                           records.size()));
  if (reporter.Refused) return std::nullopt;
  if (!SameFields(reporter, block, SatelliteFields(block.Lines), SatelliteFields(BodyLines(SatelliteBody(out, {}))),
                  "SATNAME"))
    return std::nullopt;
  return out;
}

// What a data block builds: plain data, an image or an icon library (by its file's extension).
enum class DataMode { Plain, Icons, Image };

// The lines of a data block into the bytes, icons or image rows of its object. Every line is one
// of the block's forms and every number fits its field: a typing mistake refuses the object, never
// leaves a value or a line out of it.
class DataBlockReader : public KeyLineReader {
 public:
  DataBlockReader(const ListingBlock& block, const BuildReporter& reporter)
      : KeyLineReader(reporter), file_(block.Header.File) {
    // A block without "#File" is built all the same: the writer refuses it with E0023.
    const std::string lowerFile = LowerCase(block.Header.File);
    if (lowerFile.find(".ic") != std::string::npos)
      Mode = DataMode::Icons;
    else if (lowerFile.find(".im") != std::string::npos)
      Mode = DataMode::Image;
  }

  DataMode Mode = DataMode::Plain;
  PlainForm Form = PlainForm::None;  // of a block of plain data, set by its first key
  std::vector<std::uint8_t> Out;
  std::vector<Icon> Icons;
  Icon Image;
  std::vector<std::size_t> Index;  // where each indexed string stands in Out

 private:
  static constexpr NumberField kSize{NumberForm::Decimal, 0, 0xFFFF};
  static constexpr NumberField kShort{NumberForm::Decimal, -0x8000, 0xFFFF};

  void Take() override {
    const bool first = !bodyStarted_;
    bodyStarted_ = true;
    if (word_ == "PLAIN") {
      if (!first) return Refuse("(PLAIN stands first in its block)");
      Mode = DataMode::Plain;
    }
    if (Mode == DataMode::Plain && !FitsForm()) return;
    // An image holds its rows, an icon library its icons: a key of plain data there would be left
    // out of the object (a "PLAIN" block lists such a file as bytes).
    if (Mode != DataMode::Plain && !IsKeyword(word_, "HEX") && word_ != "Size" &&
        !(Mode == DataMode::Icons && word_ == "C_STR"))
      return Refuse(Mode == DataMode::Icons ? "(no key of an icon library)" : "(no key of an image)");
    if (word_ == "PLAIN" || IsKeyword(word_, "INDEX")) return;
    if (IsKeyword(word_, "HEX")) {
      TakeHexRow();
    } else if (word_ == "Size") {
      TakeSize();
    } else if (IsKeyword(word_, "SHORT")) {
      if (const auto n = Number(kShort)) AppendU16(Out, static_cast<std::uint16_t>(*n));
    } else if (IsKeyword(word_, "NSYM") || IsKeyword(word_, "SYMB")) {
      if (const auto n = Number(kSize)) {
        AppendU16(Out, 0);
        AppendU16(Out, static_cast<std::uint16_t>(*n));
      }
    } else if (IsKeyword(word_, "DUP")) {
      const auto count = Number(kHexWord), byte = count ? Number(kHexByte) : std::nullopt;
      if (byte) Out.insert(Out.end(), static_cast<std::size_t>(*count), static_cast<std::uint8_t>(*byte));
    } else if (IsKeyword(word_, "CHK")) {
      TakeCheck();
    } else if (IsKeyword(word_, "L1_STR") || IsKeyword(word_, "L2_STR")) {
      TakeCountedString();
    } else {
      TakeText();
    }
  }

  // Whether the line's key is one of the block's form, which its first key sets; the line is
  // refused when it is not: a line of another kind of data pasted into the block, a string table's
  // INDEX below its strings or given twice, strings of both lengths in one table.
  bool FitsForm() {
    const PlainForm form = FormOfKey(word_);
    if (form == PlainForm::None) {
      Refuse(SatelliteKeyOf(word_) ? "(a key of a satellite record: it stands in a satellite table's block, under "
                                     "its record's SATNAME line)"
                                   : "(no key of a data listing)");
      return false;
    }
    if (form == PlainForm::Indexed && !NamesIndexedTable(file_)) {
      Refuse("(INDEX belongs to the string table of an .mpg file, the one file listed with an index)");
      return false;
    }
    if (Form == PlainForm::None) {
      Form = form;
      formLine_ = line_->Number;
    } else if (form == PlainForm::Indexed) {
      Refuse(Form == PlainForm::Indexed ? Format("(INDEX is given at line %d too)", formLine_)
             : Form == PlainForm::Strings
                 ? Format("(INDEX stands first in its block, above the strings it indexes, as the listing "
                          "writes it: the string of line %d stands above it)",
                          formLine_)
                 : OtherForm());
      return false;
    } else if (form != Form && !(form == PlainForm::Strings && Form == PlainForm::Indexed)) {
      Refuse(OtherForm());
      return false;
    }
    if (form != PlainForm::Strings) return true;
    // A string table's strings are of one length: an 8-bit one (L1_STR) or a 16-bit one (L2_STR).
    if (stringLine_ == 0) {
      stringKey_ = word_.substr(0, 6);
      stringLine_ = line_->Number;
    } else if (word_.compare(0, 6, stringKey_) != 0) {
      Refuse(Format("(a string table's strings are of one length: this one's are %s, as at line %d)",
                    stringKey_.c_str(), stringLine_));
      return false;
    }
    return true;
  }

  std::string OtherForm() const {
    return Format("(%s is no line of %s, which the block lists from line %d)", Shown(word_).c_str(), FormName(Form),
                  formLine_);
  }

  // The icon the rows and size of an icon library go to, or the image; none for plain data.
  Icon* Target() {
    if (Mode == DataMode::Icons) return Icons.empty() ? nullptr : &Icons.back();
    return Mode == DataMode::Image ? &Image : nullptr;
  }

  void TakeHexRow() {
    std::vector<std::uint8_t> row;
    s_->HexValues(row);
    // The bytes end at ";", a "//" comment or the line's end; any other word (a typo such as "ZZ",
    // or a value above FF) refuses the block.
    if (!s_->OnlyCommentLeft()) {
      s_->Word(value_);
      reporter_.RefuseNumber(line_->Number, word_, value_, kHexByte);
      return;
    }
    Icon* target = Target();
    if (Mode == DataMode::Icons && !target) return Refuse("(pixels before the first icon's C_STR)");
    if (target) {
      if (target->RowBytes < 0) target->RowBytes = static_cast<int>(row.size());
      ++target->Rows;
      target->Pixels.insert(target->Pixels.end(), row.begin(), row.end());
    } else {
      Out.insert(Out.end(), row.begin(), row.end());
    }
  }

  void TakeSize() {
    const auto width = Number(kSize), height = width ? Number(kSize) : std::nullopt;
    if (!height) return;
    Icon* target = Target();
    if (!target) return Refuse("(a size before the first icon's C_STR)");
    target->Size = std::make_pair(static_cast<int>(*width), static_cast<int>(*height));
  }

  // A check byte over bytes written before the line.
  void TakeCheck() {
    const NumberField offset{NumberForm::Hex, 0, static_cast<std::int64_t>(Out.size()) - 1};
    const auto first = Number(offset);
    const auto last = first ? Number({NumberForm::Hex, *first, offset.High}) : std::nullopt;
    if (!last) return;
    std::uint8_t x = 0;
    for (std::int64_t k = *first; k <= *last; ++k) x ^= Out[static_cast<std::size_t>(k)];
    Out.push_back(static_cast<std::uint8_t>(~x));
  }

  // A string after its length: a byte for L1_STR, a word for L2_STR.
  void TakeCountedString() {
    std::string text;
    if (!s_->Text(text, true)) return Refuse(s_->TextProblem());
    const bool shortString = word_[1] == '1';
    if (text.size() > (shortString ? 0xFFu : 0xFFFFu)) {
      reporter_.Refuse(line_->Number, error::kSize, "string too long for its length " + word_);
      return;
    }
    if (Form == PlainForm::Indexed) Index.push_back(Out.size());
    if (shortString)
      Out.push_back(static_cast<std::uint8_t>(text.size()));
    else
      AppendU16(Out, static_cast<std::uint16_t>(text.size()));
    Out.insert(Out.end(), text.begin(), text.end());
  }

  // A text as its bytes, with the end its key says; an icon library's C_STR begins an icon.
  void TakeText() {
    std::string text;
    const bool iconName = Mode == DataMode::Icons && IsKeyword(word_, "C_STR");
    if (!s_->Text(text)) {
      Refuse(s_->TextProblem());
      // The icon begins all the same: its rows are its own, not rows without an icon.
      if (iconName) Icons.push_back({});
      return;
    }
    if (iconName) {
      // Listed again, the library would report the order: the compile refuses it alike.
      if (!Icons.empty() && text < Icons.back().Name)
        reporter_.RefuseListed(line_->Number, error::kIconOrder,
                               Format("%s comes before %s: an icon library's names stand in ascending order (A-Z "
                                      "before a-z)",
                                      InAngles(text).c_str(), InAngles(Icons.back().Name).c_str()));
      Icons.push_back({});
      Icons.back().Name = text;
      return;
    }
    Out.insert(Out.end(), text.begin(), text.end());
    if (IsKeyword(word_, "C_STR"))
      Out.push_back(0);
    else if (IsKeyword(word_, "LINE"))
      Out.push_back('\n');
    else if (word_ == "CRLF")
      Out.insert(Out.end(), {'\r', '\n'});
  }

  const std::string file_;
  bool bodyStarted_ = false;
  int formLine_ = 0;       // the line that set the block's form
  std::string stringKey_;  // "L1_STR" or "L2_STR": the length of a string table's strings
  int stringLine_ = 0;     // the line of its first string
};

// An image's or icon's width and height: its Size line, else its rows.
std::pair<int, int> Dimensions(const Icon& icon) {
  if (icon.Size) return *icon.Size;
  return std::make_pair(std::max(icon.RowBytes, 0) * 2, icon.Rows);
}

std::vector<std::uint8_t> ImageFile(const DataBlockReader& read) {
  const auto [width, height] = Dimensions(read.Image);
  std::vector<std::uint8_t> file;
  AppendU16(file, static_cast<std::uint16_t>(width));
  AppendU16(file, static_cast<std::uint16_t>(height));
  file.insert(file.end(), read.Image.Pixels.begin(), read.Image.Pixels.end());
  file.insert(file.end(), read.Out.begin(), read.Out.end());
  return file;
}

// An icon library of the icons read; no value, reported, for an icon or library too large.
std::optional<std::vector<std::uint8_t>> IconLibraryFile(const DataBlockReader& read, const ListingBlock& block,
                                                         const BuildReporter& reporter) {
  std::vector<std::uint8_t> entries, offsets;
  for (const Icon& icon : read.Icons) {
    const auto [width, height] = Dimensions(icon);
    if (width > 0xFF || height > 0xFF || entries.size() > 0xFFFF) {
      reporter.Report(block.EndLine, MessageKind::Error, error::kSize, "icon too large " + icon.Name);
      return std::nullopt;
    }
    AppendU16(offsets, static_cast<std::uint16_t>(entries.size()));
    entries.insert(entries.end(), icon.Name.begin(), icon.Name.end());
    entries.insert(entries.end(), {0, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), 0});
    entries.insert(entries.end(), icon.Pixels.begin(), icon.Pixels.end());
  }
  entries.insert(entries.end(), read.Out.begin(), read.Out.end());
  const std::size_t total = 4 + offsets.size() + entries.size();
  if (total - 4 > 0xFFFF || read.Icons.size() > 0xFFFF) {
    reporter.Report(block.EndLine, MessageKind::Error, error::kSize, "icon library too large");
    return std::nullopt;
  }
  std::vector<std::uint8_t> file;
  AppendU16(file, static_cast<std::uint16_t>(total - 4));
  AppendU16(file, static_cast<std::uint16_t>(read.Icons.size()));
  file.insert(file.end(), offsets.begin(), offsets.end());
  file.insert(file.end(), entries.begin(), entries.end());
  return file;
}

// The fields of a string table's block as its read-back compares them: INDEX, and each string by
// its key without the offset label ("L1_STR") and its text's bytes.
std::vector<BlockField> StringFields(const std::vector<ListingLineText>& lines) {
  std::vector<BlockField> fields;
  for (const ListingLineText& line : lines) {
    BlockField f = FieldOfLine(line, true);
    if (f.Key.empty()) continue;
    if (IsKeyword(f.Key, "L1_STR") || IsKeyword(f.Key, "L2_STR")) f.Key.resize(6);
    fields.push_back(f);
  }
  return fields;
}

// A string table is read back as the listing lists its object: the same strings, of the same
// length, under an INDEX exactly when the block gives one. The listing reads the strings after the
// index its first word says: a table it would read with an index the block does not give (or
// without the one it gives) would show other strings than the block.
bool StringsReadBack(const ListingBlock& block, ByteSpan bytes, const BuildReporter& reporter) {
  const auto none = [](MessageKind, int) {};
  const std::string again = ListedBody(block.Header.File, bytes, {}, nullptr, none);
  return SameFields(reporter, block, StringFields(block.Lines), StringFields(BodyLines(again)));
}

// Read back: the object listed again in the block's own form is the block, or the block is refused.
std::optional<std::vector<std::uint8_t>> DataReadsBack(DataMode mode, PlainForm form, const ListingBlock& block,
                                                       std::vector<std::uint8_t> bytes, const BuildReporter& reporter) {
  if (mode == DataMode::Plain) {
    if (!PlainDataReadsBack(block, bytes, reporter)) return std::nullopt;
    if ((form == PlainForm::Strings || form == PlainForm::Indexed) && !StringsReadBack(block, bytes, reporter))
      return std::nullopt;
    return bytes;
  }
  const auto none = [](MessageKind, int) {};
  const std::string again = bytes.size() < 4          ? std::string()
                            : mode == DataMode::Icons ? IconLibraryBody(bytes, none)
                                                      : ImageBody(bytes, none);
  if (!SameFields(reporter, block, PictureFields(block.Lines), PictureFields(BodyLines(again)))) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildDataBlock(const ListingBlock& block, const BuildReporter& reporter) {
  if (ListsSatelliteRecords(block)) return BuildSatelliteTable(block, reporter);
  CheckSymbolCount(block, reporter);
  DataBlockReader read(block, reporter);
  for (const ListingLineText& line : block.Lines) read.ReadLine(line);
  if (reporter.Refused) return std::nullopt;
  if (read.Form == PlainForm::Indexed) {
    std::vector<std::uint8_t> indexed;
    const std::size_t table = read.Index.size() * 2;
    for (std::size_t offset : read.Index) AppendU16(indexed, static_cast<std::uint16_t>(table + offset));
    indexed.insert(indexed.end(), read.Out.begin(), read.Out.end());
    read.Out = std::move(indexed);
  }
  if (read.Mode == DataMode::Image) return DataReadsBack(read.Mode, read.Form, block, ImageFile(read), reporter);
  if (read.Mode == DataMode::Icons) {
    std::optional<std::vector<std::uint8_t>> file = IconLibraryFile(read, block, reporter);
    if (!file) return std::nullopt;
    return DataReadsBack(read.Mode, read.Form, block, std::move(*file), reporter);
  }
  return DataReadsBack(read.Mode, read.Form, block, std::move(read.Out), reporter);
}

bool DataCodec::Handles(const std::string& fileName) const { return DataKindOfName(fileName) != DataKind::NotData; }

void DataCodec::DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) {
  const std::string listingName = listing.Name();
  std::span<const std::uint8_t> bytes;
  if (!ReadObject(run, object.Path, listingName, bytes)) return;
  const std::vector<std::uint8_t> original(bytes.begin(), bytes.end());
  const DataKind kind = DataKindOfName(object.FileName);
  const char* path = object.Path.c_str();
  auto report = [&](MessageKind kind, int code) { run.Diag.Report(listingName, run.ListingLine, kind, code, path); };
  const std::string body = ListedBody(object.FileName, bytes, symbolRates_, &symbolRates_, report);
  const unsigned progressCount =
      kind == DataKind::IconLibrary && original.size() >= 4 && !IsStoredUnpacked(object.FileName)
          ? U16At(bytes, 2)
          : static_cast<unsigned>(original.size());
  const std::string fileName = object.FileName;
  const std::string head =
      Format("File    %s {\n#Volume %s\n#Module %s\n#File   %s\n#CRC32  %08X\n",
             ListWord(fileName.substr(0, fileName.find('.'))).c_str(), run.Volume.c_str(),
             ListWord(object.Module).c_str(), ListWord(fileName).c_str(), Crc32(original.data(), original.size()));
  std::string text = head + body + "}\n\n";
  const std::vector<ListingBlock> blocks = SplitBlocks(SplitListingLines(text), OpensDataBlock);
  const BuildReporter silent{run, {}, true};
  const auto rebuilt = blocks.size() == 1 ? BuildDataBlock(blocks.front(), silent) : std::nullopt;
  if (!rebuilt || *rebuilt != original) text = head + "PLAIN\n" + HexBody(bytes) + "}\n\n";
  listing.Write(text);
  for (char c : text) run.ListingLine += c == '\n';
  run.Progress(DataProgressLine(kind, object.FileName, progressCount));
}

void DataCodec::CompileListing(RunContext& run, std::FILE* listing) {
  CompileObjectListing(run, listing, run.ListingName(".dat"), 'd', OpensDataBlock, BuildDataBlock, run.Opt.Has('D'));
}

}  // namespace zetra
