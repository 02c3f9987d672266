// Damaged images of every kind: truncated, with flipped bytes in the
// directory and file tables, with huge counts and stray addresses. Under the
// sanitizers no load may crash, leak or read past the image; a refused load
// shows a message and leaves an empty tree, an accepted one holds only file
// nodes whose bytes came from inside the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestPatchBuilder.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/FirmwareKinds.h"

namespace vespera::testimage {
namespace {

struct Rng {
  std::uint32_t x;
  std::uint32_t Next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
  std::uint32_t Below(std::uint32_t n) { return n ? Next() % n : 0; }
};

void CheckOutcome(const LoadRun& run) {
  const TFirmware& fw = *run.fw;
  if (!fw.Loaded) {
    EXPECT_EQ(run.tree.RootCount(), 0);
    EXPECT_FALSE(run.prompter.asked.empty());
    return;
  }
  ASSERT_GE(run.tree.RootCount(), 1);
  for (TTreeNode* n = run.tree.GetFirstNode(); n; n = n->GetNext()) {
    const TNodeData* d = n->Data();
    ASSERT_NE(d, nullptr);
    EXPECT_LE(static_cast<std::uint32_t>(std::max(0, d->Size)), fw.FileSize);
    if (!n->IsDirectory()) {
      EXPECT_EQ(d->Buffer.size(), static_cast<std::size_t>(d->Size) + 1);
    }
  }
}

std::vector<std::uint8_t> Mutate(const BuiltImage& img, int round, Rng& rng) {
  std::vector<std::uint8_t> b = img.bytes;
  const bool container = img.bytes.size() != img.flat.size();
  // The directory, count words, file tables and list lie around these spots.
  const std::uint32_t hot[] = {img.dirPos, img.fileTablePos, img.fileTableListPos};
  auto hotSpot = [&](std::uint32_t span) {
    std::uint32_t base = hot[rng.Below(3)];
    std::uint32_t at = base + rng.Below(span);
    if (container) at = static_cast<std::uint32_t>(at + at / 0x10000 * 56 + 56);  // past the block headers
    return std::min<std::uint32_t>(at, static_cast<std::uint32_t>(b.size() - 4));
  };
  switch (round % 5) {
    case 0:  // truncation
      b.resize(rng.Below(static_cast<std::uint32_t>(b.size())));
      break;
    case 1:  // flipped bytes
      for (int i = 0; i < 8; ++i) b[hotSpot(200)] ^= static_cast<std::uint8_t>(1u << rng.Below(8));
      break;
    case 2: {  // a huge or stray word
      static const std::uint32_t values[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0, 0x10000, 0x00FFFFFF};
      std::uint32_t v = rng.Below(2) ? values[rng.Below(6)] : rng.Next();
      std::uint32_t at = hotSpot(160) & ~3u;
      IntToBytesLE(b.data() + at, v, 4);
      break;
    }
    case 3:  // random bytes over a stretch
      for (std::uint32_t at = hotSpot(100), i = 0; i < 24 && at + i < b.size(); ++i)
        b[at + i] = static_cast<std::uint8_t>(rng.Next());
      break;
    case 4:  // the tail cut just behind the directory or a table
      b.resize(std::min<std::size_t>(b.size(), hotSpot(64)));
      break;
  }
  return b;
}

TEST(ImageLoaderMutations, DamagedImagesOfEveryKindAreHandled) {
  ScratchDir dir;
  auto modules = SampleModules();
  modules[2].secondArea = true;
  for (int kind : DirectoryKinds()) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    BuiltImage img = BuildTestImage(kind, modules);
    Rng rng{static_cast<std::uint32_t>(kind * 7919 + 1)};
    for (int round = 0; round < 15; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      auto run = LoadBytes(dir, kind, Mutate(img, round, rng));
      CheckOutcome(*run);
    }
  }
}

// Bytes that only look like directories: every kind over noise and over
// fill with a planted anchor.
TEST(ImageLoaderMutations, NoiseWithPlantedAnchors) {
  ScratchDir dir;
  Rng rng{12345};
  std::vector<std::uint8_t> noise(0x200000), sparse(0x200000);
  for (std::size_t i = 0; i < noise.size(); i += 4) {
    std::uint32_t v = rng.Next();
    std::memcpy(noise.data() + i, &v, 4);
    for (int k = 0; k < 4; ++k) sparse[i + k] = static_cast<std::uint8_t>((v >> (8 * k)) % 3);
  }
  for (int kind : DirectoryKinds()) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const std::size_t size = BuildTestImage(kind, SampleModules()).bytes.size();
    for (const auto* source : {&noise, &sparse}) {
      std::vector<std::uint8_t> b(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(size));
      // "boot" anchors everywhere a family looks, and the kind-12 marker.
      for (std::uint32_t at : {0x10u, 0x50010u, 0x90010u, 0xC0010u, 0xE1250u, 0x100010u, 0x110010u, 0x171600u,
                               0x176000u, 0x1A0010u, 0x1C0010u}) {
        if (at + 24 >= b.size()) continue;
        std::memcpy(b.data() + at, "boot", 5);
        std::memcpy(b.data() + at - 16, "MODULE ADD.FLASH", 16);
      }
      auto run = LoadBytes(dir, kind, b);
      CheckOutcome(*run);
    }
  }
}

