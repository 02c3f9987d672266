// The name tables behind the script constants: the IDE's own spellings
// (without "$"), one entry per number of each table's range. An empty entry
// names nothing. Used only by ScriptConstants.cpp.
#pragma once

namespace vespera::script_constants {

constexpr int kErrorCodeFirst = 0x2000;    // 140 entries, 0x2000 .. 0x208B
constexpr int kErrorCodeCount = 140;
constexpr int kWarningCodeFirst = 0x2100;  // 30 entries, 0x2100 .. 0x211D
constexpr int kWarningCodeCount = 30;
constexpr int kKeyFirst = 601;             // 30 entries, 601 .. 630
constexpr int kKeyCount = 30;
constexpr int kEvents2First = 0x27;        // 153 entries, 0x27 .. 0xBF
constexpr int kEvents2Count = 153;
constexpr int kCommandCount = 1110;        // 0x000 .. 0x455

extern const char* const kErrorCodeNames[kErrorCodeCount];
extern const char* const kWarningCodeNames[kWarningCodeCount];
extern const char* const kKeyNames[kKeyCount];
extern const char* const kEventNames2[kEvents2Count];
extern const char* const kCommandNames[kCommandCount];

}  // namespace vespera::script_constants
