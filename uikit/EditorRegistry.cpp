/*
 * Keeps each extension key's editor factory in a map sorted by key, and derives the key of a node
 * text.
 */
#include "uikit/EditorRegistry.h"

#include "base/text/AsciiCase.h"

namespace vespera::ui {

void EditorRegistry::Register(std::string key, EditorFactory factory) {
  factories_[std::move(key)] = std::move(factory);
}

const EditorFactory* EditorRegistry::Find(std::string_view key) const {
  const auto it = factories_.find(key);
  return it == factories_.end() || !it->second ? nullptr : &it->second;
}

std::vector<std::string> EditorRegistry::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, factory] : factories_) keys.push_back(key);
  return keys;
}

std::string EditorKeyOfName(std::string_view text) {
  if (text.size() < 4) return {};
  // For "menu.pan" (8 characters) this takes 3 characters from index 4, giving ".pa", so the last
  // character is never part of the key.
  return AsciiLower(text.substr(text.size() - 4, 3));
}

}  // namespace vespera::ui
