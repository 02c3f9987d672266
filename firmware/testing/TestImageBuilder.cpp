/*
 * Builds flat firmware images for the directory kinds (1 to 35 and 42), together with sample
 * module sets and a block container used across the tests. LayoutOf turns a kind and its options
 * into a Layout: byte order, entry size, where the directory, count words, table-address list and
 * file tables go, and the offsets added to make receiver addresses. BuildTestImage then places
 * each module's bytes and writes the directory through a Writer that throws when anything falls
 * outside the image. After that it adds markers, plus fonts and HDL on request, and it writes the
 * kind's checksums last so they cover everything else.
 */
#include "firmware/testing/TestImageBuilder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/crc/Crc32.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/image/TFirmware.h"
#include "firmware/pack/Pack.h"

namespace vespera::testimage {

namespace {

// Chosen per kind in LayoutOf and turned into actual offsets for the list and the first area's
// tables in BuildTestImage.
enum class ListPlace {
  BehindRun,      // tables behind the count words, the list behind the tables
  BehindCounts,   // the list behind the count words, the tables elsewhere
  Fixed,          // tables behind the count words, the list at a fixed offset
  AddFlash,       // "MODULE ADD.FLASH": count words, list, tables
};

// The defaults describe a little-endian 32-byte entry with a 12-byte name and the module address
// at offset 12; the lambdas in LayoutOf override them.
struct Layout {
  bool be = false;
  std::uint32_t entrySize = 32, nameLen = 12, addrOffset = 12;
  ListPlace list = ListPlace::BehindRun;
  std::uint32_t size = 0x200000;
  std::uint32_t dirPos = 0;
  std::uint32_t dataPos = 0x1000;     // first area's file bytes
  std::uint32_t lowTablesPos = 0;     // BehindCounts: where the tables go (0: behind the list)
  std::uint32_t fixedListPos = 0;
  std::uint32_t fixedTablesPos = 0;   // Fixed: where the loader takes the first file table
  bool tablesBehindData = false;      // each module's file entries right behind its data (NDS)
  std::int64_t baseAddr = 0;          // image offset O is receiver address O + baseAddr
  std::int64_t addrBase = 0;          // module address = data offset + addrBase
  std::int64_t tableBase = 0;         // list word = table offset + tableBase
  // Module 0's name, plus one zero byte, written at image offset 0.
  bool firstNameAtZero = false;
  // "MODULE ADD.FLASH" written 16 bytes in front of the directory.
  bool addFlashMarker = false;
  // A 4-byte "NqNq" marker behind the count word, making the directory header 8 bytes.
  bool entriesBehindNqNq = false;
};

// Writes into b_ in the layout's byte order. Every write checks bounds first, so a layout that
// does not fit throws logic_error instead of writing past the vector.
class Writer {
 public:
  Writer(std::vector<std::uint8_t>& b, bool be) : b_(b), be_(be) {}
  // v is cut to 32 bits, so int64 sums with a base wrap modulo 2^32.
  void Word(std::uint64_t pos, std::uint64_t v) {
    Check(pos, 4);
    if (be_)
      TFirmware::WriteBE(b_.data() + pos, static_cast<std::uint32_t>(v), 4);
    else
      IntToBytesLE(b_.data() + pos, static_cast<std::uint32_t>(v), 4);
  }
  void Name(std::uint64_t pos, const std::string& s, std::uint32_t n) {
    Check(pos, n);
    StrToFixedBytes(b_.data() + pos, s, n);
  }
  void Bytes(std::uint64_t pos, const std::vector<std::uint8_t>& v) {
    Check(pos, v.size());
    // The empty case is skipped so memcpy never gets the pointer of an empty vector.
    if (!v.empty()) std::memcpy(b_.data() + pos, v.data(), v.size());
  }
  void Zero(std::uint64_t pos, std::uint64_t n) {
    Check(pos, n);
    std::memset(b_.data() + pos, 0, n);
  }

