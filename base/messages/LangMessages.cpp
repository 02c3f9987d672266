/*
 * Keeps the user-interface texts in two stores: the global LangMessages array for table numbers,
 * and a function-static array of 200 slots for our own numbers 600..799, built on its first use.
 * Both are filled from English defaults. Msg picks the store by number. SetOwnMessage and
 * ResetMessagesToDefaults change the stored texts, while DefaultMessage reads only the defaults.
 * FormatMsg fills "%1".."%9" in the text Msg returns.
 */
#include "base/messages/LangMessages.h"

#include <algorithm>
#include <utility>

namespace vespera {

namespace detail {
// English defaults, entry by entry (LangMessagesDefaults.cpp).
extern const char* const kDefaultMessages[kMessageCount];

// English defaults of our own messages (OwnMessagesDefaults.cpp).
struct OwnMessageDefault {
  int number;
  const char* text;
};
extern const OwnMessageDefault kOwnMessageDefaults[];
extern const std::size_t kOwnMessageDefaultCount;
}  // namespace detail

namespace {
const char* const* const kDefaults = detail::kDefaultMessages;

// One slot per own number, whether or not that number has a default.
constexpr std::size_t kOwnSlots = kOwnMessageEnd - kOwnMessageFirst;

bool IsOwnNumber(int n) { return n >= kOwnMessageFirst && n < kOwnMessageEnd; }

std::array<std::string, kMessageCount> MakeDefaults() {
  std::array<std::string, kMessageCount> a;
  // A null default entry becomes an empty string.
  for (int i = 0; i < kMessageCount; ++i) a[static_cast<std::size_t>(i)] = kDefaults[i] ? kDefaults[i] : "";
  return a;
}

// Linear search in which the first matching entry wins; a number without a default gives "".
const char* OwnDefault(int n) {
  for (std::size_t i = 0; i < detail::kOwnMessageDefaultCount; ++i)
    if (detail::kOwnMessageDefaults[i].number == n) return detail::kOwnMessageDefaults[i].text;
  return "";
}

std::array<std::string, kOwnSlots> MakeOwnDefaults() {
  std::array<std::string, kOwnSlots> a;
  // Slot i holds message kOwnMessageFirst + i.
  for (std::size_t i = 0; i < kOwnSlots; ++i) a[i] = OwnDefault(kOwnMessageFirst + static_cast<int>(i));
  return a;
}

std::array<std::string, kOwnSlots>& OwnMessages() {
  static std::array<std::string, kOwnSlots> messages = MakeOwnDefaults();
  return messages;
}

}  // namespace

std::array<std::string, kMessageCount> LangMessages = MakeDefaults();

const std::string& Msg(int n) {
  static const std::string empty;
  // The own range is tested before the table bounds. Numbers 559..599 and negative numbers get a
  // shared static empty string, whose reference stays valid for the caller.
  if (IsOwnNumber(n)) return OwnMessages()[static_cast<std::size_t>(n - kOwnMessageFirst)];
  if (n < 0 || n >= kMessageCount) return empty;
  return LangMessages[static_cast<std::size_t>(n)];
}

const char* DefaultMessage(int n) {
  if (IsOwnNumber(n)) return OwnDefault(n);
  if (n < 0 || n >= kMessageCount) return "";
  return kDefaults[n] ? kDefaults[n] : "";
}

void ResetMessagesToDefaults() {
  LangMessages = MakeDefaults();
  OwnMessages() = MakeOwnDefaults();
}

const std::vector<int>& OwnMessageNumbers() {
  // Built once from the default list only: out-of-range numbers are skipped, the rest sorted and
  // deduplicated. A number given a text by SetOwnMessage without having a default is therefore not
  // listed.
  static const std::vector<int> numbers = [] {
    std::vector<int> n;
    for (std::size_t i = 0; i < detail::kOwnMessageDefaultCount; ++i)
      if (IsOwnNumber(detail::kOwnMessageDefaults[i].number)) n.push_back(detail::kOwnMessageDefaults[i].number);
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
    return n;
  }();
  return numbers;
}

void SetOwnMessage(int n, std::string text) {
  if (IsOwnNumber(n)) OwnMessages()[static_cast<std::size_t>(n - kOwnMessageFirst)] = std::move(text);
}

std::string FormatMsg(int n, std::initializer_list<std::string> args) {
  const std::string& text = Msg(n);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const std::size_t slot = static_cast<std::size_t>(next - '1');
    // For example, with args {"a.bin", "denied"}, "Cannot open %1. %2" becomes "Cannot open a.bin.
    // denied", while "%3" stays as written.
    if (text[i] == '%' && next >= '1' && next <= '9' && slot < args.size()) {
      out += *(args.begin() + slot);
      // Skips the digit so it is not copied, and the inserted argument is never scanned again.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace vespera
