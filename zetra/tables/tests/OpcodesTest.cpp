// The instruction numbers by name: each name is the mnemonic of its row or the name of its system
// call, and every opcode and operator has its name.
#include "zetra/tables/Opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "zetra/tables/BytecodeTables.h"

namespace zetra {
namespace {

// One expected pairing of a table number with the name its row must carry; both tests below walk
// arrays of these.
struct Named {
  int Number;
  const char* Name;
};

// Looks each number up in both the opcode and the operator table and checks the row's mnemonic. It
// then checks that the list holds no number twice and holds as many numbers as the two tables have
// rows together.
TEST(Opcodes, EveryNameIsTheMnemonicOfItsRow) {
  // clang-format off
  const Named names[] = {
      {kENDS, "ENDS"}, {kHLT, "HLT"}, {kBRK, "BRK"}, {kNOP, "NOP"}, {kPUSHT, "PUSHT"}, {kPUINT, "PUINT"},
      {kPUFLT, "PUFLT"}, {kPUDBL, "PUDBL"}, {kPUSTR, "PUSTR"}, {kPUADR, "PUADR"}, {kPUHND, "PUHND"},
      {kPUSHV, "PUSHV"}, {kPOPV, "POPV"}, {kPOPADR, "POPADR"}, {kPOPHDN, "POPHDN"}, {kPOP, "POP"}, {kJSR, "JSR"},
      {kRET, "RET"}, {kBRA, "BRA"}, {kTBEQ, "TBEQ"}, {kTBNE, "TBNE"}, {kTBGT, "TBGT"}, {kTBGE, "TBGE"},
      {kTBLT, "TBLT"}, {kTBLE, "TBLE"}, {kCBEQ, "CBEQ"}, {kCBNE, "CBNE"}, {kCBGT, "CBGT"}, {kCBGE, "CBGE"},
      {kCBLT, "CBLT"}, {kCBLE, "CBLE"}, {kPLOOP, "PLOOP"}, {kNEXT, "NEXT"}, {kTLEQ, "TLEQ"}, {kTLNE, "TLNE"},
      {kTLGT, "TLGT"}, {kTLGE, "TLGE"}, {kTLLT, "TLLT"}, {kTLLE, "TLLE"}, {kIN1, "IN1"}, {kIN2, "IN2"}, {kIN3, "IN3"},
      {kIN4, "IN4"}, {kPAMOV, "PAMOV"}, {kPAIND, "PAIND"}, {kPASHT, "PASHT"}, {kPAINT, "PAINT"}, {kPAFLT, "PAFLT"},
      {kPADBL, "PADBL"}, {kPASTR, "PASTR"}, {kPAVAL, "PAVAL"}, {kPAREF, "PAREF"}, {kPATAB, "PATAB"},
      {kPUADV, "PUADV"}, {kMODADV, "MODADV"}, {kSWI, "SWI"}, {kDUP, "DUP"}, {kTOVAL, "TOVAL"}, {kADD, "ADD"},
      {kSUB, "SUB"}, {kMUL, "MUL"}, {kDIV, "DIV"}, {kMOD, "MOD"}, {kPOW, "POW"}, {kEVSET, "EVSET"}, {kEVCLR, "EVCLR"},
      {kNEG, "NEG"}, {kCSHT, "CSHT"}, {kCINT, "CINT"}, {kCFLT, "CFLT"}, {kCDBL, "CDBL"}, {kSIN, "SIN"}, {kCOS, "COS"},
      {kTAN, "TAN"}, {kASIN, "ASIN"}, {kACOS, "ACOS"}, {kATAN, "ATAN"}, {kMIN, "MIN"}, {kMAX, "MAX"}, {kENT, "ENT"},
      {kFRA, "FRA"}, {kEXP, "EXP"}, {kSQR, "SQR"}, {kLOG, "LOG"}, {kLOG10, "LOG10"}, {kBAND, "BAND"}, {kBOR, "BOR"},
      {kBXOR, "BXOR"}, {kBSL, "BSL"}, {kBSR, "BSR"}, {kAND, "AND"}, {kOR, "OR"}, {kLOGNO, "LOGNO"}, {kLOGEQ, "LOGEQ"},
      {kLOGNE, "LOGNE"}, {kLOGGT, "LOGGT"}, {kLOGGE, "LOGGE"}, {kLOGLT, "LOGLT"}, {kLOGLE, "LOGLE"}, {kLEFT, "LEFT"},
      {kRIGHT, "RIGHT"}, {kMID, "MID"}, {kLEN, "LEN"}, {kVAL, "VAL"}, {kASCII, "ASCII"}, {kTOSTR, "TOSTR"},
      {kCHR, "CHR"}, {kMREAD, "MREAD"}, {kMWRITE, "MWRITE"}, {kROUND, "ROUND"}, {kSTRIGO, "STRIGO"},
      {kGTRIGO, "GTRIGO"}, {kPEEK, "PEEK"}, {kPEEKS, "PEEKS"}, {kPEEKI, "PEEKI"}, {kPOKE, "POKE"}, {kPOKES, "POKES"},
      {kPOKEI, "POKEI"}, {kPEEKB, "PEEKB"}, {kPOKEB, "POKEB"}, {kSMODE, "SMODE"}, {kGMODE, "GMODE"}, {kHVAL, "HVAL"},
      {kHSTR, "HSTR"}, {kSIZEOF, "SIZEOF"}, {kVCSPARAM, "VCSPARAM"}, {kOPENSTREAM, "OPENSTREAM"},
      {kCLOSESTREAM, "CLOSESTREAM"}, {kNEXTOBJECT, "NEXTOBJECT"}, {kMAPSTREAM, "MAPSTREAM"}, {kCALLCIL, "CALLCIL"},
  };
  // clang-format on
  std::set<int> numbers;
  for (const Named& n : names) {
    SCOPED_TRACE(n.Name);
    const OpcodeRow* opcode = FindOpcode(n.Number);
    const OperatorRow* op = FindOperator(n.Number);
    // An ASSERT ends the whole test, so a number found in neither table stops here, before the
    // null row would be read on the next line.
    ASSERT_TRUE(opcode || op);
    // When a number finds an opcode row, that row's mnemonic is the one compared, even if an
    // operator row shares the number.
    EXPECT_STREQ(opcode ? opcode->Mnemonic : op->Mnemonic, n.Name);
    // insert returns false in second for a number already in the set, so a repeated number fails
    // here.
    EXPECT_TRUE(numbers.insert(n.Number).second);
  }
  // Together with the check above, this fails when a row of either table has no entry in the list.
  // One opcode left out, for example, leaves the set one short of kOpcodeCount + kOperatorCount.
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kOpcodeCount + kOperatorCount));
}

