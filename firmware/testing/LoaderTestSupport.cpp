/*
 * Supports the loader tests. LoadBytes writes bytes to a file in a scratch folder and constructs a
 * TFirmware on that file, giving it the run's own tree and scripted prompter. ExpectTreeMatches
 * and ExpectRefused then check what that load left behind. ReadImageFile reads a saved file back
 * whole, and WrongChecksum recomputes the checksums of an image file on its own, so a saved image
 * can be checked without going through the loader.
 */
#include "firmware/testing/LoaderTestSupport.h"

#include <algorithm>
#include <fstream>

#include "firmware/crc/Crc32.h"

namespace vespera::testimage {

std::unique_ptr<LoadRun> LoadBytes(const ScratchDir& dir, int kind, const std::vector<std::uint8_t>& bytes,
                                   const std::string& fileName, bool deleteOldData) {
  // The inner scope closes the stream, which flushes the file before TFirmware opens it by path;
  // without the scope the loader could read a short or empty file.
  const std::filesystem::path path = dir.Path(fileName);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The run is built in place and handed back by pointer, so the tree and prompter keep the
  // addresses they had while the firmware was being constructed.
  auto run = std::make_unique<LoadRun>();
  // scope ties the run's prompter to the load for as long as it lives, which covers the
  // constructor below; ExpectRefused later reads the last message id from that prompter.
  ScopedPrompter scope(&run->prompter);
  run->fw = std::make_unique<TFirmware>(path.string(), kind, run->tree, false, deleteOldData);
  return run;
}

void ExpectTreeMatches(const TTreeModel& tree, const BuiltImage& img, const std::string& fileName) {
  // ASSERT stops the test here rather than indexing nodes that do not exist; the count checks
  // below use ASSERT for the same reason.
  ASSERT_EQ(tree.RootCount(), 1);
  const TTreeNode* root = tree.Root(0);
  EXPECT_EQ(root->Text(), fileName);
  EXPECT_TRUE(root->IsDirectory());
  ASSERT_EQ(root->Count(), static_cast<int>(img.modules.size()));
  for (std::size_t m = 0; m < img.modules.size(); ++m) {
    const TTreeNode* mod = root->Item(static_cast<int>(m));
    const TestModule& want = img.modules[m];
    EXPECT_EQ(mod->Text(), want.name);
    EXPECT_TRUE(mod->IsDirectory());
    ASSERT_EQ(mod->Count(), static_cast<int>(want.files.size())) << want.name;
    for (std::size_t f = 0; f < want.files.size(); ++f) {
      const TTreeNode* file = mod->Item(static_cast<int>(f));
      EXPECT_EQ(file->Text(), want.files[f].name);
      ASSERT_NE(file->Data(), nullptr);
      // The size is asserted equal first, so std::equal, which reads want's length from
      // Data()->data(), stays inside the stored bytes.
      ASSERT_EQ(file->Data()->Size, static_cast<std::int32_t>(want.files[f].bytes.size())) << want.files[f].name;
      EXPECT_TRUE(std::equal(want.files[f].bytes.begin(), want.files[f].bytes.end(), file->Data()->data()))
          << want.name << "/" << want.files[f].name;
    }
  }
}

void ExpectRefused(const LoadRun& run, int message) {
  EXPECT_FALSE(run.fw->Loaded);
  EXPECT_EQ(run.prompter.LastMessageId(), message);
  EXPECT_EQ(run.tree.RootCount(), 0);
}

std::vector<std::uint8_t> ReadImageFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // The stream is opened at the end (ate), so tellg gives the size; a failed open gives -1, which
  // is clamped to 0, so an unreadable file yields an empty vector.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string WrongChecksum(int kind, const std::vector<std::uint8_t>& file) {
  // Reads a big-endian word; each caller checks the file's size before using it.
  auto be = [&](std::size_t at) {
    return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 | std::uint32_t{file[at + 2]} << 8 |
           file[at + 3];
  };
  if (kind == 13 || kind == 14 || kind == 16 || kind == 17) {
    // CRC-32 of 0x80040..0x1DFFFF at 0x8001E, then a check byte and its complement.
    if (file.size() < 0x1E0000) return "the NDS header";
    const std::uint32_t crc = Crc32(0x1E0000 - 0x80040, file.data() + 0x80040);
    // The check byte is the low byte of the XOR of the CRC's four bytes and 0x26; e.g. CRC
    // 0x11223344 gives 0x44 ^ 0x26 = 0x62, and its complement 0xFF - 0x62 = 0x9D must follow it.
    const std::uint8_t check = (crc >> 24 ^ crc >> 16 ^ crc >> 8 ^ crc ^ 0x26) & 0xFF;
    const bool right = be(0x8001E) == crc && file[0x8001E + 4] == check && file[0x8001E + 5] == 0xFF - check;
    return right ? "" : "the NDS header";
  }
  // One CRC-32 per 64 KB block in the last 1 KB of the last one, which it leaves out.
  const int blocks = kind == 27 ? 20 : kind == 28 ? 24 : kind == 29 ? 18 : kind == 30 ? 19 : 0;
  // For kind 27 (20 blocks) the table starts at 0x140000 - 0x400 = 0x13FC00 and needs 80 bytes;
  // every other kind has 0 blocks, skips the loop and returns "".
  const std::size_t table = static_cast<std::size_t>(blocks) * 0x10000 - 0x400;
  if (blocks > 0 && file.size() < table + 4u * static_cast<std::size_t>(blocks)) return "block table";
  for (int b = 0; b < blocks; ++b) {
    // The last block's CRC covers only its first 0xFC00 bytes and stops where the table begins, so
    // the table is never part of its own checksum.
    const std::uint32_t length = b == blocks - 1 ? 0xFC00 : 0x10000;
    if (be(table + 4 * static_cast<std::size_t>(b)) !=
        Crc32(length, file.data() + 0x10000 * static_cast<std::size_t>(b)))
      return "block " + std::to_string(b);
  }
  return "";
}

}  // namespace vespera::testimage
