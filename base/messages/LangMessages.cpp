#include "base/messages/LangMessages.h"

#include <map>

#include "base/messages/MessageIds.h"

namespace vespera {

namespace detail {
// English defaults, entry by entry (LangMessagesDefaults.cpp).
extern const char* const kDefaultMessages[kMessageCount];
}  // namespace detail

namespace {
const char* const* const kDefaults = detail::kDefaultMessages;

// clang-format off
constexpr OwnMessage kOwnMessages[] = {
    {kMsgUnreadEntries, "Some entries of the file tables can not be read: their files are not shown, and saving leaves them out."},
    {kMsgSavedImageDiffers, "The saved image does not read back as the tree shows it, so it was not written; the file stays as it was."},
    {kMsgNameTooLong, "This name is longer than its field in the image:"},
    {kMsgLooseFileInSection, "A section holds only directories and its remote-control table; this file can not lie in it directly:"},
    {kMsgSecondAreaEnd, "End of the second file area:"},
};
// clang-format on

std::array<std::string, kMessageCount> MakeDefaults() {
  std::array<std::string, kMessageCount> a;
  for (int i = 0; i < kMessageCount; ++i) a[static_cast<std::size_t>(i)] = kDefaults[i] ? kDefaults[i] : "";
  return a;
}

std::map<int, std::string> MakeOwnDefaults() {
  std::map<int, std::string> m;
  for (const OwnMessage& own : kOwnMessages) m[own.number] = own.english;
  return m;
}

std::map<int, std::string>& OwnTexts() {
  static std::map<int, std::string> texts = MakeOwnDefaults();
  return texts;
}
}  // namespace

std::array<std::string, kMessageCount> LangMessages = MakeDefaults();

std::span<const OwnMessage> OwnMessages() { return kOwnMessages; }

const std::string& Msg(int n) {
  static const std::string empty;
  if (n >= kMessageCount) {
    const auto& own = OwnTexts();
    const auto it = own.find(n);
    return it == own.end() ? empty : it->second;
  }
  if (n < 0) return empty;
  return LangMessages[static_cast<std::size_t>(n)];
}

const char* DefaultMessage(int n) {
  if (n >= kMessageCount) {
    for (const OwnMessage& own : kOwnMessages)
      if (own.number == n) return own.english;
    return "";
  }
  if (n < 0) return "";
  return kDefaults[n] ? kDefaults[n] : "";
}

void SetMessage(int n, std::string text) {
  if (n >= 0 && n < kMessageCount) {
    LangMessages[static_cast<std::size_t>(n)] = std::move(text);
    return;
  }
  auto& own = OwnTexts();
  if (const auto it = own.find(n); it != own.end()) it->second = std::move(text);
}

void ResetMessagesToDefaults() {
  LangMessages = MakeDefaults();
  OwnTexts() = MakeOwnDefaults();
}

}  // namespace vespera
