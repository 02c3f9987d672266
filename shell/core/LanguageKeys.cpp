#include "shell/core/LanguageKeys.h"

#include <algorithm>

namespace vespera {

int MessageKey(int n) { return (n < 0 || n >= kMessageCount) ? -1 : detail::kMessageKeys[n]; }

const MainWindowKey* MainWindowKeys() { return detail::kMainWindowKeys; }

std::vector<int> LanguageKeysRead() {
  std::vector<int> keys(detail::kMessageKeys, detail::kMessageKeys + kMessageCount);
  for (int i = 0; i < kMainWindowKeyCount; ++i) keys.push_back(detail::kMainWindowKeys[i].key);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

std::string LanguageKeyName(int key) { return "Translation" + std::to_string(key); }

}  // namespace vespera
