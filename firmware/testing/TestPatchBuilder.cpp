/*
 * Builds patch files for the tests without the program's own writer. Each section becomes a 64 KB
 * block holding either raw bytes or a module area laid out by ModuleSectionBytes. BuildTestPatch
 * then either places these blocks at 64 KB steps in a file filled with 0xFF, or, for kinds 46 and
 * 47, puts each one behind an 8-byte record header carrying its address. RcuFile and
 * TwoPatchModules supply section contents.
 */
#include "firmware/testing/TestPatchBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/TFirmware.h"

namespace vespera::testimage {

namespace {

// Every section body is exactly this size. In kinds 43 to 45, section n starts at start plus n
// times it.
constexpr std::size_t kSection = 0x10000;

// Writes the low n bytes of v at b[at], big-endian when be is set and little-endian otherwise. The
// caller keeps at + n inside b.
void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int n, bool be) {
  if (be)
    TFirmware::WriteBE(b.data() + at, v, n);
  else
    IntToBytesLE(b.data() + at, v, static_cast<std::uint8_t>(n));
}

void PutName(std::vector<std::uint8_t>& b, std::size_t at, const std::string& s, std::size_t n) {
  StrToFixedBytes(std::span<std::uint8_t>(b), at, s, static_cast<std::uint32_t>(n));
}

// Raw bytes win when present, so a section given both uses only raw. Content over 64 KB throws,
// and shorter content is padded with zeros to the full 64 KB.
std::vector<std::uint8_t> SectionBytes(const PatchSection& s, bool be) {
  std::vector<std::uint8_t> b = s.raw.empty() ? ModuleSectionBytes(s.modules, be) : s.raw;
  if (b.size() > kSection) throw std::logic_error("test patch section larger than 64 KB");
  b.resize(kSection, 0);
  return b;
}

}  // namespace

std::vector<std::uint8_t> ModuleSectionBytes(const std::vector<TestModule>& modules, bool be) {
  std::vector<std::uint8_t> b(kSection, 0);
  // Module blocks start at 32, which leaves the front for the 16-bit offset table written at 2*m.
  std::size_t next = 32;
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const TestModule& mod = modules[m];
    std::size_t n = mod.files.size(), data = 0;
    for (const TestFile& f : mod.files) data += f.bytes.size();
    // The entry table plus the file bytes, rounded up to 4. Two files of 200 and 77 bytes give 40
    // + 277 = 317, so d is 320 and the block takes 16 + 320 = 336 bytes.
    const std::size_t d = (20 * n + data + 3) & ~std::size_t{3};
    if (next + 16 + d > kSection) throw std::logic_error("test patch modules do not fit 64 KB");
    Put(b, 2 * m, static_cast<std::uint32_t>(next), 2, be);
    PutName(b, next, mod.name, 10);
    // The length and the file offsets count from the count word at next + 12, which is why both
    // add 4. The length covers the count word plus d, and an offset of 20n + before + 4 from there
    // lands on next + 16 + 20n + before.
    Put(b, next + 10, static_cast<std::uint32_t>(d + 4), 2, be);
    Put(b, next + 12, static_cast<std::uint32_t>(n), 4, be);
    std::size_t before = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t e = next + 16 + 20 * k;
      PutName(b, e, mod.files[k].name, 12);
      Put(b, e + 12, static_cast<std::uint32_t>(20 * n + before + 4), 4, be);
      Put(b, e + 16, static_cast<std::uint32_t>(mod.files[k].bytes.size()), 4, be);
      std::copy(mod.files[k].bytes.begin(), mod.files[k].bytes.end(),
                b.begin() + static_cast<std::ptrdiff_t>(next + 16 + 20 * n + before));
      before += mod.files[k].bytes.size();
    }
    next += 16 + d;
  }
  return b;
}

std::vector<std::uint8_t> RcuFile(std::size_t filler) {
  // Eight header bytes, then `filler` letters cycling a to z, then "patch.dbg" and a zero byte, so
  // the file is filler + 18 bytes long.
  std::vector<std::uint8_t> b = {'R', 'C', 'U', ' ', 'u', 'c', 'r', 0};
  for (std::size_t i = 0; i < filler; ++i) b.push_back(static_cast<std::uint8_t>('a' + i % 26));
  for (char c : std::string("patch.dbg")) b.push_back(static_cast<std::uint8_t>(c));
  b.push_back(0);
  return b;
}

std::vector<std::uint8_t> BuildTestPatch(int kind, const std::vector<PatchSection>& sections,
                                         const PatchOptions& o) {
  // Kinds 45 and up store numbers big-endian; the records of kinds 46 and 47 use big-endian
  // whatever this says.
  const bool be = kind >= 45;
  if (kind == 46 || kind == 47) {
    const std::uint32_t base = kind == 46 ? 0x9FC90000 : 0x940F0000;
    std::vector<std::vector<std::uint8_t>> records;
    for (const PatchSection& s : sections) {
      std::vector<std::uint8_t> r(8, 0xAB);
      // Each record is 8 bytes (0xAB filler with a big-endian address at 4) followed by the 64 KB
      // section. For kind 46, section 2 gets 0x9FC90000 + 0x20000000 + 0x20000 = 0xBFCB0000.
      Put(r, 4, base + 0x20000000 + 0x10000 * s.number, 4, true);
      std::vector<std::uint8_t> body = SectionBytes(s, true);
      r.insert(r.end(), body.begin(), body.end());
      records.push_back(std::move(r));
    }
    if (o.reverseRecords) {
      std::reverse(records.begin(), records.end());
      // The stray record is as long as a real one, filled with 0x11, and its address 0x12345678
      // has nonzero low 16 bits, so it fits no section's address.
      std::vector<std::uint8_t> stray(8 + kSection, 0x11);
      Put(stray, 4, 0x12345678, 4, true);
      records.insert(records.begin(), stray);
    }
    std::vector<std::uint8_t> file;
    for (const auto& r : records) file.insert(file.end(), r.begin(), r.end());
    return file;
  }
  std::size_t start = 0, size = o.fileSize;
  if (kind == 43) {
    if (!size) size = 0x200000;
  } else if (kind == 45 && o.wholeSonyFlash) {
    start = 0x170000;
    size = 0x1F0000;
  } else if (!size) {
    std::uint32_t highest = 0;
    for (const PatchSection& s : sections) highest = std::max(highest, s.number);
    // Enough room for the highest section number: sections 0 and 3 give 0x40000 bytes, and an
    // empty list gives one 64 KB section of 0xFF.
    size = kSection * (highest + 1);
  }
  std::vector<std::uint8_t> file(size, 0xFF);
  for (const PatchSection& s : sections) {
    const std::size_t at = start + kSection * s.number;
    if (at + kSection > file.size()) throw std::logic_error("test patch section outside the file");
    std::vector<std::uint8_t> body = SectionBytes(s, be);
    std::copy(body.begin(), body.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return file;
}

std::vector<TestModule> TwoPatchModules() {
  std::vector<TestModule> m(2);
  m[0].name = "CODE";
  m[0].files = {{"a.cpz", PackedObject(11, 200)}, {"b.paz", PackedObject(12, 77)}};
  m[1].name = "LOGOS";
  m[1].files = {{"logo.imz", PackedObject(13, 500)}};
  return m;
}

}  // namespace vespera::testimage
