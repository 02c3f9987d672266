// The text-strings object (extension ".mp?"): a numbered table of texts.
//
// The unpacked file is a table of n big-endian u16 offsets (n = first word
// div 2), each the start of a string from the start of the file, then the
// strings, all with a u8 length (short form) or all with a u16 length (long
// form). Which form a file uses is told from its first offsets when it is
// read. Strings are bytes of the receiver's character set, kept as bytes.
// Reading refuses a table or string that runs past the bytes; writing
// refuses a string too long for its length field and a table whose offsets
// would pass 65535.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera {

class TMHWStringsList {
 public:
  // Unpacks and reads the node; nullptr (and `error` set) for a damaged table
  // or a node without content (an empty or broken stream, PackedNode.h).
  static std::unique_ptr<TMHWStringsList> Create(TTreeNode* node, std::string* error = nullptr);
  static std::unique_ptr<TMHWStringsList> FromBytes(std::span<const std::uint8_t> bytes,
                                                    std::string* error = nullptr);

  TTreeNode* Node() const { return node_; }
  std::vector<std::string> Strings;
  bool WideLengths = false;  // the long form: u16 lengths

  // Longest string of the file's form: 255 or 65535 bytes.
  std::size_t MaxLength() const { return WideLengths ? 65535 : 255; }
  // 2 × n plus every string with its length field.
  std::uint64_t EncodedSize() const;
  // The file bytes; false (and `error` set) when a string is too long for
  // its length field or an offset would pass 65535.
  bool Serialise(std::vector<std::uint8_t>& out, std::string* error = nullptr) const;
  // Packs the file into the node; false (node untouched, `error` set)
  // without a node, when Serialise refuses or for a table of no strings,
  // which is no bytes at all.
  [[nodiscard]] bool Save(std::string* error);

  // An empty string right after `index` (-1: first); false for an index outside -1 .. n − 1.
  bool InsertAfter(int index);
  // Removes string `index`; false for an index outside the list.
  bool Delete(int index);

 private:
  TTreeNode* node_ = nullptr;
};

// The text a memo shows for a string: a carriage return before every line feed.
std::string TextToStrings(std::string_view s);

}  // namespace vespera
