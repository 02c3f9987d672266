/*
 * Maps message numbers and main-window texts to language-file keys through the two detail tables.
 * MessageKey tries the message table first, then the own-message numbers; LanguageKeysRead gathers
 * every key from both tables and the own messages into one sorted list.
 */
#include "shell/core/LanguageKeys.h"

#include <algorithm>

namespace vespera::shell {

int MessageKey(int n) {
  if (n >= 0 && n < kMessageCount) return detail::kMessageKeys[n];
  const std::vector<int>& own = OwnMessageNumbers();
  // binary_search needs OwnMessageNumbers in ascending order. An own message n is read from key n
  // + 1000, so 600 would read "Translation1600".
  if (std::binary_search(own.begin(), own.end(), n)) return n + kOwnMessageKeyOffset;
  return -1;
}

const MainWindowKey* MainWindowKeys() { return detail::kMainWindowKeys; }

std::vector<int> LanguageKeysRead() {
  std::vector<int> keys(detail::kMessageKeys, detail::kMessageKeys + kMessageCount);
  for (int i = 0; i < kMainWindowKeyCount; ++i) keys.push_back(detail::kMainWindowKeys[i].key);
  for (int n : OwnMessageNumbers()) keys.push_back(n + kOwnMessageKeyOffset);
  // Sorting and then unique drop the keys that appear twice, such as 515, which fills both a
  // message and the Settings item.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

std::string LanguageKeyName(int key) { return "Translation" + std::to_string(key); }

}  // namespace vespera::shell
