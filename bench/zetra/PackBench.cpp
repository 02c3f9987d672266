// pack / upack against PackBuffer / UnpackBuffer and zlib (level 1) on object-like inputs.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"
#include "zetra/core/Packer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// KindCount stays last so that Inputs can loop over every kind before it.
enum InputKind { ListingText, ImagePixels, PanelRecords, ObjectMix, Noise, Zeros, KindCount };
// Indexed by InputKind, so its order must follow the enum's; SetLabel reads it with
// state.range(0).
const char* const KindNames[] = {"text", "image", "panel", "object", "noise", "zeros"};

// Inputs of the kinds stored in images: text, 4-bit pixel rows, small records, noise and blanks.
Bytes MakeInput(int kind, std::size_t size) {
  // Seeded from the kind alone, so each kind and size gives the same bytes in every benchmark and
  // every run; kind 0 gets seed 1.
  std::mt19937 random(static_cast<std::uint32_t>(kind) + 1);
  Bytes out;
  out.reserve(size);
  switch (kind) {
    case ListingText: {
      const char* words[] = {"Class", "Menu", "INTEGER", "Counter", "write_trace", "if", "(", ")", "{", "}",
                             "PANEL", "$BUTTON", "Text", "<Hola>", ";", "\n", "  ", "Variable", "return"};
      while (out.size() < size) {
        // Each word is followed by a space, so the last word can run past size; the resize at the
        // end trims it.
        const std::string w = words[static_cast<std::size_t>(random()) % std::size(words)];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(' ');
      }
      break;
    }
    case ImagePixels:
      for (std::size_t k = 0; out.size() < size; ++k) {
        // Rows of 180 bytes whose value steps every 12 rows and every 20 columns through six
        // levels, 0x00 to 0x55 in steps of 0x11, so both nibbles match; about one byte in 16 has
        // its low nibble flipped by the 0x0F. For example, row 0 and column 45 give level (0 + 2)
        // % 6 = 2, which is 0x22.
        const std::size_t row = k / 180, col = k % 180;
        out.push_back(static_cast<std::uint8_t>(((row / 12 + col / 20) % 6) * 0x11 ^ (random() % 16 == 0 ? 0x0F : 0)));
      }
      break;
    case PanelRecords:
      while (out.size() < size) {
        // 25-byte records in which only three bytes are random, the first in 1 to 19, so the input
        // repeats every 25 bytes apart from those three.
        const std::uint8_t record[] = {static_cast<std::uint8_t>(random() % 19 + 1), 0, static_cast<std::uint8_t>(random()), 0x20,
                                  static_cast<std::uint8_t>(random()), 0x40, 0, 0, 0, 1, 2, 0x0F, 0x31, 0x10, 0, 0,
                                  0, 1, 0xFF, 0xFF, 4, 'N', 'A', 'M', 'E'};
        out.insert(out.end(), std::begin(record), std::end(record));
      }
      break;
    case ObjectMix:  // records, counted texts, zero padding, runs and a little noise, as objects mix them
      while (out.size() < size) {
        // Cases 0 and 1 share one branch, so records come out twice as often as each of the other
        // pieces.
        switch (random() % 6) {
          case 0:
          case 1:
            // Four 16-bit values written high byte first, then a zero-terminated name, giving a
            // 16-byte record for Button1 and an 18-byte record for menu:main.
            for (std::uint32_t v : {random() % 64, random() % 720, random() % 576, 16 * (random() % 20)}) {
              out.push_back(static_cast<std::uint8_t>(v >> 8));
              out.push_back(static_cast<std::uint8_t>(v));
            }
            for (const char* p = random() % 2 ? "Button1" : "menu:main"; *p; ++p) out.push_back(static_cast<std::uint8_t>(*p));
            out.push_back(0);
            break;
          case 2: {
            const std::string text = random() % 2 ? "Guide Channel Volume " : "OK Cancel Title ";
            // A zero byte and a one-byte length go ahead of the text.
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(text.size()));
            out.insert(out.end(), text.begin(), text.end());
            break;
          }
          case 3:
            // Adds 0 to 47 zero bytes; a draw of 0 adds nothing.
            out.insert(out.end(), random() % 48, 0);
            break;
          case 4:
            // A run of 4 to 123 copies of one byte whose two nibbles match.
            out.insert(out.end(), 4 + random() % 120, static_cast<std::uint8_t>(random() % 16 * 0x11));
            break;
          default:
            // 1 to 24 random bytes.
            for (std::uint32_t k = 0, n = 1 + random() % 24; k < n; ++k) out.push_back(static_cast<std::uint8_t>(random()));
        }
      }
      break;
    case Noise:
      while (out.size() < size) out.push_back(static_cast<std::uint8_t>(random()));
      break;
    default:
      out.assign(size, 0);
  }
  // Trims the overshoot of the loops above to exactly size bytes.
  out.resize(size);
  return out;
}

