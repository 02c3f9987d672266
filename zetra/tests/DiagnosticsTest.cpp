/*
 * Checks how zetra::Diagnostics prints and filters messages. Report writes one line to the stream
 * given at construction and counts it as a warning (kind 0) or an error (kind 1). The WarningOff
 * and ErrorOff arrays silence single codes, and reports for the listings named SourceListingName
 * and AssemblyListingName print nothing until FinalPass is set. ReportAlways passes the final-pass
 * filter, while FileNameTooLong, Fault and PrintCounters write their own lines. The last two tests
 * pin the message texts to their numbers, by number and by constant name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "zetra/core/Diagnostics.h"

namespace {

// out is declared before diag, so it is constructed first and diag can be bound to it; swapping
// the two members would hand diag a stream not yet built.
struct Fixture {
  std::ostringstream out;
  zetra::Diagnostics diag{out};
  Fixture() {
    diag.SourceListingName = "vol1.ccc";
    diag.AssemblyListingName = "vol1.cod";
  }
};

// A line is the kind word padded to 9 columns, then E or W with the code in four digits, the
// listing name padded to 13 columns, a space and the line number right-aligned in 5. A colon
// follows, then the text padded to 20 columns, and, only when detail is not null, a space and the
// detail. A longer name or number pushes the rest right, as the 25-character name with 123456
// shows.
TEST(Diagnostics, LineFormats) {
  struct Case {
    int kind, code;
    const char* listing;
    int line;
    const char* detail;
    const char* printed;
  } cases[] = {
      {1, 21, "vol1.ccc", 1, "vol/mod/big.dat",
       "Error    E0021 vol1.ccc          1: Size Filename        vol/mod/big.dat\n"},
      {1, 27, "vol1.var", 12345, nullptr, "Error    E0027 vol1.var      12345: duplicate name      \n"},
      {0, 4, "vol1.var", 7, "Counter", "Warning  W0004 vol1.var          7: duplicate name       Counter\n"},
      {0, 21, "a-rather-long-listing.pas", 123456, nullptr,
       "Warning  W0021 a-rather-long-listing.pas 123456: usseless JPos,JPage \n"},
      {1, 0, "x.cod", 3, "", "Error    E0000 x.cod             3: number of parameters \n"},
      {0, 18, "x.dat", 2, "d", "Warning  W0018 x.dat             2: OJO USAMOS PEEK      d\n"},
      {1, 34, "x.dat", 2, nullptr, "Error    E0034 x.dat             2: script name lenght  \n"},
      {1, 36, "x.dat", 2, nullptr, "Error    E0036 x.dat             2:                     \n"},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Set first because one case reports against vol1.ccc, which would print nothing before the
    // final pass.
    f.diag.FinalPass = true;
    f.diag.Report(c.listing, c.line, c.kind, c.code, c.detail);
    EXPECT_EQ(f.out.str(), c.printed);
    // A report counts only toward its own kind, so exactly one of the two counters is 1.
    EXPECT_EQ(f.diag.WarningCount, c.kind == 0 ? 1 : 0);
    EXPECT_EQ(f.diag.ErrorCount, c.kind == 1 ? 1 : 0);
  }
}

// Kinds other than 0 and 1 print and count nothing, codes marked off stay silent, and the
// fixture's two listings print only once FinalPass is true. Other listings, such as vol1.cc, print
// at once.
TEST(Diagnostics, SuppressionKindAndFinalPassFilter) {
  Fixture f;
  f.diag.WarningOff[12] = 1;
  f.diag.ErrorOff[5] = 1;
  f.diag.Report("vol1.var", 1, 0, 12, "x");  // suppressed warning
  f.diag.Report("vol1.var", 1, 1, 5, "x");   // suppressed error
  f.diag.Report("vol1.var", 1, 2, 3, "x");   // kind 2
  f.diag.Report("vol1.ccc", 1, 1, 4, "x");   // script listings wait for the final pass
  f.diag.Report("vol1.cod", 1, 0, 11, "x");
  EXPECT_EQ(f.out.str(), "");
  // Silenced reports are not counted either, so both counters stay at 0.
  EXPECT_EQ(f.diag.WarningCount + f.diag.ErrorCount, 0);

  f.diag.Report("vol1.var", 2, 1, 4);  // another listing prints before the final pass
  f.diag.Report("vol1.cc", 2, 0, 11);
  f.diag.Report("vol1.ccc", 3, 0, 12);  // suppressed codes stay quiet in the final pass too
  f.diag.FinalPass = true;
  f.diag.Report("vol1.ccc", 4, 1, 4);
  f.diag.Report("vol1.ccc", 4, 0, 12);
  EXPECT_EQ(f.out.str(),
            "Error    E0004 vol1.var          2: parentesis          \n"
            "Warning  W0011 vol1.cc           2: end methode         \n"
            "Error    E0004 vol1.ccc          4: parentesis          \n");
  EXPECT_EQ(f.diag.WarningCount, 1);
  EXPECT_EQ(f.diag.ErrorCount, 2);
}

// ReportAlways prints a vol1.ccc report while FinalPass is still false, yet the code set off in
// ErrorOff keeps its second call quiet and uncounted.
TEST(Diagnostics, ReportAlwaysPassesTheFinalPassFilterButNotSuppression) {
  Fixture f;
  f.diag.ReportAlways("vol1.ccc", 9, 1, 21, "v/m/f");
  f.diag.ErrorOff[11] = 1;
  f.diag.ReportAlways("vol1.ccc", 9, 1, 11, "v/m/f");
  EXPECT_EQ(f.out.str(), "Error    E0021 vol1.ccc          9: Size Filename        v/m/f\n");
  EXPECT_EQ(f.diag.ErrorCount, 1);
}

// FileNameTooLong and Fault each print an ERROR line and add one to ErrorCount, which is why
// PrintCounters shows 2 errors. Counts are right-aligned in 3 columns, which 100 fills.
TEST(Diagnostics, OtherErrorLinesAndCounters) {
  Fixture f;
  f.diag.FileNameTooLong("averylongname.pan");
  f.diag.Fault("cannot create <x.dat>");
  f.diag.WarningCount += 100;
  f.diag.PrintCounters();
  EXPECT_EQ(f.out.str(),
            "ERROR length filename <averylongname.pan>\n"
            "ERROR cannot create <x.dat>\n"
            "100 Warnings\n"
            "  2 Errors\n");
}

// Code 35 and codes outside a table give an empty text rather than null, since EXPECT_STREQ tells
// null apart from "".
TEST(Diagnostics, MessageTablesKeepTheirNumbers) {
  EXPECT_STREQ(zetra::ErrorText(6), "number of classes");
  EXPECT_STREQ(zetra::ErrorText(28), "number of apps");
  EXPECT_STREQ(zetra::ErrorText(35), "");
  EXPECT_STREQ(zetra::ErrorText(37), "no source form");
  EXPECT_STREQ(zetra::ErrorText(38), "source not faithful");
  EXPECT_STREQ(zetra::ErrorText(39), "bad number");
  EXPECT_STREQ(zetra::ErrorText(40), "not read back");
  EXPECT_STREQ(zetra::ErrorText(41), "");
  EXPECT_STREQ(zetra::ErrorText(-1), "");
  EXPECT_STREQ(zetra::WarningText(7), "'>' in text");
  EXPECT_STREQ(zetra::WarningText(21), "usseless JPos,JPage");
  EXPECT_STREQ(zetra::WarningText(22), "");
  EXPECT_STREQ(zetra::WarningText(99), "");
}

}  // namespace

// Each name of a message is the number of its text: a name moved to another number shows here.
TEST(Diagnostics, MessagesByNameAreTheirTexts) {
  namespace e = zetra::error;
  namespace w = zetra::warning;
  // One entry per error constant; the table text must match exactly, spelling included.
  const std::pair<int, const char*> errors[] = {
      {e::kParameterCount, "number of parameters"}, {e::kStackOverflow, "stack overflow"},
      {e::kArgument, "argument"},                    {e::kLoop, "loop"},
      {e::kParenthesis, "parentesis"},               {e::kOperation, "operation"},
      {e::kClassCount, "number of classes"},         {e::kClassNotFound, "class not found"},
      {e::kVarNotFound, "var not found"},            {e::kConstNotFound, "$Const not found"},
      {e::kVariableDimension, "Variable dimension"}, {e::kSize, "Size"},
      {e::kSizeClassNames, "Size Cla Names"},        {e::kSizeTypes, "Size Types"},
      {e::kSizeNames, "Size Names"},                 {e::kVarCount, "number of vars"},
      {e::kSizeClass, "Size Clas"},                  {e::kMethodCount, "number of methodes"},
      {e::kSizeFile, "Size File"},                   {e::kSyntax, "Sintax"},
      {e::kWindowCount, "number of windows"},        {e::kSizeFileName, "Size Filename"},
      {e::kUnknownExpression, "Unknown expression"}, {e::kFileNotFound, "file not found"},
      {e::kLabel, "label error"},                    {e::kScriptName, "script name"},
      {e::kUnknownType, "Unknown type"},             {e::kDuplicateName, "duplicate name"},
      {e::kAppCount, "number of apps"},              {e::kClassNotInScript, "class not in Script"},
      {e::kWindowSize, "window size error"},         {e::kIconOrder, "ico name order"},
      {e::kMethodOrder, "methode cpi order"},        {e::kClassNameDiffers, "class name diferent"},
      {e::kScriptNameLength, "script name lenght"},  {e::kNoSourceForm, "no source form"},
      {e::kSourceNotFaithful, "source not faithful"}, {e::kBadNumber, "bad number"},
      {e::kNotReadBack, "not read back"}};
  // The code streamed on failure tells which constant's number no longer holds its text.
  for (const auto& [code, text] : errors) EXPECT_STREQ(zetra::ErrorText(code), text) << code;
  const std::pair<int, const char*> warnings[] = {
      {w::kBitUnknown, "bit unknown"},          {w::kVarNoName, "var noname"},
      {w::kRamVarSize, "ramvar size"},          {w::kShortUnknown, "short unknown"},
      {w::kDuplicateName, "duplicate name"},    {w::kSize, "size"},
      {w::kStyleCount, "number of styles"},     {w::kBracketInText, "'>' in text"},
      {w::kSizeFile, "Size file"},              {w::kReferredFile, "refered file"},
      {w::kInitMethod, "init methode"},         {w::kEndMethod, "end methode"},
      {w::kMethodNotFound, "methode not found"}, {w::kFunctionCount, "number of function"},
      {w::kOpcodeUnknown, "opcode unknown"},    {w::kSyntax, "Sintax"},
      {w::kClassFileNotFound, "cla not found"}, {w::kSyntaxWaiting, "Sintax waiting"},
      {w::kPeek, "OJO USAMOS PEEK"},            {w::kWindowLowForFont, "win hight low (font)"},
      {w::kDrawingCount, "num dib error"},      {w::kUselessJump, "usseless JPos,JPage"},
      {w::kListingIncomplete, "listing incomplete"}};
  for (const auto& [code, text] : warnings) EXPECT_STREQ(zetra::WarningText(code), text) << code;
}
