/*
 * Reads and writes the compiled script layout described in CompiledScript.h. Read checks that the
 * header, the N class entries and the code area fit in the given bytes, then keeps spans into
 * them. The accessors therefore read the caller's bytes directly, and those bytes must outlive the
 * view. Write validates the sizes first, then fills a zero-filled buffer with the header, the
 * entries and the code in file order.
 */
#include "zetra/script/CompiledScript.h"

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
  // Byte 18 is N; with N = 2 the code area begins at 19 + 18 × 2 = 55.
  const std::size_t entries = bytes[18];
  const std::size_t codeStart = kScriptHeaderSize + kScriptClassEntrySize * entries;
  if (bytes.size() < codeStart) {
    SetError(error, "class entries run past the end");
    return std::nullopt;
  }
  CompiledScriptView view;
  view.bytes_ = bytes;
  view.codeSize_ = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  // Bytes after the code area are allowed; only a shortfall fails.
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
  // When the field holds no blank, all 16 bytes are the name.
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
  // A leading blank is rejected because HasDefaultClass would read it as no default class.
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
  // The zero fill supplies each entry name's padding, its byte 16, and the 0 flag of a public
  // class.
  file.assign(kScriptHeaderSize + kScriptClassEntrySize * Classes.size() + Code.size(), 0);
  file[0] = static_cast<std::uint8_t>(Code.size() >> 8);
  file[1] = static_cast<std::uint8_t>(Code.size());
  // An empty DefaultClass leaves all sixteen blanks, the form that means none.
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

}  // namespace zetra