 private:
  void Check(std::uint64_t pos, std::uint64_t n) const {
    // The sum is taken in 64 bits, so a large pos cannot wrap past the check.
    if (pos + n > b_.size()) throw std::logic_error("test image layout does not fit its size");
  }
  std::vector<std::uint8_t>& b_;
  bool be_;
};

std::uint32_t Align4(std::uint64_t v) { return static_cast<std::uint32_t>((v + 3) & ~3ull); }

Layout LayoutOf(int kind, const ImageOptions& o, std::size_t moduleCount) {
  Layout l;
  const std::uint32_t n = static_cast<std::uint32_t>(moduleCount);
  // Receiver, module and table addresses all add the same base.
  auto le32 = [&](std::uint32_t size, std::uint32_t dir, std::uint32_t base) {
    l.size = size;
    l.dirPos = dir;
    l.baseAddr = l.addrBase = l.tableBase = base;
  };
  auto le16 = [&](std::uint32_t size, std::uint32_t dir) {
    l.entrySize = 16;
    l.size = size;
    l.dirPos = dir;
    l.baseAddr = l.tableBase = 0x40000000;
    // 16-byte entries whose module addresses are shifted down by 16 per module; e.g. n = 3 gives
    // 0x40000000 - 48 = 0x3FFFFFD0, so data at 0x1000 is stored as 0x40000FD0.
    l.addrBase = l.baseAddr - 16 * n;
  };
  // Big-endian 30-byte entries with a 10-byte name and the address word at offset 10.
  auto be30 = [&](std::uint32_t size, std::uint32_t dir, std::uint32_t base) {
    l.be = true;
    l.entrySize = 30;
    l.nameLen = l.addrOffset = 10;
    l.size = size;
    l.dirPos = dir;
    l.baseAddr = l.addrBase = l.tableBase = base;
  };
  auto be32 = [&](std::uint32_t size, std::uint32_t dir, std::uint32_t base) {
    l.be = true;
    l.size = size;
    l.dirPos = dir;
    l.baseAddr = l.addrBase = l.tableBase = base;
  };
  // 16-byte entries, directory at 0x180000, and each module's file table right behind its data.
  auto nds = [&](std::uint32_t base) {
    l.entrySize = 16;
    l.size = 0x200000;
    l.dirPos = 0x180000;
    l.baseAddr = l.addrBase = l.tableBase = base;
    l.tablesBehindData = true;
  };
  // The list goes right behind the count words, and the first area's tables start at offset 16,
  // near the front of the image.
  auto pioneer = [&](std::uint32_t size, std::uint32_t dir, std::uint32_t base) {
    le32(size, dir, base);
    l.list = ListPlace::BehindCounts;
    l.lowTablesPos = 16;
  };
  switch (kind) {
    case 1:
      // The option moves the directory below its usual 0x100010.
      be32(0x110000, o.asscomLowDirectory ? 0xE124C : 0x100010, 0x9FC10000);
      l.list = ListPlace::BehindCounts;
      break;
    case 2: le32(0x200000, 0x180000, 0x7FE00000); l.firstNameAtZero = true; break;
    case 3: le16(0x180000, 0xD0000); break;
    case 4:
      le16(0x180000, 0xD0000);
      l.list = ListPlace::Fixed;
      l.fixedListPos = 0x1016B0;
      l.fixedTablesPos = 0x130050;
      // Kind 4 uses three different bases: one for receiver offsets, one shifted down 16 per
      // module for module addresses, and its own for the table list.
      l.baseAddr = 0xC03000F8;
      l.addrBase = l.baseAddr - 16 * n;
      l.tableBase = 0xC0167FB0;
      break;
    case 5: case 6: be32(0x100000, 0xD0000, 0x2C020000); break;
    case 7: le16(0x200000, 0x100000); break;
    case 8: le32(0x200000, 0x100000, 0x7FE00000); break;
    case 9: le32(0x200000, 0x110000, 0x7FE00000); break;
    case 10: le32(0x200000, 0x110000, 0x7FE00000); break;
    case 11: le32(0x100000, 0x80000, 0x7FF00000); break;
    case 12:
      le32(0x200000, 0x110010, 0x7FE00000);
      l.list = ListPlace::AddFlash;
      l.addFlashMarker = true;
      // Data begins at 0x10000, leaving the space below it for the second area.
      l.dataPos = 0x10000;
      l.tableBase = 0x10000000;
      break;
    case 13: case 14: nds(0x401FFED0); break;
    case 16: case 17: nds(0xC057FE28); break;
    case 15: le32(0x200000, 0x180000, 0x401FD2F8); break;
    case 18: le32(0x200000, 0x180000, 0xC057D184); break;
    case 19: le16(0x200000, 0x100000); break;
    case 20: le32(0x200000, 0x100000, 0x7FE00000); break;
    case 21: be30(0x100000, 0xA0000, 0); break;
    case 22: pioneer(0x100000, 0x50000, 0x7FF00000); break;
    case 23: be30(0x100000, 0x50000, 0); break;
    case 24: pioneer(0x200000, 0xD0000, 0x7FE00000); break;
    case 25:
      // The image size chooses the layout: a 2 MB file gets the directory at 0x1D0000, any other
      // size the 1 MB layout.
      if (o.fileSize == 0x200000)
        pioneer(0x200000, 0x1D0000, 0x7FE00000);
      else
        pioneer(0x100000, 0xD0000, 0x7FF00000);
      break;
    case 26: le32(0x180000, 0x100000, 0x7FE00000); l.firstNameAtZero = true; break;
    case 27: le32(0x140002, 0x100000, 0x60000000); l.firstNameAtZero = true; break;
    case 28:
      if (o.fileSize == 0x200000)
        le32(0x200000, 0x100000, 0x40500000);
      else
        le16(0x180000, 0x100000);
      break;
    case 29: le32(0x140000, 0x100000, 0x7FE00000); l.firstNameAtZero = true; break;
    case 30: le32(0x140000, 0x100000, 0x7FE00000); l.firstNameAtZero = true; break;
    case 31: be30(0x100000, 0x80000, 0xD00000); break;
    case 33: be30(0x100000, 0x80000, 0xC00000); break;
    case 32:
      be32(0x200000, 0x110000, 0x2000000);
      // The marker is written only when the options ask for it.
      l.entriesBehindNqNq = o.nqnqMarker;
      break;
    case 34: case 35: be32(0x1C0000, 0x1B0000, 0x13F1000); break;
    case 42: be30(0x100000, 0xF0000, 0); break;
    // Kinds 36 to 41 are built by BuildTestDump instead.
    default: throw std::logic_error("no test image layout for this kind");
  }
  // Overrides only the size; every position chosen above stays, and the Writer throws if the image
  // becomes too small for them.
  if (o.fileSize != 0) l.size = o.fileSize;
  return l;
}

struct ModulePlace {
  std::uint32_t data = 0;   // data offset
  std::uint32_t table = 0;  // table offset
};

}  // namespace

void BuiltImage::WriteTo(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Any failed open or write shows up as a runtime_error, not as a short file.
  if (!out) throw std::runtime_error("cannot write test image " + path.string());
}

// Deterministic: the same seed and length always give the same packed bytes.
std::vector<std::uint8_t> PackedObject(std::uint32_t seed, std::size_t len) {
  std::vector<std::uint8_t> plain(len);
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < len; ++i) {
    // Mostly repetitive text with some noise, like real objects.
    x = x * 1103515245u + 12345u;
    // In each 16 bytes, the first 10 hold one letter that advances every 16 bytes (seed 1 starts
    // with 'B') and the other 6 hold 7-bit noise.
    plain[i] = (i % 16 < 10) ? static_cast<std::uint8_t>('A' + (i / 16 + seed) % 26)
                             : static_cast<std::uint8_t>((x >> 16) & 0x7F);
  }
  return PackBytes(plain.data(), plain.size());
}

