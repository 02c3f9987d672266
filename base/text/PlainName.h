// Names read from files that become part of a path.
#pragma once

#include <string_view>

namespace vespera {

// True when `name` can stand as one path component: not empty, not "." or
// "..", no "/", "\" or NUL.
bool IsPlainFileName(std::string_view name);

}  // namespace vespera
