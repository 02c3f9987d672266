#include "base/messages/LangMessages.h"

namespace vespera {

namespace detail {
// English defaults, entry by entry (LangMessagesDefaults.cpp).
extern const char* const kDefaultMessages[kMessageCount];
}  // namespace detail

namespace {
const char* const* const kDefaults = detail::kDefaultMessages;

std::array<std::string, kMessageCount> MakeDefaults() {
  std::array<std::string, kMessageCount> a;
  for (int i = 0; i < kMessageCount; ++i) a[static_cast<std::size_t>(i)] = kDefaults[i] ? kDefaults[i] : "";
  return a;
}
}  // namespace

std::array<std::string, kMessageCount> LangMessages = MakeDefaults();

const std::string& Msg(int n) {
  static const std::string empty;
  if (n < 0 || n >= kMessageCount) return empty;
  return LangMessages[static_cast<std::size_t>(n)];
}

const char* DefaultMessage(int n) {
  if (n < 0 || n >= kMessageCount) return "";
  return kDefaults[n] ? kDefaults[n] : "";
}

void ResetMessagesToDefaults() { LangMessages = MakeDefaults(); }

}  // namespace vespera
