// Profile files ("[Section]" lines and "key=value" lines), as Vespera.ini,
// Var.ini and the language files use them.
//
// Reading: section and key names compare without regard to (ASCII) case; the
// first matching section and key win; a text value loses the blanks around
// it and one pair of enclosing quotes ('...' or "...") and is cut to 2,047
// characters. Integers are decimal, or hexadecimal after "0x" or "$"; a value
// that does not parse gives the caller's default. Booleans are integers
// (0 false, anything else true), written "1" or "0".
//
// The file is held as its lines: writing changes the line of the key (or adds
// one at the end of its section, or a new section at the end of the file) and
// keeps every other line, comments and keys we do not own included. The text
// is UTF-8 (a file that is not valid UTF-8 is read as Windows-1252); lines
// end in CR LF or LF and are written back with the ending the file had
// (LF for a new file). Saving goes through a temporary file and a rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

constexpr std::size_t kIniValueMaxChars = 2047;

class TIniFile {
 public:
  // Reads `path` when it exists; otherwise starts empty.
  explicit TIniFile(std::filesystem::path path);
  // An empty profile with no file behind it (parsing from text, tests).
  static TIniFile FromText(std::string_view text);

  const std::filesystem::path& FileName() const { return path_; }
  // The file UpdateFile writes to (the text held stays as it is).
  void SetFileName(std::filesystem::path path) { path_ = std::move(path); }
  // True when the file existed and was read.
  bool FileWasRead() const { return fileWasRead_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Key names of a section, in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // The file's text as it would be saved.
  std::string ToText() const;
  // Writes the file (temporary file + rename). On failure the old file
  // stays and `error` names the reason.
  bool UpdateFile(std::string* error = nullptr) const;

  // The integer rule of profile values; nullopt when `text` is not a number.
  static std::optional<std::int32_t> ParseInteger(std::string_view text);

 private:
  struct Line {
    std::string text;        // the line as in the file, without its ending
    std::string key;         // trimmed key of a key=value line, else empty
    std::size_t valueAt = 0; // offset of the raw value in `text`
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };

  void Parse(std::string_view text);
  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  static const Line* FindKey(const Section& s, std::string_view key);
  static Line MakeLine(std::string text);

  std::filesystem::path path_;
  bool fileWasRead_ = false;
  bool crlf_ = false;
  std::vector<Line> preamble_;  // lines before the first section
  std::vector<Section> sections_;
};

// ASCII case-insensitive equality.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vespera
