// The decoder's expression texts: the slots of the stack beside the machine's, moved as the
// instructions move it, and the bounded texts and stacks every rule writes through.
#include <algorithm>

#include "zetra/script/DecompilerDecoder.h"

namespace zetra::decompiler {

std::string& Decoder::S(int index) {
  if (index >= 0 && index < kStackSlots) return stack_[static_cast<std::size_t>(index)];
  spare_.clear();  // outside the slots every text is empty
  return spare_;
}

bool Decoder::TooLong(std::string& slot, const std::string& text) {
  if (text.size() <= kTextLimit) return false;
  ReportAssembly(kError, error::kStackOverflow, text.c_str());
  slot.clear();
  return true;
}

void Decoder::Assign(std::string& slot, std::string&& text) {
  NoteWrite(slot);
  if (!TooLong(slot, text)) slot = std::move(text);
}

void Decoder::Assign(std::string& slot, const std::string& text) {
  NoteWrite(slot);
  if (!TooLong(slot, text)) slot.assign(text);  // the slot keeps its room
}

void Decoder::NoteWrite(const std::string& slot) {
  if (&slot >= stack_.data() && &slot < stack_.data() + stack_.size())
    writtenAt_[static_cast<std::size_t>(&slot - stack_.data())] = instruction_;
}

void Decoder::PushExprText(int n) {
  if (top_ - n >= kStackBase) {
    const int previous = top_;
    top_ -= n;
    for (int k = std::max(previous, 0); k < top_ && k < kStackSlots; ++k) pushedAt_[static_cast<std::size_t>(k)] = instructionAt_;
    if (top_ > kStackSlots && previous <= kStackSlots) {
      ReportAssembly(kError, error::kStackOverflow, "expression stack");
      stackOverflowed_ = true;
    }
    return;
  }
  // The script takes a value it did not push: one of its own parameters.
  if (underflow_ == kUnderflowLimit) {
    ReportAssembly(kError, error::kStackOverflow);
    return;
  }
  ++underflow_;
  S(kStackBase - 1) = std::string(S(kStackBase - 1 - underflow_));
}

void Decoder::Push(std::vector<std::string>& stack, const std::string& text, const char* what) {
  if (static_cast<int>(stack.size()) >= kLoopStackSlots) {
    ReportAssembly(kError, error::kStackOverflow, what);
    return;
  }
  stack.push_back(text);
}

std::string Decoder::Pop(std::vector<std::string>& stack) {
  if (stack.empty()) return {};
  std::string text = std::move(stack.back());
  stack.pop_back();
  return text;
}

}  // namespace zetra::decompiler
