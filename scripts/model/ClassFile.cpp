/*
 * Reads, writes and reports class files held packed in tree nodes. Create unpacks a node's bytes
 * for Parse, which decodes the header count, the descriptors and the zero-ended names, and commits
 * Data, Variables, ClassName, Count and Listing only once every read has succeeded. Serialize
 * rebuilds the header, descriptors and names from Variables, and Save packs that result into the
 * node's data. The editing methods change Variables and keep Count equal to its size, while
 * Listing is built in Parse alone.
 */
#include "scripts/model/ClassFile.h"

#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/tables/VariableTypes.h"
#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/PackedNode.h"

namespace vespera {

namespace {

constexpr std::size_t kHeaderSize = 14;

// Types 0, 1, 4, 6, 7, 8 and 9; codes above 10 have no length word, nibble pair or digits byte.
bool HasLengthWord(std::uint8_t type) { return type <= 10 && type != 2 && type != 3 && type != 5 && type != 10; }
bool IsNibbleType(std::uint8_t type) { return type == 3 || type == 10; }
bool IsDigitsType(std::uint8_t type) { return type == 2 || type == 5; }

const std::string& TypeName(std::uint8_t type) {
  static const std::string kUnknown = "???";
  return type < kVariableTypeCount ? VariableTypeTable[type].type : kUnknown;
}

// Reads a name field at `p`: at most 16 characters up to the first zero
// byte; `p` moves past the name and one more byte.
bool ReadName(std::span<const std::uint8_t> data, std::size_t& p, std::string& name) {
  // When 16 characters are read without a zero, the next byte is skipped as the terminator without
  // being checked; with fewer characters, a zero must lie inside the data.
  if (p >= data.size()) return false;
  std::size_t n = 0;
  while (n < kClassNameMax && p + n < data.size() && data[p + n] != 0) ++n;
  if (p + n >= data.size() && n < kClassNameMax) return false;  // no terminating zero inside the file
  name.assign(reinterpret_cast<const char*>(data.data() + p), n);
  p += n + 1;
  return true;
}

std::uint16_t U16(std::span<const std::uint8_t> data, std::size_t p) {
  // There is no bounds check here, so each caller first makes sure that two bytes remain.
  return static_cast<std::uint16_t>(data[p] << 8 | data[p + 1]);
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void Set16(std::vector<std::uint8_t>& out, std::size_t p, std::uint32_t value) {
  out[p] = static_cast<std::uint8_t>(value >> 8);
  out[p + 1] = static_cast<std::uint8_t>(value);
}

std::uint32_t TypeSize(const TVariables& v) {
  switch (v.VarType) {
    case 0: case 1: case 4: case 6: case 7: case 8:
      // Example sizes: type 0 with Length 11 takes (11 & 0xFFFE) + 2 = 12 bytes, type 9 with
      // Length 5 takes 9, types 3 and 10 take 8, and every other code takes 4.
      return (static_cast<std::uint32_t>(v.Length) & 0xFFFE) + 2;
    case 9: return static_cast<std::uint32_t>(v.Length) + 4;
    case 3: case 10: return 8;
    default: return 4;
  }
}

}  // namespace

std::unique_ptr<TMHWClass> TMHWClass::Create(TTreeNode* node, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> unpacked = UnpackedNodeBytes(node);
  if (!unpacked) {
    if (error) *error = "The class file is empty or does not unpack.";
    return nullptr;
  }
  auto cls = std::make_unique<TMHWClass>();
  cls->Node = node;
  if (!cls->Parse(*unpacked, error)) return nullptr;
  return cls;
}

bool TMHWClass::Parse(std::span<const std::uint8_t> data, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string("The class file is damaged: ") + what;
    return false;
  };
  if (data.size() < kHeaderSize) return fail("it is shorter than its header.");
  const std::size_t count = U16(data, 0);
  // The descriptors are decoded into a local vector, so a damaged file leaves the model's fields
  // as they were.
  std::vector<TVariables> variables(count);
  std::size_t p = kHeaderSize;
  for (TVariables& v : variables) {
    if (p + 2 > data.size()) return fail("its variable descriptors run past its end.");
    const std::uint8_t t = data[p];
    const std::uint8_t a = data[p + 1];
    p += 2;
    // Only the low nibble is the type and bit 7 the array flag. Bit 6 is not read: the type alone
    // decides whether a length word follows. For types 11 to 15 the second byte is read and
    // dropped.
    v.VarType = t & 0x0F;
    v.ArrayKind = (t & 0x80) ? 2 : 0;
    if (IsDigitsType(v.VarType)) {
      v.Length = a;
    } else if (IsNibbleType(v.VarType)) {
      v.Length = a & 0x0F;
      v.Attribute = a >> 4;
    } else if (HasLengthWord(v.VarType)) {
      if (p + 2 > data.size()) return fail("its variable descriptors run past its end.");
      v.Attribute = a;
      v.Length = U16(data, p);
      p += 2;
    }
    if (v.ArrayKind == 2) {
      if (p + 4 > data.size()) return fail("its variable descriptors run past its end.");
      v.Dim1 = U16(data, p);
      v.Dim2 = U16(data, p + 2);
      p += 4;
      // An array whose second dimension is 1 counts as one-dimensional; a scalar keeps the default
      // dimensions of 1 and 1.
      if (v.Dim2 == 1) v.ArrayKind = 1;
    }
  }
  std::string className;
  // The header's size words are not consulted: names are read straight after the last descriptor,
  // and the end word is never read.
  if (!ReadName(data, p, className)) return fail("its class name runs past its end.");
  for (TVariables& v : variables)
    if (!ReadName(data, p, v.Name)) return fail("its variable names run past its end.");