void SetLabel(benchmark::State& state, std::size_t packedSize) {
  const std::size_t size = static_cast<std::size_t>(state.range(1));
  // The ratio is the packed size over the input size, cut to five characters: 1234 of 4096 gives
  // 0.301.
  state.SetLabel(std::string(KindNames[state.range(0)]) + " ratio " +
                 std::to_string(static_cast<double>(packedSize) / static_cast<double>(size)).substr(0, 5));
  // Counts the unpacked input size for both directions, so that pack and unpack rates compare over
  // the same bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ZetraPack(benchmark::State& state) {
  const Bytes input = MakeInput(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  Bytes target(zetra::PackCapacity(input.size()));
  std::size_t packed = 0;
  for (auto _ : state) {
    // Every iteration packs the same input; only the last size is kept for the label.
    packed = zetra::PackStream(input.data(), target.data(), input.size(), zetra::PackAll);
    // Keeps the packing from being dropped as unused.
    benchmark::DoNotOptimize(target.data());
  }
  SetLabel(state, packed);
}

void ZetraUpack(benchmark::State& state) {
  const Bytes input = MakeInput(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  Bytes packed(zetra::PackCapacity(input.size()));
  // Packs once before timing and trims the buffer to the packed size, so only the unpacking is
  // timed.
  packed.resize(zetra::PackStream(input.data(), packed.data(), input.size(), zetra::PackAll));
  // The unpack target has kObjectBufferSize bytes rather than the input size.
  Bytes target(zetra::kObjectBufferSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zetra::UnpackStream(packed.data(), packed.size(), target.data(), target.size()).Size);
  }
  SetLabel(state, packed.size());
}

void VesperaPackBuffer(benchmark::State& state) {
  const Bytes input = MakeInput(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  Bytes target(vespera::PackBound(static_cast<std::int64_t>(input.size())));
  std::size_t packed = 0;
  for (auto _ : state) {
    packed = vespera::PackBuffer(input.data(), target.data(), static_cast<std::int32_t>(input.size()), vespera::kPackDefaultFlags);
    benchmark::DoNotOptimize(target.data());
  }
  SetLabel(state, packed);
}

void VesperaUnpackBuffer(benchmark::State& state) {
  const Bytes input = MakeInput(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  // The packed input comes from PackBytes and is made once, outside the timed loop.
  const Bytes packed = vespera::PackBytes(input.data(), input.size());
  Bytes target(vespera::UnpackCapacity(static_cast<std::int64_t>(packed.size())));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vespera::UnpackBuffer(packed.data(), target.data(), static_cast<std::int32_t>(packed.size()), target.size()));
  }
  SetLabel(state, packed.size());
}

void ZlibCompress(benchmark::State& state) {
  const Bytes input = MakeInput(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  Bytes target(compressBound(input.size()));
  uLongf packed = 0;
  for (auto _ : state) {
    // compress2 reads packed as the room in target and writes back the compressed size, so it is
    // reset to the capacity on each iteration.
    packed = target.size();
    // Level 1 is zlib's fastest compression level.
    compress2(target.data(), &packed, input.data(), input.size(), 1);
    benchmark::DoNotOptimize(target.data());
  }
  SetLabel(state, packed);
}

void ZlibUncompress(benchmark::State& state) {
  const Bytes input = MakeInput(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  Bytes packed(compressBound(input.size()));
  uLongf packedSize = packed.size();
  // Compressed once before timing; the output buffer holds exactly the input size.
  compress2(packed.data(), &packedSize, input.data(), input.size(), 1);
  Bytes target(input.size());
  for (auto _ : state) {
    // uncompress also uses size both in and out, so it is reset on each iteration.
    uLongf size = target.size();
    uncompress(target.data(), &size, packed.data(), packedSize);
    benchmark::DoNotOptimize(size);
  }
  SetLabel(state, packedSize);
}

void Inputs(benchmark::internal::Benchmark* b) {
  // Each of the six kinds at 4 KB and at 64 KB gives 12 argument pairs, with argument 0 the kind
  // and argument 1 the size.
  for (int kind = 0; kind < KindCount; ++kind)
    for (int size : {4096, 65536}) b->Args({kind, size});
}

// Pack and unpack for each of three packers, all six benchmarks over the same 12 inputs.
BENCHMARK(ZetraPack)->Apply(Inputs);
BENCHMARK(ZetraUpack)->Apply(Inputs);
BENCHMARK(VesperaPackBuffer)->Apply(Inputs);
BENCHMARK(VesperaUnpackBuffer)->Apply(Inputs);
BENCHMARK(ZlibCompress)->Apply(Inputs);
BENCHMARK(ZlibUncompress)->Apply(Inputs);

}  // namespace
