// libzetra.so as another program loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "zetra/tests/Streams.h"

namespace {

using PackFunction = int (*)(const unsigned char*, unsigned char*, int, int);
using UnpackFunction = int (*)(const unsigned char*, unsigned char*, int);
using Bytes = std::vector<unsigned char>;

// Loads libzetra.so from VESPERA_TEST_BIN_DIR before every test and closes it after, reaching the
// packer only through the symbols pack and upack. RTLD_NOW resolves every symbol at load, so an
// unresolved one fails here, and RTLD_LOCAL keeps the library's symbols out of later lookups by
// other code.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = std::string(VESPERA_TEST_BIN_DIR) + "/libzetra.so";
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror gives the loader's reason; a fatal failure in SetUp keeps the test body from
    // running.
    ASSERT_NE(library_, nullptr) << dlerror();
    pack_ = reinterpret_cast<PackFunction>(dlsym(library_, "pack"));
    upack_ = reinterpret_cast<UnpackFunction>(dlsym(library_, "upack"));
    ASSERT_NE(pack_, nullptr);
    ASSERT_NE(upack_, nullptr);
  }
  void TearDown() override {
    // library_ stays null when dlopen failed in SetUp.
    if (library_) dlclose(library_);
  }

  // The target holds (17n + 15) / 16 + 3 bytes: n = 1 gives 5 and n = 9 gives 13. pack_ returns
  // the stream length, which trims the target.
  Bytes Pack(const Bytes& source, int flags = -1) {
    Bytes target((17 * source.size() + 15) / 16 + 3);
    target.resize(static_cast<std::size_t>(pack_(source.data(), target.data(), static_cast<int>(source.size()), flags)));
    return target;
  }
  Bytes Unpack(const Bytes& packed) {
    Bytes target(65536);  // the size the interface promises to respect
    // upack_ returns the number of bytes written, which trims the target.
    target.resize(static_cast<std::size_t>(upack_(packed.data(), target.data(), static_cast<int>(packed.size()))));
    return target;
  }

  void* library_ = nullptr;
  PackFunction pack_ = nullptr;
  UnpackFunction upack_ = nullptr;
};

TEST_F(Exports, KnownStreams) {
  // A single byte must pack to exactly these three bytes, and nine equal bytes to five.
  EXPECT_EQ(Pack({0x41}), (Bytes{0x84, 0x10, 0x00}));
  EXPECT_EQ(Pack(Bytes(9, 0x41)).size(), 5u);
  EXPECT_EQ(Unpack(Pack(Bytes(9, 0x41))), Bytes(9, 0x41));
  Bytes none(4, 0xEE);
  // A zero or negative length returns 0 and writes nothing, even though the target here is the
  // source buffer; the check on none below proves it.
  EXPECT_EQ(pack_(none.data(), none.data(), 0, -1), 0);
  EXPECT_EQ(pack_(none.data(), none.data(), -5, -1), 0);
  EXPECT_EQ(upack_(none.data(), none.data(), 0), 0);
  EXPECT_EQ(none, Bytes(4, 0xEE));
}

TEST_F(Exports, RoundTripUpTo64K) {
  std::mt19937 random(42);
  // Each size is tried with a patterned input and with noise, and seed 42 makes every run use the
  // same bytes.
  for (std::size_t size : {1u, 2u, 8u, 9u, 17u, 100u, 4096u, 65535u, 65536u}) {
    Bytes mixed(size);
    // For k below 50 the byte is k, from 50 to 149 it is a random value below 8, and from 150 to
    // 199 it is k again. Values of k past 255 wrap, so k = 300 gives 44.
    for (std::size_t k = 0; k < size; ++k) mixed[k] = static_cast<unsigned char>((k / 50) % 3 ? random() % 8 : k);
    EXPECT_EQ(Unpack(Pack(mixed)), mixed) << size;
    Bytes noise(size);
    for (auto& b : noise) b = static_cast<unsigned char>(random());
    EXPECT_EQ(Unpack(Pack(noise)), noise) << size;
  }
  EXPECT_EQ(Unpack(Pack(Bytes(65536, 0))), Bytes(65536, 0));
}

TEST_F(Exports, UpackKeepsToItsTarget) {
  // A literal and then 1,100 runs of 64: more than 65,536 bytes. The exact-size target makes any
  // write past it an ASan failure.
  const std::vector<std::uint8_t> packed = zetra_test::RunsOf64(1100);
  const Bytes stream(packed.begin(), packed.end());
  const Bytes out = Unpack(stream);
  // Unpack's target holds 65,536 bytes, so at most that many come back, and every byte returned
  // must be 0x55.
  EXPECT_LE(out.size(), 65536u);
  EXPECT_EQ(out, Bytes(out.size(), 0x55));
  // A copy from before the start of the output writes nothing.
  const std::vector<std::uint8_t> before = zetra_test::CopyBeforeStart();
  EXPECT_EQ(Unpack(Bytes(before.begin(), before.end())).size(), 0u);
}

}  // namespace
