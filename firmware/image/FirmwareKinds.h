// The 47 firmware kinds: the open dialog's rows, the loader and saver family
// of each kind with its arguments, byte order, base addresses, font and CRC
// settings and the save dialog's filter (a message of the message table).
#pragma once

#include <cstdint>
#include <string>

namespace vespera {

enum class LoaderFamily : std::uint8_t {
  LE32, LE16, Nokia, Philips30, Thomson, Asscom, PhilipsNds, ModuleAddFlash, Pioneer,
  SonyTs1a, SonyTs3, SonyTs, StrongDump, StrongNdsDump,
  PhilipsPatch, PioneerPatch, SonyPatch, StrongPatch
};

enum class ByteOrder : std::uint8_t { LE, BE };

struct FirmwareKind {
  std::uint8_t Type;             // 1..47, the row of the open dialog
  const char* RowText;           // the open dialog's row text
  const char* Pattern;           // the row's file pattern(s), ';' separated
  LoaderFamily Loader;           // the saver is the family's counterpart
  std::uint32_t Arg1, Arg2, Arg3;  // loader arguments in the family's order
  ByteOrder Order;
  std::uint32_t BaseAddr;
  std::uint32_t BaseAddr2;
  bool HasFonts;
  std::int32_t CrcTablePos;
  std::uint8_t CrcBlockCount;
  int SaveFilterMessage;         // message number of the save dialog's filter

  bool IsPatch() const { return Type >= 43; }
};

constexpr int kFirmwareKindCount = 47;

// The kind of row `type`, nullptr outside 1..47.
const FirmwareKind* FindFirmwareKind(int type);

// The open dialog's filter built from the kinds' rows:
// "row text|pattern|row text|pattern|..." in kind order.
std::string OpenDialogFilter();

// The family's loader name, for messages and the dump program.
const char* LoaderFamilyName(LoaderFamily family);

}  // namespace vespera
