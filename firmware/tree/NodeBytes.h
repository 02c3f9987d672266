// The bytes of a tree node's record: a file's bytes followed by one more
// byte, or nothing (a directory).
//
// The bytes are the record's own (a buffer it frees), held by the tree (a
// file that an image load put into the tree's arena, freed with the tree all
// at once), or a view of the image they were loaded from (a buffer the tree
// keeps alive, see TTreeModel::KeepAlive). Own and held bytes end in a zero
// byte; a view ends in the byte of the image that follows the file, so that
// a load copies nothing.
//
// Reading is the same for all three. Writing is not: a view shares its
// bytes with the image and every other file of it, so each way to write
// (the non-const accessors) first gives the record a buffer of its own, a
// copy ending in a zero byte. Replacing the bytes (TNodeData::Assign) always
// gives the record a buffer of its own, so held bytes are never resized; a
// copy or a move of held or viewed bytes makes a buffer of its own too, so
// that no record outside the tree points into the tree's memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vespera {

class NodeBytes {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  NodeBytes() = default;
  NodeBytes(const NodeBytes& other) { CopyFrom(other); }
  NodeBytes(NodeBytes&& other) { TakeFrom(other); }
  NodeBytes& operator=(const NodeBytes& other) {
    if (this != &other) {
      NodeBytes copy(other);
      Swap(copy);
    }
    return *this;
  }
  NodeBytes& operator=(NodeBytes&& other) {
    if (this != &other) {
      clear();
      TakeFrom(other);
    }
    return *this;
  }
  ~NodeBytes() {
    if (kind_ == Kind::Own) delete[] data_;
  }

  // The non-const accessors are the ways to write: a view becomes a buffer
  // of the record's own first.
  std::uint8_t* data() {
    Unshare();
    return data_;
  }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t* begin() { return data(); }
  std::uint8_t* end() { return data() + size_; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  std::uint8_t& operator[](std::size_t i) { return data()[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return data_[i]; }

  // No bytes (held and viewed bytes stay where they are).
  void clear() {
    if (kind_ == Kind::Own) delete[] data_;
    data_ = nullptr;
    size_ = 0;
    kind_ = Kind::None;
  }
  // A buffer of the record's own of `n` bytes, zero-filled when `zeroed`.
  std::uint8_t* MakeOwn(std::size_t n, bool zeroed) {
    std::uint8_t* fresh = n == 0 ? nullptr : (zeroed ? new std::uint8_t[n]() : new std::uint8_t[n]);
    clear();
    data_ = fresh;
    size_ = static_cast<std::uint32_t>(n);
    kind_ = fresh != nullptr ? Kind::Own : Kind::None;
    return fresh;
  }
  // Points at `n` bytes that the tree holds (see NodeArena).
  void Hold(std::uint8_t* bytes, std::size_t n) {
    clear();
    data_ = bytes;
    size_ = static_cast<std::uint32_t>(n);
    kind_ = bytes != nullptr ? Kind::Held : Kind::None;
  }
  // Points at `n` bytes of an image that the tree keeps alive, never
  // written through this record: the file's bytes and the byte behind them.
  void View(const std::uint8_t* bytes, std::size_t n) {
    clear();
    data_ = const_cast<std::uint8_t*>(bytes);
    size_ = static_cast<std::uint32_t>(n);
    kind_ = bytes != nullptr ? Kind::Viewed : Kind::None;
  }
  // View in one step, for a record made with it: `bytes` is not null.
  static NodeBytes ViewOf(const std::uint8_t* bytes, std::size_t n) { return NodeBytes(bytes, n); }
  // Whether the bytes are held in the tree's arena.
  bool Held() const { return kind_ == Kind::Held; }
  // Whether the bytes are a view of an image the tree keeps.
  bool Viewed() const { return kind_ == Kind::Viewed; }

  operator std::vector<std::uint8_t>() const { return std::vector<std::uint8_t>(begin(), end()); }

  friend bool operator==(const NodeBytes& a, const NodeBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const NodeBytes& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  enum class Kind : std::uint8_t { None, Own, Held, Viewed };

  NodeBytes(const std::uint8_t* viewed, std::size_t n)
      : data_(const_cast<std::uint8_t*>(viewed)), size_(static_cast<std::uint32_t>(n)), kind_(Kind::Viewed) {}

  // A view's copy of its own; its last byte (the image's next byte) becomes
  // the zero byte that ends own bytes.
  void Unshare() {
    if (kind_ != Kind::Viewed) return;
    const std::uint8_t* src = data_;
    const std::size_t n = size_;
    std::uint8_t* to = new std::uint8_t[n];
    std::copy(src, src + n - 1, to);
    to[n - 1] = 0;
    data_ = to;
    kind_ = Kind::Own;
  }
  // Own bytes copied from `other`'s; a view's last byte becomes a zero byte.
  void CopyFrom(const NodeBytes& other) {
    const std::size_t n = other.size_;
    std::uint8_t* to = MakeOwn(n, false);
    if (n == 0) return;
    std::copy(other.data_, other.data_ + n, to);
    if (other.kind_ == Kind::Viewed) to[n - 1] = 0;
  }
  void TakeFrom(NodeBytes& other) {
    if (other.kind_ == Kind::Own) {
      data_ = other.data_;
      size_ = other.size_;
      kind_ = Kind::Own;
      other.data_ = nullptr;
      other.size_ = 0;
      other.kind_ = Kind::None;
    } else {
      CopyFrom(other);
      other.clear();
    }
  }
  void Swap(NodeBytes& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(kind_, other.kind_);
  }

  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;  // a record holds at most 2 GB and the byte behind them
  Kind kind_ = Kind::None;
};

}  // namespace vespera
