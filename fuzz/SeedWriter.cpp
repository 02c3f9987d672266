// fuzz_seed_writer FOLDER: writes the seed corpus of fuzz_font_hdl_tables
// from the font and HDL fixtures of firmware/testing: font tables as each
// family lays them out (at receiver address kFontTestBase, cut behind the
// table) and
// one image with an HDL table. Its output is committed under
// fuzz/corpus/fuzz_font_hdl_tables/; run it again when the fixtures change.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/testing/FontImageFixture.h"
#include "firmware/testing/HdlImageFixture.h"
#include "fuzz/FontChecks.h"

namespace {

using namespace vespera::fixtures;

// The index of each kind in the target's list of font kinds.
int KindIndex(int kind) {
  const int kinds[] = {1, 2, 5, 6, 10, 11, 15, 18, 20, 25, 26, 27, 29, 30, 32, 34, 35, 36, 37, 38, 39, 40, 41};
  for (int i = 0; i < static_cast<int>(sizeof kinds / sizeof kinds[0]); ++i)
    if (kinds[i] == kind) return i;
  return 0;
}

bool Write(const std::filesystem::path& path, int kind, std::uint8_t modules, const std::vector<std::uint8_t>& image) {
  std::vector<std::uint8_t> seed = {static_cast<std::uint8_t>(KindIndex(kind)), modules};
  seed.insert(seed.end(), image.begin(), image.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> Cut(const FixtureImage& img, std::uint32_t end) {
  return std::vector<std::uint8_t>(img.Bytes.begin(), img.Bytes.begin() + std::min<std::size_t>(end, img.Bytes.size() - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_writer FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  bool ok = true;
  for (int kind : {1, 5, 6, 32, 36, 38}) {
    const FixtureImage img = BuildBigEndianFontImage(static_cast<std::uint8_t>(kind), vespera::fuzzing::kFontTestBase, SampleFonts(kind));
    ok = ok && Write(folder / ("kind" + std::to_string(kind) + "-fonts"), kind, 0, Cut(img, img.End + 16));
  }
  for (int kind : {2, 25}) {
    const FixtureImage img = BuildLittleEndianFontImage(static_cast<std::uint8_t>(kind), vespera::fuzzing::kFontTestBase, SampleFonts(kind));
    ok = ok && Write(folder / ("kind" + std::to_string(kind) + "-fonts"), kind, 1, Cut(img, img.End + 16));
  }
  // Kind 5 with an HDL table behind its fonts: procedures in the code below
  // the first width table, one without code, two sharing an address.
  FixtureImage img = BuildBigEndianFontImage(5, vespera::fuzzing::kFontTestBase, SampleFonts(5));
  std::vector<std::uint8_t> image = Cut(img, img.End + 16);
  const auto signature = static_cast<std::uint32_t>(image.size());
  image.resize(image.size() + 0x200, 0);
  const std::uint32_t base = vespera::fuzzing::kFontTestBase;
  const std::vector<HdlTestProc> procs = {{0, base + 0x101, {1, 2}, 2},
                                          {5, base + 0x200, {}, 0},
                                          {7, 0, {}, 0},
                                          {9, base + 0x200, {3}, 1},
                                          {12, base + 0x3F1, {1, 1, 1}, 3}};
  image.resize(PlaceHdlTable(image, signature, procs));
  ok = ok && Write(folder / "kind5-fonts-hdl", 5, 0, image);
  if (!ok) std::fprintf(stderr, "fuzz_seed_writer: cannot write into %s\n", folder.string().c_str());
  return ok ? 0 : 1;
}
