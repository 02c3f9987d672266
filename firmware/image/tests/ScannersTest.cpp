// The loaders' scanners, the module-block serialisers, the kinds table and
// the block container.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {
namespace {

// A heap block of exactly the bytes of `s` (no terminator), so that the
// sanitizer catches any read past its length.
struct Exact {
  // Allocates at least one byte so that an empty string still gets a valid pointer, while n stays
  // at the true length of 0.
  explicit Exact(const std::string& s) : p(new std::uint8_t[s.size() ? s.size() : 1]), n(static_cast<std::uint32_t>(s.size())) {
    std::memcpy(p.get(), s.data(), s.size());
  }
  std::unique_ptr<std::uint8_t[]> p;
  std::uint32_t n;
};

// A 20-byte file entry with a name and two zero numbers.
std::string Entry(const std::string& name) {
  std::string e = name;
  // resize pads with zeros, or cuts a name longer than 20 bytes. Entry(ff) is therefore four 0xFF
  // bytes followed by 16 zeros.
  e.resize(20, '\0');
  return e;
}

// Worked examples from the table: two 20-byte entries followed by a number word measure 40. With
// the 4-byte marker between them they measure 44. A run that runs into the end of the buffer gives
// 0, but an entry cut short by the end still counts the entries before it.
TEST(ImageScanners, MeasureFileEntryRun) {
  const std::string ff(4, '\xFF');
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t want;
  } cases[] = {
      {"two entries then a number", Entry("boot.cpz") + Entry("menu.paz") + std::string("\x01\x00\x00\x00", 4), 40},
      {"NqNq marker skipped", Entry("boot.cpz") + "NqNq" + Entry("menu.paz") + std::string(4, '\0'), 44},
      {"0xFF counts as a name character", Entry(ff) + std::string("\x05\x00\x00\x00", 4), 20},
      {"name cut after three characters", Entry("abc") + std::string(8, '\x01'), 0},
      {"run reaching the end gives 0", Entry("boot.cpz") + Entry("menu.paz"), 0},
      {"run reaching past the end gives 0", Entry("boot.cpz") + "menu", 0},
      {"name cut by the end", Entry("boot.cpz") + "men", 20},
      {"marker cut by the end", Entry("boot.cpz") + "NqN", 20},
      {"0xFE is no name character", Entry("boot.cpz") + Entry("ab\xFE" "c"), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exact b(c.bytes);
    // Exact holds no terminator, so any read past b.n by the scanner falls outside the allocation.
    EXPECT_EQ(TFirmware::MeasureFileEntryRun(b.p.get(), b.n), c.want);
  }
}

// Worked example for the first case: 20 (entry) + 4 (marker) + 2 (single 0xFF fill bytes) + 20
// (entry) = 46. The bytes "\x01xyz" then end the run. In the last case, the entry and the one fill
// byte give 21 before the cut name.
TEST(ImageScanners, MeasureFileEntryRunEx) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t want;
  } cases[] = {
      {"entries, marker, single fill bytes", Entry("boot.cpz") + "NqNq" + "\xFF\xFF" + Entry("menu.paz") + "\x01xyz",
       46},
      {"0xFF not a name character", Entry("\xFF\xFF\xFF\xFF") + std::string(8, '\x01'), 4},
      {"fill to the end gives 0", std::string(9, '\xFF'), 0},
      {"entries and marker to the end give 0", Entry("boot.cpz") + "NqNq" + Entry("menu.paz"), 0},
      {"marker cut by the end", Entry("boot.cpz") + "NqN", 20},
      {"name cut by the end", Entry("boot.cpz") + "\xFF" + "men", 21},
      {"0xFE is no fill byte", Entry("boot.cpz") + "\xFE" + Entry("menu.paz"), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exact b(c.bytes);
    EXPECT_EQ(TFirmware::MeasureFileEntryRunEx(b.p.get(), b.n), c.want);
  }
}

