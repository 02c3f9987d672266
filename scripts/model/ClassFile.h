// The class model: one class file node (".cla", ".clz") read into its
// variable list and class name, the struct listing and the class report
// built from it, the variable edits of the class editor, and writing the
// list back into the node.
//
// File layout (unpacked, big-endian, no padding): u16 variable count, the
// bytes 01 01 00 00, u16 data size, u16 descriptor bytes, u16 class-name
// size, u16 names size, the variable descriptors, the class name with a
// zero byte, each variable name with a zero byte, and a zero end word.
// A descriptor is a type byte (bits 0-3 type code, bit 6 a length word
// follows, bit 7 an array: two dimension words follow), an attribute byte,
// the length word for the types 0, 1, 4, 6, 7, 8, 9 and the dimensions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vespera {

class TTreeNode;

struct TVariables {
  std::string Name;
  std::uint8_t VarType = 0;      // type code 0..15
  std::int32_t ArrayKind = 0;    // 0 scalar, 1 one dimension, 2 two dimensions
  std::int32_t Dim1 = 1;
  std::int32_t Dim2 = 1;
  std::int32_t Length = 0;       // length word, digits (2, 5) or low nibble (3, 10)
  std::int32_t Attribute = 0;    // attribute byte, or the high nibble (3, 10)

  bool operator==(const TVariables&) const = default;
};

// The longest class or variable name a class file can carry: readers take
// at most this many characters.
constexpr std::size_t kClassNameMax = 16;

class TMHWClass {
 public:
  // Unpacks and reads the class file of `node`. A node without content (an
  // empty or broken stream, PackedNode.h) or a file whose descriptors or
  // names run past its bytes gives nullptr and the reason in `error`; the
  // node is not touched.
  static std::unique_ptr<TMHWClass> Create(TTreeNode* node, std::string* error);

  // Fills the model from unpacked class-file bytes and builds the listing.
  // A file that runs past its bytes is refused: false, the reason in
  // `error`, the model unchanged.
  bool Parse(std::span<const std::uint8_t> data, std::string* error);

  // The unpacked class file as Save writes it. A variable carries dimension
  // words unless both its dimensions are 1 (a dimension 0 is kept). More
  // than 65535 variables,
  // a name longer than 16 characters or holding a zero byte, or name sizes
  // past 16 bits give nullopt and the reason in `error`.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> Serialize(std::string* error) const;

  // Writes the class file, packed, into the node; DataSize becomes the
  // written length. A class that cannot be written or has no node changes
  // nothing and gives false.
  [[nodiscard]] bool Save(std::string* error);

  // Inserts the default variable after position `index` (-1: first).
  void InsertVariable(int index);
  void DeleteVariable(int index);
  void MoveVariable(int fromIndex, int toIndex);
  static void CopyVariable(const TVariables& source, TVariables& dest) { dest = source; }

  // Index of the variable called `name` (compared without regard to case), or -1.
  int FindVariable(const std::string& name) const;

  // Appends the class report, one line per item.
  void AppendReport(std::vector<std::string>& list) const;

  std::vector<std::uint8_t> Data;  // the unpacked file as read
  std::int32_t DataSize = 0;       // its length; after Save the written length
  TTreeNode* Node = nullptr;
  std::vector<TVariables> Variables;
  std::string ClassName;
  std::int32_t Count = 0;            // kept equal to Variables.size()
  std::vector<std::string> Listing;  // the struct listing built when read
};

// The struct listing of a class: "struct\t" name " {", one line per variable, "}".
std::vector<std::string> ClassStructListing(const TMHWClass& cls);

// The data-size header word: each variable's size rounded to 4, the sum
// rounded to 8, low 16 bits.
std::uint16_t ClassDataSize(const std::vector<TVariables>& variables);

// Stable bubble sort of the variables by name (byte-wise, case-sensitive);
// the listing is not touched.
void SortClassVariablesByName(TMHWClass& cls);

// The class name stored in unpacked class-file bytes, read through the
// descriptor-bytes word; empty when the file is too short.
std::string StoredClassName(std::span<const std::uint8_t> data);

}  // namespace vespera
