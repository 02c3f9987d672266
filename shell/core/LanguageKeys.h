// The keys of a language file. A language file has one section named like
// the language and keys "Translation0" .. "Translation673"; each key fills
// one message-table entry or one main-window text (key 515 fills both
// message 442 and the Settings item), and key 468 is never read. Our own
// messages (numbered from 600, LangMessages.h) are read from the keys
// "Translation" + (their number + 1000): "Translation1600" and up, clear of
// the table's keys.
#pragma once

#include <string>
#include <vector>

#include "base/messages/LangMessages.h"

namespace vespera::shell {

// One main-window text: its key, English default, whether "..." is appended
// to the text read, and the target as "<object name>.caption" or
// "<object name>.hint".
struct MainWindowKey {
  int key;
  const char* english;
  bool appendDots;
  const char* target;
};

constexpr int kMainWindowKeyCount = 115;
constexpr int kLanguageKeyCount = 674;  // Translation0 .. Translation673
constexpr int kOwnMessageKeyOffset = 1000;  // key of our own message n: n + 1000

namespace detail {
extern const short kMessageKeys[kMessageCount];
extern const MainWindowKey kMainWindowKeys[kMainWindowKeyCount];
}  // namespace detail

// The key that fills message n (-1 for a number that is neither an entry of
// the table nor one of our own messages).
int MessageKey(int n);
// The main-window texts, in reading order.
const MainWindowKey* MainWindowKeys();
// Every key number that loading a language reads, ascending, each once.
std::vector<int> LanguageKeysRead();
// "Translation" + key.
std::string LanguageKeyName(int key);

}  // namespace vespera::shell
