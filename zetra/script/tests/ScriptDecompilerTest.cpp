#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zetra/core/Crc32.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/ScriptDecompiler.h"
#include "zetra/script/tests/ScriptBuilder.h"
#include "zetra/tests/RunFixture.h"

namespace {

using zetra_test::ScriptBuilder;

// Opcode and operator numbers.
enum : std::uint16_t {
  ENDS = 0, HLT = 1, BRK = 2, NOP = 3, PUSHT = 4, PUINT = 5, PUDBL = 7, PUSTR = 8, PUSHV = 11, POPV = 12,
  POP = 15, JSR = 16, RET = 17, BRA = 18, TBEQ = 19, TBNE = 20, TBLT = 23, PLOOP = 31, NEXT = 32, TLEQ = 33,
  TLNE = 34, TLLT = 37, PASHT = 45, PAINT = 46, PASTR = 49, PAVAL = 50, PAREF = 51, DUP = 56,
  ADD = 100, EVSET = 106, LOGEQ = 135,
};

// The class pass of the tests: fills the class, application and panel tables of the run.
class FakeClassPass : public zetra::FamilyCodec {
 public:
  char Letter() const override { return 'v'; }
  const char* Pattern() const override { return "*.cl?"; }
  const char* AnalysisName() const override { return "Class"; }
  const char* ListingExtension() const override { return ".var"; }
  void DecompileObject(zetra::RunContext&, zetra::ListingFile&, const zetra::ObjectEntry&) override {}
  void CompileListing(zetra::RunContext&, std::FILE*) override {}
  void Decompile(zetra::RunContext& run) override {
    zetra::ClassEntry basic{"Basic", "basic.cla", "basic", 1, {}, {}};
    run.Classes.Enter(run, basic, {{"x", 0x0200}, {"name", 0x0100}, {"total", 0x0300}});
    zetra::ClassEntry menu{"menu", "menu.cla", "extra", 2, {}, {}};
    std::vector<std::pair<std::string, std::uint16_t>> variables;
    for (const char* name : {"item", "a1", "a2", "a3", "a4", "a5", "a6", "", "last"}) variables.push_back({name, 0x0200});
    run.Classes.Enter(run, menu, variables);
    run.Applications.Enter(run, "", "main", "", "basic");
    run.PanelMethods.push_back({"main", "basic", 2, 2, "Button_OK"});
  }
};

class Decompile : public zetra_test::ScratchFolder {
 protected:
  // Decompiles `script` as vol/basic/main.cpi with the option word (the class pass included);
  // returns the console output.
  std::string Run(const ScriptBuilder& script, const std::string& options = "", const char* name = "main.cpi") {
    WriteFile(std::string("vol/basic/") + name, Packed(script.Bytes()));
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<FakeClassPass>());
    codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
    return RunProgram(codecs, {"Zetra", "vol", "qvc" + options});
  }
  // The script's block of the source listing, from its first line to its end line.
  std::string Source() {
    const std::string text = ReadText("vol.ccc");
    const std::size_t from = text.find("#Module basic\n") + 14;
    return text.substr(from, text.find("#ENDMOD") - from);
  }
  std::string Assembly() {
    const std::string text = ReadText("vol.cod");
    return text.substr(0, text.find("// Zetra"));
  }
  // The assembly lines after the block header.
  std::string AssemblyBody() {
    const std::string text = Assembly();
    return text.substr(text.find("\n\n", text.find("\n\n") + 1) + 2);
  }
  // The statement lines of the source block (those after the header, up to the end line).
  std::string Statements() {
    const std::string text = Source();
    const std::size_t end = text.find("} // End");
    const std::size_t body = std::min(text.find("\n\t") + 1, end);
    return text.substr(body, end - body);
  }
};

constexpr const char* kLine = "                                                  ";  // 50 blanks

std::string CodLine(const std::string& label, const std::string& text) {
  std::string line = text;
  line.resize(std::max<std::size_t>(line.size(), 50), ' ');
  return (label.empty() ? std::string(7, ' ') : label + ": ") + line + "\n";
}

TEST_F(Decompile, HeadersAndOneStatement) {
  ScriptBuilder s;
  s.Default("Basic").Class("menu", true).Class("Basic");
  s.Int(PUINT, 5);
  s.Hnd(POPV, 1, 0);
  s.Sht(ENDS, 7);
  EXPECT_EQ(Run(s), std::string("       Script Analysis\n") + Banner + "  0 Warnings\n  0 Errors\n");
  const std::vector<std::uint8_t> bytes = s.Bytes();
  const std::string crc = zetra::Format("%08X", zetra::Crc32(bytes.data(), bytes.size()));
  EXPECT_EQ(Source(),
            "\n\n#Script main.cpi()\n{\n// Source  vol/basic/main.cpi\n// CpiInit Module basic\n#Volume vol\n"
            "#Module basic\n#CRC32  " + crc + "\n#ENDS   7\n\nDefault Basic\nPrivate menu\nPublic  Basic\n"
            "\tBasic.x = 0x5;\n} // End     vol/basic/main.cpi\n");
  EXPECT_EQ(Assembly(), ";--------------------------------------------------------\n#Volume vol\n#Module basic\n"
                        "#Script main.cpi\n#CRC32  " + crc + "\n\nDefault Basic           \nPrivate menu\n"
                        "Public  Basic\n\n" +
                            CodLine("", "PUINT    INT 0x5") + CodLine("", "POPV     HND <Basic.x>") +
                            CodLine("", "ENDS     SHT 7") + "\n");
}

