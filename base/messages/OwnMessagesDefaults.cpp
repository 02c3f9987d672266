// Built-in English texts of our own messages, past the message table's last
// entry. "%1" .. "%9" are filled by FormatMsg.
#include <cstddef>

namespace vespera::detail {

struct OwnMessageDefault {
  int number;
  const char* text;
};

extern const OwnMessageDefault kOwnMessageDefaults[];
extern const std::size_t kOwnMessageDefaultCount;

// clang-format off
const OwnMessageDefault kOwnMessageDefaults[] = {
    // 700..799: the firmware loaders and savers.
    {700, "Some entries of the file tables can not be read: their files are not shown, and saving leaves them out."},
    {701, "The saved image does not read back as the tree shows it, so it was not written; the file stays as it was."},
    {702, "This name is longer than its field in the image:"},
    {703, "A section holds only directories and its remote-control table; this file can not lie in it directly:"},
    {704, "End of the second file area:"},
};
// clang-format on

const std::size_t kOwnMessageDefaultCount = sizeof(kOwnMessageDefaults) / sizeof(kOwnMessageDefaults[0]);

}  // namespace vespera::detail
