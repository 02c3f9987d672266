#include "zetra/script/CompiledScript.h"

#include <bit>
#include <cstring>

namespace zetra {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::optional<CompiledScriptView> CompiledScriptView::Read(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() < kScriptHeaderSize) {
    SetError(error, "shorter than the script header");
    return std::nullopt;
  }
  const std::size_t entries = bytes[18];
  const std::size_t codeStart = kScriptHeaderSize + kScriptClassEntrySize * entries;
  if (bytes.size() < codeStart) {
    SetError(error, "class entries run past the end");
    return std::nullopt;
  }
  CompiledScriptView view;
  view.bytes_ = bytes;
  view.codeSize_ = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  if (bytes.size() - codeStart < view.codeSize_) {
    SetError(error, "code area runs past the end");
    return std::nullopt;
  }
  view.code_ = bytes.subspan(codeStart, view.codeSize_);
  return view;
}

std::string_view CompiledScriptView::DefaultClassField() const {
  return {reinterpret_cast<const char*>(bytes_.data() + 2), kScriptClassNameField};
}

std::string_view CompiledScriptView::DefaultClassName() const {
  const std::string_view field = DefaultClassField();
  return field.substr(0, field.find(' '));
}

std::string_view CompiledScriptView::ClassName(std::size_t slot) const {
  if (slot >= ClassCount()) return {};
  const char* name = reinterpret_cast<const char*>(bytes_.data() + kScriptHeaderSize + kScriptClassEntrySize * slot);
  return {name, strnlen(name, kScriptClassNameField)};
}

bool CompiledScriptView::ClassIsPrivate(std::size_t slot) const {
  if (slot >= ClassCount()) return false;
  return bytes_[kScriptHeaderSize + kScriptClassEntrySize * slot + 17] == kPrivateClassFlag;
}

bool CompiledScript::Write(std::vector<std::uint8_t>& file, std::string* error) const {
  if (DefaultClass.size() > kScriptClassNameField || (!DefaultClass.empty() && DefaultClass[0] == ' ')) {
    SetError(error, "default class name does not fit: " + DefaultClass);
    return false;
  }
  if (Classes.size() > kScriptMaxClassEntries) {
    SetError(error, "more than 255 class entries");
    return false;
  }
  for (const ScriptClassEntry& entry : Classes)
    if (entry.Name.size() > kScriptClassNameField) {
      SetError(error, "class name longer than 16 characters: " + entry.Name);
      return false;
    }
  if (Code.size() > kScriptMaxCodeSize) {
    SetError(error, "code area over 65,535 bytes");
    return false;
  }
  file.assign(kScriptHeaderSize + kScriptClassEntrySize * Classes.size() + Code.size(), 0);
  file[0] = static_cast<std::uint8_t>(Code.size() >> 8);
  file[1] = static_cast<std::uint8_t>(Code.size());
  std::memset(file.data() + 2, ' ', kScriptClassNameField);
  std::memcpy(file.data() + 2, DefaultClass.data(), DefaultClass.size());
  file[18] = static_cast<std::uint8_t>(Classes.size());
  std::uint8_t* entry = file.data() + kScriptHeaderSize;
  for (const ScriptClassEntry& cls : Classes) {
    std::memcpy(entry, cls.Name.data(), cls.Name.size());
    entry[17] = cls.Private ? kPrivateClassFlag : 0;
    entry += kScriptClassEntrySize;
  }
  if (!Code.empty()) std::memcpy(entry, Code.data(), Code.size());
  return true;
}

int CodeWriter::Instruction(std::uint16_t number) {
  Word(number);
  return ++instructions_;
}

void CodeWriter::Word(std::uint16_t word) {
  code_.push_back(static_cast<std::uint8_t>(word >> 8));
  code_.push_back(static_cast<std::uint8_t>(word));
}

void CodeWriter::Align(std::size_t multiple) {
  while (code_.size() % multiple != 0) code_.push_back(0);
}

void CodeWriter::Sht(std::int16_t value) { Word(static_cast<std::uint16_t>(value)); }

void CodeWriter::Int(std::int32_t value) {
  Align(4);
  const auto bits = static_cast<std::uint32_t>(value);
  Word(static_cast<std::uint16_t>(bits >> 16));
  Word(static_cast<std::uint16_t>(bits));
}

void CodeWriter::Double(double value) {
  Align(8);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 48; shift >= 0; shift -= 16) Word(static_cast<std::uint16_t>(bits >> shift));
}

void CodeWriter::Str(std::string_view text) {
  Word(static_cast<std::uint16_t>(text.size()));
  code_.insert(code_.end(), text.begin(), text.end());
  code_.push_back(0);
  if (text.size() % 2 == 0) code_.push_back(0);
}

void CodeWriter::Hnd(std::uint16_t slot, std::uint16_t index) {
  Align(4);
  Word(slot);
  Word(index);
}

void CodeWriter::Of7(std::int16_t distance) { Word(static_cast<std::uint16_t>(distance)); }

bool CodeWriter::PatchOf7(std::size_t offset, std::int16_t distance) {
  if (offset % 2 != 0 || offset + 2 > code_.size()) return false;
  code_[offset] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(distance) >> 8);
  code_[offset + 1] = static_cast<std::uint8_t>(distance);
  return true;
}

}  // namespace zetra
