// The instruction numbers by name: every primary opcode (0 .. 57) and operator (100 .. 172) under
// its mnemonic in OpcodeTable and OperatorTable, and the system calls whose numbers the decompiler's
// rules look at. The decoder, the decompiler, the source compiler, the code comparison and the
// script builders of the tests name instructions only through these; the tables' own test holds
// every name to its row.
#pragma once

#include <cstdint>

namespace zetra {

// clang-format off
enum Opcode : std::uint16_t {
  // Primary opcodes.
  kENDS = 0, kHLT = 1, kBRK = 2, kNOP = 3, kPUSHT = 4, kPUINT = 5, kPUFLT = 6, kPUDBL = 7, kPUSTR = 8,
  kPUADR = 9, kPUHND = 10, kPUSHV = 11, kPOPV = 12, kPOPADR = 13, kPOPHDN = 14, kPOP = 15, kJSR = 16,
  kRET = 17, kBRA = 18,
  kTBEQ = 19, kTBNE = 20, kTBGT = 21, kTBGE = 22, kTBLT = 23, kTBLE = 24,
  kCBEQ = 25, kCBNE = 26, kCBGT = 27, kCBGE = 28, kCBLT = 29, kCBLE = 30,
  kPLOOP = 31, kNEXT = 32, kTLEQ = 33, kTLNE = 34, kTLGT = 35, kTLGE = 36, kTLLT = 37, kTLLE = 38,
  kIN1 = 39, kIN2 = 40, kIN3 = 41, kIN4 = 42, kPAMOV = 43, kPAIND = 44, kPASHT = 45, kPAINT = 46,
  kPAFLT = 47, kPADBL = 48, kPASTR = 49, kPAVAL = 50, kPAREF = 51, kPATAB = 52, kPUADV = 53,
  kMODADV = 54, kSWI = 55, kDUP = 56, kTOVAL = 57,
  // Operators.
  kADD = 100, kSUB = 101, kMUL = 102, kDIV = 103, kMOD = 104, kPOW = 105, kEVSET = 106, kEVCLR = 107,
  kNEG = 108, kCSHT = 109, kCINT = 110, kCFLT = 111, kCDBL = 112,
  kSIN = 113, kCOS = 114, kTAN = 115, kASIN = 116, kACOS = 117, kATAN = 118, kMIN = 119, kMAX = 120,
  kENT = 121, kFRA = 122, kEXP = 123, kSQR = 124, kLOG = 125, kLOG10 = 126,
  kBAND = 127, kBOR = 128, kBXOR = 129, kBSL = 130, kBSR = 131, kAND = 132, kOR = 133, kLOGNO = 134,
  kLOGEQ = 135, kLOGNE = 136, kLOGGT = 137, kLOGGE = 138, kLOGLT = 139, kLOGLE = 140,
  kLEFT = 141, kRIGHT = 142, kMID = 143, kLEN = 144, kVAL = 145, kASCII = 146, kTOSTR = 147, kCHR = 148,
  kMREAD = 149, kMWRITE = 150, kROUND = 151, kSTRIGO = 152, kGTRIGO = 153,
  kPEEK = 154, kPEEKS = 155, kPEEKI = 156, kPOKE = 157, kPOKES = 158, kPOKEI = 159, kPEEKB = 160,
  kPOKEB = 161, kSMODE = 162, kGMODE = 163, kHVAL = 164, kHSTR = 165, kSIZEOF = 166, kVCSPARAM = 167,
  kOPENSTREAM = 168, kCLOSESTREAM = 169, kNEXTOBJECT = 170, kMAPSTREAM = 171, kCALLCIL = 172,
};

// System calls by the name of their row in the built-in table.
enum SysCallNumber : std::uint16_t {
  kBackgroundScript = 304, kCopyMem2var = 331, kCopyVar2Mem = 333, kModuleGetId = 397, kModuleLoad = 451,
  kNewPanel = 459, kOpenDf = 461, kSetPoJmpPanel = 511, kSemaforoStart = 535,
};
// clang-format on

}  // namespace zetra
