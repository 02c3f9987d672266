/*
 * Checks HexDocument against expected byte strings and against a plain vector that copies each
 * edit. Most cases build a document from text, run one kind of edit, and compare both AllBytes and
 * a map of which bytes came from edits. They then revert and check that the loaded state returns.
 * Other tests cover refused edits, loading, undo and redo over random edits, merging two changes,
 * memory held by a large image, Find's range limits, and bytes read in place through Refer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/hex/HexDocument.h"

using namespace vespera;

namespace {

// Text to bytes and back, one byte per character.
std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }
std::string S(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }
// One character per byte: '+' for a byte an edit put there, '.' for a loaded one.
std::string ChangedMap(const HexDocument& d) {
  // Reads the whole document together with its changed flags and renders the flags.
  std::vector<std::uint8_t> bytes(d.Size()), changed(d.Size());
  d.Read(0, bytes.size(), bytes.data(), changed.data());
  std::string out;
  for (std::uint8_t c : changed) out += c ? '+' : '.';
  return out;
}

}  // namespace

TEST(HexDocument, EditsGiveTheBytesAndMarkOnlyWhatTheyWrote) {
  enum Op { kOverwrite, kInsert, kErase, kReplace };
  struct Case {
    Op op;
    std::uint64_t pos;
    std::uint64_t count;  // erase / replace
    const char* bytes;
    const char* result;
    const char* changed;
  };
  // clang-format off
  const Case cases[] = {
      {kOverwrite, 0, 0, "AB",  "AB23456789",    "++........"},
      {kOverwrite, 8, 0, "XYZ", "01234567XYZ",   "........+++"},  // grows past the end
      {kOverwrite, 10, 0, "Z",  "0123456789Z",   "..........+"},  // at the end: appends
      {kInsert,    0, 0, "AB",  "AB0123456789",  "++.........."},
      {kInsert,    5, 0, "AB",  "01234AB56789",  ".....++....."},
      {kInsert,   10, 0, "AB",  "0123456789AB",  "..........++"},
      {kErase,     0, 3, "",    "3456789",       "......."},
      {kErase,     4, 2, "",    "01236789",      "........"},
      {kErase,     8, 9, "",    "01234567",      "........"},    // clamped at the end
      {kReplace,   2, 5, "ab",  "01ab789",       "..++..."},
      {kReplace,   0, 10, "",   "",              ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case starts from a fresh ten-byte document, so earlier cases cannot leak in.
    HexDocument d(B("0123456789"));
    std::optional<HexChange> change;
    switch (c.op) {
      case kOverwrite: change = d.Overwrite(c.pos, B(c.bytes)); break;
      case kInsert: change = d.Insert(c.pos, B(c.bytes)); break;
      case kErase: change = d.Erase(c.pos, c.count); break;
      case kReplace: change = d.Replace(c.pos, c.count, B(c.bytes)); break;
    }
    ASSERT_TRUE(change) << c.result;
    EXPECT_EQ(S(d.AllBytes()), c.result);
    EXPECT_EQ(ChangedMap(d), c.changed) << c.result;
    // Reverting must give back both the original bytes and a changed map with every byte loaded.
    d.Revert(*change);
    EXPECT_EQ(S(d.AllBytes()), "0123456789") << c.result;
    EXPECT_EQ(ChangedMap(d), "..........") << c.result;
  }
}

TEST(HexDocument, RefusedEditsChangeNothing) {
  HexDocument d(B("0123456789"));
  // Position 10 is the end, so 11 is past it; Erase at 10 has nothing to remove, and an empty
  // insert or a zero-length erase changes nothing.
  EXPECT_FALSE(d.Insert(11, B("A")));  // past the end
  EXPECT_FALSE(d.Erase(10, 1));
  EXPECT_FALSE(d.Insert(3, {}));
  EXPECT_FALSE(d.Erase(3, 0));

  d.SetFixedLength(true);  // the whole image: the length never changes
  EXPECT_FALSE(d.Insert(0, B("A")));
  EXPECT_FALSE(d.Erase(0, 1));
  EXPECT_FALSE(d.Replace(0, 2, B("A")));
  // Two bytes at 9 would grow the document to 11 bytes; one byte at 10 would append.
  EXPECT_FALSE(d.Overwrite(9, B("AB")));  // would pass the end
  EXPECT_FALSE(d.Overwrite(10, B("A")));
  EXPECT_EQ(S(d.AllBytes()), "0123456789");
  EXPECT_EQ(ChangedMap(d), "..........");

  // Overwrites that stay inside the ten bytes, and a replace of equal length, are still accepted.
  ASSERT_TRUE(d.Overwrite(8, B("AB")));
  ASSERT_TRUE(d.Replace(0, 2, B("xy")));
  EXPECT_EQ(S(d.AllBytes()), "xy234567AB");
}

TEST(HexDocument, LoadingIsNoEditAndForgetsTheEdits) {
  HexDocument d(B("abc"));
  ASSERT_TRUE(d.Overwrite(0, B("X")));
  d.Load(B("0123"));
  EXPECT_EQ(S(d.AllBytes()), "0123");
  EXPECT_EQ(ChangedMap(d), "....");
  // Only the four loaded bytes count, because Load dropped the byte added by the earlier edit.
  EXPECT_EQ(d.HeldBytes(), 4u);

  HexDocument empty;
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_TRUE(empty.AllBytes().empty());
  EXPECT_EQ(empty.At(0), 0);
  // An empty document accepts an insert at position 0, which is its end.
  ASSERT_TRUE(empty.Insert(0, B("A")));
  EXPECT_EQ(S(empty.AllBytes()), "A");
}

// Random edits against a plain vector: undoing all of them in reverse
// gives the loaded bytes back, redoing them the edited bytes.
TEST(HexDocument, UndoAndRedoInStackOrderRestoreEveryState) {
  // A fixed seed makes each run use the same edits, so failures repeat.
  std::mt19937 rng(23);
  std::vector<std::uint8_t> reference(300);
  for (std::size_t i = 0; i < reference.size(); ++i) reference[i] = static_cast<std::uint8_t>(i);
  // The document gets its own copy, while reference is updated by hand after each accepted edit.
  HexDocument d(reference);
  std::vector<std::vector<std::uint8_t>> states{reference};
  std::vector<HexChange> changes;
  for (int step = 0; step < 400; ++step) {
    const std::uint64_t size = reference.size();
    // pos runs from 0 to size inclusive, so edits at the end, and refused ones, both occur.
    const std::uint64_t pos = size ? rng() % (size + 1) : 0;
    const std::uint64_t n = rng() % 6;
    std::vector<std::uint8_t> bytes(rng() % 4);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    std::optional<HexChange> c;
    switch (rng() % 3) {
      case 0:
        c = d.Overwrite(pos, bytes);
        if (c) {
          // Follows Overwrite growing the document past its end.
          if (pos + bytes.size() > reference.size()) reference.resize(pos + bytes.size());
          std::copy(bytes.begin(), bytes.end(), reference.begin() + static_cast<std::ptrdiff_t>(pos));
        }
        break;
      case 1:
        c = d.Insert(pos, bytes);
        if (c) reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin(), bytes.end());
        break;
      default:
        c = d.Erase(pos, n);
        if (c) {
          const auto at = reference.begin() + static_cast<std::ptrdiff_t>(pos);
          // Follows the clamping of the erase count at the end.
          reference.erase(at, at + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(n, size - pos)));
        }
    }
    // A refused edit leaves both document and model unchanged, so nothing is recorded.
    if (!c) continue;
    ASSERT_EQ(d.AllBytes(), reference) << "step " << step;
    changes.push_back(*c);
    states.push_back(reference);
  }
  // states[i] is the state before change i, so after reverting change i the bytes must equal it.
  for (std::size_t i = changes.size(); i-- > 0;) {
    d.Revert(changes[i]);
    ASSERT_EQ(d.AllBytes(), states[i]) << "undo " << i;
  }
  // With every edit undone, every byte must be loaded again.
  EXPECT_EQ(ChangedMap(d), std::string(states[0].size(), '.'));
  for (std::size_t i = 0; i < changes.size(); ++i) d.Apply(changes[i]);
  EXPECT_EQ(d.AllBytes(), states.back());
}

TEST(HexDocument, TypingBothDigitsOfAByteIsOneChange) {
  HexDocument d(B("0123"));
  std::optional<HexChange> high = d.Overwrite(1, B("\x40"));
  std::optional<HexChange> low = d.Overwrite(1, B("\x41"));
  ASSERT_TRUE(high && low);
  // The second overwrite only replaced the added piece the first one put in, so the pair becomes
  // one change whose revert and apply switch between "0123" and "0A23".
  ASSERT_TRUE(high->Absorb(*low));
  EXPECT_EQ(S(d.AllBytes()), "0A23");
  d.Revert(*high);
  EXPECT_EQ(S(d.AllBytes()), "0123");
  d.Apply(*high);
  EXPECT_EQ(S(d.AllBytes()), "0A23");

  // A change that touches pieces the first did not put in is not absorbed.
  std::optional<HexChange> a = d.Overwrite(0, B("x"));
  // far replaces the loaded piece at index 2, outside the single piece a inserted at index 0, so
  // Absorb refuses and leaves a unchanged.
  std::optional<HexChange> far = d.Overwrite(3, B("y"));
  ASSERT_TRUE(a && far);
  EXPECT_FALSE(a->Absorb(*far));
}

TEST(HexDocument, AThirtyTwoMegabyteImageCostsItsBytesOnce) {
  const std::size_t size = std::size_t{32} << 20;
  HexDocument d(std::vector<std::uint8_t>(size, 0xFF));
  EXPECT_EQ(d.HeldBytes(), size);
  // Typing 1000 bytes one after the other keeps one piece for them.
  for (std::uint64_t i = 0; i < 1000; ++i) ASSERT_TRUE(d.Overwrite(size / 2 + i, B("Z")));
  // Each overwrite appended one byte to added_, and the loaded image is counted once.
  EXPECT_EQ(d.HeldBytes(), size + 1000);
  // One loaded piece before the run, one added piece of 1000 bytes, and one loaded piece after it.
  EXPECT_EQ(d.PieceCount(), 3u);
  EXPECT_EQ(d.At(size / 2 + 999), 'Z');
  EXPECT_EQ(d.At(size / 2 + 1000), 0xFF);
}

TEST(HexDocument, FindLooksOnlyInsideTheRange) {
  HexDocument d(B("abcABCabc"));
  struct Case {
    const char* pattern;
    std::uint64_t first;
    std::uint64_t last;
    bool ignoreCase;
    std::optional<std::uint64_t> found;
  };
  // clang-format off
  const Case cases[] = {
      {"abc", 0, 8, false, 0},
      {"abc", 1, 8, false, 6},
      {"abc", 1, 8, true, 3},
      {"ABC", 0, 8, false, 3},
      {"bc", 7, 8, false, 7},                 // a match ending on the last byte
      {"bc", 7, 7, false, std::nullopt},      // ...but not past the range's end
      {"cab", 0, 3, true, std::nullopt},      // would need byte 4
      {"cab", 0, 4, true, 2},
      {"abc", 6, 100, false, 6},              // a range past the end is clamped
      {"abcABCabcX", 0, 8, false, std::nullopt},
      {"", 0, 8, false, std::nullopt},
      {"a", 5, 4, false, std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(d.Find(B(c.pattern), c.first, c.last, c.ignoreCase), c.found)
        << c.pattern << " " << c.first << ".." << c.last;

  // A match across the pieces of edits and across the chunks a search reads.
  HexDocument big(std::vector<std::uint8_t>((std::size_t{1} << 20) + 100, 0));
  // XY lands at 2^20 - 2 and Z at 2^20, so the pattern spans both edits.
  ASSERT_TRUE(big.Overwrite((std::size_t{1} << 20) - 2, B("XY")));
  ASSERT_TRUE(big.Overwrite(std::size_t{1} << 20, B("Z")));
  EXPECT_EQ(big.Find(B("XYZ"), 0, big.Size() - 1, false), (std::uint64_t{1} << 20) - 2);
  // A range that ends at 2^19 stops before the match, so nothing is found.
  EXPECT_EQ(big.Find(B("XYZ"), 0, std::uint64_t{1} << 19, false), std::nullopt);
}

TEST(HexDocument, BytesReadInPlaceAreNeitherCopiedNorReadOnceGone) {
  std::vector<std::uint8_t> image = B("0123456789");
  bool there = true;
  int asked = 0;
  HexDocument d;
  d.SetFixedLength(true);
  // The check counts its calls and returns there, which the test later sets to false.
  d.Refer(image, [&] {
    ++asked;
    return there;
  });
  // Refer copies nothing, so nothing is held until an edit adds bytes.
  EXPECT_EQ(d.HeldBytes(), 0u);
  ASSERT_TRUE(d.Overwrite(2, B("AB")));
  EXPECT_EQ(S(d.AllBytes()), "01AB456789");
  EXPECT_EQ(d.HeldBytes(), 2u);
  EXPECT_EQ(d.Find(B("89"), 0, 9, false), 8u);
  EXPECT_GT(asked, 0) << "checked before reading";
  EXPECT_FALSE(d.Lost());

  there = false;  // the image was reallocated under the document
  const int before = asked;
  // This read asks once and gets no: the loaded bytes read as zero, while the overwritten AB
  // survives.
  EXPECT_EQ(S(d.AllBytes()), std::string("\0\0AB\0\0\0\0\0\0", 10));
  EXPECT_TRUE(d.Lost());
  EXPECT_EQ(d.Find(B("01"), 0, 9, false), std::nullopt);
  // lost_ now skips the check, so neither the rest of that read nor Find asks again.
  EXPECT_EQ(asked, before + 1) << "not asked again once gone";
}
