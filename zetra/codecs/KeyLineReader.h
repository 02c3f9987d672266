#pragma once
// An object block's lines read key by key: a line's first word is its key (a comment line has
// none), the reader's Take reads what the key takes, and what is left on the line (a text left
// open, a word more) refuses it. The panel and data blocks are read so.
#include <cstdint>
#include <optional>
#include <string>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/codecs/ListingText.h"

namespace zetra {

class KeyLineReader {
 public:
  explicit KeyLineReader(const BuildReporter& reporter) : reporter_(reporter) {}
  KeyLineReader(const KeyLineReader&) = delete;
  KeyLineReader& operator=(const KeyLineReader&) = delete;
  virtual ~KeyLineReader() = default;

  void ReadLine(const ListingLineText& line);

 protected:
  // Reads the words the key `word_` takes from `s_`.
  virtual void Take() = 0;
  // The line's next word as a number of `field`, or no value after a refusal.
  std::optional<std::int64_t> Number(const NumberField& field);
  void Refuse(const std::string& why) const { reporter_.RefuseLine(line_->Number, line_->Text, why); }

  const BuildReporter& reporter_;
  // The line being read: its scanner, its key and the last word taken.
  const ListingLineText* line_ = nullptr;
  LineScanner* s_ = nullptr;
  std::string word_, value_;
};

}  // namespace zetra
