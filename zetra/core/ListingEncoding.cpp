#include "zetra/core/ListingEncoding.h"

#include <algorithm>

namespace zetra {
namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr const char* kUtf16Problem =
    "the listing is UTF-16 text: save it as 8-bit text (Latin-1 or ANSI) and run again";

}  // namespace

ListingHead ReadListingHead(std::string_view head) {
  ListingHead result;
  if (head.substr(0, 3) == std::string_view(kUtf8Mark, 3)) {
    result.MarkLength = 3;
    return result;
  }
  const auto byte = [&head](std::size_t at) {
    return at < head.size() ? static_cast<unsigned char>(head[at]) : 0x100u;
  };
  // A UTF-16 byte-order mark, either order.
  if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)) {
    result.Utf16 = true;
    return result;
  }
  // No mark: the first character of a listing is 8-bit text, never a 0 byte, and never followed
  // by one; a 0 byte beside a letter is the other half of a UTF-16 character.
  if (head.size() >= 2 && ((byte(0) == 0 && byte(1) != 0) || (byte(0) != 0 && byte(1) == 0))) result.Utf16 = true;
  return result;
}

bool SkipListingHead(std::FILE* file, std::string& problem) {
  const long start = std::ftell(file);
  char head[4];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  const ListingHead judged = ReadListingHead(std::string_view(head, got));
  if (judged.Utf16) {
    problem = kUtf16Problem;
    return false;
  }
  if (start < 0 || std::fseek(file, start + static_cast<long>(judged.MarkLength), SEEK_SET) != 0) {
    // A file that cannot be positioned again is read from the start as it stands.
    std::rewind(file);
  }
  return true;
}

std::size_t LineEndFolder::Fold(char* data, std::size_t size) {
  std::size_t out = 0;
  for (std::size_t at = 0; at < size; ++at) {
    const char c = data[at];
    if (c == '\n' && afterReturn_) {
      afterReturn_ = false;  // the line feed of a CR LF pair: its line end is written already
      continue;
    }
    afterReturn_ = c == '\r';
    data[out++] = afterReturn_ ? '\n' : c;
  }
  return out;
}

bool DecodeListingText(std::string& text, std::string& problem) {
  const ListingHead head = ReadListingHead(std::string_view(text).substr(0, 4));
  if (head.Utf16) {
    problem = kUtf16Problem;
    return false;
  }
  text.erase(0, head.MarkLength);
  LineEndFolder folder;
  text.resize(folder.Fold(text.data(), text.size()));
  return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

}  // namespace zetra