std::vector<TestModule> SampleModules() {
  // Module 0 holds files, as BuildTestImage requires.
  std::vector<TestModule> m(3);
  m[0].name = "boot";
  m[0].files = {{"boot.cpz", PackedObject(1, 300)}, {"main.paz", PackedObject(2, 120)}};
  m[1].name = "MENUS";
  m[1].files = {{"menu1.paz", PackedObject(3, 500)}, {"menu.mpz", PackedObject(4, 64)},
                {"logo.imz", PackedObject(5, 900)}};
  m[2].name = "GAMES";
  m[2].files = {{"game.cpz", PackedObject(6, 200)}};
  return m;
}

std::vector<TestModule> WithProgramFiles(int kind, std::vector<TestModule> modules) {
  // Kinds 5 and 6 get one extra "<module>.APP" file per module; every such file has the same bytes
  // (seed 77).
  if (kind == 5 || kind == 6)
    for (TestModule& m : modules) m.files.push_back({m.name + ".APP", PackedObject(77, 40)});
  return modules;
}

std::vector<TestModule> ManyFileModules(int moduleCount, int filesPerModule, std::size_t fileSize) {
  std::vector<TestModule> mods(static_cast<std::size_t>(moduleCount));
  // The seed keeps counting across modules, so every file's bytes differ from the others'.
  std::uint32_t seed = 1;
  for (int m = 0; m < moduleCount; ++m) {
    mods[m].name = m == 0 ? "boot" : "MOD" + std::to_string(m);
    for (int f = 0; f < filesPerModule; ++f) {
      std::vector<std::uint8_t> bytes(fileSize);
      // Each byte stays in 0..0x7F.
      for (std::size_t i = 0; i < fileSize; ++i) bytes[i] = static_cast<std::uint8_t>((seed * 31 + i * 7) & 0x7F);
      mods[m].files.push_back({"file" + std::to_string(f) + ".daz", std::move(bytes)});
      ++seed;
    }
  }
  return mods;
}

