// Names read from files that become part of a path.
#pragma once

#include <string_view>

namespace vespera {

// True when `name` can stand as one path component: not empty, not "." or
// "..", no "/", "\" or NUL.
bool IsPlainFileName(std::string_view name);

// True for a name Vespera writes to disk: a plain file name that holds no
// control byte either (a line feed or an escape in a file name would reach
// every listing and terminal that shows the folder).
bool IsDiskFileName(std::string_view name);

}  // namespace vespera
