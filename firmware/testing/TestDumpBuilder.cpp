/*
 * Builds a dump for kinds 36 to 41 in two steps. First it lays out a flat image: module data from
 * 0x20000 up, or in a second or extra area; a big-endian directory of 32-byte entries, followed by
 * count words and a table-address list; and 20-byte file tables; fonts can be added behind all of
 * it. Then it cuts that image into 64 KB records, each behind an 8-byte header that carries its
 * flash address. The records can be reversed behind a stray one. The flat image is returned too,
 * so tests can compare it with what the loader rebuilds.
 */
#include "firmware/testing/TestDumpBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/image/TFirmware.h"

namespace vespera::testimage {

namespace {

// One record's payload, and one slot of the flat image.
constexpr std::uint32_t kBlock = 0x10000;

// A layout that overflows the buffer becomes a logic_error; every call writes exactly 4 bytes,
// big-endian.
void PutBE(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  if (at + 4 > b.size()) throw std::logic_error("test dump layout does not fit");
  TFirmware::WriteBE(b.data() + at, v, 4);
}

void PutName(std::vector<std::uint8_t>& b, std::size_t at, const std::string& s, std::size_t n) {
  StrToFixedBytes(std::span<std::uint8_t>(b), at, s, static_cast<std::uint32_t>(n));
}

// Rounds up to a multiple of 4, e.g. 0x20013 becomes 0x20014; the result is cut to 32 bits.
std::uint32_t Align4(std::uint64_t v) { return static_cast<std::uint32_t>((v + 3) & ~3ull); }

}  // namespace

BuiltDump BuildTestDump(int kind, const std::vector<TestModule>& modules, const DumpOptions& o) {
  const FirmwareKind* k = FindFirmwareKind(kind);
  // The kind's entry supplies the block counts (Arg1 for main flash, Arg2 for second flash) and
  // the base address.
  if (!k || kind < 36 || kind > 41) throw std::logic_error("not a dump kind");
  const bool nds = kind == 38 || kind == 41;
  const bool extra = kind <= 38;
  const std::uint32_t mainBlocks = k->Arg1, secondBlocks = k->Arg2;
  // Kinds 36 to 38 add 16 extra 64 KB slots; e.g. Arg1 32, Arg2 0 and the extra slots give (32 + 0
  // + 16) * 0x10000 = 0x300000 bytes.
  const std::uint32_t imageSize = (mainBlocks + secondBlocks + (extra ? 16 : 0)) * kBlock;
  const std::uint32_t base = k->BaseAddr;
  const std::uint32_t n = static_cast<std::uint32_t>(modules.size());

  BuiltDump d;
  d.modules = modules;
  std::vector<std::uint8_t>& f = d.flat;
  f.assign(imageSize, 0xFF);
  // The extra and second-flash slots hold something other than fill.
  std::fill(f.begin() + mainBlocks * kBlock, f.end(), 0x5A);

  // The default directory offsets: 0x80000 for 36 and 37, 0x100000 for 38, and 0x170000 for 39 to
  // 41.
  const std::uint32_t dirPos =
      o.dirPos ? o.dirPos : kind == 36 || kind == 37 ? 0x80000 : kind == 38 ? 0x100000 : 0x170000;
  // Module data starts at 0x20000, so a directory below it means the data lies above it; only
  // kinds 38 and 41 allow that.
  if (dirPos < 0x20000 && !nds) throw std::logic_error("only the NDS kinds keep their data above the directory");
  // With n = 3 and dirPos 0x80000: entries at 0x80004, counts at 0x80064, list at 0x80070.
  const std::uint32_t counts = dirPos + 4 + 32 * n;
  const std::uint32_t list = counts + 4 * n;
  // The extra slots begin at flat offset 0x100000 in every kind that has
  // them: behind 16 main slots (36), or as main slots 16.. (37, 38).
  constexpr std::uint32_t kExtraFlat = 0x100000, kExtraAddress = 0xA1300000;
  const bool extraSecond = o.secondInExtraSlots && extra;
  // low fills main flash from 0x20000; high starts at the extra slots, or 0x20000 behind the
  // directory.
  std::uint32_t low = 0x20000, high = extraSecond ? kExtraFlat : dirPos + 0x20000;
  // Not NDS: the tables one block behind the list, so that the directory and
  // the first table lie in different records.
  std::uint32_t tables = Align4(list + 4 * n) + kBlock;
  std::vector<std::uint32_t> data(n), table(n);
  for (std::uint32_t m = 0; m < n; ++m) {
    // Module 0 always goes low; a flagged module goes high only for kinds 39 to 41, or with
    // secondInExtraSlots on kinds 36 to 38.
    const bool second = modules[m].secondArea && m != 0 && (kind >= 39 || extraSecond);
    std::uint32_t& cur = second ? high : low;
    data[m] = cur;
    for (const TestFile& file : modules[m].files) {
      std::copy(file.bytes.begin(), file.bytes.end(), f.begin() + cur);
      cur += static_cast<std::uint32_t>(file.bytes.size());
    }
    // Data runs are 4-byte aligned before the module's table or the next module.
    cur = Align4(cur);
    if (second && d.secondAreaData == 0) d.secondAreaData = data[m];
    if (nds) {
      // As the saver lays them out: the module's file entries right behind
      // its data, the next module right behind them.
      table[m] = cur;
      cur += 20 * static_cast<std::uint32_t>(modules[m].files.size());
    } else if (second) {
      table[m] = cur;
      // A second-area module outside kinds 38 and 41 keeps its table behind its data, with 0x40
      // spare bytes before the next module.
      cur = Align4(cur + 20 * modules[m].files.size() + 0x40);
    } else {
      table[m] = tables;
      tables += 20 * static_cast<std::uint32_t>(modules[m].files.size());
    }
  }
  // A directory at or below 0x20000 skips this check, because data is meant to lie above it there.
  if (dirPos > 0x20000 && low > dirPos) throw std::logic_error("test dump files reach the directory");
  // Kinds 37 and 38 keep their extra slots inside main flash from 0x100000, where the directory
  // may also lie; kind 36 is not checked.
  if (extraSecond && kind != 36 && dirPos >= kExtraFlat && dirPos < high)
    throw std::logic_error("test dump extra-slot files reach the directory");
  // Receiver addresses: the extra slots' flash for their modules, else the main flash.
  auto address = [&](std::uint32_t at) {
    // E.g. with extra slots in use, flat offset 0x100040 maps to 0xA1300040; anything else maps to
    // offset + base.
    return extraSecond && at >= kExtraFlat ? kExtraAddress + (at - kExtraFlat) : at + base;
  };

  PutBE(f, dirPos, n);
  for (std::uint32_t m = 0; m < n; ++m) {
    const std::uint32_t e = dirPos + 4 + 32 * m;
    // The whole 32-byte entry is zeroed first, so the bytes behind a short name and behind the
    // address word read 0.
    std::fill(f.begin() + e, f.begin() + e + 32, 0);
    PutName(f, e, modules[m].name, 12);
    PutBE(f, e + 12, address(data[m]));
    PutBE(f, counts + 4 * m, static_cast<std::uint32_t>(modules[m].files.size()));
    PutBE(f, list + 4 * m, address(table[m]));
    // File offsets are relative to the module's data and add up in file order, e.g. sizes 300 and
    // 120 give offsets 0 and 300; this holds because the files were copied back to back.
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < modules[m].files.size(); ++i) {
      const std::uint32_t t = table[m] + 20 * static_cast<std::uint32_t>(i);
      PutName(f, t, modules[m].files[i].name, 12);
      PutBE(f, t + 12, offset);
      PutBE(f, t + 16, static_cast<std::uint32_t>(modules[m].files[i].bytes.size()));
      offset += static_cast<std::uint32_t>(modules[m].files[i].bytes.size());
    }
  }
  d.dirPos = dirPos;
  d.mhwStart = data[0];
  d.fileTablePos = table[0];

