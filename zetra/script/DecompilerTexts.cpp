// The expression texts: the slots of the stack beside the machine's, moved as the instructions
// move it, and the bounded texts and stacks every rule of the decoder writes through.
#include <algorithm>

#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"

namespace zetra::decompiler {

ExpressionTexts::ExpressionTexts() {
  for (std::string& slot : slots_) slot.reserve(64);
}

void ExpressionTexts::Reset() {
  for (std::string& slot : slots_) slot.clear();
  for (int k = 0; k < kParameterTexts; ++k) {
    std::string& slot = slots_[static_cast<std::size_t>(kStackBase - k)];
    slot.assign("param");
    AppendHex(slot, static_cast<unsigned>(k), 2);
  }
  Top = kStackBase;
  WrittenAt.fill(0);
  Overflowed = false;
  Underflow = 0;
}

std::string& ExpressionTexts::S(int index) {
  if (index >= 0 && index < kStackSlots) return slots_[static_cast<std::size_t>(index)];
  spare_.clear();  // outside the slots every text is empty
  return spare_;
}

int ExpressionTexts::SlotOf(const std::string& text) const {
  if (&text >= slots_.data() && &text < slots_.data() + slots_.size()) return static_cast<int>(&text - slots_.data());
  return -1;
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
  if (const int at = texts_.SlotOf(slot); at >= 0) texts_.WrittenAt[static_cast<std::size_t>(at)] = instruction_;
}

void Decoder::PushExprText(int n) {
  if (texts_.Top - n >= kStackBase) {
    const int previous = texts_.Top;
    texts_.Top -= n;
    for (int k = std::max(previous, 0); k < texts_.Top && k < kStackSlots; ++k)
      texts_.PushedAt[static_cast<std::size_t>(k)] = instructionAt_;
    if (texts_.Top > kStackSlots && previous <= kStackSlots) {
      ReportAssembly(kError, error::kStackOverflow, "expression stack");
      texts_.Overflowed = true;
    }
    return;
  }
  // The script takes a value it did not push: one of its own parameters.
  if (texts_.Underflow == kUnderflowLimit) {
    ReportAssembly(kError, error::kStackOverflow);
    return;
  }
  ++texts_.Underflow;
  S(kStackBase - 1) = std::string(S(kStackBase - 1 - texts_.Underflow));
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
