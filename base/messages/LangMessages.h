// The message table: 559 numbered user-interface texts, filled from the
// language file over built-in English defaults (Language.h loads it;
// LanguageKeys.h names the file key of each entry). Texts are UTF-8.
#pragma once

#include <array>
#include <span>
#include <string>

namespace vespera {

constexpr int kMessageCount = 559;

extern std::array<std::string, kMessageCount> LangMessages;

// Entries of our own, numbered past the table's last (the ones from 700 on
// are the firmware's): texts the design's table lacks. A language file
// fills entry n from the key "Translation" + n, beyond the design's keys.
struct OwnMessage {
  int number;
  const char* english;
};
std::span<const OwnMessage> OwnMessages();

// Entry n of the table or of our own; an empty text for any other number.
const std::string& Msg(int n);
// The built-in English default of entry n ("" for a number of neither).
const char* DefaultMessage(int n);
// Sets entry n of the table or of our own (a number of neither is ignored).
void SetMessage(int n, std::string text);
// Refills every entry with its English default.
void ResetMessagesToDefaults();

}  // namespace vespera
