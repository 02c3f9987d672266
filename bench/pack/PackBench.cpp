// Speed of PackBuffer and UnpackBuffer on inputs made here, with zlib's
// deflate at level 1 and inflate on the same inputs as the yardstick:
//   a  object-like data (big-endian records, short texts, zero padding,
//      runs, some noise), 64 KB
//   b  random bytes, 64 KB
//   c  zeros, 64 KB
//   d  an image-like 2 MB buffer made of many such objects
// Every figure is in bytes per second of unpacked data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "firmware/pack/tests/ReferencePacker.h"
#include "firmware/pack/Pack.h"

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

const Bytes& Input(int which) {
  static const std::vector<Bytes> inputs = [] {
    std::vector<Bytes> v(4);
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
    return v;
  }();
  return inputs[static_cast<std::size_t>(which)];
}

const char* Name(int which) {
  static const char* const kNames[] = {"a_objects_64K", "b_random_64K", "c_zeros_64K", "d_image_2M"};
  return kNames[which];
}

Bytes Packed(int which) {
  const Bytes& in = Input(which);
  return vespera::PackBytes(in.data(), in.size());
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

void BM_PackBuffer(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  Bytes out(vespera::PackBound(static_cast<std::int64_t>(in.size())));
  std::uint32_t n = 0;
  for (auto _ : state) {
    n = vespera::PackBuffer(in.data(), out.data(), static_cast<std::int32_t>(in.size()), 7);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, in.size(), n);
}

void BM_PackExhaustive(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  Bytes out;
  for (auto _ : state) {
    out = vespera::packref::ReferencePack(in, 7);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, in.size(), out.size());
}

void BM_UnpackBuffer(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  const Bytes packed = Packed(static_cast<int>(state.range(0)));
  Bytes out(vespera::UnpackCapacity(static_cast<std::int64_t>(packed.size())));
  std::uint32_t n = 0;
  for (auto _ : state) {
    n = vespera::UnpackBuffer(packed.data(), out.data(), static_cast<std::int32_t>(packed.size()), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  if (n != in.size()) state.SkipWithError("unpacked length differs");
  Report(state, in.size(), packed.size());
}

void BM_ZlibDeflate1(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  Bytes out(compressBound(static_cast<uLong>(in.size())));
  uLongf len = 0;
  for (auto _ : state) {
    len = static_cast<uLongf>(out.size());
    compress2(out.data(), &len, in.data(), static_cast<uLong>(in.size()), 1);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, in.size(), len);
}

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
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

BENCHMARK(BM_PackBuffer)->DenseRange(0, 3);
BENCHMARK(BM_ZlibDeflate1)->DenseRange(0, 3);
BENCHMARK(BM_UnpackBuffer)->DenseRange(0, 3);
BENCHMARK(BM_ZlibInflate)->DenseRange(0, 3);
BENCHMARK(BM_PackExhaustive)->Arg(0)->Unit(benchmark::kMillisecond);