TEST(ImageScanners, MeasureEntryRun) {
  // Builds a 20-byte entry: the first 12 bytes are the name, and bytes 12 and 16 are set
  // separately so that the cases can vary them.
  auto entry = [](const std::string& name12, char b12, char b16) {
    std::string e = name12;
    e.resize(20, '\0');
    e[12] = b12;
    e[16] = b16;
    return e;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t want;
  } cases[] = {
      {"names with blanks and fill", entry("AB CD.EF    ", 0, 0) + entry("\xFF\xFF\xFFXY.Z123456", '\xFF', 0) + "0" +
                                         std::string(30, '\0'), 40},
      {"a value of 16 MB or more ends the run", entry("ABCDEFGHIJKL", 1, 0) + std::string(20, '\0'), 0},
      {"a zero byte in the name ends the run", entry("ABCD", 0, 0) + std::string(20, '\0'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exact b(c.bytes);
    EXPECT_EQ(TFirmware::MeasureEntryRun(b.p.get(), b.n), c.want);
  }
}

// Each case gives the position where the skip stops. Bytes 0..7 hold only 0x00 and 0xFF, and the
// word at 8 contains 0x01, so the skip stops at 8 from either 0 or 4. With 10 bytes of 0xFF, the
// word at 8 has only two bytes, so the skip stops at 8. A start past the end (12) is returned as
// it is.
TEST(ImageScanners, SkipFillWords) {
  struct Case {
    std::string bytes;
    std::uint32_t pos;
    std::uint32_t want;
  } cases[] = {
      {std::string("\x00\xFF\x00\xFF", 4) + "\xFF\xFF\xFF\xFF" + "\x00\x00\x01\x00" + "zzzz", 0, 8},
      {std::string("\x00\xFF\x00\xFF", 4) + "\xFF\xFF\xFF\xFF" + "\x00\x00\x01\x00" + "zzzz", 4, 8},
      {"abcd" + std::string(8, '\xFF'), 0, 0},
      // Only fill up to the end: the first word that does not fit.
      {std::string(10, '\xFF'), 0, 8},
      {std::string(10, '\xFF'), 12, 12},
  };
  for (const Case& c : cases) {
    Exact b(c.bytes);
    EXPECT_EQ(TFirmware::SkipFillWords(b.p.get(), c.pos, b.n), c.want) << c.pos;
  }
}

// The result is a 4-aligned offset. In the first case no full 256-byte run exists, but the 0xFF
// bytes from 56 reach the end. In the second case, offset 8 is the first aligned start inside the
// run, and 28 bytes of 0xFF follow it, which is at least 16. A result of 0 means no run was found.
TEST(ImageScanners, FindFreeRun) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t n;
    std::uint32_t want;
  } cases[] = {
      {"last 8 bytes only, N 256", std::string(56, '\0') + std::string(8, '\xFF'), 256, 56},
      {"unaligned run found at its first aligned offset", std::string(6, '\0') + std::string(30, '\xFF'), 16, 8},
      {"full run inside", std::string(8, 'x') + std::string(20, '\xFF') + "yyyyyyyy", 20, 8},
      {"none", std::string(64, '\x01'), 4, 0},
      {"run too short inside", "xxxx" + std::string(12, '\xFF') + "yyyyyyyy", 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exact b(c.bytes);
    EXPECT_EQ(TFirmware::FindFreeRun(b.p.get(), b.n, c.n), c.want);
  }
}

TEST(ImageScanners, FillAndFreeRunScansOverLongAreas) {
  // Areas long enough for the scans that take many bytes at a time, against
  // the word-by-word rules: a fill area with one word that is not fill, and
  // 0xFF runs of every length among other bytes.
  auto fillEnd = [](const std::vector<std::uint8_t>& b, std::uint32_t pos) {
    // The reference rules: a word counts as fill when its bytes are all 0x00 or 0xFF.
    auto fill = [](std::uint8_t c) { return c == 0x00 || c == 0xFF; };
    for (;; pos += 4) {
      // A word whose last byte alone lies past the end is still tested; that byte is read as 0,
      // which counts as fill.
      if (pos + 3 > b.size()) return pos;
      for (std::uint32_t i = 0; i < 4; ++i)
        if (!fill(pos + i < b.size() ? b[pos + i] : 0)) return pos;
    }
  };
  // The reference tries every 4-aligned offset in turn. It accepts n bytes of 0xFF, or 0xFF up to
  // the end of the buffer, and gives 0 when nothing matches.
  auto freeRun = [](const std::vector<std::uint8_t>& b, std::uint32_t n) -> std::uint32_t {
    for (std::uint32_t off = 0; off < b.size(); off += 4) {
      std::uint32_t k = off;
      while (k < b.size() && k < off + n && b[k] == 0xFF) ++k;
      if (k == b.size() || k == off + n) return off;
    }
    return 0;
  };
  // The fixed seed makes every round the same on each run, so a failing round can be reproduced.
  std::mt19937 rng(3);
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(round);
    // Lengths are 40..339 in the first 300 rounds and 40..1239 in the later ones.
    std::vector<std::uint8_t> b(40 + rng() % (round < 300 ? 300 : 1200));
    for (auto& x : b) x = rng() % 2 ? 0xFF : 0x00;
    // Bytes that are not fill: one, or (later rounds) next to bytes of 0x80 and 0x7F.
    if (round % 4) b[rng() % b.size()] = static_cast<std::uint8_t>(1 + rng() % 254);
    // 0x7F and 0x80 sit on either side of the signed-byte boundary.
    if (round >= 300 && round % 3 == 0) b[rng() % b.size()] = static_cast<std::uint8_t>(round % 2 ? 0x80 : 0x7F);
    // Start positions 0..7 include starts that are not word-aligned.
    const auto pos = static_cast<std::uint32_t>(rng() % 8);
    // ASSERT ends the test at the first mismatch, and SCOPED_TRACE reports the round.
    ASSERT_EQ(TFirmware::SkipFillWords(b.data(), pos, static_cast<std::uint32_t>(b.size())), fillEnd(b, pos));

    // About two thirds of the bytes are 0xFF; the rest are random, and a random byte can itself be
    // 0xFF.
    for (auto& x : b) x = static_cast<std::uint8_t>(rng() % 3 ? 0xFF : rng());
    // Later rounds: long 0xFF runs, broken by a 0xFE or left to the end.
    if (round >= 300) {
      // A run of 0xFF of up to 399 bytes, clipped at the end of the buffer.
      const std::size_t from = rng() % b.size(), to = std::min(b.size(), from + rng() % 400);
      std::fill(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to), 0xFF);
      // In odd rounds, 0xFE ends the run unless the run already reaches the end.
      if (round % 2 && to < b.size()) b[to] = 0xFE;
    }
    // n is 1..40 in the early rounds and 1..300 in the later ones.
    const auto n = static_cast<std::uint32_t>(1 + rng() % (round < 300 ? 40 : 300));
    ASSERT_EQ(TFirmware::FindFreeRun(b.data(), static_cast<std::uint32_t>(b.size()), n), freeRun(b, n)) << n;
  }
}

