// Global operator new and delete for the firmware fuzz targets: blocks of
// 128 KB and more are kept for reuse instead of going back to the system.
//
// Under AddressSanitizer every large allocation is a fresh mapping, and on
// virtual machines its page faults cost tens of milliseconds per image-sized
// buffer, far more than loading the image. A kept block is poisoned while
// it is free and behind the size asked for while it is in use, so reads and
// writes past the end or after the delete are still reported (as
// use-after-poison). Smaller blocks go to malloc and free as usual.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESPERA_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VESPERA_FUZZ_ASAN 1
#endif
#ifdef VESPERA_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) __asan_poison_memory_region((p), (n))
#define UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// From this size on, ASan's allocator maps every block afresh.
constexpr std::size_t kLarge = 128 * 1024;
constexpr std::size_t kSlots = 32;
// Blocks handed out at once: the targets keep the test images they built
// (fuzz/FirmwareInput.cpp), a few hundred of them.
constexpr std::size_t kInUse = 1024;

struct Block {
  char* p = nullptr;
  std::size_t capacity = 0;
};

std::mutex lock;
Block freeBlocks[kSlots];  // kept, poisoned

// The blocks handed out, by address: an open-addressed table, as every
// delete of the program asks it whether a pointer is one of them.
constexpr int kTableBits = 11;
constexpr std::size_t kTable = std::size_t{1} << kTableBits;  // twice kInUse
Block inUse[kTable];
std::size_t inUseCount = 0;

std::size_t HomeOf(const void* p) {
  const auto v = reinterpret_cast<std::uintptr_t>(p);
  return static_cast<std::size_t>((static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ull) >> (64 - kTableBits));
}

Block* FindInUse(const void* p) {
  for (std::size_t i = HomeOf(p);; i = (i + 1) & (kTable - 1)) {
    if (!inUse[i].p) return nullptr;
    if (inUse[i].p == p) return &inUse[i];
  }
}

void AddInUse(const Block& b) {
  std::size_t i = HomeOf(b.p);
  while (inUse[i].p) i = (i + 1) & (kTable - 1);
  inUse[i] = b;
  ++inUseCount;
}

// Removes `entry`, moving later entries of its run back so
// that every entry stays reachable from its home.
void RemoveInUse(Block* entry) {
  std::size_t hole = static_cast<std::size_t>(entry - inUse);
  inUse[hole] = Block{};
  --inUseCount;
  for (std::size_t i = (hole + 1) & (kTable - 1); inUse[i].p; i = (i + 1) & (kTable - 1)) {
    const std::size_t home = HomeOf(inUse[i].p);
    // The entry may move into the hole when its home is not inside (hole, i].
    const bool homeInside = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (homeInside) continue;
    inUse[hole] = inUse[i];
    inUse[i] = Block{};
    hole = i;
  }
}

std::size_t RoundUp(std::size_t n) { return (n + kLarge - 1) / kLarge * kLarge; }

void* TakeLarge(std::size_t n) {
  std::lock_guard<std::mutex> guard(lock);
  if (inUseCount >= kInUse) return nullptr;  // too many at once: plain malloc
  Block got;
  for (Block& b : freeBlocks) {
    // A kept block that fits without wasting more than its half.
    if (b.p && b.capacity >= n && b.capacity / 2 <= n && (!got.p || b.capacity < got.capacity)) got = b;
  }
  if (got.p) {
    for (Block& b : freeBlocks)
      if (b.p == got.p) b = Block{};
  } else {
    got.capacity = RoundUp(n);
    got.p = static_cast<char*>(std::malloc(got.capacity));
    if (!got.p) return nullptr;
  }
  UNPOISON(got.p, n);
  POISON(got.p + n, got.capacity - n);
  AddInUse(got);
  return got.p;
}

// True when p was handed out by TakeLarge; the block is then kept (or freed
// when no slot is left).
bool GiveBack(void* p) {
  std::lock_guard<std::mutex> guard(lock);
  Block* entry = FindInUse(p);
  if (!entry) return false;
  const Block back = *entry;
  RemoveInUse(entry);
  for (Block& f : freeBlocks) {
    if (!f.p) {
      POISON(back.p, back.capacity);
      f = back;
      return true;
    }
  }
  UNPOISON(back.p, back.capacity);
  std::free(back.p);
  return true;
}

void* Allocate(std::size_t n) {
  if (n >= kLarge)
    if (void* p = TakeLarge(n)) return p;
  return std::malloc(n ? n : 1);
}

void Release(void* p) {
  if (!p) return;
  if (!GiveBack(p)) std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