  Data.assign(data.begin(), data.end());
  DataSize = static_cast<std::int32_t>(data.size());
  Variables = std::move(variables);
  ClassName = std::move(className);
  Count = static_cast<std::int32_t>(Variables.size());
  Listing = ClassStructListing(*this);
  return true;
}

std::optional<std::vector<std::uint8_t>> TMHWClass::Serialize(std::string* error) const {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return std::nullopt;
  };
  if (Variables.size() > 0xFFFF) return fail("A class file holds at most 65535 variables.");
  auto checkName = [](const std::string& name) {
    return name.size() <= kClassNameMax && name.find('\0') == std::string::npos;
  };
  if (!checkName(ClassName)) return fail("The class name \"" + ClassName + "\" is longer than 16 characters.");
  std::size_t namesSize = 0;
  for (const TVariables& v : Variables) {
    if (!checkName(v.Name)) return fail("The variable name \"" + v.Name + "\" is longer than 16 characters.");
    namesSize += v.Name.size() + 1;
  }
  if (namesSize > 0xFFFF) return fail("The variable names of the class do not fit its file.");

  // Bytes 4 and 5 stay zero; the data-size word at 6 and the descriptor-bytes word at 8 are filled
  // in once the descriptors are known.
  std::vector<std::uint8_t> out(kHeaderSize, 0);
  Set16(out, 0, static_cast<std::uint32_t>(Variables.size()));
  out[2] = 0x01;
  out[3] = 0x01;
  Set16(out, 10, static_cast<std::uint32_t>(ClassName.size() + 1));
  Set16(out, 12, static_cast<std::uint32_t>(namesSize));
  for (const TVariables& v : Variables) {
    // Dimensions of 1 and 1 are a plain variable; any other pair, a
    // dimension 0 too (a pointer in Zetra's listings), keeps the array words.
    const bool array = v.Dim1 != 1 || v.Dim2 != 1;
    // Bit 6 is also set for types above 10, although only the types that pass HasLengthWord get a
    // length word. Example: type 0 in a 3 by 2 array writes C0, the attribute byte, the length
    // word, 0003 and 0002, eight bytes in all.
    const bool lengthWord = v.VarType > 10 || HasLengthWord(v.VarType);
    out.push_back(static_cast<std::uint8_t>((v.VarType & 0x0F) + (lengthWord ? 0x40 : 0) + (array ? 0x80 : 0)));
    if (IsDigitsType(v.VarType)) {
      out.push_back(static_cast<std::uint8_t>(v.Length));
    } else if (IsNibbleType(v.VarType)) {
      out.push_back(static_cast<std::uint8_t>((v.Attribute & 0x0F) * 16 + (v.Length & 0x0F)));
    } else if (HasLengthWord(v.VarType)) {
      out.push_back(static_cast<std::uint8_t>(v.Attribute));
      Put16(out, static_cast<std::uint32_t>(v.Length));
    } else {
      // Types 11..15: the reader takes an attribute byte for them, so one is written.
      out.push_back(0);
    }
    if (array) {
      Put16(out, static_cast<std::uint32_t>(v.Dim1));
      Put16(out, static_cast<std::uint32_t>(v.Dim2));
    }
  }
  const std::size_t descriptorBytes = out.size() - kHeaderSize;
  if (descriptorBytes > 0xFFFF) return fail("The variable descriptors of the class do not fit its file.");
  Set16(out, 8, static_cast<std::uint32_t>(descriptorBytes));
  out.insert(out.end(), ClassName.begin(), ClassName.end());
  out.push_back(0);
  for (const TVariables& v : Variables) {
    out.insert(out.end(), v.Name.begin(), v.Name.end());
    out.push_back(0);
  }
  Put16(out, 0);
  // The data size is computed from Variables each time, not taken from Data.
  Set16(out, 6, ClassDataSize(Variables));
  return out;
}

