// The layout of the Strong chunked flash dumps (kinds 36 to 41) shared by
// their loaders and savers: the 64 KB slot size, the flash window added to
// a slot's address in its record, and the 16 extra slots that kinds 36 to 38
// keep at a fixed flash address. Internal to the dump loaders and savers.
#pragma once

#include <cstdint>

namespace vespera::image_detail {

inline constexpr std::uint32_t kBlock = 0x10000;
inline constexpr std::uint32_t kExtraBase = 0xA1300000;
inline constexpr std::uint32_t kExtraSlots = 16;
inline constexpr std::uint32_t kFlashWindow = 0x20000000;

// Kinds 36, 37 and 38 have the extra slots (and may have a second flash).
inline bool HasExtraSlots(std::uint8_t type) { return type == 36 || type == 37 || type == 38; }

}  // namespace vespera::image_detail
