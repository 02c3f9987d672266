// The memory a tree's nodes and the bytes of its loaded files are cut from.
//
// A load adds thousands of nodes, each with a record and a copy of its
// file's bytes; taking each of them from the heap on its own, and giving
// each back when the next image replaces the tree, cost more than reading
// the image. The arena takes blocks of 256 KB and cuts pieces from them in
// order; a piece is never given back alone. When the tree is emptied all
// blocks go back at once, to a few spare blocks kept for the next tree
// (their pages already mapped) and the rest to the heap.
//
// Under AddressSanitizer every piece is followed by a poisoned gap and the
// unused rest of a block stays poisoned, so that a read or write past a
// piece is caught as it is past a heap allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VESPERA_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESPERA_ARENA_ASAN 1
#endif
#endif
#if defined(VESPERA_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace vespera {

class NodeArena {
 public:
  NodeArena() = default;
  ~NodeArena() { Release(); }
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // `bytes` bytes aligned to `align` (a power of two), valid until
  // Release. A request larger than a quarter of a block gets a block of its own.
  void* Take(std::size_t bytes, std::size_t align) {
    const auto next = reinterpret_cast<std::uintptr_t>(next_);
    const std::uintptr_t p = (next + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
    if (next_ && p + bytes + kGap <= reinterpret_cast<std::uintptr_t>(end_)) {
      next_ = reinterpret_cast<unsigned char*>(p + bytes + kGap);
      Unpoison(reinterpret_cast<void*>(p), bytes);
      return reinterpret_cast<void*>(p);
    }
    return TakeFromNewBlock(bytes, align);
  }
  // `count` (1 or more) pieces of `bytes` bytes each, one behind the other
  // `*stride` bytes apart, each aligned to `align` (a power of two): as
  // `count` calls of Take, in one step.
  void* TakeRun(std::size_t count, std::size_t bytes, std::size_t align, std::size_t* stride) {
    *stride = (bytes + kGap + align - 1) & ~(align - 1);
    auto* run = static_cast<unsigned char*>(Take((count - 1) * *stride + bytes, align));
    // Under AddressSanitizer each piece keeps its poisoned gap behind it.
    for (std::size_t i = 0; kGap != 0 && i + 1 < count; ++i) Poison(run + i * *stride + bytes, *stride - bytes);
    return run;
  }
  // Where the next piece would begin: after a Take, the end of that piece.
  const void* Mark() const { return next_; }
  // Gives back the unused end of the last piece taken, from `from` on, if
  // the arena still stands at `mark` (the Mark right after that piece was
  // taken): the next pieces are cut from `from`. Otherwise (pieces were
  // taken behind it, or `from` lies past its end) the end stays unused.
  void GiveBack(void* from, const void* mark) {
    auto* start = static_cast<unsigned char*>(from);
    if (mark != next_ || start >= next_) return;
    Poison(start, static_cast<std::size_t>(next_ - start));
    next_ = start;
  }
  // Asks the cache for the memory `distance` bytes beyond the next piece,
  // to be written (a loader cutting thousands of pieces one after the other).
  void PrefetchAhead(std::size_t distance) const {
    if (next_ && next_ + distance < end_) __builtin_prefetch(next_ + distance, 1);
  }
  // A piece that is no longer used but stays in the arena (a deleted node's
  // place, kept for the next node): poisoned under AddressSanitizer until
  // Reuse hands it out again.
  static void Drop(void* piece, std::size_t bytes) { Poison(piece, bytes); }
  static void Reuse(void* piece, std::size_t bytes) { Unpoison(piece, bytes); }
  // Gives every block back; every piece taken before is gone.
  void Release();
  // Bytes of the blocks held (for the tests).
  std::size_t HeldBytes() const;

  static constexpr std::size_t kBlockBytes = 256 * 1024;

 private:
#if defined(VESPERA_ARENA_ASAN)
  static constexpr std::size_t kGap = 16;  // poisoned bytes behind every piece
  static void Poison(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
  static void Unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
  static constexpr std::size_t kGap = 0;
  static void Poison(void*, std::size_t) {}
  static void Unpoison(void*, std::size_t) {}
#endif
  // A standard block: one of the spare blocks kept for the next tree, or a new one.
  static unsigned char* NewStandardBlock();
  static void DropStandardBlock(unsigned char* block);
  struct Block {
    unsigned char* start;
    std::size_t size;
  };
  void* TakeFromNewBlock(std::size_t bytes, std::size_t align);

  std::vector<Block> blocks_;
  unsigned char* next_ = nullptr;  // the free part of the last standard block
  unsigned char* end_ = nullptr;
};

}  // namespace vespera