  if (o.fonts)
    d.extras = fixtures::PlaceFontsAndHdl(f, kind, base, std::max(tables, high), true, false);

  // One record per slot: 4 bytes, the big-endian flash address, 64 KB.
  std::vector<std::vector<std::uint8_t>> records;
  auto record = [&](std::uint32_t slot, std::uint32_t address) {
    // A slot listed in missingSlots gets no record, but its bytes stay in the flat image.
    if (std::find(o.missingSlots.begin(), o.missingSlots.end(), slot) != o.missingSlots.end()) return;
    // Header: four 0xC3 bytes, then the big-endian address, then the slot's 64 KB.
    std::vector<std::uint8_t> r(8, 0xC3);
    PutBE(r, 4, address);
    r.insert(r.end(), f.begin() + static_cast<std::ptrdiff_t>(slot) * kBlock,
             f.begin() + static_cast<std::ptrdiff_t>(slot + 1) * kBlock);
    records.push_back(std::move(r));
  };
  // Main slot i is tagged base + 0x20000000 + i * 0x10000.
  for (std::uint32_t i = 0; i < mainBlocks; ++i) record(i, base + 0x20000000 + i * kBlock);
  // Kinds 37 and 38: the extra blocks share their addresses with main slots 16..31.
  if (kind == 36)
    for (std::uint32_t b = 0; b < 16; ++b) record(mainBlocks + b, 0xA1300000 + b * kBlock);
  // Second-flash blocks follow the 16 extra slots in the flat image.
  if (extra && k->BaseAddr2)
    for (std::uint32_t i = 0; i < secondBlocks; ++i) record(mainBlocks + 16 + i, k->BaseAddr2 + 0x20000000 + i * kBlock);
  // Runs after the records are cut, so only the flat image changes: its extra slots end up holding
  // the bytes of main slots 16 to 31, whose addresses they share.
  if (kind == 37 || kind == 38)
    for (std::uint32_t b = 0; b < 16; ++b)
      std::copy(f.begin() + (16 + b) * kBlock, f.begin() + (17 + b) * kBlock, f.begin() + (mainBlocks + b) * kBlock);
  // The stray record (address 0x01020304, 64 KB of 0x77) goes before the reversed records.
  if (o.reverseRecords) {
    std::reverse(records.begin(), records.end());
    std::vector<std::uint8_t> stray(8 + kBlock, 0x77);
    PutBE(stray, 4, 0x01020304);
    records.insert(records.begin(), std::move(stray));
  }
  // The dump file is the records back to back, with nothing between them.
  for (const auto& r : records) d.bytes.insert(d.bytes.end(), r.begin(), r.end());
  return d;
}

}  // namespace vespera::testimage
