// Builds Strong chunked flash dumps (kinds 36 to 41) for the tests: a flat
// image with a big-endian directory, cut into 64 KB records tagged with
// their flash addresses.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/testing/TestImageBuilder.h"

namespace vespera::testimage {

struct DumpOptions {
  std::vector<std::uint32_t> missingSlots;  // flat-image slots written without a record
  bool reverseRecords = true;               // records in reverse order behind a stray one
  bool fonts = false;                       // a font table behind the directory's tables (extras)
  // Kinds 36 to 38: modules flagged secondArea go into the extra slots
  // (flash from 0xA1300000, the addresses of main slots 16.. in kinds 37
  // and 38), each with its file table behind its data.
  bool secondInExtraSlots = false;
  // The directory's offset in the flat image; 0: the kind's usual one.
  // NDS kinds only below 0x20000, where every module's data then lies
  // above the directory.
  std::uint32_t dirPos = 0;
};

struct BuiltDump {
  std::vector<std::uint8_t> bytes;  // the dump file
  std::vector<std::uint8_t> flat;   // the flat image the records make
  std::vector<TestModule> modules;
  std::uint32_t dirPos = 0;
  std::uint32_t mhwStart = 0;
  std::uint32_t fileTablePos = 0;
  std::uint32_t secondAreaData = 0;  // data offset of the first module with secondArea set
  fixtures::ImageExtras extras;      // the fonts of DumpOptions::fonts
};

// Modules flagged secondArea go above the file tables (kinds 39, 40) or
// above the directory (41); the other kinds keep every module below it.
BuiltDump BuildTestDump(int kind, const std::vector<TestModule>& modules, const DumpOptions& options = {});

}  // namespace vespera::testimage
