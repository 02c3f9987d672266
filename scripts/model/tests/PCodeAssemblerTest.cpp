#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/tables/InstructionTable.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera {
namespace {

using namespace script_testing;

class PCodeAssembler : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    root = Dir(tree, nullptr, "image");
    module = Dir(tree, root, "menu");
    PackedFile(tree, module, "m.cla", ClassBytes("Menu", {Variable("A"), Variable("B"), Variable("T", 2, 4)}));
    PackedFile(tree, Dir(tree, root, "basic"), "b.cla", ClassBytes("Basic", {Variable("X")}));
    node = PackedFile(tree, module, "main.cpi", {0});
  }

  AssembleOutcome Assemble(const std::vector<std::string>& lines) {
    messages.clear();
    return AssembleScript(node, "main", lines, nullptr, messages);
  }

  std::vector<std::uint8_t> Code(const AssembleOutcome& out) const {
    const std::size_t start = 19 + 18 * static_cast<std::size_t>(out.Bytes.at(18));
    return std::vector<std::uint8_t>(out.Bytes.begin() + static_cast<long>(start), out.Bytes.end());
  }

  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* module = nullptr;
  TTreeNode* node = nullptr;
  std::vector<std::string> messages;
};

TEST_F(PCodeAssembler, HeaderWithoutClasses) {
  const auto out = Assemble({"#Script main()", "{", "", "\tENDS\t0", "}"});
  ASSERT_EQ(out.Errors, 0) << messages[0];
  EXPECT_EQ(out.Bytes, ScriptBytes("", {}, {0, 0, 0, 0}));
  EXPECT_EQ(messages.back(), "  0 Errors");
}

