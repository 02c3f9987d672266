// The buffer an image is held in: its bytes start on a 64-byte boundary.
//
// A large block from the heap begins 16 bytes past a page boundary (the
// allocator's header). Where the kernel copies a file with `rep movsb`, a
// destination 16 bytes off a 32-byte boundary can copy several times slower
// than an aligned one, and every other 32-byte load of the byte searches
// then spans two cache lines: the one read of an image and the scans of its
// load go at the speed of an aligned buffer only in one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vespera {

// Where the first byte of every image buffer lies: on a multiple of this.
constexpr std::size_t kImageAlignment = 64;

template <class T>
struct ImageAllocator {
  using value_type = T;

  ImageAllocator() = default;
  template <class U>
  ImageAllocator(const ImageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kImageAlignment}));
  }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t{kImageAlignment}); }

  template <class U>
  friend bool operator==(const ImageAllocator&, const ImageAllocator<U>&) noexcept {
    return true;
  }
};

// The bytes of an image (TFirmware::Data and Raw, the buffer kept for the
// next image, a saver's working copy).
using ImageBuffer = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

}  // namespace vespera
