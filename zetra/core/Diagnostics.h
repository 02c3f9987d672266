// The numbered warnings and errors of a run: their texts, how each is printed
// against a listing line, the suppressions from the option word, the counters
// and the closing counter lines.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace zetra {

enum class MessageKind { Warning = 0, Error = 1 };

// Texts of the numbered messages; an empty text for a code outside the tables.
const char* ErrorText(int code);
// The error of a script's source block that compiles to other code than the script's own.
inline constexpr int kSourceNotFaithfulError = 38;
// The error of a listing block whose built object, listed again, differs from the block.
inline constexpr int kReadBackError = 40;
const char* WarningText(int code);

// The run-wide diagnostic state: counters, suppressions and the final-pass filter.
class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& out) : out_(out) {}

  // Prints and counts one numbered message unless it is suppressed or filtered. `kind` other than
  // 0 (warning) or 1 (error) prints nothing. `detail` may be null.
  void Report(const std::string& listing, int line, int kind, int code, const char* detail = nullptr);

  // One message against two listings (each at its own line), printed twice and counted once.
  void ReportTwice(const std::string& firstListing, int firstLine, const std::string& secondListing,
                   int secondLine, int kind, int code, const char* detail = nullptr);

  // Like Report, but never held back by the final-pass filter (for faults of the input files
  // themselves, which no second decode will repeat).
  void ReportAlways(const std::string& listing, int line, int kind, int code, const char* detail = nullptr);

  // "ERROR length filename <name>": counts one error without a code.
  void FileNameTooLong(const std::string& fileName);

  // A fault outside the numbered messages (a file that cannot be opened or created, a name that
  // cannot be used as a path component): prints "ERROR <text>" and counts one error.
  void Fault(const std::string& text);

  // The two closing counter lines.
  void PrintCounters();

  int WarningCount = 0;
  int ErrorCount = 0;
  // Errors left out by the option word ("E0039"): neither printed nor counted, but a run that met
  // one still ends with status 1 (leaving a message out never turns a refusal into success).
  int SuppressedErrors = 0;
  bool FinalPass = false;
  std::array<std::uint8_t, 100> WarningOff{};
  std::array<std::uint8_t, 100> ErrorOff{};
  // Names of the script listings: messages against them wait for the final pass.
  std::string SourceListingName;
  std::string AssemblyListingName;

 private:
  void Emit(const std::string& listing, int line, int kind, int code, const char* detail, bool count = true);

  std::ostream& out_;
};

}  // namespace zetra
