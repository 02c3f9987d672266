/*
 * Holds the fixed table of firmware kinds and answers three questions about it: the kind of a type
 * number, the open dialog's filter text, and a loader family's name. The table's rows run from
 * kind 1 to kind 47 in order, so a kind's number is also its position plus one. Lookup depends on
 * that order, and so does the filter, whose pairs come out in the same row order. Nothing here
 * changes after start-up; callers get pointers into the constant table, which live for the whole
 * program.
 */
#include "firmware/image/FirmwareKinds.h"

#include <array>

namespace vespera {

namespace {

// Rows in the order of the open dialog; a kind's number is its row.
// Loader arguments: LE32 (S); LE16, Philips30, PhilipsNds, ModuleAddFlash
// (Size, S); Nokia, Thomson, Pioneer, SonyTs3 (S); StrongDump and
// StrongNdsDump (main blocks, second blocks, S).
// clang-format off
constexpr std::array<FirmwareKind, kFirmwareKindCount> kKinds = {{
    {1, "Asscom Firmware (BIN)", "*.bin", LoaderFamily::Asscom, 0, 0, 0, ByteOrder::BE, 0x9FC10000, 0, true, 0, 0, 235},
    {2, "Kenwood DTF-1, DTF-2 Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0, 0, 0, ByteOrder::LE, 0x7FE00000, 0, true, 0, 0, 237},
    {3, "Kenwood DTF-3 Firmware (BIN)", "*.bin", LoaderFamily::LE16, 0x180000, 0xC0000, 0, ByteOrder::LE, 0, 0, false, 0, 0, 505},
    {4, "Kenwood DTF-3 Modified Firmware (BIN)", "*.bin", LoaderFamily::LE16, 0x180000, 0xC0000, 0, ByteOrder::LE, 0, 0, false, 0, 0, 524},
    {5, "Nokia 9701s Firmware (BIN)", "*.bin", LoaderFamily::Nokia, 0xC0000, 0, 0, ByteOrder::BE, 0x2C020000, 0, true, 0, 0, 279},
    {6, "Nokia 9850 Firmware (BIN)", "*.bin", LoaderFamily::Nokia, 0xC0000, 0, 0, ByteOrder::BE, 0x2C020000, 0, true, 0, 0, 328},
    {7, "Pace CP3000P Firmware (BIN)", "*.bin", LoaderFamily::LE16, 0x200000, 0x30000, 0, ByteOrder::LE, 0, 0, false, 0, 0, 238},
    {8, "Pace CP3000P Brannock Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0x10000, 0, 0, ByteOrder::LE, 0, 0, false, 0, 0, 466},
    {9, "Pace TS1 Modified Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0x100000, 0, 0, ByteOrder::LE, 0x7FE00000, 0, false, 0, 0, 513},
    {10, "Pace TS2 Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0xA0000, 0, 0, ByteOrder::LE, 0, 0, true, 0, 0, 512},
    {11, "Philips 6070 Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0x10000, 0, 0, ByteOrder::LE, 0x7FF00000, 0, true, 0, 0, 290},
    {12, "Philips 6071 Modified Firmware (BIN)", "*.bin", LoaderFamily::ModuleAddFlash, 0x200000, 0x100000, 0, ByteOrder::LE, 0x7FE00000, 0, false, 0, 0, 289},
    {13, "Philips 6071 NDS Firmware (BIN)", "*.bin", LoaderFamily::PhilipsNds, 0x200000, 0x16EAB0, 0, ByteOrder::LE, 0, 0, false, 0x8001E, 1, 467},
    {14, "Philips 6071 NDS Marrowby Firmware (BIN)", "*.bin", LoaderFamily::PhilipsNds, 0x200000, 0x16EAB0, 0, ByteOrder::LE, 0, 0, true, 0x8001E, 1, 526},
    {15, "Philips 6071 NDS Tellquist Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0x171598, 0, 0, ByteOrder::LE, 0x401FD2F8, 0, true, 0, 0, 519},
    {16, "Philips 6072 NDS Firmware (BIN)", "*.bin", LoaderFamily::PhilipsNds, 0x200000, 0x1733DC, 0, ByteOrder::LE, 0, 0, false, 0x8001E, 1, 467},
    {17, "Philips 6072 NDS Marrowby Firmware (BIN)", "*.bin", LoaderFamily::PhilipsNds, 0x200000, 0x1733DC, 0, ByteOrder::LE, 0, 0, true, 0x8001E, 1, 527},
    {18, "Philips 6072 NDS Tellquist Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0x175F90, 0, 0, ByteOrder::LE, 0xC057D184, 0, true, 0, 0, 518},
    {19, "Philips 6071, 6072 Firmware (BIN)", "*.bin", LoaderFamily::LE16, 0x200000, 0x90000, 0, ByteOrder::LE, 0, 0, false, 0, 0, 234},
    {20, "Philips 6071, 6072 Brannock Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0x90000, 0, 0, ByteOrder::LE, 0, 0, true, 0, 0, 464},
    {21, "Philips 95062d Firmware (BIN)", "*.bin", LoaderFamily::Philips30, 0x100000, 0x90000, 0, ByteOrder::BE, 0, 0, false, 0, 0, 463},
    {22, "Philips DSI185 Brannock Firmware (BIN)", "*.bin", LoaderFamily::Pioneer, 0x45000, 0, 0, ByteOrder::LE, 0x7FF00000, 0, false, 0, 0, 465},
    {23, "Philips TS2 - DSI185B Firmware (BIN)", "*.bin", LoaderFamily::Philips30, 0x100000, 0x45000, 0, ByteOrder::BE, 0, 0, false, 0, 0, 462},
    {24, "Pioneer BCT-12xx Firmware (BIN)", "*.bin", LoaderFamily::Pioneer, 0xC0000, 0, 0, ByteOrder::LE, 0x7FE00000, 0, false, 0, 0, 504},
    {25, "Pioneer BCT-13xx Firmware (BIN)", "*.bin", LoaderFamily::Pioneer, 0xC0000, 0, 0, ByteOrder::LE, 0x7FF00000, 0, true, 0, 0, 244},
    {26, "Pioneer BCT-14xx Firmware (RCU,BIN)", "*.rcu;*.bin", LoaderFamily::LE32, 0, 0, 0, ByteOrder::LE, 0x7FE00000, 0, true, 0, 0, 21},
    {27, "Pioneer BCT-15xx Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0, 0, 0, ByteOrder::LE, 0x60000000, 0, true, 0x13FC00, 20, 22},
    {28, "Pioneer BCT-15xx CONAX Firmware (BIN)", "*.bin", LoaderFamily::LE16, 0x180000, 0x10000, 0, ByteOrder::LE, 0x405002E4, 0, false, 0x17FC00, 24, 233},
    {29, "Pioneer BCT-16xx Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0, 0, 0, ByteOrder::LE, 0x7FE00000, 0, true, 0x11FC00, 18, 23},
    {30, "Pioneer BCT-17xx Firmware (BIN)", "*.bin", LoaderFamily::LE32, 0, 0, 0, ByteOrder::LE, 0x7FE00000, 0, true, 0x12FC00, 19, 327},
    {31, "Sony TS1 Firmware (BIN)", "*.bin", LoaderFamily::SonyTs, 0, 0, 0, ByteOrder::BE, 0xD00000, 0, false, 0, 0, 502},
    {32, "Sony TS1A Firmware (BIN)", "*.bin", LoaderFamily::SonyTs1a, 0, 0, 0, ByteOrder::BE, 0x2000000, 0, false, 0, 0, 286},
    {33, "Sony TS2 Firmware (BIN)", "*.bin", LoaderFamily::SonyTs, 0, 0, 0, ByteOrder::BE, 0xC00000, 0, false, 0, 0, 340},
    {34, "Sony TS3 Firmware (BIN)", "*.bin", LoaderFamily::SonyTs3, 0x1A0000, 0, 0, ByteOrder::BE, 0, 0, true, 0, 0, 506},
    {35, "Sony TS3 Firmware (SFF)", "*.sff", LoaderFamily::SonyTs3, 0x190000, 0, 0, ByteOrder::BE, 0x13F1000, 0, true, 0, 0, 503},
    {36, "Strong 8000 Firmware (BIN)", "*.bin", LoaderFamily::StrongDump, 16, 16, 0x10000, ByteOrder::BE, 0x81200000, 0x9FC00000, true, 0, 0, 221},
    {37, "Strong 8000 CONAX Firmware (BIN)", "*.bin", LoaderFamily::StrongDump, 32, 16, 0x10000, ByteOrder::BE, 0x81200000, 0x9FC00000, true, 0, 0, 291},
    {38, "Strong 8000 NDS Firmware (BIN)", "*.bin", LoaderFamily::StrongNdsDump, 32, 16, 0xF80C4, ByteOrder::BE, 0x81200000, 0x9FC00000, true, 0, 0, 511},
    {39, "Strong 8100 Firmware (BIN)", "*.bin", LoaderFamily::StrongDump, 64, 0, 0x160000, ByteOrder::BE, 0x94020000, 0, true, 0, 0, 222},
    {40, "Strong 8100 CONAX Firmware (BIN)", "*.bin", LoaderFamily::StrongDump, 64, 0, 0x160000, ByteOrder::BE, 0x94020000, 0, true, 0, 0, 540},
    {41, "Strong 8100 NDS Firmware (BIN)", "*.bin", LoaderFamily::StrongNdsDump, 64, 0, 0, ByteOrder::BE, 0x94020000, 0, true, 0, 0, 511},
    {42, "Thomson TS1 Firmware (BIN)", "*.bin", LoaderFamily::Thomson, 0xE96FC, 0, 0, ByteOrder::BE, 0, 0, false, 0, 0, 529},
    {43, "Philips Patch (BIN)", "*.bin", LoaderFamily::PhilipsPatch, 0, 0, 0, ByteOrder::LE, 0, 0, false, 0, 0, 284},
    {44, "Pioneer Patch (RSC, BIN, DAT)", "*.rsc;*.bin;*.dat", LoaderFamily::PioneerPatch, 0, 0, 0, ByteOrder::LE, 0, 0, false, 0, 0, 24},
    {45, "Sony Patch (BIN)", "*.bin", LoaderFamily::SonyPatch, 0, 0, 0, ByteOrder::BE, 0, 0, false, 0, 0, 285},
    {46, "Strong 8000 Patch (BIN)", "*.bin", LoaderFamily::StrongPatch, 0, 0, 0, ByteOrder::BE, 0x9FC90000, 0, false, 0, 0, 287},
    {47, "Strong 8100 Patch (BIN)", "*.bin", LoaderFamily::StrongPatch, 0, 0, 0, ByteOrder::BE, 0x940F0000, 0, false, 0, 0, 288},
}};
// clang-format on

}  // namespace

// Returns a pointer into the constant table, so it stays valid for the whole program and must not
// be freed.
const FirmwareKind* FindFirmwareKind(int type) {
  // Zero, negative numbers and anything above the kind count are refused here, before they can
  // index past either end of the table.
  if (type < 1 || type > kFirmwareKindCount) return nullptr;
  // The row sits at index type - 1 because types start at 1 and the rows are in type order. For
  // example, type 36 reads index 35, the Strong 8000 row with the StrongDump loader. Inserting a
  // row out of order would make every later type find the wrong kind.
  return &kKinds[static_cast<std::size_t>(type - 1)];
}

// For the first two rows the result begins "Asscom Firmware (BIN)|*.bin|Kenwood DTF-1, DTF-2
// Firmware (BIN)|*.bin".
std::string OpenDialogFilter() {
  std::string filter;
  for (const FirmwareKind& k : kKinds) {
    // The separator goes only between pairs, so the string has no leading or trailing '|' that
    // would add an empty entry.
    if (!filter.empty()) filter += '|';
    filter += k.RowText;
    filter += '|';
    // A pattern with several masks, such as "*.rcu;*.bin", keeps its ';' inside one field, so it
    // still counts as a single row.
    filter += k.Pattern;
  }
  return filter;
}

// The names returned are string literals, so the pointer stays valid and must not be freed.
const char* LoaderFamilyName(LoaderFamily family) {
  // The switch has one case for each of the 18 enumerators and no default. A compiler that warns
  // on unhandled enumerators will therefore flag a new family that has no name here.
  switch (family) {
    case LoaderFamily::LE32: return "LoadLE32";
    case LoaderFamily::LE16: return "LoadLE16";
    case LoaderFamily::Nokia: return "LoadNokia";
    case LoaderFamily::Philips30: return "LoadPhilips30";
    case LoaderFamily::Thomson: return "LoadThomson";
    case LoaderFamily::Asscom: return "LoadAsscom";
    case LoaderFamily::PhilipsNds: return "LoadPhilipsNds";
    case LoaderFamily::ModuleAddFlash: return "LoadModuleAddFlash";
    case LoaderFamily::Pioneer: return "LoadPioneer";
    case LoaderFamily::SonyTs1a: return "LoadSonyTs1a";
    case LoaderFamily::SonyTs3: return "LoadSonyTs3";
    case LoaderFamily::SonyTs: return "LoadSonyTs";
    case LoaderFamily::StrongDump: return "LoadStrongDump";
    case LoaderFamily::StrongNdsDump: return "LoadStrongNdsDump";
    case LoaderFamily::PhilipsPatch: return "LoadPhilipsPatch";
    case LoaderFamily::PioneerPatch: return "LoadPioneerPatch";
    case LoaderFamily::SonyPatch: return "LoadSonyPatch";
    case LoaderFamily::StrongPatch: return "LoadStrongPatch";
  }
  // Reached only for a value outside the enumerators, such as one cast from a stray integer. An
  // empty literal is returned rather than nullptr, so callers can always print the result.
  return "";
}

}  // namespace vespera
