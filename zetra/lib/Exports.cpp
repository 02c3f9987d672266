/*
 * Exposes the packer to C callers with default visibility, turning the int lengths and flags into
 * the core's types and returning the core's byte counts as int.
 */
#include "zetra/lib/Exports.h"

#include "zetra/core/Packer.h"

extern "C" __attribute__((visibility("default"))) int pack(const unsigned char* source, unsigned char* target,
                                                           int length, int flags) {
  // Checked before the cast: a negative int would become a huge size_t.
  if (length <= 0) return 0;
  return static_cast<int>(zetra::PackStream(source, target, static_cast<std::size_t>(length), static_cast<std::uint32_t>(flags)));
}

extern "C" __attribute__((visibility("default"))) int upack(const unsigned char* source, unsigned char* target,
                                                            int length) {
  if (length <= 0) return 0;
  // The target's capacity is always the object buffer size, whatever the caller passed, and only
  // the written size is returned.
  return static_cast<int>(
      zetra::UnpackStream(source, static_cast<std::size_t>(length), target, zetra::kObjectBufferSize).Size);
}