TEST_F(PCodeAssembler, ClassEntriesLowerCasedWithTheirKinds) {
  const auto out = Assemble({"#Script main()", "{", "#Default Class Menu", "#Private Class Menu",
                             "#Public Class Basic", "", "\tPUSHV\tA", "\tPOPV\tBasic.X", "\tENDS\t0", "}"});
  ASSERT_EQ(out.Errors, 0) << messages[0];
  EXPECT_EQ(out.Bytes, ScriptBytes("menu", {{"menu", 0x6C}, {"basic", 0}},
                                   {0, 11, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PCodeAssembler, OperandAlignmentAndStrings) {
  const auto out = Assemble({"#Script main()", "{", "\tPUSHT\t0x1", "\tPUSHT\t-2", "\tPUSHT\t3", "\tPUSHT\t4",
                             "\tPUINT\t0x12345678", "\tPUSTR\tab\\nc", "\tPUSTR\tab", "\tPUDBL\t1.5", "\tENDS\t0",
                             "}"});
  ASSERT_EQ(out.Errors, 0) << messages[0];
  const std::vector<std::uint8_t> expected = {
      0, 4, 0, 1, 0, 4, 0xFF, 0xFE, 0, 4, 0, 3, 0, 4, 0, 4,  // offsets 0..15
      0, 5, 0, 0, 0x12, 0x34, 0x56, 0x78,                     // opcode at 16: padded to 20
      0, 8, 0, 4, 'a', 'b', '\n', 'c', 0, 0,                  // even length: a pad byte
      0, 8, 0, 2, 'a', 'b', 0, 0,                             // (ends at 42)
      0, 7, 0, 0, 0, 0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0,         // opcode at 42: four bytes to 48, value at 48
      0, 0, 0, 0};
  EXPECT_EQ(Code(out), expected);
  // PUINT's opcode at offset 10: its value starts at 12 without padding.
  const auto noPad = Assemble({"#Script main()", "{", "\tPUSHT\t1", "\tPUSHT\t1", "\tADD", "\tPUINT\t7", "\tENDS\t0", "}"});
  ASSERT_EQ(noPad.Errors, 0);
  const auto code = Code(noPad);
  EXPECT_EQ(std::vector<std::uint8_t>(code.begin() + 10, code.begin() + 16),
            (std::vector<std::uint8_t>{0, 5, 0, 0, 0, 7}));
}

TEST_F(PCodeAssembler, TheWordBeforeAnOperandIsKeptWhenTheListingWritesIt) {
  struct Case {
    const char* line;
    std::vector<std::uint8_t> code;  // ENDS 0 follows
  };
  const std::vector<Case> cases = {
      {"\tJSR\t0x5", {0, 16, 0, 5}},
      {"\tJSR", {0, 16, 0, 0}},
      {"\tEVSET\t7", {0, 106, 0, 7}},
      {"\tEVSET", {0, 106, 0, 0xBA}},
      {"\tEVCLR\t0x9\t// code: 006B", {0, 107, 0, 9}},
      {"\tPAVAL\t0x3\tA", {0, 50, 0, 3, 0, 0, 0, 0}},
      {"\tPAVAL\tB", {0, 50, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const auto out = Assemble({"#Script main()", "{", "#Default Class Menu", "#Private Class Menu", c.line, "\tENDS\t0", "}"});
    ASSERT_EQ(out.Errors, 0) << c.line << ": " << messages[0];
    std::vector<std::uint8_t> code = c.code;
    code.insert(code.end(), {0, 0, 0, 0});
    EXPECT_EQ(Code(out), code) << c.line;
  }
}

// A word or a number its operand cannot hold is an error naming it and its
// line, not cut or wrapped: the code would hold another number. An operand
// holds from the lowest signed number of its width to the highest unsigned
// one, negative or positive alike; a negative short may be written as the
// 32 bits of its value, as the listing writes it.
TEST_F(PCodeAssembler, ANumberItsOperandCannotHoldIsRefusedByName) {
  struct Case {
    const char* line;
    const char* range;  // of the refusal; nullptr: it assembles
  };
  const char* const kInt = "from -0x80000000 to 0xFFFFFFFF";
  const char* const kShort = "from -0x8000 to 0xFFFF";
  const std::vector<Case> cases = {
      {"\tPUINT\t-0x80000001", kInt},  {"\tPUINT\t-4294967295", kInt},  {"\tPUINT\t-0xFFFFFFFF", kInt},
      {"\tPUINT\t-2147483649", kInt},  {"\tPUINT\t-4294967290", kInt},  {"\tPUINT\t-4294967296", kInt},
      {"\tPUINT\t0x123456789", kInt},  {"\tPUINT\t0x100000000", kInt},  {"\tPAINT\t-0x80000001", kInt},
      {"\tPUSHT\t-0x8001", kShort},    {"\tPUSHT\t0x10000", kShort},    {"\tPUSHT\t-65536", kShort},
      {"\tPUSHT\t0x80000000", kShort}, {"\tPUSHT\t0xFFFF7FFF", kShort}, {"\tNOP\t70000", kShort},
      {"\tNOP\t-0x8001", kShort},      {"\tJSR\t70000", kShort},        {"\tEVSET\t-40000", kShort},
      {"\tPUINT\t0xFFFFFFFF", nullptr}, {"\tPUINT\t-2147483648", nullptr}, {"\tPUINT\t-0x80000000", nullptr},
      {"\tPUSHT\t0xFFFF", nullptr},     {"\tPUSHT\t0xFFFF8000", nullptr},  {"\tPUSHT\t-32768", nullptr},
      {"\tPUSHT\t-0x8000", nullptr},    {"\tNOP\t-1", nullptr},            {"\tJSR\t0xFFFF", nullptr},
  };
  for (const Case& c : cases) {
    const auto out = Assemble({"#Script main()", "{", c.line, "\tENDS\t0", "}"});
    if (!c.range) {
      EXPECT_EQ(out.Errors, 0) << c.line << ": " << messages[0];
      EXPECT_FALSE(out.Bytes.empty()) << c.line;
      continue;
    }
    EXPECT_EQ(out.Errors, 1) << c.line;
    EXPECT_TRUE(out.Bytes.empty()) << c.line;
    const std::string line(c.line);
    const std::string number = line.substr(line.rfind('\t') + 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Error Message, Line 3:  Number Too Large: " + number + " is not a number " + c.range);
  }
}

// A real past the double's range, large or small, is refused naming it;
// a zero written as zero is zero.
TEST_F(PCodeAssembler, ARealPastTheDoublesRangeIsRefused) {
  const std::string tiny = "0." + std::string(400, '0') + "1";  // 1e-401 as fixed digits
  const std::string huge = "1" + std::string(400, '0') + ".0";  // 1e400
  struct Case {
    std::string number;
    const char* refusal;  // nullptr: it assembles
  };
  const std::vector<Case> cases = {
      {tiny, "Number Too Small: "},
      {"-" + tiny, "Number Too Small: "},
      {huge, "Number Too Large: "},
      {"0.000", nullptr},
      {"-0." + std::string(400, '0'), nullptr},
      {"0." + std::string(320, '0') + "1", nullptr},  // 1e-321, a number below the normal ones
  };
  for (const Case& c : cases) {
    const auto out = Assemble({"#Script main()", "{", "\tPUDBL\t" + c.number, "\tENDS\t0", "}"});
    if (!c.refusal) {
      EXPECT_EQ(out.Errors, 0) << c.number << ": " << messages[0];
      continue;
    }
    EXPECT_EQ(out.Errors, 1) << c.number;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Error Message, Line 3:  " + std::string(c.refusal) + c.number +
                               " is past the range of a double")
        << c.number;
  }
}

// A real operand is read in every form a double is written in: an
// exponent, a sign, a point first or last, digits past a double's
// precision; each gives the double nearest the number written (here the
// C++ compiler's reading of the same literal), as the source view does:
// the source's listing with the number in its place assembles to the same
// bytes. Past the double's range it is refused by name; what is no real
// is refused as such.
TEST_F(PCodeAssembler, ARealIsReadInEveryFormOfADouble) {
  struct Case {
    std::string written;
    double value;
    bool inSource;  // the source view reads it as a real too (no sign, a digit first, a point or an exponent)
  };
  const std::vector<Case> cases = {
      {"1e-300", 1e-300, true},
      {"2.5e3", 2.5e3, true},
      {"2.5E3", 2500.0, true},
      {"1.7976931348623157e308", 1.7976931348623157e308, true},
      {"2.2250738585072011e-308", 2.2250738585072011e-308, true},
      {"4.9e-324", 4.9e-324, true},
      {"1e-310", 1e-310, true},
      {"1e+5", 1e5, true},
      {"0.1e1", 1.0, true},
      {"0.1", 0.1, true},
      {"123456789012345678901234567890", 123456789012345678901234567890.0, false},  // an integer there
      {"5.", 5.0, true},
      {".5", 0.5, false},
      {"-.5e-1", -0.05, false},
      {"-2.5e-3", -2.5e-3, false},
      {"+4.5", 4.5, false},
      {"-0e5", -0.0, false},
  };
  for (const Case& c : cases) {
    const auto out = Assemble({"#Script main()", "{", "\tPUDBL\t" + c.written, "\tENDS\t0", "}"});
    ASSERT_EQ(out.Errors, 0) << c.written << ": " << messages[0];
    std::vector<std::uint8_t> expected = {0, 7, 0, 0, 0, 0, 0, 0};
    std::uint64_t bits;
    std::memcpy(&bits, &c.value, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8) expected.push_back(static_cast<std::uint8_t>(bits >> shift));
    expected.insert(expected.end(), {0, 0, 0, 0});
    EXPECT_EQ(Code(out), expected) << c.written;
    if (!c.inSource) continue;
    // The source's listing, its real put back as written: the same bytes.
    const auto source = CompileScript(
        node, "main",
        {"#Script main()", "{", "#Default Class Menu", "#Private Class Menu", "\tT = " + c.written + ";", "}"});
    ASSERT_EQ(source.Errors + source.Assembled.Errors, 0) << c.written << ": " << source.Messages[0];
    std::vector<std::string> listing = source.PCode;
    const auto real = std::find_if(listing.begin(), listing.end(),
                                   [](const std::string& line) { return line.rfind("\tPUDBL\t", 0) == 0; });
    ASSERT_NE(real, listing.end()) << c.written;
    *real = "\tPUDBL\t" + c.written;
    const auto written = Assemble(listing);
    ASSERT_EQ(written.Errors, 0) << c.written << ": " << messages[0];
    EXPECT_EQ(written.Bytes, source.Assembled.Bytes) << c.written;
  }
  struct Refusal {
    std::string written;
    std::string message;  // after "Error Message, Line 3:  "
  };
  const std::vector<Refusal> refusals = {
      {"1e400", "Number Too Large: 1e400 is past the range of a double"},
      {"-1.8e308", "Number Too Large: -1.8e308 is past the range of a double"},
      {"1.7976931348623159e308", "Number Too Large: 1.7976931348623159e308 is past the range of a double"},
      {"1E-400", "Number Too Small: 1E-400 is past the range of a double"},
      {"+2e-324", "Number Too Small: +2e-324 is past the range of a double"},
      {"0.001e99999999999999999999", "Number Too Large: 0.001e99999999999999999999 is past the range of a double"},
      {"1e", "Real Number Expected"},
      {"2.5e3x", "Real Number Expected"},
      {"1.2.3", "Real Number Expected"},
      {"e5", "Real Number Expected"},
      {".", "Real Number Expected"},
      {"--1", "Real Number Expected"},
      {"0x10", "Real Number Expected"},
  };
  for (const Refusal& r : refusals) {
    const auto out = Assemble({"#Script main()", "{", "\tPUDBL\t" + r.written, "\tENDS\t0", "}"});
    // A real past the range is that one error; what is no real leaves the
    // rest of its line unread, an error of its own.
    EXPECT_EQ(out.Errors, r.message.rfind("Number Too", 0) == 0 ? 1 : 2) << r.written;
    EXPECT_TRUE(out.Bytes.empty()) << r.written;
    ASSERT_FALSE(messages.empty()) << r.written;
    EXPECT_EQ(messages[0], "Error Message, Line 3:  " + r.message) << r.written;
  }
}

// The counter lines every compile ends with: a count of one takes the
// singular, every other count the plural.
TEST(CompileCounters, TheWordAgreesWithItsCount) {
  struct Case {
    int warnings, errors;
    const char* warningLine;
    const char* errorLine;
  };
  const Case cases[] = {
      {0, 0, "  0 Warnings", "  0 Errors"}, {1, 1, "  1 Warning", "  1 Error"}, {2, 11, "  2 Warnings", "  11 Errors"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    AppendCounters(lines, c.warnings, c.errors);
    EXPECT_EQ(lines, (std::vector<std::string>{c.warningLine, c.errorLine}));
  }
}

TEST_F(PCodeAssembler, AZeroRealKeepsItsSign) {
  struct Case {
    const char* text;
    std::uint8_t high;  // the double's first byte
  };
  for (const Case c : {Case{"-0.000000", 0x80}, Case{"0.000000", 0}, Case{"-0", 0x80}, Case{"0", 0}}) {
    const auto out = Assemble({"#Script main()", "{", std::string("\tPUDBL\t") + c.text, "\tENDS\t0", "}"});
    ASSERT_EQ(out.Errors, 0) << c.text << ": " << messages[0];
    // PUDBL, padding to 8 bytes, the double, ENDS 0.
    EXPECT_EQ(Code(out),
              std::vector<std::uint8_t>({0, 7, 0, 0, 0, 0, 0, 0, c.high, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << c.text;
  }
}

TEST_F(PCodeAssembler, BranchesCountInstructionsAndLabelsResolveForward) {
  const auto out = Assemble({"#Script main()", "{", "\tBRA\tlbl_3", "lbl_2:", "\tBRA\tlbl_3", "lbl_3:\t\t\t/* } */",
                             "\tBRA\tlbl_2", "\tBRA\t3", "\tENDS\t0", "}"});
  ASSERT_EQ(out.Errors, 0) << messages[0];
  EXPECT_EQ(Code(out), (std::vector<std::uint8_t>{0, 18, 0, 1, 0, 18, 0, 0, 0, 18, 0xFF, 0xFE, 0, 18, 0, 3, 0, 0, 0, 0}));
}

// Nothing after the listing's closing brace is read: text there is an
// error at its line, so no assembly passes a listing the store refuses.
TEST_F(PCodeAssembler, TextAfterTheClosingBraceIsAnErrorAtItsLine) {
  const std::vector<std::string> listing = {"#Script main()", "{", "\tPUINT\t1", "\tENDS\t0", "}"};
  struct Case {
    const char* what;
    std::vector<std::string> after;
    std::string last;  // the listing's last line, "}" as it is
    int line;          // of the error; 0: none
  };
  const std::vector<Case> cases = {
      {"an instruction", {"\tPUINT\t2"}, "}", 6},
      {"a comment", {"", "// note"}, "}", 7},
      {"a second listing", {"#Script main()", "{", "}"}, "}", 6},
      {"text on the brace's line", {}, "} PUINT 2", 5},
      {"blank lines", {"", " \t"}, "}", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = listing;
    lines.back() = c.last;
    lines.insert(lines.end(), c.after.begin(), c.after.end());
    const auto out = Assemble(lines);
    EXPECT_EQ(out.TrailingLine, c.line) << c.what;
    if (c.line == 0) {
      EXPECT_EQ(out.Errors, 0) << c.what << ": " << messages[0];
      continue;
    }
    EXPECT_EQ(out.Errors, 1) << c.what;
    EXPECT_TRUE(out.Bytes.empty()) << c.what;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Error Message, Line " + std::to_string(c.line) + ":  Text After The Closing Brace")
        << c.what;
  }
}

TEST_F(PCodeAssembler, ErrorsCarryLineNumbersAndLeaveNoBytes) {
  const auto out = Assemble({"#Script other()", "{", "\tPUSHV\tZed.NOPE", "\tBRA\tlbl_9", "\tFOO\t1", "\tENDS\t0", "}"});
  EXPECT_EQ(out.Errors, 4);
  EXPECT_TRUE(out.Bytes.empty());
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[0], "Error Message, Line 1:  \"MAIN\" Expected");
  EXPECT_EQ(messages[1], "Error Message, Line 3:  Zed Class Not Declared");
  EXPECT_EQ(messages[2], "Error Message, Line 4:  Invalid Label Parameter");
  EXPECT_EQ(messages[3], "Error Message, Line 5:  Unknown Parameter");
  EXPECT_EQ(messages[messages.size() - 3], "  4 Errors");
  EXPECT_EQ(messages.back(), " INTERNAL ERRORS IN SOFTWARE CODE'S COMPILATION ");
}

TEST_F(PCodeAssembler, LimitsOfTheFileAreErrors) {
  std::vector<std::string> lines = {"#Script main()", "{"};
  for (int i = 0; i < 5000; ++i) lines.push_back("\tPUSTR\tsixteen chars...");
  lines.push_back("}");
  const auto out = Assemble(lines);
  EXPECT_TRUE(out.Bytes.empty());
  EXPECT_NE(messages[0].find("65535"), std::string::npos);
  const auto name = Assemble({"#Script main()", "{", "#Public Class abcdefghijklmnopq", "\tENDS\t0", "}"});
  EXPECT_TRUE(name.Bytes.empty());
  const auto twice = Assemble({"#Script main()", "{", "#Public Class Menu", "#Private Class MENU", "\tENDS\t0", "}"});
  EXPECT_TRUE(twice.Bytes.empty());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], "Error Message, Line 4:  Class Redeclared");
}

}  // namespace
}  // namespace vespera
