/*
 * Checks that the class file format round-trips: classes built in memory are serialized to bytes
 * and parsed back, and the bytes, fields and text listing are compared. Hand-built files cover
 * array flags on unit dimensions, zero dimensions and truncated input; names at and past sixteen
 * characters are checked too. Editing operations (sort, insert, move, delete, find) run on a
 * parsed class. Finally, seeded random classes are packed into a tree node, loaded with Create,
 * and saved with Save; the node's unpacked bytes must equal the original file.
 */
#include <gtest/gtest.h>

#include <random>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/ClassFile.h"

namespace vespera {
namespace {

// Narrows each int to a byte, so numbers and character literals can be mixed in one expected file.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

TVariables Var(std::string name, std::uint8_t type, std::int32_t length, std::int32_t attribute = 0,
               std::int32_t dim1 = 1, std::int32_t dim2 = 1) {
  TVariables v;
  v.Name = std::move(name);
  v.VarType = type;
  v.Length = length;
  v.Attribute = attribute;
  v.Dim1 = dim1;
  v.Dim2 = dim2;
  // ArrayKind comes from the dimensions: 2 when Dim2 exceeds 1, otherwise 1 when Dim1 exceeds 1,
  // otherwise 0. Dimensions 3 x 2 give 2, 5 x 1 gives 1, and 1 x 1 gives 0.
  v.ArrayKind = (dim1 > 1 || dim2 > 1) ? (dim2 > 1 ? 2 : 1) : 0;
  return v;
}

// Serializes the class with Count set to the number of variables. On failure it reports the error
// and returns an empty vector, so the caller's comparisons fail instead of dereferencing an empty
// result.
std::vector<std::uint8_t> Written(std::vector<TVariables> vars, std::string name = "menu") {
  TMHWClass c;
  c.ClassName = std::move(name);
  c.Variables = std::move(vars);
  c.Count = static_cast<std::int32_t>(c.Variables.size());
  std::string error;
  auto bytes = c.Serialize(&error);
  EXPECT_TRUE(bytes) << error;
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

TEST(ClassFile, EmptyClassWritesOnlyHeaderNameAndEndWord) {
  EXPECT_EQ(Written({}, "abc"), Bytes({0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 'a', 'b', 'c', 0, 0, 0}));
  TMHWClass c;
  ASSERT_TRUE(c.Parse(Written({}, "abc"), nullptr));
  EXPECT_EQ(c.Listing, (std::vector<std::string>{"struct\tabc {", "}"}));
}

TEST(ClassFile, DescriptorsAndDataSizeFollowTheTypes) {
  struct Case {
    TVariables var;
    std::vector<std::uint8_t> descriptor;
    std::uint16_t dataSize;
  };
  const std::vector<Case> cases = {
      {Var("A", 0, 10, 1), Bytes({0x40, 0x01, 0x00, 0x0A}), 16},
      {Var("A", 2, 5, 0, 3, 2), Bytes({0x82, 0x05, 0x00, 0x03, 0x00, 0x02}), 32},
      {Var("A", 5, 7), Bytes({0x05, 0x07}), 8},
      {Var("A", 10, 3, 2), Bytes({0x0A, 0x23}), 8},
      {Var("A", 9, 5), Bytes({0x49, 0x00, 0x00, 0x05}), 16},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Written({c.var});
    // For a one-variable class, the descriptor starts at byte 14, right after the header.
    const std::vector<std::uint8_t> descriptor(bytes.begin() + 14, bytes.begin() + 14 + c.descriptor.size());
    EXPECT_EQ(descriptor, c.descriptor) << int(c.var.VarType);
    // Bytes 6-7 hold the data size and bytes 8-9 the descriptor length, high byte first.
    EXPECT_EQ((bytes[6] << 8) | bytes[7], c.dataSize) << int(c.var.VarType);
    EXPECT_EQ((bytes[8] << 8) | bytes[9], static_cast<int>(c.descriptor.size()));
    TMHWClass read;
    ASSERT_TRUE(read.Parse(bytes, nullptr));
    ASSERT_EQ(read.Variables.size(), 1u);
    EXPECT_EQ(read.Variables[0], c.var);
  }
}

TEST(ClassFile, ListingShowsDimensionsAndLengths) {
  TMHWClass c;
  ASSERT_TRUE(c.Parse(Written({Var("NAME", 0, 20, 0, 5), Var("T", 2, 4, 0, 3, 2), Var("R", 4, 9)}), nullptr));
  ASSERT_EQ(c.Listing.size(), 5u);
  EXPECT_NE(c.Listing[1].find("\tNAME[0x5][0x14];"), std::string::npos);
  EXPECT_NE(c.Listing[2].find("\tT[0x3][0x2];"), std::string::npos);
  EXPECT_NE(c.Listing[3].find("\tR;"), std::string::npos);  // type 4 never shows its length
}

TEST(ClassFile, ArrayFlagWithUnitDimensionsIsWrittenBackAsScalar) {
  // bit 7 with dimensions 1 x 1, and bits 4-6 set on a Type5 descriptor
  const auto file = Bytes({0, 2, 1, 1, 0, 0, 0, 0, 0, 10, 0, 2, 0, 4, 0xC0, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x01,
                           0x75, 0x09, 'c', 0, 'A', 0, 'B', 0, 0, 0});
  TMHWClass c;
  ASSERT_TRUE(c.Parse(file, nullptr));
  EXPECT_EQ(c.Variables[0].ArrayKind, 1);
  EXPECT_EQ(c.Variables[1].VarType, 5);
  EXPECT_EQ(c.Variables[1].Length, 9);
  EXPECT_NE(c.Listing[1].find("A[0x1][0x3];"), std::string::npos);
  const auto back = c.Serialize(nullptr);
  ASSERT_TRUE(back);
  // The first descriptor loses its two 16-bit dimension words, so the file is 4 bytes shorter. Bit
  // 7 is cleared, 0xC0 becoming 0x40. The second descriptor now starts at byte 18. It keeps only
  // its low bits: 0x75 becomes 0x05.
  EXPECT_EQ(back->size(), file.size() - 4);
  EXPECT_EQ((*back)[14], 0x40);
  EXPECT_EQ((*back)[18], 0x05);
}

// A dimension 0 (Zetra lists such a variable as a pointer: *SCORES[1]) is no
// plain variable: the array words are written back as they were read.
TEST(ClassFile, ADimensionZeroKeepsItsArrayWords) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> descriptor;  // as Zetra writes it
    std::int32_t dim1, dim2, arrayKind;
    const char* listed;
  };
  const std::vector<Case> cases = {
      {"INTEGER *SCORES[1]", Bytes({0x82, 0x0A, 0x00, 0x00, 0x00, 0x01}), 0, 1, 1, "\tSCORES[0x0];"},
      {"INTEGER *SCORES[4]", Bytes({0x82, 0x0A, 0x00, 0x00, 0x00, 0x04}), 0, 4, 2, "\tSCORES[0x0][0x4];"},
      {"INTEGER SCORES[3][0]", Bytes({0x82, 0x0A, 0x00, 0x03, 0x00, 0x00}), 3, 0, 2, "\tSCORES[0x3];"},
      {"ALPHA *SCORES[1]", Bytes({0xC0, 0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01}), 0, 1, 1, "\tSCORES[0x0][0x14];"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One header serves every case; byte 9 is patched below because the descriptors are 6 or 8
    // bytes long.
    std::vector<std::uint8_t> file = Bytes({0, 1, 1, 1, 0, 0, 0, 8, 0, 0, 0, 2, 0, 7});
    file[9] = static_cast<std::uint8_t>(c.descriptor.size());
    file.insert(file.end(), c.descriptor.begin(), c.descriptor.end());
    for (const char* text : {"c", "SCORES"})
      file.insert(file.end(), text, text + std::char_traits<char>::length(text) + 1);
    // The two zero bytes that end the file.
    file.insert(file.end(), {0, 0});
    TMHWClass read;
    ASSERT_TRUE(read.Parse(file, nullptr));
    ASSERT_EQ(read.Variables.size(), 1u);
    EXPECT_EQ(read.Variables[0].Dim1, c.dim1);
    EXPECT_EQ(read.Variables[0].Dim2, c.dim2);
    EXPECT_EQ(read.Variables[0].ArrayKind, c.arrayKind);
    EXPECT_NE(read.Listing[1].find(c.listed), std::string::npos) << read.Listing[1];
    const auto back = read.Serialize(nullptr);
    ASSERT_TRUE(back);
    // The descriptor must come back byte for byte, including its zero dimension.
    EXPECT_EQ(std::vector<std::uint8_t>(back->begin() + 14,
                                        back->begin() + 14 + static_cast<std::ptrdiff_t>(c.descriptor.size())),
              c.descriptor);
    EXPECT_EQ((*back)[9], c.descriptor.size());
    TMHWClass again;
    ASSERT_TRUE(again.Parse(*back, nullptr));
    // A second parse of the written bytes must give the same variables, so the round trip is
    // stable.
    EXPECT_EQ(again.Variables, read.Variables);
  }
}

TEST(ClassFile, DamagedFilesAreRefusedAndChangeNothing) {
  const std::vector<std::uint8_t> good = Written({Var("ALPHA", 0, 10), Var("NUM", 2, 3, 0, 4, 4)});
  TMHWClass c;
  ASSERT_TRUE(c.Parse(good, nullptr));
  // Every prefix shorter than the file minus its last two bytes must be refused with a message.
  // Longer prefixes are not tested.
  for (std::size_t cut = 0; cut + 2 < good.size(); ++cut) {  // the end word is never read
    std::string error;
    EXPECT_FALSE(c.Parse(std::span(good.data(), cut), &error)) << cut;
    EXPECT_FALSE(error.empty());
  }
  // The failed parses leave the class as the last good parse set it.
  EXPECT_EQ(c.Variables.size(), 2u);
  EXPECT_EQ(c.ClassName, "menu");
  auto huge = good;
  // Byte 0 is the count's high byte (compare the 0,1 and 0,2 headers elsewhere), so the count
  // becomes at least 65280.
  huge[0] = 0xFF;  // a count far beyond the descriptors
  EXPECT_FALSE(c.Parse(huge, nullptr));
}

TEST(ClassFile, SixteenCharacterNamesAndTooLongNames) {
  TMHWClass c;
  // Sixteen characters is the longest class or variable name that writes and reads back. Seventeen
  // makes Serialize fail with the name in its error.
  ASSERT_TRUE(c.Parse(Written({Var("ABCDEFGHIJKLMNOP", 2, 1)}, "0123456789abcdef"), nullptr));
  EXPECT_EQ(c.ClassName, "0123456789abcdef");
  EXPECT_EQ(c.Variables[0].Name, "ABCDEFGHIJKLMNOP");
  c.Variables[0].Name = "ABCDEFGHIJKLMNOPQ";
  std::string error;
  EXPECT_FALSE(c.Serialize(&error));
  EXPECT_NE(error.find("ABCDEFGHIJKLMNOPQ"), std::string::npos);
}

TEST(ClassFile, EditsAndStableSort) {
  TMHWClass c;
  c.Variables = {Var("b", 2, 1), Var("B", 2, 2), Var("a", 2, 3), Var("b", 2, 4)};
  // The sort compares bytes, so "B" comes before "a". It is stable: the two "b" entries keep their
  // lengths 1 then 4.
  SortClassVariablesByName(c);
  std::vector<std::pair<std::string, int>> order;
  for (const auto& v : c.Variables) order.emplace_back(v.Name, v.Length);
  EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{{"B", 2}, {"a", 3}, {"b", 1}, {"b", 4}}));
  // An index of -1 inserts at the front a variable named NEW_VAR with length 10, and Count follows
  // the list size.
  c.InsertVariable(-1);
  EXPECT_EQ(c.Variables[0].Name, "NEW_VAR");
  EXPECT_EQ(c.Variables[0].Length, 10);
  EXPECT_EQ(c.Count, 5);
  c.MoveVariable(0, 4);
  EXPECT_EQ(c.Variables[4].Name, "NEW_VAR");
  c.DeleteVariable(4);
  EXPECT_EQ(c.Count, 4);
  // After NEW_VAR is moved to the end and deleted, the order is B, a, b, b. "A" is found at 1, so
  // FindVariable ignores case.
  EXPECT_EQ(c.FindVariable("A"), 1);
}