bool TMHWClass::Save(std::string* error) {
  // Serialize runs before the node is touched, and DataSize changes only after packing succeeds;
  // Data keeps the bytes as they were read.
  TNodeData* data = Node ? Node->Data() : nullptr;
  if (!data) {
    if (error) *error = "The class has no file to be stored in.";
    return false;
  }
  const std::optional<std::vector<std::uint8_t>> bytes = Serialize(error);
  if (!bytes) return false;
  if (!AssignPacked(*data, *bytes)) {
    if (error) *error = "The class could not be packed.";
    return false;
  }
  DataSize = static_cast<std::int32_t>(bytes->size());
  return true;
}

void TMHWClass::InsertVariable(int index) {
  TVariables v;
  v.Name = Msg(kMsgNewVariableName);
  v.VarType = 2;
  v.Length = 10;
  // Index -1 inserts at the front, and any index at or past the last position appends. With three
  // variables, index 1 inserts at position 2 and index 5 at position 3.
  const int at = std::clamp(index + 1, 0, static_cast<int>(Variables.size()));
  Variables.insert(Variables.begin() + at, v);
  Count = static_cast<std::int32_t>(Variables.size());
}

void TMHWClass::DeleteVariable(int index) {
  if (index < 0 || index >= static_cast<int>(Variables.size())) return;
  Variables.erase(Variables.begin() + index);
  Count = static_cast<std::int32_t>(Variables.size());
}

void TMHWClass::MoveVariable(int fromIndex, int toIndex) {
  const int n = static_cast<int>(Variables.size());
  if (fromIndex < 0 || fromIndex >= n || toIndex < 0 || toIndex >= n || fromIndex == toIndex) return;
  // toIndex is the final position after the removal: moving 0 to 2 in A, B, C gives B, C, A. Count
  // needs no update.
  TVariables moved = std::move(Variables[static_cast<std::size_t>(fromIndex)]);
  Variables.erase(Variables.begin() + fromIndex);
  Variables.insert(Variables.begin() + toIndex, std::move(moved));
}

int TMHWClass::FindVariable(const std::string& name) const {
  for (std::size_t i = 0; i < Variables.size(); ++i)
    if (AsciiEqualNoCase(Variables[i].Name, name)) return static_cast<int>(i);
  return -1;
}

void TMHWClass::AppendReport(std::vector<std::string>& list) const {
  list.push_back(std::string(41, '-'));
  const TTreeNode* parent = Node ? Node->Parent() : nullptr;
  list.push_back(Msg(kMsgReportDirectory) + " " + (parent ? parent->Text() : std::string()));
  list.push_back(Msg(kMsgReportClass) + " " + (Node ? Node->Text() : std::string()));
  list.push_back(Msg(kMsgClassName) + " " + ClassName);
  list.push_back(Msg(kMsgVariableCount) + " " + std::to_string(Variables.size()));
  for (std::size_t i = 0; i < Variables.size(); ++i) {
    const TVariables& v = Variables[i];
    const std::string tail = " " + UpperHexNumber(static_cast<std::uint32_t>(i), 3) + " : ";
    list.push_back(std::string(17, '-'));
    list.push_back(Msg(kMsgVariableName) + tail + v.Name);
    list.push_back(Msg(kMsgVariableType) + tail + TypeName(v.VarType));
    list.push_back(Msg(kMsgDimension1) + tail + std::to_string(v.Dim1));
    list.push_back(Msg(kMsgDimension2) + tail + std::to_string(v.Dim2));
    // Type 2 reports Length as digits and type 3 as the entire part; every other type, 5 and 10
    // included, reports it as length.
    const int lengthMessage = v.VarType == 2 ? kMsgDigits : v.VarType == 3 ? kMsgEntirePart : kMsgLength;
    list.push_back(Msg(lengthMessage) + tail + std::to_string(v.Length));
    // The attribute line appears only for types 0, 1 and 8 (True only when the attribute is
    // exactly 1), type 3 and type 6.
    if (v.VarType == 0 || v.VarType == 1 || v.VarType == 8)
      list.push_back(Msg(kMsgLowercase) + tail + (v.Attribute == 1 ? "True" : "False"));
    else if (v.VarType == 3)
      list.push_back(Msg(kMsgPrecision) + tail + std::to_string(v.Attribute));
    else if (v.VarType == 6)
      list.push_back(Msg(kMsgGroup) + tail + std::to_string(v.Attribute));
  }
}

