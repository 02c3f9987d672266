// Speed of PackBuffer and UnpackBuffer beside zlib's deflate at level 1 and
// inflate, on the same inputs in one run:
//   a_objects_64K  object-like data (big-endian records, short texts, zero
//                  padding, runs, some noise)
//   b_random_64K   random bytes
//   c_zeros_64K    zeros
//   d_image_2M     an image-like buffer made of many such objects
//   e_real_64K     real objects, unpacked: compiled scripts, classes,
//                  panels, images and text strings from the test builders
//   f_real_2M      the same, 2 MB
//   g_real_4K      e_real_64K cut into 4 KB objects, packed (and deflated)
//                  one call per object: the size of one object, where the
//                  fixed costs of a call weigh most
// Every benchmark runs several times; the table at the end gives the speed
// of each side over zlib's (zlib's CPU time over ours) from the min and from
// the median of the runs. The exhaustive search (the plain scan the packer
// is held to) is timed on a_objects_64K.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/BenchReport.h"
#include "bench/common/RealObjects.h"
#include "firmware/pack/Pack.h"
#include "firmware/pack/tests/ReferencePacker.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBE(Bytes& b, std::uint32_t v, int n) {
  for (int k = n - 1; k >= 0; --k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// One object: a header, a table of big-endian records with names, some
// text strings, zero padding, runs and a little noise.
Bytes MakeObject(std::mt19937& rng, std::size_t size) {
  static const char* const kNames[] = {"Button",  "Label",  "Panel", "Title",   "OK",    "Cancel",
                                       "menu:main", "font1", "Guide", "Channel", "Volume", "Event"};
  Bytes b;
  PutBE(b, 0x4D48, 2);
  PutBE(b, static_cast<std::uint32_t>(size), 4);
  while (b.size() < size) {
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2: {  // a record: id, position, size, colour, flags, a name
        PutBE(b, rng() % 64, 2);
        PutBE(b, rng() % 720, 2);
        PutBE(b, rng() % 576, 2);
        PutBE(b, 16 * (rng() % 20), 2);
        PutBE(b, 8 * (rng() % 12), 2);
        b.push_back(static_cast<std::uint8_t>(rng() % 16));
        b.push_back(0);
        const char* name = kNames[rng() % 12];
        for (const char* p = name; *p; ++p) b.push_back(static_cast<std::uint8_t>(*p));
        b.push_back(static_cast<std::uint8_t>('0' + rng() % 10));
        b.push_back(0);
        break;
      }
      case 3: {  // text string with a length
        const int words = 1 + static_cast<int>(rng() % 6);
        Bytes t;
        for (int w = 0; w < words; ++w) {
          for (const char* p = kNames[rng() % 12]; *p; ++p) t.push_back(static_cast<std::uint8_t>(*p));
          t.push_back(' ');
        }
        PutBE(b, static_cast<std::uint32_t>(t.size()), 2);
        b.insert(b.end(), t.begin(), t.end());
        break;
      }
      case 4:  // zero padding
        b.insert(b.end(), rng() % 48, 0);
        break;
      case 5: {  // a run of one byte (bitmap rows)
        const auto v = static_cast<std::uint8_t>(rng() % 16 * 0x11);
        b.insert(b.end(), 4 + rng() % 120, v);
        break;
      }
      case 6:  // a table of small big-endian numbers
        for (int k = 0, n = 4 + static_cast<int>(rng() % 12); k < n; ++k) PutBE(b, rng() % 300, 2);
        break;
      default:  // noise
        for (int k = 0, n = 1 + static_cast<int>(rng() % 24); k < n; ++k) b.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  b.resize(size);
  return b;
}

const char* const kInputs[] = {"a_objects_64K", "b_random_64K", "c_zeros_64K", "d_image_2M", "e_real_64K", "f_real_2M"};
constexpr int kInputCount = 6;

const Bytes& Input(int which) {
  static const std::vector<Bytes> inputs = [] {
    std::vector<Bytes> v(kInputCount);
    std::mt19937 rng(1234);
    v[0] = MakeObject(rng, 64 * 1024);
    v[1].resize(64 * 1024);
    for (auto& x : v[1]) x = static_cast<std::uint8_t>(rng());
    v[2].assign(64 * 1024, 0);
    while (v[3].size() < 2 * 1024 * 1024) {
      const Bytes obj = MakeObject(rng, 512 + rng() % (24 * 1024));
      v[3].insert(v[3].end(), obj.begin(), obj.end());
    }
    v[3].resize(2 * 1024 * 1024);
    v[4] = vespera::bench::RealObjects(64 * 1024, 28);
    v[5] = vespera::bench::RealObjects(2 * 1024 * 1024, 2028);
    return v;
  }();
  return inputs[static_cast<std::size_t>(which)];
}

Bytes Deflated(const Bytes& in) {
  uLongf len = compressBound(static_cast<uLong>(in.size()));
  Bytes out(len);
  if (compress2(out.data(), &len, in.data(), static_cast<uLong>(in.size()), 1) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(len);
  return out;
}

void Report(benchmark::State& state, std::size_t unpacked, std::size_t packed) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(unpacked));
  state.counters["ratio"] = static_cast<double>(unpacked) / static_cast<double>(packed);
}

void PackBuffer(benchmark::State& state, int which) {
  const Bytes& in = Input(which);
  Bytes out(vespera::PackBound(static_cast<std::int64_t>(in.size())));
  std::uint32_t n = 0;
  for (auto _ : state) {
    n = vespera::PackBuffer(in.data(), out.data(), static_cast<std::int32_t>(in.size()), vespera::kPackDefaultFlags);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, in.size(), n);
}

// The 4 KB objects of g_real_4K: e_real_64K cut into pieces.
constexpr std::size_t kObjectSize = 4 * 1024;

std::vector<Bytes> Objects() {
  const Bytes& all = Input(4);
  std::vector<Bytes> objects;
  for (std::size_t at = 0; at + kObjectSize <= all.size(); at += kObjectSize)
    objects.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                         all.begin() + static_cast<std::ptrdiff_t>(at + kObjectSize));
  return objects;
}