// Each system call is checked both ways: its number must lead to a row of that name, and the name
// must lead back to the same number.
TEST(Opcodes, SystemCallsByTheNamesOfTheirRows) {
  const Named calls[] = {
      {kBackgroundScript, "Background_Script"},
      {kCopyMem2var, "Copy_Mem2var"},
      {kCopyVar2Mem, "Copy_Var2Mem"},
      {kModuleGetId, "Module_Get_Id"},
      {kModuleLoad, "Module_Load"},
      {kNewPanel, "New_Panel"},
      {kOpenDf, "Open_Df"},
      {kSetPoJmpPanel, "Set_Po_JmpPanel"},
      {kSemaforoStart, "Semaforo_Start"},
  };
  for (const Named& c : calls) {
    SCOPED_TRACE(c.Name);
    const SysCallRow* row = SysCallTable.RowOfNumber(c.Number);
    // A number without a row ends the test here, before row->Name would read through null.
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Name, c.Name);
    EXPECT_EQ(SysCallTable.NumberOfName(c.Name), c.Number);
  }
}

// The two numberings meet after kLastLowSysCallNumber, where the numberless row 362 is passed over.
TEST(Opcodes, TheLastNumberOfTheFirstNumbering) {
  // Past this point row and number differ by one, so the number after kLastLowSysCallNumber lands
  // on row 363, not 362.
  EXPECT_EQ(SysCallRowOfNumber(kLastLowSysCallNumber), 361);
  EXPECT_EQ(SysCallRowOfNumber(kLastLowSysCallNumber + 1), 363);
  // The row named kLastCompiledSysCallRow carries number 830; a change in the skipped rows or in
  // either numbering moves this value.
  EXPECT_EQ(SysCallNumberOfRow(kLastCompiledSysCallRow), 830);
}

}  // namespace
}  // namespace zetra