// Each block is preceded by two 28-byte headers and one more header ends the output; e.g. 0x1C0000
// bytes in 0x10000 blocks give 28 blocks, 57 headers, and 1596 bytes added. The last block may be
// short.
std::vector<std::uint8_t> WrapInMagicBlocks(const std::vector<std::uint8_t>& flat, std::size_t blockSize) {
  static const char kMagic[] = "bl_magic_word";
  auto header = [](std::vector<std::uint8_t>& out) {
    std::size_t at = out.size();
    out.resize(at + 28, 0);
    // 13 bytes: the text without its terminating zero, at offset 4 of the header.
    std::memcpy(out.data() + at + 4, kMagic, 13);
  };
  std::vector<std::uint8_t> out;
  for (std::size_t pos = 0; pos < flat.size(); pos += blockSize) {
    header(out);
    header(out);
    std::size_t n = std::min(blockSize, flat.size() - pos);
    out.insert(out.end(), flat.begin() + static_cast<std::ptrdiff_t>(pos),
               flat.begin() + static_cast<std::ptrdiff_t>(pos + n));
  }
  header(out);
  return out;
}

std::vector<int> DirectoryKinds() {
  std::vector<int> k;
  for (int t = 1; t <= 35; ++t) k.push_back(t);
  k.push_back(42);
  return k;
}