void PackObjects(benchmark::State& state) {
  const std::vector<Bytes> objects = Objects();
  Bytes out(vespera::PackBound(static_cast<std::int64_t>(kObjectSize)));
  std::size_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (const Bytes& in : objects) {
      packed += vespera::PackBuffer(in.data(), out.data(), static_cast<std::int32_t>(in.size()), vespera::kPackDefaultFlags);
      benchmark::DoNotOptimize(out.data());
    }
  }
  Report(state, objects.size() * kObjectSize, packed);
}

// One stream kept for all objects and reset for each, as a caller packing
// many objects would do: the allocation is not timed, zlib's resetting is.
void Deflate1Objects(benchmark::State& state) {
  const std::vector<Bytes> objects = Objects();
  Bytes out(compressBound(static_cast<uLong>(kObjectSize)));
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) throw std::runtime_error("deflateInit failed");
  std::size_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (const Bytes& in : objects) {
      deflateReset(&z);
      z.next_in = const_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(in.size());
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
      benchmark::DoNotOptimize(out.data());
      packed += z.total_out;
    }
  }
  deflateEnd(&z);
  Report(state, objects.size() * kObjectSize, packed);
}

void PackExhaustive(benchmark::State& state, int which) {
  const Bytes& in = Input(which);
  Bytes out;
  for (auto _ : state) {
    out = vespera::packref::ReferencePack(in, vespera::kPackDefaultFlags);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, in.size(), out.size());
}

void UnpackBuffer(benchmark::State& state, int which) {
  const Bytes& in = Input(which);
  const Bytes packed = vespera::PackBytes(in.data(), in.size());
  Bytes out(vespera::UnpackCapacity(static_cast<std::int64_t>(packed.size())));
  std::uint32_t n = 0;
  for (auto _ : state) {
    n = vespera::UnpackBuffer(packed.data(), out.data(), static_cast<std::int32_t>(packed.size()), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  if (n != in.size() || !std::equal(in.begin(), in.end(), out.begin())) state.SkipWithError("unpacked bytes differ");
  Report(state, in.size(), packed.size());
}

void Deflate1(benchmark::State& state, int which) {
  const Bytes& in = Input(which);
  Bytes out(compressBound(static_cast<uLong>(in.size())));
  uLongf len = 0;
  for (auto _ : state) {
    len = static_cast<uLongf>(out.size());
    compress2(out.data(), &len, in.data(), static_cast<uLong>(in.size()), 1);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, in.size(), len);
}

void Inflate(benchmark::State& state, int which) {
  const Bytes& in = Input(which);
  const Bytes packed = Deflated(in);
  Bytes out(in.size());
  for (auto _ : state) {
    uLongf len = static_cast<uLongf>(out.size());
    uncompress(out.data(), &len, packed.data(), static_cast<uLong>(packed.size()));
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, in.size(), packed.size());
}

}  // namespace

int main(int argc, char** argv) {
  using vespera::bench::Repeated;
  std::vector<vespera::bench::Ratio> ratios;
  for (int which = 0; which < kInputCount; ++which) {
    const std::string input = kInputs[which];
    const auto unit = which == 3 || which == 5 ? benchmark::kMillisecond : benchmark::kMicrosecond;
    Repeated(benchmark::RegisterBenchmark(("PackBuffer/" + input).c_str(), PackBuffer, which))->Unit(unit);
    Repeated(benchmark::RegisterBenchmark(("Deflate1/" + input).c_str(), Deflate1, which))->Unit(unit);
    Repeated(benchmark::RegisterBenchmark(("UnpackBuffer/" + input).c_str(), UnpackBuffer, which))->Unit(unit);
    Repeated(benchmark::RegisterBenchmark(("Inflate/" + input).c_str(), Inflate, which))->Unit(unit);
    ratios.push_back({"PackBuffer, times zlib level 1's speed, " + input, "Deflate1/" + input, "PackBuffer/" + input});
    ratios.push_back({"UnpackBuffer, times inflate's speed, " + input, "Inflate/" + input, "UnpackBuffer/" + input});
  }
  Repeated(benchmark::RegisterBenchmark("PackBuffer/g_real_4K", PackObjects))->Unit(benchmark::kMicrosecond);
  Repeated(benchmark::RegisterBenchmark("Deflate1/g_real_4K", Deflate1Objects))->Unit(benchmark::kMicrosecond);
  ratios.push_back({"PackBuffer, times zlib level 1's speed, g_real_4K", "Deflate1/g_real_4K", "PackBuffer/g_real_4K"});
  benchmark::RegisterBenchmark("PackExhaustive/a_objects_64K", PackExhaustive, 0)->Unit(benchmark::kMillisecond);
  return vespera::bench::RunWithRatios(argc, argv, ratios);
}