// One damage of four kinds near the places `spot` picks: a truncation,
// flipped bits, a huge or stray word, or random bytes.
template <typename Spot>
void Damage(std::vector<std::uint8_t>& b, int round, Rng& rng, Spot spot) {
  switch (round % 4) {
    case 0: b.resize(rng.Below(static_cast<std::uint32_t>(b.size()))); break;
    case 1:
      for (int i = 0; i < 6; ++i) b[spot()] ^= static_cast<std::uint8_t>(1u << rng.Below(8));
      break;
    case 2: {
      std::uint32_t v = rng.Below(2) ? 0xFFFFFFFFu : rng.Next();
      std::size_t at = spot();
      IntToBytesLE(b.data() + at, v, 4);
      break;
    }
    case 3:
      for (std::size_t at = spot(), i = 0; i < 16 && at + i < b.size(); ++i)
        b[at + i] = static_cast<std::uint8_t>(rng.Next());
      break;
  }
}

TEST(ImageLoaderMutations, DamagedPatchFilesAreHandled) {
  ScratchDir dir;
  std::vector<std::uint8_t> rcu = RcuFile(40);
  rcu.insert(rcu.begin(), {0x00, 0x20});
  const std::vector<PatchSection> sections = {{1, SampleModules(), {}}, {2, {}, rcu}, {3, SampleModules(), {}}};
  for (int kind = 43; kind <= 47; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const std::vector<std::uint8_t> file = BuildTestPatch(kind, sections);
    // Where the sections start in the file (records carry 8 bytes before theirs).
    const std::size_t unit = kind >= 46 ? 0x10008 : 0x10000;
    Rng rng{static_cast<std::uint32_t>(kind * 104729 + 7)};
    for (int round = 0; round < 15; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<std::uint8_t> b = file;
      const std::size_t section = unit * (1 + rng.Below(4)) + (kind >= 46 ? 8 : 0);
      Damage(b, round, rng, [&] { return std::min(section + rng.Below(120), b.size() - 4); });
      auto run = LoadBytes(dir, kind, b);
      CheckOutcome(*run);
    }
  }
}

TEST(ImageLoaderMutations, DamagedDumpsAreHandled) {
  ScratchDir dir;
  auto modules = SampleModules();
  modules[2].secondArea = true;
  for (int kind = 36; kind <= 41; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    DumpOptions o;
    o.reverseRecords = false;
    const BuiltDump dump = BuildTestDump(kind, modules, o);
    // File offsets of the directory and of the first table (records in slot order).
    auto fileOffset = [](std::uint32_t flat) { return (flat / 0x10000) * 0x10008 + 8 + flat % 0x10000; };
    const std::size_t hot[] = {fileOffset(dump.dirPos), fileOffset(dump.fileTablePos)};
    Rng rng{static_cast<std::uint32_t>(kind * 31337 + 3)};
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<std::uint8_t> b = dump.bytes;
      if (round % 5 == 4) {  // a record's address
        for (int i = 0; i < 4; ++i) b[rng.Below(20) * 0x10008 + 4 + i] = static_cast<std::uint8_t>(rng.Next());
      } else {
        Damage(b, round, rng, [&] { return std::min<std::size_t>(hot[rng.Below(2)] + rng.Below(150), b.size() - 4); });
      }
      auto run = LoadBytes(dir, kind, b);
      CheckOutcome(*run);
    }
  }
}

}  // namespace
}  // namespace vespera::testimage
