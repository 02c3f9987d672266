// The message table: 559 numbered user-interface texts, filled from the
// language file over built-in English defaults (Language.h loads it;
// LanguageKeys.h names the file key of each entry). Texts are UTF-8.
#pragma once

#include <array>
#include <string>

namespace vespera {

constexpr int kMessageCount = 559;

extern std::array<std::string, kMessageCount> LangMessages;

// Entry n of the table; an empty text for a number outside 0..558.
const std::string& Msg(int n);
// The built-in English default of entry n ("" outside 0..558).
const char* DefaultMessage(int n);
// Refills every entry with its English default.
void ResetMessagesToDefaults();

}  // namespace vespera