std::vector<std::string> ClassStructListing(const TMHWClass& cls) {
  std::vector<std::string> lines;
  lines.push_back("struct\t" + cls.ClassName + " {");
  for (const TVariables& v : cls.Variables) {
    std::string line = "\t" + TypeName(v.VarType) + "\t" + v.Name;
    // Brackets follow ArrayKind rather than the dimensions, so a variable whose dimensions were
    // edited while its ArrayKind is 0 shows none. The second bracket needs a second dimension of
    // at least 2.
    if (v.ArrayKind == 1 || v.ArrayKind == 2) {
      line += "[0x" + UpperHexNumber(static_cast<std::uint32_t>(v.Dim1)) + "]";
      if (v.Dim2 >= 2) line += "[0x" + UpperHexNumber(static_cast<std::uint32_t>(v.Dim2)) + "]";
    }
    const std::uint8_t t = v.VarType;
    if ((t == 0 || t == 1 || t == 6 || t == 8 || t == 9) && v.Length > 0)
      line += "[0x" + UpperHexNumber(static_cast<std::uint32_t>(v.Length)) + "]";
    lines.push_back(line + ";");
  }
  lines.push_back("}");
  return lines;
}

std::uint16_t ClassDataSize(const std::vector<TVariables>& variables) {
  std::uint64_t total = 0;
  for (const TVariables& v : variables) {
    std::uint64_t size = TypeSize(v);
    // Scalars and 1 by 1 arrays take TypeSize alone; any larger dimension multiplies TypeSize and
    // adds four bytes.
    if (v.Dim1 > 1 || v.Dim2 > 1)
      size = static_cast<std::uint64_t>(v.Dim1) * static_cast<std::uint64_t>(v.Dim2) * size + 4;
    // Example: type 0 with Length 11 in a 3 by 2 array takes 3*2*12+4 = 76 bytes; adding a scalar
    // type 2 (4 bytes) gives 80, already a multiple of 8. Totals past 65535 keep only their low 16
    // bits.
    total += (size + 3) & ~std::uint64_t{3};
  }
  total = (total + 7) & ~std::uint64_t{7};
  return static_cast<std::uint16_t>(total);
}

void SortClassVariablesByName(TMHWClass& cls) {
  std::vector<TVariables>& v = cls.Variables;
  bool swapped = true;
  // Only adjacent pairs in strict order swap, so equal names keep their order, and the passes stop
  // after one with no swap.
  while (swapped && v.size() > 1) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
      if (v[i].Name > v[i + 1].Name) {  // std::string compares byte-wise (char_traits<char>)
        std::swap(v[i], v[i + 1]);
        swapped = true;
      }
    }
  }
}

std::string StoredClassName(std::span<const std::uint8_t> data) {
  if (data.size() < kHeaderSize) return {};
  // Unlike Parse, this goes by the header. The name starts after the 14-byte header plus the
  // descriptor bytes that word 8 gives (14 + 6 = 20, for example). Word 10 bounds the name's
  // length, clipped to the file end.
  const std::size_t start = kHeaderSize + U16(data, 8);
  const std::size_t size = U16(data, 10);
  if (start >= data.size()) return {};
  const std::size_t end = std::min(data.size(), start + size);
  std::size_t n = 0;
  while (start + n < end && data[start + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(data.data() + start), n);
}

}  // namespace vespera
