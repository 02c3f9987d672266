/*
 * Formats and counts the numbered warnings and errors. Report holds back messages against the two
 * script listings until FinalPass is set. ReportTwice prints one message against two listings but
 * counts it once, and ReportAlways skips the final-pass filter. All three end in Emit, which drops
 * suppressed codes, raises the counters and writes one fixed-width line to the stream.
 * FileNameTooLong and Fault count an error without a code, and PrintCounters writes the totals.
 */
#include "zetra/core/Diagnostics.h"

#include <cstring>

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// clang-format off
const char* const ErrorTexts[] = {
    "number of parameters", "stack overflow", "argument", "loop", "parentesis", "operation",
    "number of classes", "class not found", "var not found", "$Const not found", "Variable dimension",
    "Size", "Size Cla Names", "Size Types", "Size Names", "number of vars", "Size Clas",
    "number of methodes", "Size File", "Sintax", "number of windows", "Size Filename",
    "Unknown expression", "file not found", "label error", "script name", "Unknown type",
    "duplicate name", "number of apps", "class not in Script", "window size error", "ico name order",
    "methode cpi order", "class name diferent", "script name lenght", "", "",
    "no source form",        // 37: a script whose source would not give its bytes back
    "source not faithful",   // 38: a script's source block compiles to other code
    "bad number",            // 39: a number its field cannot hold
    "not read back"};        // 40: a built object that, listed again, differs from its block

const char* const WarningTexts[] = {
    "bit unknown", "var noname", "ramvar size", "short unknown", "duplicate name", "size",
    "number of styles", "'>' in text", "Size file", "refered file", "init methode", "end methode",
    "methode not found", "number of function", "opcode unknown", "Sintax", "cla not found",
    "Sintax waiting", "OJO USAMOS PEEK", "win hight low (font)", "num dib error",
    "usseless JPos,JPage", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",  // 24..39
    "listing incomplete"};                                            // 40: not rebuilt, its bytes kept
// clang-format on

template <std::size_t N>
const char* TextAt(const char* const (&table)[N], int code) {
  // A negative or too large code, such as 41 for the error table, gives the empty text, as do the
  // unused codes 35 and 36 and warnings 22 to 39.
  return code >= 0 && static_cast<std::size_t>(code) < N ? table[code] : "";
}

// Only codes 0 to 99 can be switched off; any other code is never suppressed.
bool Suppressed(const std::array<std::uint8_t, 100>& off, int code) {
  return code >= 0 && code < 100 && off[static_cast<std::size_t>(code)] != 0;
}

}  // namespace

const char* ErrorText(int code) { return TextAt(ErrorTexts, code); }
const char* WarningText(int code) { return TextAt(WarningTexts, code); }

void Diagnostics::Report(const std::string& listing, int line, MessageKind kind, int code, const char* detail) {
  // Before the final pass, a message against either script listing is dropped, neither printed nor
  // counted.
  if (!FinalPass && (listing == AssemblyListingName || listing == SourceListingName)) return;
  Emit(listing, line, kind, code, detail);
}

void Diagnostics::ReportTwice(const std::string& firstListing, int firstLine, const std::string& secondListing,
                              int secondLine, MessageKind kind, int code, const char* detail) {
  Report(firstListing, firstLine, kind, code, detail);
  // The second line gets the same final-pass filter but passes count false, so only the first
  // listing's Report can raise a counter.
  if (!FinalPass && (secondListing == AssemblyListingName || secondListing == SourceListingName)) return;
  Emit(secondListing, secondLine, kind, code, detail, false);
}

void Diagnostics::ReportAlways(const std::string& listing, int line, MessageKind kind, int code, const char* detail) {
  Emit(listing, line, kind, code, detail);
}

void Diagnostics::Emit(const std::string& listing, int line, MessageKind kind, int code, const char* detail,
                       bool count) {
  const bool warning = kind == MessageKind::Warning;
  // An int kind other than 0 or 1, cast to MessageKind, lands here and prints nothing.
  if (!warning && kind != MessageKind::Error) return;
  if (Suppressed(warning ? WarningOff : ErrorOff, code)) {
    // A suppressed error is still tallied in SuppressedErrors, except for the uncounted second
    // print of ReportTwice; a suppressed warning leaves no trace.
    if (!warning && count) ++SuppressedErrors;
    return;
  }
  if (count) ++(warning ? WarningCount : ErrorCount);
  // "%-8s %c%04d %-13s %5d: %-20s", written piece by piece.
  auto field = [](std::string& out, const char* text, std::size_t width) {
    const std::size_t size = std::strlen(text);
    out.append(text, size);
    if (size < width) out.append(width - size, ' ');
  };
  std::string text;
  text.reserve(96);
  field(text, warning ? "Warning" : "Error", 8);
  text += ' ';
  text += warning ? 'W' : 'E';
  AppendDecimal(text, code, 4);
  text += ' ';
  // Field pads but never truncates, so a listing name longer than 13 characters pushes the later
  // columns right.
  field(text, Shown(listing).c_str(), 13);
  text += ' ';
  std::string number;
  AppendDecimal(number, line);
  if (number.size() < 5) text.append(5 - number.size(), ' ');
  text += number;
  text += ": ";
  field(text, warning ? WarningText(code) : ErrorText(code), 20);
  if (detail) {
    text += ' ';
    text += Shown(detail);  // a name from the volume or a listing: no control byte reaches the terminal
  }
  text += '\n';
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Diagnostics::FileNameTooLong(const std::string& fileName) {
  ++ErrorCount;
  out_ << Format("ERROR length filename <%s>\n", Shown(fileName).c_str());
}

void Diagnostics::Fault(const std::string& text) {
  ++ErrorCount;
  out_ << "ERROR " << Shown(text) << '\n';
}

void Diagnostics::PrintCounters() {
  out_ << Format("%3d Warnings\n", WarningCount) << Format("%3d Errors\n", ErrorCount);
}

}  // namespace zetra
