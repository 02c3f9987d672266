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
#include <vector>

namespace vespera {

class NodeArena {
 public:
  NodeArena() = default;
  ~NodeArena() { Release(); }
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // `bytes` bytes aligned to `align` (a power of two up to 16), valid until
  // Release. A request larger than a quarter of a block gets a block of its own.
  void* Take(std::size_t bytes, std::size_t align);
  // A piece that is no longer used but stays in the arena (a deleted node's
  // place, kept for the next node): poisoned under AddressSanitizer until
  // Reuse hands it out again.
  static void Drop(void* piece, std::size_t bytes);
  static void Reuse(void* piece, std::size_t bytes);
  // Gives every block back; every piece taken before is gone.
  void Release();
  // Bytes of the blocks held (for the tests).
  std::size_t HeldBytes() const;

  static constexpr std::size_t kBlockBytes = 256 * 1024;

 private:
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
