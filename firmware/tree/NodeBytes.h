// The bytes of a tree node's record: a file's bytes followed by one zero
// byte, or nothing (a directory).
//
// The bytes are the record's own (a buffer it frees), or held by the tree
// (a file that an image load put into the tree's arena, freed with the tree
// all at once). Both read and write the same way in place. Replacing the
// bytes (TNodeData::Assign) always gives the record a buffer of its own, so
// held bytes are never resized; a copy or a move of held bytes makes a
// buffer of its own too, so that no record outside the tree points into it.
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
  NodeBytes(const NodeBytes& other) { CopyFrom(other.data_, other.size_); }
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
    if (own_) delete[] data_;
  }

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t* begin() { return data_; }
  std::uint8_t* end() { return data_ + size_; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  std::uint8_t& operator[](std::size_t i) { return data_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return data_[i]; }

  // No bytes (held bytes stay with the tree).
  void clear() {
    if (own_) delete[] data_;
    data_ = nullptr;
    size_ = 0;
    own_ = false;
  }
  // A buffer of the record's own of `n` bytes, zero-filled when `zeroed`.
  std::uint8_t* MakeOwn(std::size_t n, bool zeroed) {
    std::uint8_t* fresh = n == 0 ? nullptr : (zeroed ? new std::uint8_t[n]() : new std::uint8_t[n]);
    clear();
    data_ = fresh;
    size_ = n;
    own_ = fresh != nullptr;
    return fresh;
  }
  // Points at `n` bytes that the tree holds (see NodeArena).
  void Hold(std::uint8_t* bytes, std::size_t n) {
    clear();
    data_ = bytes;
    size_ = n;
  }
  // Whether the bytes are held by the tree rather than the record's own.
  bool Held() const { return data_ != nullptr && !own_; }

  operator std::vector<std::uint8_t>() const { return std::vector<std::uint8_t>(begin(), end()); }

  friend bool operator==(const NodeBytes& a, const NodeBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const NodeBytes& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void CopyFrom(const std::uint8_t* src, std::size_t n) {
    std::uint8_t* to = MakeOwn(n, false);
    if (n > 0) std::copy(src, src + n, to);
  }
  void TakeFrom(NodeBytes& other) {
    if (other.own_) {
      data_ = other.data_;
      size_ = other.size_;
      own_ = true;
      other.data_ = nullptr;
      other.size_ = 0;
      other.own_ = false;
    } else {
      CopyFrom(other.data_, other.size_);
      other.clear();
    }
  }
  void Swap(NodeBytes& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(own_, other.own_);
  }

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool own_ = false;
};

}  // namespace vespera
