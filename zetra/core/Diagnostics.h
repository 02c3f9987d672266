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
const char* WarningText(int code);

// The numbered errors by name: code k is "E%04d" k, its text ErrorText(k). Codes 35 and 36 have
// no message.
namespace error {
inline constexpr int kParameterCount = 0;       // "number of parameters"
inline constexpr int kStackOverflow = 1;        // "stack overflow"
inline constexpr int kArgument = 2;             // "argument"
inline constexpr int kLoop = 3;                 // "loop"
inline constexpr int kParenthesis = 4;          // "parentesis"
inline constexpr int kOperation = 5;            // "operation"
inline constexpr int kClassCount = 6;           // "number of classes"
inline constexpr int kClassNotFound = 7;        // "class not found"
inline constexpr int kVarNotFound = 8;          // "var not found"
inline constexpr int kConstNotFound = 9;        // "$Const not found"
inline constexpr int kVariableDimension = 10;   // "Variable dimension"
inline constexpr int kSize = 11;                // "Size"
inline constexpr int kSizeClassNames = 12;      // "Size Cla Names"
inline constexpr int kSizeTypes = 13;           // "Size Types"
inline constexpr int kSizeNames = 14;           // "Size Names"
inline constexpr int kVarCount = 15;            // "number of vars"
inline constexpr int kSizeClass = 16;           // "Size Clas"
inline constexpr int kMethodCount = 17;         // "number of methodes"
inline constexpr int kSizeFile = 18;            // "Size File"
inline constexpr int kSyntax = 19;              // "Sintax"
inline constexpr int kWindowCount = 20;         // "number of windows"
inline constexpr int kSizeFileName = 21;        // "Size Filename"
inline constexpr int kUnknownExpression = 22;   // "Unknown expression"
inline constexpr int kFileNotFound = 23;        // "file not found"
inline constexpr int kLabel = 24;               // "label error"
inline constexpr int kScriptName = 25;          // "script name"
inline constexpr int kUnknownType = 26;         // "Unknown type"
inline constexpr int kDuplicateName = 27;       // "duplicate name"
inline constexpr int kAppCount = 28;            // "number of apps"
inline constexpr int kClassNotInScript = 29;    // "class not in Script"
inline constexpr int kWindowSize = 30;          // "window size error"
inline constexpr int kIconOrder = 31;           // "ico name order"
inline constexpr int kMethodOrder = 32;         // "methode cpi order"
inline constexpr int kClassNameDiffers = 33;    // "class name diferent"
inline constexpr int kScriptNameLength = 34;    // "script name lenght"
inline constexpr int kNoSourceForm = 37;        // "no source form": a script whose source would not give its bytes back
inline constexpr int kSourceNotFaithful = 38;   // "source not faithful": a source block that compiles to other code
inline constexpr int kBadNumber = 39;           // "bad number": a number its field cannot hold
inline constexpr int kNotReadBack = 40;         // "not read back": a built object that, listed again, differs from its block
}  // namespace error

// The numbered warnings by name: code k is "W%04d" k, its text WarningText(k). Codes 22 to 39 have
// no message.
namespace warning {
inline constexpr int kBitUnknown = 0;           // "bit unknown"
inline constexpr int kVarNoName = 1;            // "var noname"
inline constexpr int kRamVarSize = 2;           // "ramvar size"
inline constexpr int kShortUnknown = 3;         // "short unknown"
inline constexpr int kDuplicateName = 4;        // "duplicate name"
inline constexpr int kSize = 5;                 // "size"
inline constexpr int kStyleCount = 6;           // "number of styles"
inline constexpr int kBracketInText = 7;        // "'>' in text"
inline constexpr int kSizeFile = 8;             // "Size file"
inline constexpr int kReferredFile = 9;         // "refered file"
inline constexpr int kInitMethod = 10;          // "init methode"
inline constexpr int kEndMethod = 11;           // "end methode"
inline constexpr int kMethodNotFound = 12;      // "methode not found"
inline constexpr int kFunctionCount = 13;       // "number of function"
inline constexpr int kOpcodeUnknown = 14;       // "opcode unknown"
inline constexpr int kSyntax = 15;              // "Sintax"
inline constexpr int kClassFileNotFound = 16;   // "cla not found"
inline constexpr int kSyntaxWaiting = 17;       // "Sintax waiting"
inline constexpr int kPeek = 18;                // "OJO USAMOS PEEK"
inline constexpr int kWindowLowForFont = 19;    // "win hight low (font)"
inline constexpr int kDrawingCount = 20;        // "num dib error"
inline constexpr int kUselessJump = 21;         // "usseless JPos,JPage"
inline constexpr int kListingIncomplete = 40;   // "listing incomplete": not rebuilt, its bytes kept
}  // namespace warning

// The error of a script's source block that compiles to other code than the script's own.
inline constexpr int kSourceNotFaithfulError = error::kSourceNotFaithful;
// The error of a listing block whose built object, listed again, differs from the block.
inline constexpr int kReadBackError = error::kNotReadBack;

// The run-wide diagnostic state: counters, suppressions and the final-pass filter.
class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& out) : out_(out) {}

  // Prints and counts one numbered message unless it is suppressed or filtered. A kind other than
  // a warning or an error prints nothing. `detail` may be null.
  void Report(const std::string& listing, int line, MessageKind kind, int code, const char* detail = nullptr);
  // The kind as its number in the message table: 0 a warning, 1 an error (any other number prints
  // nothing).
  void Report(const std::string& listing, int line, int kind, int code, const char* detail = nullptr) {
    Report(listing, line, static_cast<MessageKind>(kind), code, detail);
  }

  // One message against two listings (each at its own line), printed twice and counted once.
  void ReportTwice(const std::string& firstListing, int firstLine, const std::string& secondListing, int secondLine,
                   MessageKind kind, int code, const char* detail = nullptr);
  void ReportTwice(const std::string& firstListing, int firstLine, const std::string& secondListing, int secondLine,
                   int kind, int code, const char* detail = nullptr) {
    ReportTwice(firstListing, firstLine, secondListing, secondLine, static_cast<MessageKind>(kind), code, detail);
  }

  // Like Report, but never held back by the final-pass filter (for faults of the input files
  // themselves, which no second decode will repeat).
  void ReportAlways(const std::string& listing, int line, MessageKind kind, int code, const char* detail = nullptr);
  void ReportAlways(const std::string& listing, int line, int kind, int code, const char* detail = nullptr) {
    ReportAlways(listing, line, static_cast<MessageKind>(kind), code, detail);
  }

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
  void Emit(const std::string& listing, int line, MessageKind kind, int code, const char* detail, bool count = true);

  std::ostream& out_;
};

}  // namespace zetra
