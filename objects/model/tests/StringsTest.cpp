// The text-strings model: telling the two length forms apart, reading and
// writing the table, and refusing what the fields cannot hold.
#include <gtest/gtest.h>

#include "objects/model/Strings.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

using Strings = std::vector<std::string>;

// The offset table is two-byte big-endian offsets, and the first offset gives its size: 4 means
// two strings. In the short form a one-byte length comes before each string (ABC at 4, DE at 8).
// In the long form the length takes two bytes, so DE starts at 9.
TEST(Strings, TellsTheLengthFormFromTheFirstOffsets) {
  const struct {
    const char* what;
    Bytes bytes;
    Strings strings;
    bool wide;
  } cases[] = {
      {"short form", {0x00, 0x04, 0x00, 0x08, 0x03, 'A', 'B', 'C', 0x02, 'D', 'E'}, {"ABC", "DE"}, false},
      {"long form", {0x00, 0x04, 0x00, 0x09, 0x00, 0x03, 'A', 'B', 'C', 0x00, 0x02, 'D', 'E'}, {"ABC", "DE"}, true},
      {"one string, long", {0x00, 0x02, 0x00, 0x03, 'A', 'B', 'C'}, {"ABC"}, true},
      {"one string, short", {0x00, 0x02, 0x03, 'A', 'B', 'C'}, {"ABC"}, false},
      {"bytes kept", StringsBytes({std::string("\xE9\x00\n\xFF", 4), ""}, false), {std::string("\xE9\x00\n\xFF", 4), ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeModel tree;
    TTreeNode* node = AddObjectNode(tree, "texts.mpg", c.bytes);
    std::string error;
    auto list = TMHWStringsList::Create(node, &error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->Strings, c.strings);
    EXPECT_EQ(list->WideLengths, c.wide);
    // Round trip: the encoded size and the saved bytes match the input, and the form that was read
    // is kept.
    EXPECT_EQ(list->EncodedSize(), c.bytes.size());
    ASSERT_TRUE(list->Save(nullptr));
    EXPECT_EQ(NodeContent(node), c.bytes);
  }
  // A table of no strings is no bytes at all: read from bytes it is an empty table, but a node
  // holds no such table (an empty stream is no object; PackedNodeTest).
  const auto none = TMHWStringsList::FromBytes(Bytes{});
  // Empty bytes give an empty table that encodes to 0 bytes.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Strings.empty());
  EXPECT_EQ(none->EncodedSize(), 0u);
}

// Each case runs past its bytes. A first offset of 8 claims four offsets in 4 bytes. 0x40 points
// past 6 bytes. Short length 5 has only 2 bytes after it. Long length 0x0109 at offset 7 has 1
// byte.
TEST(Strings, RefusesTablesAndStringsThatRunPastTheBytes) {
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"one byte", {0x00}},
      {"table past the end", {0x00, 0x08, 0x00, 0x05}},
      {"offset past the end", {0x00, 0x04, 0x00, 0x40, 0x01, 'A'}},
      {"short length past the end", {0x00, 0x02, 0x05, 'A', 'B'}},
      {"long length past the end", {0x00, 0x04, 0x00, 0x07, 0x00, 0x01, 'A', 0x01, 0x09}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(TMHWStringsList::FromBytes(c.bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Strings, RefusesToWriteWhatTheFieldsCannotHold) {
  TTreeModel tree;
  TTreeNode* node = AddObjectNode(tree, "texts.mpg", StringsBytes({"A", "B"}, false));
  const std::vector<std::uint8_t> stored = node->Data()->Buffer;
  auto list = TMHWStringsList::Create(node);
  ASSERT_TRUE(list);
  std::string error;

  // In the short form a length byte holds at most 255. A refused Save leaves the node's buffer as
  // it was.
  list->Strings[1] = std::string(256, 'x');
  EXPECT_FALSE(list->Save(&error));
  EXPECT_EQ(error, "String 1 is 256 bytes long; this table holds at most 255.");
  EXPECT_EQ(node->Data()->Buffer, stored);
  list->Strings[1].pop_back();
  EXPECT_TRUE(list->Save(nullptr));
  EXPECT_EQ(NodeContent(node), StringsBytes({"A", std::string(255, 'x')}, false));

  list->WideLengths = true;
  list->Strings = {std::string(30000, 'a'), std::string(30000, 'b'), std::string(10000, 'c')};
  Bytes out;
  // Three offsets take 6 bytes, and each long string takes 2 more bytes than its text: 6, 30008,
  // 60010.
  EXPECT_TRUE(list->Serialise(out));  // the last string starts at 60010
  list->Strings.push_back("d");
  // Four offsets take 8, so string 3 starts at 60012 + 10002 = 70014.
  EXPECT_FALSE(list->Serialise(out, &error));
  EXPECT_EQ(error, "String 3 would start at byte 70014; the offsets of a text strings table reach at most 65535.");
  list->Strings = {std::string(65536, 'a')};
  EXPECT_FALSE(list->Serialise(out, &error));
  EXPECT_EQ(error, "String 0 is 65536 bytes long; this table holds at most 65535.");
}

// InsertAfter(-1) inserts at the front, and InsertAfter(1) on two strings appends. Index 3 of
// three strings is refused for both insert and delete.
TEST(Strings, InsertsAndDeletesStrings) {
  TMHWStringsList list;
  EXPECT_TRUE(list.InsertAfter(-1));
  list.Strings[0] = "B";
  EXPECT_TRUE(list.InsertAfter(-1));
  EXPECT_TRUE(list.InsertAfter(1));
  EXPECT_EQ(list.Strings, (Strings{"", "B", ""}));
  EXPECT_FALSE(list.InsertAfter(3));
  EXPECT_FALSE(list.Delete(3));
  EXPECT_TRUE(list.Delete(0));
  EXPECT_EQ(list.Strings, (Strings{"B", ""}));
}

TEST(Strings, TextToStringsPutsACarriageReturnBeforeEveryLineFeed) {
  EXPECT_EQ(TextToStrings("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(TextToStrings("plain"), "plain");
}

}  // namespace
}  // namespace vespera::testobjects
