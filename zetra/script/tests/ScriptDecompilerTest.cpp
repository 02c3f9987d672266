#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zetra/core/Crc32.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/ScriptDecompiler.h"
#include "zetra/script/testing/ScriptBuilder.h"
#include "zetra/script/testing/ClassPassStub.h"
#include "zetra/tests/RunFixture.h"

namespace {

using zetra_test::ScriptBuilder;

// Opcode and operator numbers.
enum : std::uint16_t {
  ENDS = 0, HLT = 1, BRK = 2, NOP = 3, PUSHT = 4, PUINT = 5, PUDBL = 7, PUSTR = 8, PUADR = 9, PUSHV = 11, POPV = 12,
  POPADR = 13, POP = 15, JSR = 16, RET = 17, BRA = 18, TBEQ = 19, TBNE = 20, TBLT = 23, PLOOP = 31, NEXT = 32,
  TLEQ = 33, TLNE = 34, TLGE = 36, TLLT = 37, PASHT = 45, PAINT = 46, PASTR = 49, PAVAL = 50, PAREF = 51, PUADV = 53,
  MODADV = 54, DUP = 56, ADD = 100, EVSET = 106, LOGEQ = 135,
};

// The class pass of the tests: fills the class, application and panel tables of the run.
class FakeClassPass : public zetra_test::ClassPassStub {
 public:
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
  std::string Run(const ScriptBuilder& script, const std::string& options = "") {
    return RunWord(script, "qvc" + options);
  }
  std::string RunWord(const ScriptBuilder& script, const std::string& word) {
    WriteFile("vol/basic/main.cpi", Packed(script.Bytes()));
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<FakeClassPass>());
    codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
    return RunProgram(codecs, {"Zetra", "vol", word});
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
  EXPECT_EQ(Statements(), "\tCopy_Mem2I(0x5, -3, 0x0, -1);\n\t\"a\\n\\f\\0x01\";\n");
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

// A real keeps the six decimals wherever they read back to the same bits, and is written in its
// shortest exact form elsewhere, in both listings.
TEST_F(Decompile, RealsAreWrittenSoTheyReadBackExactly) {
  const std::pair<double, const char*> cases[] = {
      {1.5, "1.500000"},
      {-0.0, "-0.000000"},
      {1e22, "10000000000000000000000.000000"},
      {3.14159265, "3.14159265"},
      {0.0000001, "1e-07"},
      {5e-7, "5e-07"},
      {1.0 / 3.0, "0.3333333333333333"},
      {5e-324, "5e-324"},
      {-1e-300, "-1e-300"},
      {123456.0000001, "123456.0000001"},
  };
  for (const auto& [value, text] : cases) {
    ScriptBuilder s;
    s.Dbl(PUDBL, value);
    s.Op(POP);
    const std::string console = Run(s);
    EXPECT_EQ(AssemblyBody(), CodLine("", std::string("PUDBL    DBL ") + text) + CodLine("", "POP      ") + "\n")
        << text;
    EXPECT_EQ(console.find("E0005"), std::string::npos) << console;
  }
}

// NaN and the infinities have no source text: the instruction and its code offset are named.
TEST_F(Decompile, RealsWithoutTextAreRefused) {
  ScriptBuilder s;
  s.Sht(PUSHT, 0);
  s.Dbl(PUDBL, std::numeric_limits<double>::quiet_NaN());
  s.Op(POP);
  s.Op(POP);
  const std::string console = Run(s);
  EXPECT_NE(console.find("E0005"), std::string::npos) << console;
  EXPECT_NE(console.find("DBL NaN in the instruction at code offset 0x0004"), std::string::npos) << console;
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

// A switch nested in an if, and one in a method: the switch opens a block, its label stands one
// step out, and the statements after it keep the depth of the block around it.
TEST_F(Decompile, StatementsAfterANestedSwitchKeepTheirDepth) {
  const auto nestedSwitch = [](ScriptBuilder& s) {
    s.Hnd(PUSHV, 0, 1);  // switch(Basic.name) {
    s.Op(POP);
    s.Op(DUP);
    s.Int(PUINT, 1);  // case 0x1:
    s.Op(LOGEQ);
    s.Branch(TBEQ, s.Next() + 2);
    s.Op(RET);
    s.Branch(BRA, s.Next() + 1);  // }
    s.Op(POP);
    s.Op(RET);  // after the switch
  };
  ScriptBuilder s;
  s.Class("Basic");
  s.Hnd(PUSHV, 0, 0);  // if(Basic.x) {
  const int branch = s.Next();
  s.Branch(TBEQ, branch + 11);  // past the switch and the statement after it
  nestedSwitch(s);
  s.Op(RET);  // after the if
  Run(s);
  EXPECT_EQ(Statements(),
            "\tif(Basic.x) {\n\t\tswitch(Basic.name) {\n\t\tcase 0x1:\n\t\t\treturn;\n\t\t}\n\t\treturn;\n\t}\n"
            "\treturn;\n");

  ScriptBuilder m;
  m.Class("Basic");
  m.Sht(NOP, 2);  // Start_Methode(0x0002)
  nestedSwitch(m);
  m.Sht(HLT, 2);  // End_Methode(0x0002)
  m.Op(RET);
  Run(m);
  EXPECT_NE(Statements().find("Button_OK\n\t\tswitch(Basic.name) {\n\t\tcase 0x1:\n\t\t\treturn;\n\t\t}\n\t\treturn;\n"
                              "\tEnd_Methode(0x0002); \n\treturn;\n"),
            std::string::npos)
      << Statements();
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

// A value no statement takes is named at the end by the instruction that pushed it; every other
// error by the instruction it was met at.
TEST_F(Decompile, ErrorsNameTheirInstruction) {
  ScriptBuilder s;
  s.Int(PUINT, 7);  // a value nothing takes: a statement of its own
  s.Int(PUINT, 8);
  s.Op(POP);  // a pop the texts do not follow: the value under it is not the one left
  const std::string console = Run(s);
  EXPECT_NE(Statements().find("\t(0x7);\n"), std::string::npos) << Statements();
  EXPECT_NE(console.find("E0001 vol.cod          12: stack overflow       1 values left on the stack at the end, the "
                         "first pushed by the instruction at code offset 0x0008"),
            std::string::npos)
      << console;
  ScriptBuilder methods;
  methods.Sht(NOP, 5);
  methods.Sht(HLT, 5);
  methods.Sht(NOP, 2);
  methods.Sht(HLT, 2);
  const std::string order = Run(methods);
  EXPECT_NE(order.find("E0032 vol.ccc          16: methode cpi order    (instruction 3 at code offset 0x0008)"),
            std::string::npos)
      << order;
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
  // The message names the call, where it stands and both counts.
  const char* detail = "CALL <318, Clear_To> in the instruction at code offset 0x0008: 2 arguments for its 3 parameters";
  EXPECT_EQ(console, std::string("       Script Analysis\n"
                                 "Error    E0000 vol.ccc          14: number of parameters ") + detail + "\n" +
                         "Error    E0000 vol.cod          11: number of parameters " + detail + "\n" + Banner +
                         "  0 Warnings\n  1 Errors\n");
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

TEST_F(Decompile, UnknownNumbersAndLateCalls) {
  ScriptBuilder s;
  s.Op(58);
  for (int k = 0; k < 3; ++k) s.Sht(PASHT, 0);
  s.Op(700);
  const std::string console = Run(s);
  EXPECT_EQ(AssemblyBody(), "       OP_003A_UNKNOW\n" + CodLine("", "PASHT    SHT 0") + CodLine("", "PASHT    SHT 0") +
                                CodLine("", "PASHT    SHT 0") + CodLine("", "CALL     <700, Create_Region>") + "\n");
  EXPECT_EQ(console, std::string("       Script Analysis\n"
                                 "Warning  W0014 vol.cod           9: opcode unknown      \n"
                                 "Warning  W0013 vol.ccc          14: number of function  \n") +
                         Banner + "  2 Warnings\n  0 Errors\n");
  EXPECT_EQ(Statements(), "\tCreate_Region(0, 0, 0);\n");
}

TEST_F(Decompile, HandlesOfUnknownClassesAndVariables) {
  ScriptBuilder s;
  s.Class("menu").Class("Basic");
  s.Hnd(PUSHV, 2, 1);  // no third class entry
  s.Hnd(POPV, 0, 7);   // menu's variable 7 has no name
  s.Hnd(PUSHV, 0, 8);
  s.Hnd(POPV, 1, 40);  // past Basic's variables
  Run(s);
  EXPECT_EQ(Statements(), "\tmenu._ERROR_0007 = _ERROR_0002._ERROR_0001;\n\tBasic._ERROR_0028 = menu.last;\n");
  EXPECT_NE(AssemblyBody().find("PUSHV    HND <_ERROR_0002._ERROR_0001>"), std::string::npos);
}

TEST_F(Decompile, IfBlocksCloseAfterTheirLastInstruction) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Hnd(PUSHV, 0, 0);
  s.Branch(TBNE, 4);  // falls through when Basic.x is 0
  s.Op(RET);
  s.Hnd(PUSHV, 0, 2);
  s.Branch(TBEQ, 7);  // the block ends with the script
  s.Op(RET);
  const std::string console = Run(s);
  EXPECT_EQ(Statements(), "\tif(Basic.x== 0) {\n\t\treturn;\n\t}\n\tif(Basic.total) {\n\t\treturn;\n\t}\n");
  EXPECT_NE(AssemblyBody().find("L0004:"), std::string::npos);
  EXPECT_NE(console.find("  0 Errors"), std::string::npos) << console;
  Run(s, "I");  // Quillet: the ENDIF lines are not counted
  EXPECT_EQ(Source().substr(Source().find("    IF")),
            "    IF (Basic.x== 0) THEN\n        RETURN;\n    ENDIF\n    IF (Basic.total) THEN\n        RETURN;\n    ENDIF\n"
            "/*} // End     vol/basic/main.cpi*/\n");
}

TEST_F(Decompile, BranchesPastTheLabelTable) {
  ScriptBuilder s;
  s.Code().Instruction(BRA);
  s.Code().Of7(static_cast<std::int16_t>(3000));
  s.Op(RET);
  const std::string console = Run(s);
  // No line holds the target: the branch is listed by the distance it stores.
  EXPECT_EQ(AssemblyBody(), CodLine("", "BRA      OF7 +3000") + CodLine("", "RET      ") + "\n");
  EXPECT_NE(console.find("  0 Errors"), std::string::npos) << console;
}

// A counted loop: the limit pushed first, the start value two slots above it.
ScriptBuilder CountedLoop() {
  ScriptBuilder s;
  s.Class("Basic");
  s.Int(PUINT, 0xA);
  s.Int(PUINT, 0);
  s.Int(PUINT, 0);
  s.Hnd(POPV, 0, 2);
  s.Hnd(POPV, 0, 0);
  s.Branch(PLOOP, 7);
  s.Op(RET);
  s.Hnd(PUSHV, 0, 0);
  s.Int(PUINT, 1);
  s.Op(NEXT);
  s.Op(TLLT);
  return s;
}

TEST_F(Decompile, CountedLoopHeaders) {
  const ScriptBuilder s = CountedLoop();
  const std::string console = Run(s);
  EXPECT_EQ(Statements(), "\tBasic.total = 0x0;\n\tBasic.x = 0x0;\n"
                          "\tfor(Basic.x = 0x0; Basic.x > 0xA; Basic.x += 0x1) {\n\t\treturn;\n\t}\n");
  EXPECT_NE(console.find("  0 Errors"), std::string::npos) << console;
  Run(s, "I");
  EXPECT_EQ(Source().substr(Source().find("    Basic.total")),
            "    Basic.total := 0x0;\n    Basic.x := 0x0;\n    FOR Basic.x := 0x0 TO 0xA;\n        RETURN;\n    NEXT\n"
            "/*} // End     vol/basic/main.cpi*/\n");
}

TEST_F(Decompile, ByteColumnsAndStatementsInTheAssembly) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Hnd(PUSHV, 0, 0);
  s.Int(PUINT, 1);
  s.Op(ADD);
  s.Hnd(POPV, 0, 0);
  Run(s, "hO");
  std::string add = "OP_0064" + std::string(26, ' ') + "ADD    ";
  add.resize(90, ' ');
  std::string push = "OP_000B        0000  0000        PUSHV    HND <Basic.x>";
  push.resize(90, ' ');
  std::string pop = "OP_000C        0000  0000        POPV     HND <Basic.x>";
  pop.resize(90, ' ');
  std::string literal = "OP_0005  0000  0001              PUINT    INT 0x1";
  literal.resize(90, ' ');
  EXPECT_EQ(AssemblyBody(), "       " + push + "\n       " + literal + "\n       " + add + "\n       " + pop +
                                " ; Basic.x += 0x1;\n\n\n");
}

TEST_F(Decompile, AssemblyInsideTheSourceListing) {
  ScriptBuilder s;
  s.Op(RET);
  RunWord(s, "qS");  // S sets s: every family is decompiled
  EXPECT_FALSE(Exists("vol.cod"));
  const std::string text = ReadText("vol.ccc");
  EXPECT_NE(text.find("/*;--------------------------------------------------------\n"), std::string::npos);
  EXPECT_NE(text.find("\n\n*/\n\n#Script main.cpi()"), std::string::npos);
  std::string line = "RET      ";
  line.resize(50, ' ');
  EXPECT_NE(text.find("/*       " + line + "*/\n\treturn;\n"), std::string::npos) << text;
}

TEST_F(Decompile, MethodsByThePanelOfTheScriptsName) {
  ScriptBuilder s;
  s.Sht(NOP, 2);
  s.Op(RET);
  s.Sht(HLT, 2);
  s.Sht(NOP, 7);
  s.Op(RET);
  s.Sht(NOP, 5);  // out of order, and the previous method is still open
  s.Sht(HLT, 5);
  const std::string console = Run(s);
  EXPECT_EQ(Statements(), "\tStart_Methode(0x0002) ; //#     main.pan Button_OK\n\t\treturn;\n"
                          "\tEnd_Methode(0x0002); \n"
                          "\tStart_Methode(0x0007) ; //#     main.pan _WARNING_METH_NOT_FOUND \n\t\treturn;\n"
                          "\t\tStart_Methode(0x0005) ; //#     main.pan _WARNING_METH_NOT_FOUND \n\tEnd_Methode(0x0005); \n");
  EXPECT_NE(console.find("E0032 vol.ccc"), std::string::npos) << console;
  EXPECT_NE(console.find("W0011 vol.ccc"), std::string::npos) << console;
}

TEST_F(Decompile, EventsSetWithTheScriptTheyCall) {
  ScriptBuilder s;
  s.Str(PASTR, "ev.cpi");
  s.Sht(PUSHT, 0);
  s.Int(PUINT, 0x2A);
  s.Int(PUINT, 5);
  s.Op(EVSET);
  s.Code().Sht(zetra::kEventOperand);
  const std::string console = Run(s);
  EXPECT_EQ(Statements(), "\tEvent_Set(\"ev.cpi\", $EV_RCARD_EXTRACT, $code_0005);\n");
  EXPECT_NE(AssemblyBody().find("EVSET    SHT 186"), std::string::npos);
  // The source compiles the script over by PAMOV: this form does not come
  // back from it, and the decompile says so.
  EXPECT_NE(console.find("E0037 vol.ccc          14: no source form       EVSET in the instruction at code offset "
                         "0x0020: a script not handed over by PAMOV"),
            std::string::npos)
      << console;
}

TEST_F(Decompile, TruncatedScriptIsReported) {
  std::vector<std::uint8_t> bytes = ScriptBuilder().Bytes();
  bytes[1] = 40;  // a code area that is not there
  WriteFile("vol/basic/main.cpi", Packed(bytes));
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
  const std::string console = RunProgram(codecs, {"Zetra", "vol", "qc"});
  EXPECT_NE(console.find("Error    E0011 vol.ccc           3: Size                 vol/basic/main.cpi: code area runs past the end"),
            std::string::npos)
      << console;
  EXPECT_EQ(ReadText("vol.ccc"), std::string("#Volume vol\n#Module basic\n#ENDMOD\t// basic\n#ENDVOL\t// vol\n") + Trailer);
}

// A script whose bytes its listing cannot hold is not listed, with E0011 naming why: an untouched
// listing would rebuild it with other bytes (the bytes past its code, the odd byte of its code,
// the zero bytes of its default class field, a class entry with no name or another flag).
TEST_F(Decompile, ScriptsTheListingCannotHoldAreReportedNotListed) {
  const std::vector<std::uint8_t> good = ScriptBuilder().Bytes();
  ASSERT_EQ(good.size(), 19u + good[1]);
  const struct {
    const char* why;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  } cases[] = {
      {"3 bytes past the code area", [](auto& b) { b.insert(b.end(), {0, 1, 1}); }},
      {"an odd code size", [](auto& b) { b[1] += 1; b.push_back(0); }},
      {"a default class field", [](auto& b) { std::fill(b.begin() + 2, b.begin() + 18, 0); }},
      {"class entry 1", [](auto& b) {
         b[18] = 1;
         std::vector<std::uint8_t> entry(18, 0);
         entry[0] = 'A';
         entry[17] = 0x01;  // neither public nor private
         b.insert(b.begin() + 19, entry.begin(), entry.end());
       }},
  };
  // A script listed before it: the message names nothing of that script's code.
  ScriptBuilder before;
  for (int k = 0; k < 12; ++k) before.Sht(PUSHT, 1);
  WriteFile("vol/basic/a.cpi", Packed(before.Bytes()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> bytes = good;
    c.spoil(bytes);
    WriteFile("vol/basic/main.cpi", Packed(bytes));
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
    const std::string console = RunProgram(codecs, {"Zetra", "vol", "qc"});
    const std::size_t at = console.find("vol/basic/main.cpi: " + std::string(c.why));
    ASSERT_NE(at, std::string::npos) << console;
    EXPECT_NE(console.rfind("E0011 vol.ccc", at), std::string::npos) << console;
    const std::string line = console.substr(at, console.find('\n', at) - at);
    EXPECT_EQ(line.find("(instruction"), std::string::npos) << line;
    EXPECT_NE(ReadText("vol.cod").find("#Script a.cpi"), std::string::npos);
    EXPECT_EQ(ReadText("vol.cod").find("#Script main.cpi"), std::string::npos);
  }
}

// Inputs that would overflow a fixed table get error E0001 and go on.
TEST_F(Decompile, BoundedTablesAndTexts) {
  ScriptBuilder deep;
  for (int k = 0; k < 180; ++k) deep.Sht(PUSHT, 1);  // past the 200 slots
  for (int k = 0; k < 70; ++k) deep.Sht(PASHT, 1);   // past the argument list
  deep.Op(329);
  std::string console = Run(deep);
  EXPECT_NE(console.find("E0001 vol.cod"), std::string::npos) << console;
  EXPECT_NE(console.find("expression stack"), std::string::npos);
  EXPECT_NE(console.find("argument list"), std::string::npos);

  ScriptBuilder nested;  // eleven loops tested at their head, one inside the other
  for (int k = 0; k < 11; ++k) {
    nested.Sht(PUSHT, 0);
    nested.Branch(PLOOP, nested.Next() + 2);
  }
  console = Run(nested);
  EXPECT_NE(console.find("loop depth"), std::string::npos) << console;
  EXPECT_NE(console.find("E0004"), std::string::npos) << console;

  // A loop that ends before any began takes the depth below 0; the next loop head finds no
  // header there instead of reading before the first depth.
  ScriptBuilder below;
  below.Op(NEXT);
  below.Op(TLGE);
  below.Sht(PUSHT, 0);
  below.Branch(PLOOP, below.Next() + 2);
  console = Run(below);
  EXPECT_NE(console.find("E0001 vol.cod"), std::string::npos) << console;
  EXPECT_NE(console.find("loop depth"), std::string::npos) << console;

  ScriptBuilder wide;  // a text over 2,499 characters
  wide.Str(PUSTR, std::string(1300, 'a'));
  wide.Op(DUP);
  wide.Op(ADD);
  wide.Op(POP);
  console = Run(wide);
  EXPECT_NE(console.find("E0001 vol.cod"), std::string::npos);
}

// A damaged script found by fuzzing, as it was stored: its loops end before they begin. A loop test
// with no loop open is refused by name, and the depths stay within their table.
TEST_F(Decompile, DamagedLoopsStayWithinTheLoopDepths) {
  std::ifstream in(VESPERA_TEST_SOURCE_DIR "/zetra/script/tests/data/loop-depth-below-zero.cpi", std::ios::binary);
  ASSERT_TRUE(in);
  WriteFile("vol/basic/main.cpi", std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
  const std::string console = RunProgram(codecs, {"Zetra", "vol", "qc"});
  EXPECT_NE(console.find("E0003 vol.ccc          41: loop                 TLNE in the instruction at code offset 0x01E0"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(" Errors"), std::string::npos) << console;
}

TEST_F(Decompile, StatementOptions) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Sht(PASHT, 2);
  s.Str(PASTR, "x");
  s.Op(552);  // Write_Trace
  s.Hnd(PUSHV, 0, 0);
  s.Branch(TBNE, 10);
  s.Branch(BRA, 10);  // a comment as the compiler writes it
  s.Sht(NOP, 1);
  s.Str(PUSTR, "done");
  s.Op(POP);
  WriteText("Function.fun", "");
  RunWord(s, "qvcwQEjtoi");
  EXPECT_EQ(Statements(), "\t //# Write_Trace($TraceMessCat_02(int ), \"x\"(string ));\n"
                          "\tif(Basic.x(0200)== 0) { //# _BETTER_ (!a)\n\t\t //# //done\n\t}\n");
  EXPECT_EQ(ReadText("vol.hhh"), std::string("(OP_0228) void Write_Trace(int , string );\n") + Trailer);
  EXPECT_EQ(ReadText("Function.fun"),
            std::string("Write_Trace($TraceMessCat_02(int ), \"x\"(string ));\n") + Trailer);
  const std::string body = AssemblyBody();
  EXPECT_NE(body.find("(00)(00)(00)(00)(00)        PASHT    SHT 2"), std::string::npos) << body;
  EXPECT_NE(body.find("(00)(02)(00)(00)(00)        CALL     <552, Write_Trace>"), std::string::npos) << body;
  EXPECT_NE(body.find(" ; Write_Trace(int , string );\n"), std::string::npos) << body;
  EXPECT_NE(body.find(" ; Parameter Short\n"), std::string::npos) << body;
}

TEST_F(Decompile, ScriptCallsAndOperators) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Str(PUSTR, "a");      // an argument of the called script
  s.Str(PUSTR, "sub.cpi");
  s.Sht(JSR, 0);
  s.Hnd(PUSHV, 0, 0);
  s.Op(148);  // CHR
  s.Hnd(POPV, 0, 1);
  s.Int(PUINT, 0xBA);
  s.Op(148);
  s.Hnd(POPV, 0, 1);
  Run(s);
  EXPECT_EQ(Statements(), "\tCall_Script(\"sub.cpi\", \"a\");\n\tBasic.name = chr$(Basic.x);\n"
                          "\tBasic.name = chr$($Symb_ArrowDown);\n");
  Run(s, "I");
  EXPECT_NE(Source().find("    Script \"sub.cpi\" : \"a\";\n"), std::string::npos) << Source();
}

TEST_F(Decompile, LoopsTestedAtTheirHeadAndEnd) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Sht(PUSHT, 0);
  s.Branch(PLOOP, 4);  // while: distance 1 after a short
  s.Op(RET);
  s.Hnd(PUSHV, 0, 0);
  s.Op(TLNE);
  s.Sht(PUSHT, 0);
  s.Branch(PLOOP, 8);  // do: distance 0 after a short
  s.Op(RET);
  s.Hnd(PUSHV, 0, 2);
  s.Op(TLEQ);
  const std::string console = Run(s);
  EXPECT_EQ(Statements(), "\twhile(Basic.x) {\n\t\treturn;\n\t}\n\tdo {\n\t\treturn;\n\t} while(!Basic.total);\n");
  EXPECT_NE(console.find("  0 Errors"), std::string::npos) << console;
  Run(s, "I");
  EXPECT_EQ(Source().substr(Source().find("    WHILE")),
            "    WHILE (Basic.x)\n        RETURN;\n    DONE\n    REPEAT\n        RETURN;\n    UNTIL (Basic.total);\n"
            "/*} // End     vol/basic/main.cpi*/\n");
}

TEST_F(Decompile, LiteralKeysAndReportCodes) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Int(PUINT, 620);
  s.Hnd(POPV, 0, 0);
  s.Int(PUINT, 0x2005);
  s.Hnd(POPV, 0, 0);
  s.Int(PUINT, 0x201A);  // a placeholder name of an earlier code
  s.Hnd(POPV, 0, 0);
  Run(s);
  EXPECT_EQ(Statements(), "\tBasic.x = $KEY_Opt;\n\tBasic.x = $E_NB_ALARM;\n\tBasic.x = 0x201A;\n");
  Run(s, "#");
  EXPECT_EQ(Statements(), "\tBasic.x = 0x26C;\n\tBasic.x = 0x2005;\n\tBasic.x = 0x201A;\n");
}

TEST_F(Decompile, AbsoluteValueAndElse) {
  ScriptBuilder s;
  s.Class("Basic");
  s.Hnd(PUSHV, 0, 0);
  s.Op(DUP);
  s.Branch(22, 5);  // TBGE over the NEG: no block
  s.Op(108);        // NEG after TBGE is an absolute value
  s.Hnd(POPV, 0, 2);
  s.Branch(BRA, 7);
  s.Branch(BRA, 8);
  s.Branch(BRA, 10);  // a third jump in a row opens an else block
  s.Op(RET);
  s.Op(RET);
  Run(s);
  EXPECT_EQ(Statements(), "\tBasic.total = ABS(Basic.x);\n\telse {\n\t\treturn;\n\t}\n\treturn;\n");
  const std::string body = AssemblyBody();
  EXPECT_NE(body.find("L0005: POPV"), std::string::npos) << body;
  EXPECT_NE(body.find("L0010: RET"), std::string::npos) << body;
}

// With option `r`, the files a script names are counted once each (the second decompile counts
// nothing): classes by their handles and addresses, scripts it calls or sets events for, and the
// files named by the calls that load or open them. A text pushed on its own may name a file: a hit
// counts as possible.
TEST_F(Decompile, ReferenceCountOfWhatScriptsName) {
  struct Case {
    const char* name;
    std::function<void(ScriptBuilder&)> code;
    std::map<std::string, std::pair<int, int>> counts;  // references and possible ones; 0 for the others
  };
  auto pad = [](ScriptBuilder& s, int count) {
    for (int k = 0; k < count; ++k) s.Sht(PASHT, 0);
  };
  const std::vector<Case> cases = {
      {"handle of its own kind",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 5);
         s.Hnd(POPV, 0, 0);
       },
       {{"basic:basic.cl", {1, 0}}}},
      {"class found through its name",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 5);
         s.Hnd(POPV, 1, 0);
       },
       {{"extra:menu.cl", {1, 0}}}},
      {"handle after a short: by the reference only",
       [](ScriptBuilder& s) { s.ShtHnd(PAREF, 0, 1, 0); },
       {{"extra:menu.cl", {1, 0}}}},
      {"value parameter counts nothing", [](ScriptBuilder& s) { s.ShtHnd(PAVAL, 0, 1, 0); }, {}},
      {"address push and modify",
       [](ScriptBuilder& s) {
         s.Hnd(PUADV, 0, 0);
         s.Int(PUINT, 1);
         s.Hnd(MODADV, 1, 0);
       },
       {{"basic:basic.cl", {2, 0}}, {"extra:menu.cl", {2, 0}}}},
      {"pop into an address",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 5);
         s.Hnd(PUADR, 0, 0);
         s.Op(POPADR);
       },
       {{"basic:basic.cl", {2, 0}}}},
      {"script call",
       [](ScriptBuilder& s) {
         s.Str(PUSTR, "sub");
         s.Op(JSR);
       },
       {{"basic:sub.cp", {1, 0}}}},
      {"pushed text is a possible reference",
       [](ScriptBuilder& s) {
         s.Str(PUSTR, "sub");
         s.Op(POP);
         s.Str(PUSTR, "other");
         s.Op(POP);
       },
       {{"basic:sub.cp", {0, 1}}, {"basic:other.pa", {0, 1}}}},
      {"event set for a script",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 1);
         s.Int(PUINT, 2);
         s.Str(PASTR, "sub");
         s.Sht(EVSET, 0);
       },
       {{"basic:sub.cp", {1, 0}}}},
      {"Background_Script",
       [](ScriptBuilder& s) {
         s.Str(PASTR, "game:sub");
         s.Op(304);
       },
       {{"game:game.ap", {1, 0}}, {"game:sub.cp", {1, 0}}}},
      {"Module_Load and Module_Get_Id",
       [&pad](ScriptBuilder& s) {
         s.Str(PASTR, "game");
         pad(s, 2);
         s.Op(451);
         s.Str(PASTR, "game");
         pad(s, 1);
         s.Op(397);
       },
       {{"game:game.ap", {2, 0}}}},
      {"New_Panel",
       [&pad](ScriptBuilder& s) {
         s.Str(PASTR, "other");
         pad(s, 6);
         s.Op(459);
       },
       {{"basic:other.pa", {1, 0}}}},
      {"New_Panel of a panel with methods counts its script",
       [&pad](ScriptBuilder& s) {
         s.Str(PASTR, "main");
         pad(s, 6);
         s.Op(459);
       },
       {{"basic:main.pa", {1, 0}}, {"basic:main.cp", {1, 0}}}},
      {"Open_Df",
       [&pad](ScriptBuilder& s) {
         pad(s, 1);
         s.Str(PASTR, "data.dat");
         pad(s, 2);
         s.Op(461);
       },
       {{"basic:data.da", {1, 0}}}},
      {"Set_Po_JmpPanel",
       [&pad](ScriptBuilder& s) {
         pad(s, 2);
         s.Str(PASTR, "other");
         pad(s, 3);
         s.Op(511);
       },
       {{"basic:other.pa", {1, 0}}}},
      {"Copy_Mem2var, Copy_Var2Mem and Semaforo_Start",
       [&pad](ScriptBuilder& s) {
         s.ShtHnd(PAVAL, 0, 0, 0);
         pad(s, 3);
         s.Op(331);
         s.ShtHnd(PAVAL, 0, 1, 0);
         pad(s, 3);
         s.Op(333);
         s.Str(PASTR, "menu");
         pad(s, 1);
         s.Op(535);
       },
       {{"basic:basic.cl", {1, 0}}, {"extra:menu.cl", {2, 0}}}},
      {"empty arguments count nothing",
       [&pad](ScriptBuilder& s) {
         s.Str(PASTR, "");
         pad(s, 6);
         s.Op(459);
       },
       {}},
  };
  ScriptBuilder ended;
  ended.Op(RET);
  WriteFile("vol/basic/sub.cpi", Packed(ended.Bytes()));
  WriteFile("vol/game/sub.cpi", Packed(ended.Bytes()));
  for (const char* file : {"vol/basic/basic.cla", "vol/extra/menu.cla", "vol/basic/other.pan", "vol/basic/main.pan",
                           "vol/game/game.app", "vol/basic/data.dat"})
    WriteFile(file, {0});
  const std::vector<std::string> entries = {"basic:basic.cl", "extra:menu.cl", "basic:sub.cp",
                                            "basic:other.pa", "basic:main.pa", "basic:main.cp",
                                            "game:game.ap",   "game:sub.cp",   "basic:data.da"};
  for (const Case& c : cases) {
    ScriptBuilder s;
    s.Class("Basic").Class("menu");
    c.code(s);
    const std::string output = RunWord(s, "qvcr");
    ASSERT_NE(output.find("          Ref Analysis\n"), std::string::npos) << c.name << "\n" << output;
    for (const std::string& entry : entries) {
      const auto expected = c.counts.find(entry);
      const auto [references, possible] = expected == c.counts.end() ? std::pair<int, int>(0, 0) : expected->second;
      std::string line = zetra::Format("%-25s  %4d ref", entry.c_str(), references);
      if (possible != 0) line += zetra::Format("  %4d posibles desde variable", possible);
      const std::size_t at = output.find("  " + entry + " ");
      ASSERT_NE(at, std::string::npos) << c.name << ": " << entry << "\n" << output;
      EXPECT_EQ(output.substr(at + 2, output.find('\n', at) - at - 2), line) << c.name;
    }
  }
}

}  // namespace
