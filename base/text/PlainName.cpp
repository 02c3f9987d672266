/*
 * Checks names that become one path component; the disk check adds a control-byte test to the
 * plain one.
 */
#include "base/text/PlainName.h"

namespace vespera {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

bool IsDiskFileName(std::string_view name) {
  if (!IsPlainFileName(name)) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace vespera
