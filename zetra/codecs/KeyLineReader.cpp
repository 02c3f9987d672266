/*
 * Reads one line key by key: a line with no word, a first word starting with ';' or a first word
 * of '//' is skipped, Take reads the rest, and an open text or leftover word is refused unless
 * Take already refused.
 */
#include "zetra/codecs/KeyLineReader.h"

namespace zetra {

void KeyLineReader::ReadLine(const ListingLineText& line) {
  LineScanner s(line.Text);
  line_ = &line;
  s_ = &s;
  word_.clear();
  value_.clear();
  if (s.Word(word_) && word_.rfind(";", 0) != 0 && word_ != "//") {
    const int refusalsBefore = reporter_.Refusals;
    Take();
    if (reporter_.Refusals == refusalsBefore && s.Unclosed()) Refuse(s.TextProblem());
    if (reporter_.Refusals == refusalsBefore && !s.OnlyCommentLeft()) Refuse("(more than its key takes)");
  }
  // s_ pointed at this call's local scanner, so it is cleared before that scanner goes away.
  s_ = nullptr;
}

std::optional<std::int64_t> KeyLineReader::Number(const NumberField& field) {
  s_->Word(value_);
  return CheckedNumber(reporter_, line_->Number, word_, value_, field);
}

}  // namespace zetra