// Worked example for the third case: "boot", an all-zero word and an all-0xFF word count as 3
// entries, and the entry starting with bytes 1, 2, 3, 4 ends the count.
TEST(ImageScanners, CountDirEntries) {
  auto entry = [](const std::string& first4) { return first4 + std::string(12, 'z'); };
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t want;
  } cases[] = {
      {"names then a count word", entry("boot") + entry("MENU") + entry(std::string("\x03\x00\x00\x00", 4)), 2},
      {"a name character behind a zero first byte ends it", entry("boot") + entry(std::string("\0ABC", 4)), 1},
      {"zero and fill words count", entry("boot") + entry(std::string(4, '\0')) + entry("\xFF\xFF\xFF\xFF") +
                                        entry("\x01\x02\x03\x04"), 3},
      {"a walk to the end", entry("boot") + entry("MENU"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exact b(c.bytes);
    EXPECT_EQ(TFirmware::CountDirEntries(b.p.get(), b.n, 16), c.want);
  }
}

TEST(ImageScanners, CountByAddress) {
  // Writes v least significant byte first, so le(0x10000) is the bytes 00 00 01 00.
  auto le = [](std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  // The words lie around the threshold: 16 above it, the threshold itself, and one below it.
  Exact below(le(0x7FE00010) + le(0x7FE00000) + le(0x7FDFFFFF) + le(0x7FE00000));
  EXPECT_EQ(TFirmware::CountByAddress(below.p.get(), below.n, 0x7FE00000, 4, false), 2u);
  Exact above(le(3) + le(0x10000) + le(0x10001) + le(1));
  EXPECT_EQ(TFirmware::CountByAddress(above.p.get(), above.n, 0x10000, 4, true), 2u);
  Exact all(le(1) + le(2));
  EXPECT_EQ(TFirmware::CountByAddress(all.p.get(), all.n, 0x10000, 4, true), 2u);
}

TEST(ImageScanners, NameHelpers) {
  // The buffer is exactly 12 bytes and covers letters, digits, '+', '.', '_', a blank and 0xFF.
  Exact ok("AZaz09+._ \xFF.");
  EXPECT_TRUE(TFirmware::IsValidName12(ok.p.get(), ok.n));
  // This name differs from ok only in its last three bytes, one of which is '-'.
  Exact bad("AZaz09+._-..");
  EXPECT_FALSE(TFirmware::IsValidName12(bad.p.get(), bad.n));
  Exact shortName("ABCDEFGHIJ");  // two bytes short: they read as zero
  EXPECT_FALSE(TFirmware::IsValidName12(shortName.p.get(), shortName.n));

  std::uint8_t buf[10];
  // Filling with 0xAA first shows that WriteName overwrites all 10 bytes, padding with zeros.
  std::memset(buf, 0xAA, sizeof buf);
  TFirmware::WriteName(buf, "boot", 10);
  EXPECT_EQ(0, std::memcmp(buf, "boot\0\0\0\0\0\0", 10));
  // Only the low three bytes are written, most significant first, so 0x12 is dropped.
  TFirmware::WriteBE(buf, 0x12345678, 3);
  EXPECT_EQ(buf[0], 0x34);
  EXPECT_EQ(buf[1], 0x56);
  EXPECT_EQ(buf[2], 0x78);
  const std::uint8_t le[] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(TFirmware::ReadLE(le, 4), 0x12345678u);
  // With a width of 2, only the first two bytes are read.
  EXPECT_EQ(TFirmware::ReadLE(le, 2), 0x5678u);
}

TEST(ModuleBlock, BuildModuleInBothByteOrders) {
  TTreeModel tree;
  TTreeNode* module = AddFileNode(nullptr, 0, "CODE", nullptr, tree);
  const std::uint8_t five[] = {1, 2, 3, 4, 5};
  const std::uint8_t seven[] = {6, 7, 8, 9, 10, 11, 12};
  AddFileNode(five, 5, "a.cpz", module, tree);
  AddFileNode(seven, 7, "b.paz", module, tree);

  std::vector<std::uint8_t> le, be;
  // Both writers return the total size: a 16-byte header, two 20-byte entries and 12 data bytes
  // make 68.
  EXPECT_EQ(TFirmware::BuildModuleLE(module, le), 68u);
  EXPECT_EQ(TFirmware::BuildModuleBE(module, be), 68u);
  ASSERT_EQ(le.size(), 68u);
  ASSERT_EQ(be.size(), 68u);
  // The layout: a name in bytes 0..9, the value 56 in bytes 10..11, and the file count in 12..15.
  // Each entry then has a 12-byte name, an offset and a size. The data follows, and the BE form
  // stores the same fields most significant byte first.
  const std::uint8_t wantLE[] = {
      'C', 'O', 'D', 'E', 0, 0, 0, 0, 0, 0, 56, 0, 2, 0, 0, 0,
      'a', '.', 'c', 'p', 'z', 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0, 5, 0, 0, 0,
      'b', '.', 'p', 'a', 'z', 0, 0, 0, 0, 0, 0, 0, 49, 0, 0, 0, 7, 0, 0, 0,
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::uint8_t wantBE[] = {
      'C', 'O', 'D', 'E', 0, 0, 0, 0, 0, 0, 0, 56, 0, 0, 0, 2,
      'a', '.', 'c', 'p', 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0, 5,
      'b', '.', 'p', 'a', 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 49, 0, 0, 0, 7,
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(0, std::memcmp(le.data(), wantLE, sizeof wantLE));
  EXPECT_EQ(0, std::memcmp(be.data(), wantBE, sizeof wantBE));
  // The offsets count from the count word at byte 12.
  EXPECT_EQ(le[12 + 44], 1);
  EXPECT_EQ(le[12 + 49], 6);

  // A size that is no multiple of 4 is rounded up, with zero padding.
  const std::uint8_t one[] = {0xEE};
  AddFileNode(one, 1, "c.daz", module, tree);
  EXPECT_EQ(TFirmware::BuildModuleLE(module, le), 92u);  // D = 73 -> 76, + 16
  // Bytes 10..11 hold the total minus 12: 92 - 12 = 80, just as 68 - 12 = 56 above.
  EXPECT_EQ(le[10], 80);
  // The third file's data starts at 16 + 3 × 20 + 12 = 88, behind the first two files' 12 bytes.
  EXPECT_EQ(le[16 + 60 + 12], 0xEE);
  // Bytes 89..91 are the zero padding that rounds 73 up to 76.
  EXPECT_EQ(le[91], 0);
}

TEST(FirmwareKinds, TableRowsAndFilters) {
  // Reset first so that the messages compared below are the defaults.
  ResetMessagesToDefaults();
  EXPECT_EQ(OpenDialogFilter(), DefaultMessage(20));
  EXPECT_EQ(FindFirmwareKind(0), nullptr);
  EXPECT_EQ(FindFirmwareKind(48), nullptr);
  for (int t = 1; t <= kFirmwareKindCount; ++t) {
    SCOPED_TRACE(t);
    const FirmwareKind* k = FindFirmwareKind(t);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Type, t);
    // In this table, kinds 43 and above are patches.
    EXPECT_EQ(k->IsPatch(), t >= 43);
    // Every save filter is one of the table's messages, ending in its extension.
    std::string filter = DefaultMessage(k->SaveFilterMessage);
    EXPECT_NE(filter.find("|*."), std::string::npos);
  }
  // Kinds 13 and 16 share one save-filter message, and kinds 38 and 41 share another.
  EXPECT_EQ(FindFirmwareKind(13)->SaveFilterMessage, 467);
  EXPECT_EQ(FindFirmwareKind(16)->SaveFilterMessage, 467);
  EXPECT_EQ(FindFirmwareKind(38)->SaveFilterMessage, 511);
  EXPECT_EQ(FindFirmwareKind(41)->SaveFilterMessage, 511);
}

// Loading fails on a path that does not exist, yet the extension, the patch flag and the base
// address still come from the kinds table. Kinds 13 and 46 both save as "bin", but only 46 is a
// patch.
TEST(FirmwareKinds, ConstructorSettingsAndSaveExtension) {
  ResetMessagesToDefaults();
  ScriptedPrompter prompter;
  // While scope lives, questions raised by the constructor go to the scripted prompter, which
  // records them.
  ScopedPrompter scope(&prompter);
  struct Case {
    int kind;
    const char* ext;
    bool isPatch;
  } cases[] = {{26, "rcu", false}, {44, "dat", true}, {35, "sff", false}, {13, "bin", false}, {46, "bin", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TTreeModel tree;
    TFirmware fw("/nonexistent/vespera/fw.bin", c.kind, tree, false);
    EXPECT_FALSE(fw.Loaded);
    EXPECT_EQ(fw.SaveExtension(), c.ext);
    EXPECT_EQ(fw.IsPatch, c.isPatch);
    EXPECT_EQ(fw.BaseAddr, FindFirmwareKind(c.kind)->BaseAddr);
  }
}

TEST(FirmwareKinds, ChunkedDumpsSayTheyCannotBeOpenedYet) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  for (int kind = 36; kind <= 41; ++kind) {
    TTreeModel tree;
    TFirmware fw("/nonexistent/vespera/fw.bin", kind, tree, false);
    EXPECT_FALSE(fw.Loaded);
    EXPECT_EQ(tree.RootCount(), 0);
  }
  // One question is asked for each of the six kinds 36..41.
  EXPECT_EQ(prompter.asked.size(), 6u);
}

// Save(false) with a SavePath set succeeds without opening a dialog. Save(true) opens the dialog
// preset with SavePath. A cancelled dialog or an empty name returns false and keeps SavePath. An
// accepted name returns true and replaces SavePath.
TEST(FirmwareSave, DialogAndKindsWithoutSaver) {
  ResetMessagesToDefaults();
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TFirmware none;  // kind 0: nothing to write
  none.SavePath = "/tmp/kept.bin";
  EXPECT_TRUE(none.Save(false, nullptr));
  EXPECT_TRUE(prompter.fileRequests.empty());
  EXPECT_FALSE(none.Save(true, nullptr));  // the dialog is cancelled
  ASSERT_EQ(prompter.fileRequests.size(), 1u);
  EXPECT_EQ(prompter.fileRequests[0].mode, FileRequest::Mode::Save);
  EXPECT_EQ(prompter.fileRequests[0].fileName, "/tmp/kept.bin");
  // Queued choices are taken by the next file requests, in order.
  FileChoice empty;
  empty.accepted = true;
  empty.paths = {""};
  prompter.files.push_back(empty);
  EXPECT_FALSE(none.Save(true, nullptr));  // an empty name
  EXPECT_EQ(none.SavePath, "/tmp/kept.bin");
  FileChoice chosen;
  chosen.accepted = true;
  chosen.paths = {"/tmp/new.bin"};
  prompter.files.push_back(chosen);
  EXPECT_TRUE(none.Save(true, nullptr));
  EXPECT_EQ(none.SavePath, "/tmp/new.bin");

  // The dialog offers the kind's filter and its extension.
  TTreeModel tree;
  TFirmware rcu("/nonexistent/vespera/fw.rcu", 26, tree, false);
  prompter.fileRequests.clear();
  // The return value is ignored here; only the request the dialog received is checked.
  rcu.Save(true, nullptr);
  ASSERT_EQ(prompter.fileRequests.size(), 1u);
  EXPECT_EQ(prompter.fileRequests[0].filter, Msg(21));
  EXPECT_EQ(prompter.fileRequests[0].defaultExt, "rcu");
}

// ---- Block container ----

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  // Byte i is seed + 7i, wrapping at 256. Because 7 is odd, values repeat only every 256 bytes:
  // seed 3 gives 3, 10, 17, and so on.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
  return v;
}

void SetRaw(TFirmware& fw, const std::vector<std::uint8_t>& file) {
  fw.Raw.assign(file.begin(), file.end());
  // A zero byte is appended behind the file, while FileSize keeps the length without it. This is
  // why the sizes below are compared with file.size() + 1.
  fw.Raw.push_back(0);
  fw.FileSize = static_cast<std::uint32_t>(file.size());
}

TEST(MagicBlocks, UnwrapCopiesEveryBlockInOrder) {
  const std::vector<std::uint8_t> flat = Pattern(1000, 3);
  const std::vector<std::uint8_t> file = testimage::WrapInMagicBlocks(flat, 300);
  TFirmware fw;
  SetRaw(fw, file);
  EXPECT_EQ(fw.NextMagicBlock(0), 56u);
  fw.UnwrapMagicBlocks();
  // Data is as long as Raw, and it holds the 1000 unwrapped bytes followed by zeros.
  ASSERT_EQ(fw.Data.size(), file.size() + 1);
  EXPECT_TRUE(std::equal(flat.begin(), flat.end(), fw.Data.begin()));
  EXPECT_TRUE(std::all_of(fw.Data.begin() + 1000, fw.Data.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(fw.Raw.size(), file.size() + 1);
}

TEST(MagicBlocks, WalkStopsWhenNoFurtherHeaderFollows) {
  const std::vector<std::uint8_t> flat = Pattern(600, 9);
  std::vector<std::uint8_t> file = testimage::WrapInMagicBlocks(flat, 300);
  file.resize(file.size() - 28);  // no closing header: the last block is not a block
  TFirmware fw;
  SetRaw(fw, file);
  fw.UnwrapMagicBlocks();
  // Only the first 300-byte block reaches Data, and the rest stays zero.
  EXPECT_TRUE(std::equal(flat.begin(), flat.begin() + 300, fw.Data.begin()));
  EXPECT_TRUE(std::all_of(fw.Data.begin() + 300, fw.Data.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(MagicBlocks, FileWithoutHeaderIsAPlainImage) {
  std::vector<std::uint8_t> file = Pattern(500, 1);
  // A header further in does not make a container.
  std::memcpy(file.data() + 20, "bl_magic_word", 13);
  TFirmware fw;
  SetRaw(fw, file);
  fw.UnwrapMagicBlocks();
  // A file that does not start with a header gets its Raw cleared and is copied to Data as it is.
  EXPECT_TRUE(fw.Raw.empty());
  EXPECT_TRUE(std::equal(file.begin(), file.end(), fw.Data.begin()));
}

TEST(MagicBlocks, WrapWritesTheBlocksBackAndKeepsTheHeaders) {
  const std::vector<std::uint8_t> flat = Pattern(1000, 3);
  const std::vector<std::uint8_t> file = testimage::WrapInMagicBlocks(flat, 256);
  TFirmware fw;
  SetRaw(fw, file);
  fw.UnwrapMagicBlocks();
  // Data is longer than the 1000 unwrapped bytes; only the first 1000 edited bytes are expected in
  // the blocks.
  const std::vector<std::uint8_t> edited = Pattern(fw.Data.size(), 77);
  fw.WrapMagicBlocks(edited.data());
  // The expected file is the edited bytes wrapped from scratch with the same block size, 256. The
  // headers must therefore come out the same as well.
  std::vector<std::uint8_t> want = testimage::WrapInMagicBlocks(
      std::vector<std::uint8_t>(edited.begin(), edited.begin() + 1000), 256);
  ASSERT_EQ(fw.Raw.size(), want.size() + 1);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), fw.Raw.begin()));

  // Without Raw the image is the file.
  TFirmware plain;
  plain.FileSize = 16;
  const std::vector<std::uint8_t> src = Pattern(16, 5);
  plain.WrapMagicBlocks(src.data());
  // Sixteen bytes from src plus one appended zero byte give 17.
  ASSERT_EQ(plain.Raw.size(), 17u);
  EXPECT_TRUE(std::equal(src.begin(), src.end(), plain.Raw.begin()));
}

}  // namespace
}  // namespace vespera
