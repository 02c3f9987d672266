// Builds patch files (kinds 43 to 47) for the tests: 64 KB sections holding
// module blocks or the file "CANAL_P.RCU", laid out independently of the
// program's own module-block writer.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/testing/TestImageBuilder.h"

namespace vespera::testimage {

struct PatchSection {
  std::uint32_t number = 0;             // section number (kind 43: 1..7; others from 0)
  std::vector<TestModule> modules;      // a module section ...
  std::vector<std::uint8_t> raw;        // ... or these bytes from the section's start (RCU and odd sections)
};

struct PatchOptions {
  std::uint32_t fileSize = 0;     // 0: the kind's usual size (43: 2 MB; 44, 45: 64 KB per section up to the highest)
  bool wholeSonyFlash = false;    // kind 45: a 0x1F0000-byte file with the patch area from 0x170000
  bool reverseRecords = true;     // kinds 46, 47: records stored in reverse order, with a stray one first
};

// The file of a patch of kind 43..47 holding `sections`; sections not listed
// are filled with 0xFF (kinds 43 to 45) or have no record (46, 47).
std::vector<std::uint8_t> BuildTestPatch(int kind, const std::vector<PatchSection>& sections,
                                         const PatchOptions& options = {});

// The bytes of one module section: the 16-bit offset table and the blocks
// behind it, numbers in the given byte order.
std::vector<std::uint8_t> ModuleSectionBytes(const std::vector<TestModule>& modules, bool bigEndian);

// An RCU section's file: "ucr" near its start, `filler` bytes, then "patch.dbg" and a zero byte.
std::vector<std::uint8_t> RcuFile(std::size_t filler);

// Two modules for the patch tests: CODE with two packed files, LOGOS with one.
std::vector<TestModule> TwoPatchModules();

}  // namespace vespera::testimage
