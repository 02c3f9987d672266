#include "firmware/tree/NodeArena.h"

#include <mutex>
#include <new>

namespace vespera {

namespace {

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

}  // namespace

unsigned char* NodeArena::NewStandardBlock() {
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

void NodeArena::DropStandardBlock(unsigned char* b) {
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

namespace {

unsigned char* AlignUp(unsigned char* p, std::size_t align) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  return p + ((align - (a & (align - 1))) & (align - 1));
}

}  // namespace

void* NodeArena::TakeFromNewBlock(std::size_t bytes, std::size_t align) {
  if (bytes > kBlockBytes / 4) {
    // A block of its own; the standard block in use stays in use.
    const std::size_t size = bytes + align + kGap;
    auto* own = static_cast<unsigned char*>(::operator new(size));
    blocks_.push_back({own, size});
    Poison(own, size);
    unsigned char* p = AlignUp(own, align);
    Unpoison(p, bytes);
    return p;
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
