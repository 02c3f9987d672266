// The stacks the decompiler keeps while it reads a script's code: the
// values on the machine's stack as the texts of their expressions, texts
// (a for loop's parts, the open blocks) and the types of the newest
// variable operands. Each holds at most kMaxStackDepth items: a push past
// that fails, but for the types, where the oldest makes room.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scripts/model/ExpressionText.h"

namespace vespera::decompiler {

namespace et = expression_text;

constexpr std::size_t kMaxStackDepth = 4096;

// A stack of texts; popping or peeking an empty one gives the empty text.
class TStringStack {
 public:
  bool Push(std::string text) {
    if (items_.size() >= kMaxStackDepth) return false;
    items_.push_back(std::move(text));
    return true;
  }
  std::string Pop() {
    if (items_.empty()) return {};
    std::string top = std::move(items_.back());
    items_.pop_back();
    return top;
  }
  const std::string& Peek() const {
    static const std::string kEmpty;
    return items_.empty() ? kEmpty : items_.back();
  }
  bool TopIs(std::string_view text) const { return !items_.empty() && items_.back() == text; }
  std::string& Top() { return items_.back(); }
  std::vector<std::string>& Items() { return items_; }
  bool Empty() const { return items_.empty(); }
  std::size_t Count() const { return items_.size(); }
  // Item `k` counted from the bottom (0 = first pushed).
  const std::string& FromBottom(std::size_t k) const { return items_[k]; }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::string> items_;
};

// The values on the machine's stack as the texts of their expressions.
class ValueStack {
 public:
  bool Push(et::Value value) {
    if (items_.size() >= kMaxStackDepth) return false;
    items_.push_back(std::move(value));
    return true;
  }
  // A value that asks nothing of its place.
  bool Push(std::string text) { return Push(et::Called(std::move(text))); }
  et::Value Pop() {
    if (items_.empty()) return {};
    et::Value top = std::move(items_.back());
    items_.pop_back();
    return top;
  }
  const std::string& PeekText() const {
    static const std::string kEmpty;
    return items_.empty() ? kEmpty : items_.back().Text;
  }
  et::Value& Top() { return items_.back(); }
  std::vector<et::Value>& Items() { return items_; }
  bool Empty() const { return items_.empty(); }
  std::size_t Count() const { return items_.size(); }
  // Item `k` counted from the bottom (0 = first pushed).
  const et::Value& FromBottom(std::size_t k) const { return items_[k]; }

 private:
  std::vector<et::Value> items_;
};

// The types of the newest variable operands, for the declarations of the
// script's parameters: only the newest are ever read, so when full the
// oldest makes room.
class TypeHistory {
 public:
  void Push(std::string type) {
    if (items_.size() >= kMaxStackDepth) items_.pop_front();
    items_.push_back(std::move(type));
  }
  std::string Pop() {
    if (items_.empty()) return {};
    std::string top = std::move(items_.back());
    items_.pop_back();
    return top;
  }

 private:
  std::deque<std::string> items_;
};
}  // namespace vespera::decompiler