BuiltImage BuildTestImage(int kind, const std::vector<TestModule>& modules, const ImageOptions& options) {
  // Module 0's data gives mhwStart and its table gives fileTablePos, so it must exist and hold at
  // least one file.
  if (modules.empty() || modules[0].files.empty())
    throw std::logic_error("module 0 of a test image must hold files");
  const Layout l = LayoutOf(kind, options, modules.size());
  const std::uint32_t n = static_cast<std::uint32_t>(modules.size());
  BuiltImage img;
  img.kind = kind;
  img.modules = modules;
  std::vector<std::uint8_t>& b = img.flat;
  b.assign(l.size, 0xFF);
  Writer w(b, l.be);

  // Directory: count word, (marker), entries, count words.
  const std::uint32_t header = l.entriesBehindNqNq ? 8 : 4;
  const std::uint32_t entries = l.dirPos + header;
  // E.g. kind 2 with three modules: entries at 0x180004, counts at 0x180064, countsEnd at
  // 0x180070.
  const std::uint32_t counts = entries + l.entrySize * n;
  const std::uint32_t countsEnd = counts + 4 * n;
  std::uint32_t totalFiles = 0;
  for (const TestModule& m : modules) totalFiles += static_cast<std::uint32_t>(m.files.size());

  // Where the tables of the modules in the first area and the list go.
  std::uint32_t lowTables = 0, list = 0;
  switch (l.list) {
    case ListPlace::BehindRun: {
      lowTables = countsEnd;
      std::uint32_t lowFiles = 0;
      for (const TestModule& m : modules)
        if (!l.tablesBehindData && (!m.secondArea || kind == 12)) lowFiles += static_cast<std::uint32_t>(m.files.size());
      list = lowTables + 20 * (lowFiles + options.spareFileEntries);
      break;
    }
    case ListPlace::BehindCounts:
      list = countsEnd;
      lowTables = l.lowTablesPos ? l.lowTablesPos : list + 4 * n;
      break;
    case ListPlace::Fixed:
      lowTables = l.fixedTablesPos ? l.fixedTablesPos : countsEnd;
      list = l.fixedListPos;
      break;
    case ListPlace::AddFlash:
      list = countsEnd;
      lowTables = list + 4 * n;
      break;
  }
  const bool pioneerLowTables = l.list == ListPlace::BehindCounts && l.lowTablesPos != 0;
  std::uint32_t dataPos = l.dataPos;
  // When the tables sit at 16, the data is moved above them with 0x100 bytes to spare: 6 files
  // give Align4(16 + 120 + 0x100) = 0x188, so 0x1000 stays.
  if (pioneerLowTables) dataPos = std::max<std::uint32_t>(dataPos, Align4(lowTables + 20 * totalFiles + 0x100));

  // Place every module's bytes and table.
  std::vector<ModulePlace> place(n);
  std::uint32_t lowData = dataPos, tablePos = lowTables;
  // The second area starts 0x100 bytes behind whichever ends later, the list or the first area's
  // tables.
  std::uint32_t highPos = Align4(std::max<std::uint64_t>(list + 4 * n, lowTables + 20ull * totalFiles) + 0x100);
  if (kind == 12) highPos = 0x1000;  // kind 12: the second area lies below module 0's data
  // The 30-byte directories place their modules 2 bytes apart, the others 4.
  const auto alignModule = [&](std::uint32_t v) { return l.entrySize == 30 ? (v + 1) & ~1u : Align4(v); };
  for (std::uint32_t m = 0; m < n; ++m) {
    const TestModule& mod = modules[m];
    // Module 0 always stays in the first area.
    const bool second = mod.secondArea && m != 0;
    std::uint32_t& cursor = second ? highPos : lowData;
    place[m].data = cursor;
    for (std::size_t f = 0; f < mod.files.size(); ++f) {
      w.Bytes(cursor, mod.files[f].bytes);
      img.files.push_back({m, f, cursor});
      cursor += static_cast<std::uint32_t>(mod.files[f].bytes.size());
    }
    // Second-area runs always align to 4; 30-byte layouts align first-area runs to 2.
    cursor = second ? Align4(cursor) : alignModule(cursor);
    if (l.tablesBehindData) {
      place[m].table = cursor;
      cursor += 20 * static_cast<std::uint32_t>(mod.files.size());
    } else if (second && kind != 12) {
      place[m].table = cursor;
      // A second-area table sits behind its data, with 4 spare bytes before the next module.
      cursor = Align4(cursor + 20 * mod.files.size() + 4);
    } else {
      place[m].table = tablePos;
      tablePos += 20 * static_cast<std::uint32_t>(mod.files.size());
    }
    // After the loop, dataEnd is the aligned end of the last first-area module.
    if (!second) img.dataEnd = lowData;
  }
  // Layouts with their low tables at 16, and kind 12, are exempt from this check.
  if (lowData > l.dirPos && !pioneerLowTables && kind != 12)
    throw std::logic_error("test image files reach the directory");

  w.Word(l.dirPos, n);
  if (l.entriesBehindNqNq) w.Name(l.dirPos + 4, "NqNq", 4);
  for (std::uint32_t m = 0; m < n; ++m) {
    const std::uint32_t e = entries + l.entrySize * m;
    w.Zero(e, l.entrySize);
    w.Name(e, modules[m].name, l.nameLen);
    // E.g. kind 2 data at 0x1000 with base 0x7FE00000 is stored as 0x7FE01000.
    w.Word(e + l.addrOffset, static_cast<std::uint64_t>(place[m].data + l.addrBase));
    w.Word(counts + 4 * m, modules[m].files.size());
    w.Word(list + 4 * m, static_cast<std::uint64_t>(place[m].table + l.tableBase));
    for (std::size_t f = 0; f < modules[m].files.size(); ++f) {
      const std::uint32_t t = place[m].table + 20 * static_cast<std::uint32_t>(f);
      w.Name(t, modules[m].files[f].name, 12);
      std::uint32_t at = 0;
      // The file's offset comes from img.files and is stored relative to its module's data.
      for (const FilePlacement& p : img.files)
        if (p.module == m && p.file == f) at = p.offset;
      w.Word(t + 12, at - place[m].data);
      w.Word(t + 16, modules[m].files[f].bytes.size());
    }
  }
  // For kind 12 this lands at 0x110000, right in front of the directory at 0x110010.
  if (l.addFlashMarker) w.Name(l.dirPos - 16, "MODULE ADD.FLASH", 16);
  if (l.firstNameAtZero) w.Name(0, modules[0].name + std::string(1, '\0'), static_cast<std::uint32_t>(modules[0].name.size() + 1));
  if (options.ts6Marker) w.Name(0x40, "/TS6/", 5);
  // The four pointers are receiver addresses (base + offset) written at one fixed offset, 8 bytes
  // apart.
  if (kind == 5 || kind == 6) {
    // The code's pointers to the directory: module entries, count word,
    // table-address list and file-count words, 8 bytes apart.
    const std::uint64_t base = static_cast<std::uint64_t>(l.baseAddr);
    w.Word(kNokiaRootPointers, base + entries);
    w.Word(kNokiaRootPointers + 8, base + l.dirPos);
    w.Word(kNokiaRootPointers + 16, base + list);
    w.Word(kNokiaRootPointers + 24, base + counts);
  }

  img.dirPos = l.dirPos;
  img.baseAddr = static_cast<std::uint32_t>(l.baseAddr);
  img.mhwStart = place[0].data;
  img.fileTablePos = place[0].table;
  img.fileTableListPos = list;
  if (options.fonts || options.hdl)
    img.extras = fixtures::PlaceFontsAndHdl(b, kind, img.baseAddr, std::max({highPos, tablePos, list + 4 * n + 48}),
                                           options.fonts, options.hdl);
  // The checksums of the kinds that carry them cover the image, as in a
  // receiver's file.
  if (const FirmwareKind* k = FindFirmwareKind(kind); k && k->CrcTablePos != 0) {
    std::uint8_t out[kCrcOutSize];
    const bool nds = kind == 13 || kind == 14 || kind == 16 || kind == 17;
    if (nds && BuildNdsHeaderCrc(b.data(), b.size(), k->CrcBlockCount, out))
      std::memcpy(b.data() + kNdsHeaderCrcPos, out, 6);
    else if (!nds && BuildBlockCrcTable(b.data(), b.size(), k->CrcBlockCount, out))
      std::memcpy(b.data() + k->CrcTablePos, out, 4u * k->CrcBlockCount);
  }
  // Only kinds 34 and 35 with container set are wrapped; flat always keeps the unwrapped image.
  img.bytes = ((kind == 34 || kind == 35) && options.container) ? WrapInMagicBlocks(b, 0x10000) : b;
  return img;
}

}  // namespace vespera::testimage
