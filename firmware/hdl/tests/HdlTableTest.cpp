/*
 * Tests ReadHdlTable, HdlCodeAreaEnd, the node text and record helpers and TFirmware::LoadHdlTable
 * on synthetic type-5 images. HdlImage builds a zero image with a font pointer list, whose width
 * pointer fixes the code-area end, and places the table at a fixed offset. The tests then check
 * sorting, code lengths, refusals, fallbacks, the tree branch, the messages and the
 * instruction-name lookups. The instruction names are shared global state, so tests that install a
 * lookup or name an InstructionTable entry restore it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "firmware/testing/HdlImageFixture.h"
#include "base/tables/InstructionTable.h"
#include "base/messages/Prompter.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

using namespace vespera;

namespace {

// Stored receiver addresses minus kBase are image offsets: kBase + 0x12000 is read as offset
// 0x12000.
constexpr std::uint32_t kBase = 0x2C020000;  // type 5
// HdlImage writes kBase + kCodeEnd as the width-table pointer, so HdlCodeAreaEnd returns this
// offset and code below it ends here at most.
constexpr std::uint32_t kCodeEnd = 0x20100;  // width table of the first font
// Lies above kHdlSearchStart (0xC0000), so LoadHdlTable(kHdlSearchStart) finds the signature here.
constexpr std::uint32_t kSignaturePos = 0xC0010;
constexpr std::uint32_t kImageSize = 0xD0000;

using Proc = vespera::fixtures::HdlTestProc;

using vespera::fixtures::PutBE;

// A type-5 image: font "fudemi" with its pointer lists (so the code area ends
// at its width table), code bytes that tell their offset, and the HDL table.
std::vector<std::uint8_t> HdlImage(const std::vector<Proc>& procs, std::optional<std::uint32_t> count = {}) {
  std::vector<std::uint8_t> b(kImageSize, 0);
  // From 0x10000 on, each byte depends on its offset, so a node's copied code shows where it was
  // taken from.
  for (std::uint32_t i = 0x10000; i < kImageSize; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  const std::uint32_t header = 0x20000, table = 0x21000;
  std::memcpy(&b[header], "fudemi\0\0", 8);
  b[table] = 1;  // font count, least significant first
  b[table + 1] = b[table + 2] = b[table + 3] = 0;
  // The count word is 1. With that count the header pointer is followed by the width pointer, and
  // changing the count moves where the width pointer is read.
  PutBE(b, table + 4, kBase + header);
  PutBE(b, table + 8, kBase + kCodeEnd);
  vespera::fixtures::PlaceHdlTable(b, kSignaturePos, procs, count);
  return b;
}

std::string Text(std::span<const std::uint8_t> b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(HdlTable, SortsByAddressAndGivesCodeLengths) {
  // Covers address 0, THUMB bit 0, equal addresses, code above kCodeEnd and the last entry in one
  // table.
  const std::vector<Proc> procs = {
      {5, kBase + 0x12000, {3, 4}, 2},       // ARM
      {0, kBase + 0x10001, {}, 0},           // THUMB at 0x10000
      {7, 0, {}, 0},                         // no code
      {9, kBase + 0x30000, {1}, 1},          // behind the base firmware
      {3, kBase + 0x12000, {9, 0, 9}, 3},    // same address as id 5: after it, types end at the zero
      {2, kBase + 0x31000, {}, 0},           // the last: to the end of the image
      {4, 0, {}, 0},
  };
  const auto b = HdlImage(procs);
  const auto t = ReadHdlTable(b, kBase, kSignaturePos);
  ASSERT_TRUE(t.has_value());
  // The count word lies kHdlTableOffset (66) bytes after the signature.
  EXPECT_EQ(t->TablePos, kSignaturePos + 66);
  EXPECT_EQ(t->Count, 7u);
  EXPECT_EQ(t->CodeAreaEnd, kCodeEnd);
  // Names are id + 300 in hex: id 7 gives 0x133. Id 3 at 0x12000 is followed by 0x30000, which
  // lies above kCodeEnd, so its length is 0x20100 - 0x12000 = 0xE100. Id 2, the last, runs to
  // 0xD0000: 0x9F000 bytes. Id 3's types {9, 0, 9} stop at the zero.
  const struct { const char* name; std::uint32_t address; std::uint8_t mode; std::int64_t length; const char* types; } expected[] = {
      {"133", 0, 0, 0, ""},                         // id 7, table order kept among equal addresses
      {"130", 0, 0, 0, ""},                         // id 4
      {"12C", 0x10000, 1, 0x2000, ""},
      {"131", 0x12000, 0, 0, "\x03\x04"},          // equal addresses: the first gets nothing
      {"12F", 0x12000, 0, kCodeEnd - 0x12000, "\x09"},  // the next lies above the end: ends there
      {"135", 0x30000, 0, 0x1000, "\x01"},
      {"12E", 0x31000, 0, kImageSize - 0x31000, ""},
  };
  ASSERT_EQ(t->Entries.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const THdlEntry& e = t->Entries[i];
    EXPECT_EQ(e.Name, expected[i].name);
    EXPECT_EQ(e.Address, expected[i].address);
    EXPECT_EQ(e.Mode, expected[i].mode);
    EXPECT_EQ(e.CodeLength, expected[i].length);
    EXPECT_EQ(e.ParamTypes, expected[i].types);
  }
}

TEST(HdlTable, CodeLengthsAtTheEdgesOfTheBaseFirmware) {
  struct Case {
    const char* what;
    std::vector<Proc> procs;
    std::vector<std::int64_t> lengths;
  };
  // First case: the entry at kCodeEnd is last and gets 0, and the one before it gets 0x20100 -
  // 0x11000 = 0xF100. Second case: with no addresses at all, the last entry gets the whole base
  // code from 0.
  const Case cases[] = {
      {"last at or below the end ends there", {{0, kBase + 0x11000, {}, 0}, {1, kBase + kCodeEnd, {}, 0}},
       {kCodeEnd - 0x11000, 0}},
      {"every address 0: the last gets the base code", {{0, 0, {}, 0}, {1, 0, {}, 0}}, {0, kCodeEnd}},
      {"empty table", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto b = HdlImage(c.procs);
    const auto t = ReadHdlTable(b, kBase, kSignaturePos);
    ASSERT_TRUE(t.has_value());
    ASSERT_EQ(t->Entries.size(), c.lengths.size());
    for (std::size_t i = 0; i < c.lengths.size(); ++i) EXPECT_EQ(t->Entries[i].CodeLength, c.lengths[i]) << i;
  }
}

TEST(HdlTable, TablesThatDoNotHoldTogetherAreRefused) {
  struct Case {
    const char* what;
    std::vector<Proc> procs;
    std::optional<std::uint32_t> count;
  };
  // Count 0x10000 needs 0x140000 bytes of entries, far past the 0xD0000 image. 0xFFFFFFF0 entries
  // of 20 bytes overflow 32 bits. Id 533 is number 833, above kHighestInstruction. The second proc
  // has n 12.
  const Case cases[] = {
      {"count reaching past the image", {{0, kBase + 0x11000, {}, 0}}, 0x10000},
      {"count that overflows", {{0, kBase + 0x11000, {}, 0}}, 0xFFFFFFF0},
      {"number without an instruction", {{533, kBase + 0x11000, {}, 0}}, 1},
      {"more than 11 parameters", {{0, kBase + 0x11000, {}, 0}, {1, kBase + 0x11010, {}, 12}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto b = HdlImage(c.procs, c.count);
    EXPECT_FALSE(ReadHdlTable(b, kBase, kSignaturePos).has_value());
  }
  // Just inside: instruction 832 and 11 parameters are fine.
  const auto b = HdlImage({{532, kBase + 0x11000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11}});
  const auto t = ReadHdlTable(b, kBase, kSignaturePos);
  ASSERT_TRUE(t.has_value());
  // 532 + 300 = 832 = 0x340, the highest number accepted; all 11 types of n 11 are kept.
  EXPECT_EQ(t->Entries[0].Name, "340");
  EXPECT_EQ(t->Entries[0].ParamTypes.size(), 11u);
  // An address beyond six hexadecimal digits in an image larger than 16 MB has no code.
  std::vector<std::uint8_t> big(0x1000200, 0);
  // Offset 0x1000100 lies inside this 0x1000200-byte image but needs seven hexadecimal digits, so
  // the entry gets no code.
  vespera::fixtures::PlaceHdlTable(big, 0x100, {{0, kBase + 0x1000100, {}, 0}});
  auto far = ReadHdlTable(big, kBase, 0x100);
  ASSERT_TRUE(far.has_value());
  EXPECT_TRUE(far->Entries[0].NoCode);
  // 0xFFFFF0 fits six digits and lies inside the image, so this entry keeps its code.
  vespera::fixtures::PlaceHdlTable(big, 0x100, {{0, kBase + 0xFFFFF0, {}, 0}});
  far = ReadHdlTable(big, kBase, 0x100);
  ASSERT_TRUE(far.has_value());
  EXPECT_FALSE(far->Entries[0].NoCode);
  // The table itself cut by the end of the image.
  EXPECT_FALSE(ReadHdlTable(std::span(b).first(kSignaturePos + 70), kBase, kSignaturePos).has_value());
}

TEST(HdlTable, EntriesWithCodeOutsideTheImageKeepTheirPlaceWithoutCode) {
  const auto b = HdlImage({
      {0, kBase + 0x10000, {}, 0},
      {1, kBase + kImageSize, {2}, 1},   // past the image
      {2, kBase + 0x11000, {}, 0},
      {3, kBase - 0x100, {}, 0},         // below the base address
  });
  const auto t = ReadHdlTable(b, kBase, kSignaturePos);
  ASSERT_TRUE(t.has_value());
  ASSERT_EQ(t->Entries.size(), 4u);
  // Entries without code sort first, in table order: id 1 (0x12D) before id 3 (0x12F). Their
  // parameter types are kept.
  EXPECT_EQ(t->Entries[0].Name, "12D");
  EXPECT_TRUE(t->Entries[0].NoCode);
  EXPECT_EQ(t->Entries[0].Address, 0u);
  EXPECT_EQ(t->Entries[0].CodeLength, 0);
  EXPECT_EQ(t->Entries[0].ParamTypes, "\x02");
  EXPECT_EQ(t->Entries[1].Name, "12F");
  EXPECT_TRUE(t->Entries[1].NoCode);
  // Id 0 ends where id 2 starts. Id 2, the last entry with code, ends at kCodeEnd: 0x20100 -
  // 0x11000 = 0xF100.
  EXPECT_EQ(t->Entries[2].CodeLength, 0x1000);
  EXPECT_EQ(t->Entries[3].CodeLength, kCodeEnd - 0x11000);
  // Each name is "proc_0" + Name, in table order.
  EXPECT_EQ(t->EntriesWithoutCode, (std::vector<std::string>{"proc_012D", "proc_012F"}));

  // The lowest code already above the end of the base firmware: no code, address kept.
  const auto high = ReadHdlTable(HdlImage({{0, kBase + 0x30000, {}, 0}}), kBase, kSignaturePos);
  // Here even the lowest address lies above kCodeEnd, whereas in the first test code below
  // kCodeEnd came first. The entry keeps its address but gets no code.
  ASSERT_TRUE(high.has_value());
  EXPECT_TRUE(high->Entries[0].NoCode);
  EXPECT_EQ(high->Entries[0].Address, 0x30000u);
  EXPECT_EQ(high->Entries[0].CodeLength, 0);
}

TEST(HdlTable, CodeAreaEndWithoutFontPointersIsTheImageEnd) {
  auto b = HdlImage({});
  EXPECT_EQ(HdlCodeAreaEnd(b, kBase), kCodeEnd);
  auto noPointer = b;
  // Flipping the top byte of the big-endian header pointer sends it outside the image, so the
  // fallback is the image size.
  noPointer[0x21004] ^= 0xFF;
  EXPECT_EQ(HdlCodeAreaEnd(noPointer, kBase), kImageSize);
  auto farCount = b;
  farCount[0x21003] = 0x7F;  // C points the width list past the image
  EXPECT_EQ(HdlCodeAreaEnd(farCount, kBase), kImageSize);
  auto noFont = b;
  // The header no longer carries the expected font name, so the fallback applies again.
  noFont[0x20000] = 'F';
  EXPECT_EQ(HdlCodeAreaEnd(noFont, kBase), kImageSize);
}

TEST(HdlTable, NodeTextsAndEntryRecords) {
  THdlEntry e;
  e.Name = "12C";
  e.Number = 300;
  e.Address = 0x1A2B3C;
  e.Mode = 1;
  e.ParamCount = 3;
  e.ParamTypes = "\x05\x06";  // ended early at a zero
  // Name "12C" becomes "proc_0" + Name. The default lookup turns Number 300 into "func" + 012C.
  EXPECT_EQ(HdlNodeText(e, DefaultInstructionName), "proc_012C (func012C)");
  EXPECT_EQ(HdlNodeText(e, [](int n) { return n == 300 ? std::string("Hdl_Open") : "x"; }), "proc_012C (Hdl_Open)");
  // Three name digits, address 0x1A2B3C as six digits, mode 1, n 3, then n type bytes with the
  // missing third padded by 0.
  EXPECT_EQ(HdlEntryRecord(e), (std::vector<std::uint8_t>{'1', '2', 'C', '1', 'A', '2', 'B', '3', 'C', 1, 3, 5, 6, 0}));
}

class HdlBranchTest : public ::testing::Test {
 protected:
  // The tree starts with one top-level node, so the HDL directory becomes Root(1) and the
  // expansion of Root(0) can be checked.
  void SetUp() override {
    fw_.FwType = 5;
    fw_.BaseAddr = kBase;
    fw_.Tree = &tree_;
    tree_.AddChild(nullptr, "image.bin");
  }
  // LoadHdlTable views min(FileSize, ImageLength()) bytes, so FileSize bounds the search despite
  // the extra zero byte behind the data.
  void Load(std::vector<std::uint8_t> image) {
    fw_.FileSize = static_cast<std::uint32_t>(image.size());
    fw_.Data.assign(image.begin(), image.end());
    fw_.Data.push_back(0);
  }
  // ShowError's messages are checked through prompter_.asked, installed for the fixture's lifetime
  // by scope_.
  ScriptedPrompter prompter_;
  ScopedPrompter scope_{&prompter_};
  TTreeModel tree_;
  TFirmware fw_;
};

TEST_F(HdlBranchTest, AddsTheBranchWithNodeTextsAndTrailers) {
  Load(HdlImage({{5, kBase + 0x12000, {3, 4}, 2}, {0, kBase + 0x10001, {}, 0}, {9, kBase + 0x30000, {1, 2, 3}, 3}}));
  ASSERT_TRUE(fw_.LoadHdlTable(kHdlSearchStart));
  // No message is shown: every entry has code.
  EXPECT_TRUE(prompter_.asked.empty());
  EXPECT_EQ(fw_.HdlTablePos, kSignaturePos + 66);
  EXPECT_EQ(fw_.HdlCount, 3u);
  ASSERT_EQ(tree_.RootCount(), 2);
  EXPECT_TRUE(tree_.Root(0)->Expanded);
  TTreeNode* hdl = tree_.Root(1);
  EXPECT_EQ(hdl->Text(), "HDL");
  EXPECT_TRUE(hdl->IsDirectory());
  ASSERT_EQ(hdl->Count(), 3);

  // In these expected trailers the name and address digits come first, then the mode and the type
  // codes, and the parameter count is the last byte; for id 5 that is "131", "012000", 0, 3, 4, 2.
  // The lengths are 0x2000 up to the next address, kCodeEnd - 0x12000 because 0x30000 lies above
  // the end, and the rest of the image for the last entry.
  const struct { const char* text; std::uint32_t address; std::int64_t length; std::string trailer; } expected[] = {
      {"proc_012C (func012C)", 0x10000, 0x2000, std::string("12C010000\x01") + std::string("\x00", 1)},
      {"proc_0131 (func0131)", 0x12000, kCodeEnd - 0x12000, std::string("131012000\x00\x03\x04\x02", 13)},
      {"proc_0135 (func0135)", 0x30000, kImageSize - 0x30000, std::string("135030000\x00\x01\x02\x03\x03", 14)},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TTreeNode* node = hdl->Item(i);
    EXPECT_EQ(node->Text(), expected[i].text);
    EXPECT_EQ(node->ImageIndex, kTypeHdlProc);
    const TNodeData* d = node->Data();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Size, expected[i].length + static_cast<std::int64_t>(expected[i].trailer.size()));
    EXPECT_EQ(HdlCodeLength(*d), expected[i].length);
    // The node's first bytes must equal the image's at the entry's address; the offset-dependent
    // fill shows a wrong start.
    EXPECT_TRUE(std::equal(d->data(), d->data() + expected[i].length, fw_.Data.begin() + expected[i].address));
    EXPECT_EQ(Text({d->data() + expected[i].length, expected[i].trailer.size()}), expected[i].trailer);
  }
}

TEST_F(HdlBranchTest, UsesTheInstalledInstructionNames) {
  SetHdlInstructionNames([](int n) { return n == 0x12C ? std::string("Hdl_Init") : DefaultInstructionName(n); });
  Load(HdlImage({{0, kBase + 0x10000, {}, 0}}));
  ASSERT_TRUE(fw_.LoadHdlTable(kHdlSearchStart));
  // An empty lookup reinstates InstructionTableName, so the node built earlier keeps "Hdl_Init"
  // while a fresh lookup gives the default.
  SetHdlInstructionNames({});
  EXPECT_EQ(tree_.Root(1)->Item(0)->Text(), "proc_012C (Hdl_Init)");
  // Only Number (300) is looked up; Name "12C" supplies the prefix.
  EXPECT_EQ(HdlNodeText(THdlEntry{0, "12C", 0, 0, "", 300, 0}, HdlInstructionNames()), "proc_012C (func012C)");
}

TEST_F(HdlBranchTest, NamesComeFromTheInstructionTableOnceLoaded) {
  ResetInstructionTable();
  InstructionTable[0x12C].name = "Hdl_Open";
  Load(HdlImage({{0, kBase + 0x10000, {}, 0}, {1, kBase + 0x10010, {}, 0}}));
  ASSERT_TRUE(fw_.LoadHdlTable(kHdlSearchStart));
  // 0x12C was given a name, but 0x12D has none and falls back to func012D.
  EXPECT_EQ(tree_.Root(1)->Item(0)->Text(), "proc_012C (Hdl_Open)");
  EXPECT_EQ(tree_.Root(1)->Item(1)->Text(), "proc_012D (func012D)");
  InstructionTable[0x12C].name.clear();  // as before the table is loaded
  EXPECT_EQ(InstructionTableName(0x12C), "func012C");
  // 833 lies past the highest instruction and gets the default: 833 = 0x341.
  EXPECT_EQ(InstructionTableName(833), "func0341");
}

TEST_F(HdlBranchTest, EmptyTableGivesAnEmptyDirectory) {
  Load(HdlImage({}));
  ASSERT_TRUE(fw_.LoadHdlTable(kHdlSearchStart));
  ASSERT_EQ(tree_.RootCount(), 2);
  // An empty table still adds the HDL directory, with no children.
  EXPECT_EQ(tree_.Root(1)->Count(), 0);
}

TEST_F(HdlBranchTest, MissingOrBrokenTableShowsTheMessageAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  // The second case copies the signature, the header and one 20-byte entry to 0xBFF00, below
  // kHdlSearchStart, and breaks the original. The third sets a count of 0x7000 entries, whose
  // 0x8C000 bytes run past the image.
  const Case cases[] = {
      {"no signature", [](auto& b) { b[kSignaturePos + 5] ^= 1; }},
      {"signature before the search start", [](auto& b) {
         std::memcpy(&b[0xBFF00], &b[kSignaturePos], 66 + 6 + 20);
         b[kSignaturePos] ^= 1;
       }},
      {"entry count past the image", [](auto& b) { PutBE(b, kSignaturePos + 66, 0x7000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter_.asked.clear();
    auto b = HdlImage({{0, kBase + 0x10000, {}, 0}});
    c.spoil(b);
    Load(b);
    // HdlCount is preset to show that a refused table leaves it unchanged, like the tree.
    fw_.HdlCount = 77;
    EXPECT_FALSE(fw_.LoadHdlTable(kHdlSearchStart));
    // Each failure shows exactly one message, the table-not-found text.
    ASSERT_EQ(prompter_.asked.size(), 1u);
    EXPECT_EQ(prompter_.asked[0].messageId, 352);
    EXPECT_EQ(prompter_.asked[0].text, "The HDL Table was not found.");
    EXPECT_EQ(tree_.RootCount(), 1);
    EXPECT_EQ(fw_.HdlCount, 77u);
  }
}

TEST_F(HdlBranchTest, OneBadEntryKeepsTheBranchAndIsReportedOnce) {
  // Id 1 lies 0x10 past the image and id 2 four bytes below the base, so both get no code and sort
  // before id 0.
  Load(HdlImage({{0, kBase + 0x10000, {}, 0}, {1, kBase + kImageSize + 0x10, {}, 0}, {2, kBase - 4, {}, 0}}));
  ASSERT_TRUE(fw_.LoadHdlTable(kHdlSearchStart));
  ASSERT_EQ(tree_.RootCount(), 2);
  const TTreeNode* hdl = tree_.Root(1);
  ASSERT_EQ(hdl->Count(), 3);
  // The bad ones come first, with no code and the address 000000.
  for (int i = 0; i < 2; ++i) {
    const auto trailer = ReadHdlTrailer(*hdl->Item(i)->Data());
    ASSERT_TRUE(trailer.has_value());
    EXPECT_EQ(trailer->CodeLength, 0);
    EXPECT_EQ(trailer->AddressDigits, "000000");
  }
  // Id 0, the only entry with code, runs to kCodeEnd: 0x20100 - 0x10000 = 0x10100.
  EXPECT_EQ(ReadHdlTrailer(*hdl->Item(2)->Data())->CodeLength, static_cast<std::int32_t>(kCodeEnd - 0x10000));
  ASSERT_EQ(prompter_.asked.size(), 1u);
  // Both names come in one message, joined by ", " in table order, and the not-found message is
  // not shown.
  EXPECT_NE(prompter_.asked[0].text.find("proc_012D, proc_012E"), std::string::npos) << prompter_.asked[0].text;
  EXPECT_FALSE(prompter_.WasAsked(352));
}

TEST_F(HdlBranchTest, TheSearchStartsAtTheGivenPosition) {
  Load(HdlImage({{0, kBase + 0x10000, {}, 0}}));
  // A start one byte past the signature misses it, because the search only goes forward.
  EXPECT_FALSE(fw_.LoadHdlTable(kSignaturePos + 1));
  EXPECT_TRUE(prompter_.WasAsked(352));
  EXPECT_EQ(tree_.RootCount(), 1);
  // The failed call added nothing, so the successful one creates the second root.
  EXPECT_TRUE(fw_.LoadHdlTable(kSignaturePos));
  EXPECT_EQ(tree_.RootCount(), 2);
}