TEST_F(Decompile, NoClassesNoDefault) {
  ScriptBuilder s;
  s.Op(RET);
  Run(s, "e");  // e: CRC 0 and a trace line first
  EXPECT_EQ(Source(), "\n\n#Script main.cpi()\n{\n// Source  vol/basic/main.cpi\n// CpiInit Module basic\n"
                      "#Volume vol\n#Module basic\n#CRC32  00000000\n#ENDS   0\n\n"
                      "\tWrite_Trace($TraceMessCat_01,\"basic/main.cpi\");\n\treturn;\n"
                      "} // End     vol/basic/main.cpi\n");
  EXPECT_EQ(Assembly(), ";--------------------------------------------------------\n#Volume vol\n#Module basic\n"
                        "#Script main.cpi\n#CRC32  00000000\n\n\n" + CodLine("", "RET      ") + "\n");
}

TEST_F(Decompile, OperandForms) {
  ScriptBuilder s;
  s.Sht(PASHT, 5);
  s.Sht(PASHT, -3);
  s.Int(PAINT, 0);
  s.Int(PAINT, -1);
  s.Op(329);  // Copy_Mem2I, four parameters
  s.Str(PUSTR, std::string("a\n>\x01", 4));
  s.Op(POP);
  s.Dbl(PUDBL, 1.5);
  s.Op(POP);
  Run(s);
  EXPECT_EQ(Statements(), "\tCopy_Mem2I(0x5, -3, 0x0, -1);\n\t//a\\n\\f\\0x01\n");
  EXPECT_EQ(AssemblyBody(), CodLine("", "PASHT    SHT 5") + CodLine("", "PASHT    SHT -3") +
                                  CodLine("", "PAINT    INT 0") + CodLine("", "PAINT    INT 0xFFFFFFFF") +
                                  CodLine("", "CALL     <329, Copy_Mem2I>") +
                                  CodLine("", "PUSTR    STR <a\\n\\f\\0x01>") + CodLine("", "POP      ") +
                                  CodLine("", "PUDBL    DBL 1.500000") + CodLine("", "POP      ") + "\n");
}

TEST_F(Decompile, CompoundAssignmentAndDefaultClassPrefix) {
  ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  s.Hnd(PUSHV, 0, 0);
  s.Int(PUINT, 1);
  s.Op(ADD);
  s.Hnd(POPV, 0, 0);
  Run(s);
  EXPECT_EQ(Statements(), "\tBasic.x += 0x1;\n");
  Run(s, "F");  // variables of the default class without their class
  EXPECT_EQ(Statements(), "\tx += 0x1;\n");
}

TEST_F(Decompile, SwitchAndCase) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Hnd(PUSHV, 0, 0);  // switch(Basic.x) {
  s.Op(POP);
  s.Op(DUP);
  s.Op(DUP);  // case 0x3:
  s.Int(PUINT, 3);
  s.Op(LOGEQ);
  s.Branch(TBEQ, 10);
  s.Op(RET);
  s.Op(RET);
  s.Op(POP);
  Run(s);
  EXPECT_EQ(Statements(), "\tswitch(Basic.x) {\n\tcase 0x3:\n\t\treturn;\n\t\treturn;\n");
  EXPECT_NE(AssemblyBody().find("L0010: POP"), std::string::npos);
}

TEST_F(Decompile, ScriptParametersFromTheFirstPops) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Hnd(POPV, 0, 0);  // takes param01: an int parameter
  s.Hnd(POPV, 0, 1);  // takes param02: a string parameter
  s.Int(PUINT, 2);
  s.Hnd(POPV, 0, 2);  // an assignment
  const std::string console = Run(s);
  EXPECT_NE(Source().find("#Script main.cpi(int Basic.x, string Basic.name)\n"), std::string::npos);
  EXPECT_EQ(Statements(), "\tBasic.total = 0x2;\n");
  EXPECT_NE(console.find("  0 Errors"), std::string::npos) << console;
}

TEST_F(Decompile, ArgumentCountAndNamedArguments) {
  ScriptBuilder s;
  s.Sht(PASHT, 1);
  s.Sht(PASHT, 0x2A);
  s.Op(318);  // Clear_To declares three parameters: E0000 once
  s.Sht(PASHT, 1);
  s.Sht(PASHT, 0x29);
  s.Sht(PASHT, -1);
  s.Op(318);
  const std::string console = Run(s);
  EXPECT_EQ(Statements(), "\tClear_To(0x1, $EV_RCARD_EXTRACT);\n"
                          "\tClear_To(0x1, 0x29, $code_all);\n");  // "$EV_LCARD_RESET" reads back as 678
  EXPECT_EQ(console, std::string("       Script Analysis\n"
                                 "Error    E0000 vol.ccc          14: number of parameters\n"
                                 "Error    E0000 vol.cod          11: number of parameters\n") +
                         Banner + "  0 Warnings\n  1 Errors\n");
  Run(s, "#");  // no names at all
  EXPECT_EQ(Statements(), "\tClear_To(0x1, 0x2A);\n\tClear_To(0x1, 0x29, -1);\n");
}

TEST_F(Decompile, CallsThatShareANameAreWrittenByNumber) {
  ScriptBuilder s;
  for (int k = 0; k < 3; ++k) s.Sht(PASHT, static_cast<std::int16_t>(k - 1));
  s.Op(657);  // Set_Po_Bitmap is 509 by name
  for (int k = 0; k < 3; ++k) s.Sht(PASHT, static_cast<std::int16_t>(k - 1));
  s.Op(509);
  s.Op(601);  // no name
  Run(s);
  EXPECT_EQ(Statements(), "\tfunc_291($CURRENT, 0, 0x1);\n\tSet_Po_Bitmap($CURRENT, 0, 0x1);\n\tfunc_259();\n");
}

}  // namespace
