#include "firmware/tree/NodeArena.h"

#include <cstdint>
#include <mutex>
#include <new>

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

namespace {

#if defined(VESPERA_ARENA_ASAN)
constexpr std::size_t kGap = 16;  // poisoned bytes behind every piece
void Poison(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
constexpr std::size_t kGap = 0;
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// Standard blocks of emptied trees, for the next tree: their pages are
// mapped already. Never destroyed, so that a tree emptied while the program
// ends can still hand its blocks over; the lock keeps trees on other
// threads apart.
struct SpareBlocks {
  static constexpr std::size_t kMost = 32;  // 8 MB
  std::mutex lock;
  std::vector<unsigned char*> blocks;
};

SpareBlocks& Spares() {
  static SpareBlocks* spares = new SpareBlocks;
  return *spares;
}

unsigned char* NewStandardBlock() {
  SpareBlocks& spares = Spares();
  {
    const std::lock_guard<std::mutex> hold(spares.lock);
    if (!spares.blocks.empty()) {
      unsigned char* b = spares.blocks.back();
      spares.blocks.pop_back();
      Unpoison(b, NodeArena::kBlockBytes);
      return b;
    }
  }
  return static_cast<unsigned char*>(::operator new(NodeArena::kBlockBytes));
}

void DropStandardBlock(unsigned char* b) {
  SpareBlocks& spares = Spares();
  {
    const std::lock_guard<std::mutex> hold(spares.lock);
    if (spares.blocks.size() < SpareBlocks::kMost) {
      spares.blocks.push_back(b);
      return;
    }
  }
  Unpoison(b, NodeArena::kBlockBytes);
  ::operator delete(b);
}

unsigned char* AlignUp(unsigned char* p, std::size_t align) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  return p + ((align - (a & (align - 1))) & (align - 1));
}

}  // namespace

void* NodeArena::Take(std::size_t bytes, std::size_t align) {
  unsigned char* p = AlignUp(next_, align);
  if (next_ && p <= end_ && bytes + kGap <= static_cast<std::size_t>(end_ - p)) {
    next_ = p + bytes + kGap;
    Unpoison(p, bytes);
    return p;
  }
  return TakeFromNewBlock(bytes, align);
}

void* NodeArena::TakeFromNewBlock(std::size_t bytes, std::size_t align) {
  if (bytes > kBlockBytes / 4) {
    // A block of its own; the standard block in use stays in use.
    auto* own = static_cast<unsigned char*>(::operator new(bytes + kGap));
    blocks_.push_back({own, bytes + kGap});
    Poison(own + bytes, kGap);
    return own;
  }
  unsigned char* block = NewStandardBlock();
  blocks_.push_back({block, kBlockBytes});
  Poison(block, kBlockBytes);
  next_ = block;
  end_ = block + kBlockBytes;
  unsigned char* p = AlignUp(next_, align);
  next_ = p + bytes + kGap;
  Unpoison(p, bytes);
  return p;
}

void NodeArena::Drop(void* piece, std::size_t bytes) { Poison(piece, bytes); }

void NodeArena::Reuse(void* piece, std::size_t bytes) { Unpoison(piece, bytes); }

void NodeArena::Release() {
  for (const Block& b : blocks_) {
    if (b.size == kBlockBytes) {
      // Stays poisoned while spare: bytes of the emptied tree are not to be read.
      Poison(b.start, b.size);
      DropStandardBlock(b.start);
    } else {
      Unpoison(b.start, b.size);
      ::operator delete(b.start);
    }
  }
  blocks_.clear();
  next_ = end_ = nullptr;
}

std::size_t NodeArena::HeldBytes() const {
  std::size_t sum = 0;
  for (const Block& b : blocks_) sum += b.size;
  return sum;
}

}  // namespace vespera
