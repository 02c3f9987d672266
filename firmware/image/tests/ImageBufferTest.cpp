// Where an image's bytes lie in memory: every buffer an image is read or
// copied into starts on a 64-byte boundary, the first load's, the buffer a
// later load takes over from the image before it, the copy Data gets at
// its first change and the buffer a save worked in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/image/ImageBuffer.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestPatchBuilder.h"

namespace vespera::testimage {
namespace {

bool Aligned(const ImageBuffer& buffer) {
  return reinterpret_cast<std::uintptr_t>(buffer.data()) % kImageAlignment == 0;
}

// Data, and Raw where the kind keeps the file apart from the flat image,
// start on the boundary.
void ExpectAligned(const TFirmware& fw, const std::string& when) {
  EXPECT_TRUE(Aligned(fw.Data)) << when << ": Data at " << static_cast<const void*>(fw.Data.data());
  if (!fw.Raw.empty()) {
    EXPECT_TRUE(Aligned(fw.Raw)) << when << ": Raw at " << static_cast<const void*>(fw.Raw.data());
  }
}

struct AlignmentCase {
  const char* what;
  int kind;
  std::vector<std::uint8_t> file;
};

TEST(ImageBuffer, EveryBufferOfAnImageStartsOnA64ByteBoundary) {
  const AlignmentCase cases[] = {
      {"a plain image", 2, BuildTestImage(2, SampleModules()).bytes},
      {"a big-endian image", 1, BuildTestImage(1, SampleModules()).bytes},
      {"a chunked dump (Raw and the flat image)", 36, BuildTestDump(36, SampleModules()).bytes},
      {"a patch", 43, BuildTestPatch(43, {{1, TwoPatchModules(), {}}})},
      {"a Strong patch (Raw only)", 46, BuildTestPatch(46, {{1, TwoPatchModules(), {}}})},
  };
  for (const AlignmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (int load = 1; load <= 2; ++load) {
      // The second load reads into the buffer the first one left behind.
      auto run = LoadBytes(dir, c.kind, c.file);
      ASSERT_TRUE(run->fw->Loaded) << run->prompter.LastMessageId();
      TFirmware& fw = *run->fw;
      ExpectAligned(fw, "load " + std::to_string(load));
      // The first change gives Data a copy of its own.
      fw.OwnImageBytes();
      ExpectAligned(fw, "a copy of its own");
      fw.SavePath = dir.Path("saved.bin").string();
      ScopedPrompter scope(&run->prompter);
      ASSERT_TRUE(fw.Save(false, nullptr)) << run->prompter.LastMessageId();
      ExpectAligned(fw, "after a save");
    }
  }
}

// The allocator itself, for a buffer of every size a kind can have.
TEST(ImageBuffer, BuffersOfAnySizeStartOnTheBoundary) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{17}, std::size_t{4096}, std::size_t{0x10001},
                                 std::size_t{0x200001}, std::size_t{0x1000001}}) {
    ImageBuffer buffer(size, 0);
    EXPECT_TRUE(Aligned(buffer)) << size << " bytes";
    buffer.resize(size * 2);
    EXPECT_TRUE(Aligned(buffer)) << size * 2 << " bytes";
  }
}

}  // namespace
}  // namespace vespera::testimage