// Clean class files as a compiler toolchain writes them.
std::vector<TVariables> RandomVariables(std::mt19937& rng) {
  // From 0 to 39 variables, so some rounds write an empty class.
  std::vector<TVariables> vars(rng() % 40);
  int n = 0;
  for (TVariables& v : vars) {
    // Types 0-10 only, each with length and attribute inside that type's limits, so Serialize
    // accepts every class.
    const std::uint8_t type = static_cast<std::uint8_t>(rng() % 11);
    std::int32_t length = 0, attribute = 0;
    if (type == 2 || type == 5) length = static_cast<std::int32_t>(rng() % 256);
    else if (type == 3 || type == 10) length = static_cast<std::int32_t>(rng() % 16), attribute = static_cast<std::int32_t>(rng() % 16);
    else length = static_cast<std::int32_t>(rng() % 300), attribute = static_cast<std::int32_t>(rng() % 256);
    const int shape = static_cast<int>(rng() % 3);
    // Shape 0 is scalar, 1 is one dimension of 2-21, 2 adds a second dimension of 2-6. Dimensions
    // start at 2, so the ArrayKind set by Var matches the shape.
    const std::int32_t d1 = shape == 0 ? 1 : static_cast<std::int32_t>(2 + rng() % 20);
    const std::int32_t d2 = shape == 2 ? static_cast<std::int32_t>(2 + rng() % 5) : 1;
    v = Var("V" + std::to_string(n++), type, length, attribute, d1, d2);
  }
  return vars;
}

TEST(ClassFile, GeneratedClassesRoundTripThroughTheNode) {
  // A fixed seed makes all 100 rounds repeat the same classes.
  std::mt19937 rng(18);
  for (int round = 0; round < 100; ++round) {
    const std::vector<std::uint8_t> file = Written(RandomVariables(rng), "cls" + std::to_string(round));
    TTreeModel tree;
    TTreeNode* node = tree.AddChild(nullptr, "x.cla");
    auto data = std::make_unique<TNodeData>();
    // The node holds the file packed; Create reads it from there and Save writes it back.
    const auto packed = PackBytes(file.data(), file.size());
    data->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
    node->SetData(std::move(data));
    std::string error;
    auto cls = TMHWClass::Create(node, &error);
    ASSERT_TRUE(cls) << error;
    ASSERT_TRUE(cls->Save(&error)) << error;
    // Saving an unchanged class must reproduce the original bytes exactly.
    EXPECT_EQ(UnpackBytes(node->Data()->Buffer.data(), static_cast<std::size_t>(node->Data()->Size)), file);
    // StoredClassName reads the name directly from the raw file.
    EXPECT_EQ(StoredClassName(file), "cls" + std::to_string(round));
  }
}

}  // namespace
}  // namespace vespera
