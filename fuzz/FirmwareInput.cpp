/*
 * Turns fuzz input into a firmware case. The first byte picks a kind from 1 to 47, and the second
 * holds flags for the loader and the choice of base. Unless the raw base is picked, a test image
 * built for that kind, base and variant is fetched from a size-bounded cache. The remaining input
 * bytes are read as edits placed relative to that image's anchors, the file offsets of its
 * interesting spots. The scratch-file helpers write and read the cases in a per-process folder and
 * abort the process on any I/O failure.
 */
#include "fuzz/FirmwareInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <list>
#include <memory>
#include <utility>

#include "firmware/image/FirmwareKinds.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/testing/TestPatchBuilder.h"

namespace vespera::fuzzing {

namespace {

using testimage::BuiltDump;
using testimage::BuiltImage;

// The values of flags & 3. kRaw uses the input bytes themselves as the file.
enum Base { kSample = 0, kSecondArea = 1, kFontsAndHdl = 2, kRaw = 3 };

// A built test image and the file offsets of its interesting spots.
struct BaseImage {
  std::vector<std::uint8_t> File;
  // Every builder below adds at least five anchors, so picking one modulo the count never divides
  // by zero.
  std::vector<std::uint32_t> Anchors;
};

// Adds the font table positions and the HDL signature spots, each only when the image has them.
void AddFontAnchors(const fixtures::ImageExtras& x, std::vector<std::uint32_t>& flat) {
  if (x.hasFonts) {
    const fixtures::FontTablePlacement& p = x.fontPlacement;
    flat.insert(flat.end(), {p.TablePos, p.GlyphSlotsPos, p.GlyphAreaStart, p.GlyphAreaEnd, p.End});
    flat.insert(flat.end(), p.HeaderPos.begin(), p.HeaderPos.end());
    flat.insert(flat.end(), p.WidthTablePos.begin(), p.WidthTablePos.end());
  }
  if (x.hasHdl) flat.insert(flat.end(), {x.hdlSignaturePos, x.hdlSignaturePos + 66, x.end});
}

BaseImage FromDirectoryImage(const BuiltImage& img) {
  std::vector<std::uint32_t> flat = {0, img.dirPos, img.fileTablePos, img.fileTableListPos, img.mhwStart,
                                     img.dataEnd};
  // At most the first eight files' offsets are added, which keeps the anchor list short.
  for (std::size_t i = 0; i < img.files.size() && i < 8; ++i) flat.push_back(img.files[i].offset);
  AddFontAnchors(img.extras, flat);
  // A container image is longer than its flat form, so a size difference marks one.
  const bool container = img.bytes.size() != img.flat.size();
  BaseImage b{img.bytes, {}};
  for (std::uint32_t at : flat) {
    // Past the "bl_magic_word" headers in front of each 64 KB block.
    if (container) at = at + at / 0x10000 * 56 + 56;
    b.Anchors.push_back(at);
  }
  return b;
}

constexpr std::uint32_t kSlot = 0x10000;

// True when the whole slot is 0xFF. flat must reach at least the end of slot + 1.
bool AllFill(const std::vector<std::uint8_t>& flat, std::uint32_t slot) {
  const auto from = flat.begin() + static_cast<std::ptrdiff_t>(slot) * kSlot;
  return std::all_of(from, from + kSlot, [](std::uint8_t b) { return b == 0xFF; });
}

// The main-area slots of a dump that are fill, as their neighbours are: a
// dump without their records loads to the same tree with the same areas
// (a free run still follows every used slot), in a file a fraction of the
// size. Slots 16..31 of kinds 37 and 38 stay: their records are the extra
// slots' too.
std::vector<std::uint32_t> FillSlots(int kind, const std::vector<std::uint8_t>& flat) {
  // Arg1 of the kind's entry is used as the number of main slots.
  const std::uint32_t main = FindFirmwareKind(kind)->Arg1;
  std::vector<bool> fill(main);
  for (std::uint32_t s = 0; s < main; ++s) fill[s] = AllFill(flat, s);
  std::vector<std::uint32_t> dropped;
  for (std::uint32_t s = 0; s < main; ++s) {
    const bool mirrored = (kind == 37 || kind == 38) && s >= 16 && s < 32;
    // A slot at either end counts its missing neighbour as fill. Example: with six slots, where
    // only slot 2 is used, slots 0, 4 and 5 are dropped; slots 1 and 3 stay because they border
    // slot 2.
    if (fill[s] && !mirrored && (s == 0 || fill[s - 1]) && (s + 1 == main || fill[s + 1])) dropped.push_back(s);
  }
  return dropped;
}

BaseImage FromDump(int kind, const BuiltDump& dump, const std::vector<std::uint32_t>& dropped, bool reversed) {
  std::vector<std::uint32_t> flat = {dump.dirPos, dump.fileTablePos, dump.mhwStart, dump.secondAreaData};
  AddFontAnchors(dump.extras, flat);
  BaseImage b{dump.bytes, {0, 4}};
  // Records of 8 header bytes and 64 KB: main slots, extra slots (kind 36
  // only), second-flash slots; reversed behind a stray record.
  const std::uint32_t main = FindFirmwareKind(kind)->Arg1;
  // Each record is 8 header bytes and one 64 KB slot; any shorter tail is not counted.
  const std::uint32_t records = static_cast<std::uint32_t>(dump.bytes.size() / (kSlot + 8));
  for (std::uint32_t at : flat) {
    const std::uint32_t slot = at / kSlot;
    // Dropped slots below this one have no record, so the record index moves back by their count.
    // Example: 0x35010 with slots 0 and 1 dropped gives index 1 and file offset 0x10008 + 8 +
    // 0x5010 = 0x15020.
    std::uint32_t index = slot - static_cast<std::uint32_t>(std::count_if(
                                     dropped.begin(), dropped.end(), [&](std::uint32_t d) { return d < slot; }));
    if (slot >= main && (kind == 37 || kind == 38)) index -= 16;
    // Index i becomes records - 1 - i; an index at or past the last record maps to 0.
    if (reversed) index = index + 1 < records ? records - 1 - index : 0;
    b.Anchors.push_back(index * (kSlot + 8) + 8 + at % kSlot);
  }
  return b;
}

BaseImage FromPatch(int kind, const std::vector<std::uint8_t>& file, bool wholeSonyFlash) {
  BaseImage b{file, {}};
  // From kind 46 on, each 64 KB unit has an 8-byte header in front, so anchors step by 0x10008 and
  // sit past the header.
  const std::uint32_t unit = kind >= 46 ? 0x10008 : 0x10000;
  const std::uint32_t head = kind >= 46 ? 8 : 0;
  const std::uint32_t start = wholeSonyFlash ? 0x170000 : 0;
  // The first five unit starts, taking the whole-flash start offset into account.
  for (std::uint32_t k = 0; k < 5; ++k) b.Anchors.push_back(start + k * unit + head);
  if (kind >= 46) b.Anchors.push_back(4);
  return b;
}

BaseImage Build(int kind, int base, bool variant) {
  auto modules = testimage::SampleModules();
  if (base == kSecondArea) modules[2].secondArea = true;
  // Kinds from 43 on are built as patch files, kinds 36 to 41 as dumps, and the rest as directory
  // images.
  if (kind >= 43) {
    std::vector<std::uint8_t> rcu = testimage::RcuFile(40);
    rcu.insert(rcu.begin(), {0x00, 0x20});
    testimage::PatchOptions o;
    o.reverseRecords = variant;
    // The whole-flash layout exists only for kind 45.
    o.wholeSonyFlash = kind == 45 && variant;
    const std::vector<testimage::PatchSection> sections = {{1, modules, {}}, {2, {}, rcu}, {3, modules, {}}};
    return FromPatch(kind, testimage::BuildTestPatch(kind, sections, o), o.wholeSonyFlash);
  }
  if (kind >= 36 && kind <= 41) {
    testimage::DumpOptions o;
    o.reverseRecords = variant;
    o.fonts = base == kFontsAndHdl;
    // Built once to find the fill slots in its flat form, then again without them; anchors come
    // from the second build.
    o.missingSlots = FillSlots(kind, testimage::BuildTestDump(kind, modules, o).flat);
    return FromDump(kind, testimage::BuildTestDump(kind, modules, o), o.missingSlots, variant);
  }
  testimage::ImageOptions o;
  o.fonts = base == kFontsAndHdl;
  o.hdl = base == kFontsAndHdl && kind == 5;
  // The variant flag means a different layout change for each kind.
  if (variant) {
    if (kind == 1) o.asscomLowDirectory = true;
    else if (kind == 32) o.nqnqMarker = true;
    else if (kind == 34 || kind == 35) o.container = false;
    else o.ts6Marker = true;
  }
  return FromDirectoryImage(testimage::BuildTestImage(kind, modules, o));
}

// The images made last, up to a total size: building one takes longer than
// loading it, and mutations move between kinds and bases all the time.
const BaseImage* CachedBase(int kind, int base, bool variant) {
  constexpr std::size_t kKeptBytes = 384u << 20;
  static std::list<std::pair<int, std::unique_ptr<BaseImage>>> cache;
  static std::size_t keptBytes = 0;
  // Unique for each kind, base and variant. Example: kind 5, base 2, variant set gives (20 + 2) *
  // 2 + 1 = 45.
  const int key = (kind * 4 + base) * 2 + (variant ? 1 : 0);
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == key) {
      // A hit moves to the front, so the back always holds the least recently used image.
      cache.splice(cache.begin(), cache, it);
      return cache.front().second.get();
    }
  }
  std::unique_ptr<BaseImage> made;
  try {
    made = std::make_unique<BaseImage>(Build(kind, base, variant));
  } catch (const std::exception&) {
    // A layout the builders do not make for this kind (fonts that do not fit).
    made = nullptr;
  }
  // A failed build falls back to the sample base, then to the non-variant sample, and finally to
  // nullptr. Failures are not stored.
  if (!made && base != kSample) return CachedBase(kind, kSample, variant);
  if (!made && variant) return CachedBase(kind, kSample, false);
  if (!made) return nullptr;
  keptBytes += made->File.size();
  cache.emplace_front(key, std::move(made));
  // Evicts from the back until under 384 MiB, but always keeps the newest image even when it alone
  // is larger.
  while (keptBytes > kKeptBytes && cache.size() > 1) {
    keptBytes -= cache.back().second->File.size();
    cache.pop_back();
  }
  return cache.front().second.get();
}

class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool Done() const { return at_ >= n_; }
  // Past the end it yields 0, so a truncated edit still decodes.
  std::uint8_t Byte() { return at_ < n_ ? p_[at_++] : 0; }
  std::int32_t Delta() {
    const std::uint16_t lo = Byte(), hi = Byte();
    // Little-endian signed 16 bits: bytes 0x10 0xFF give 0xFF10, that is -240.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
  }
  // Returns how many bytes were taken, fewer than want near the end; *from points where they
  // start.
  std::size_t Take(std::size_t want, const std::uint8_t** from) {
    *from = p_ + at_;
    const std::size_t n = std::min(want, n_ - at_);
    at_ += n;
    return n;
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

}  // namespace

bool DecodeFirmwareCase(const std::uint8_t* data, std::size_t size, FirmwareCase& c) {
  if (size < 2) return false;
  // Kind is always between 1 and 47.
  c.Kind = 1 + data[0] % 47;
  const std::uint8_t flags = data[1];
  c.DeleteOldData = (flags & 4) != 0;
  c.ParseHdl = (flags & 8) != 0;
  // Flag bits: 0-1 select the base, 2 DeleteOldData, 3 ParseHdl, 4 the variant.
  const int base = flags & 3;
  if (base == kRaw) {
    c.File.assign(data + 2, data + size);
    return true;
  }
  const BaseImage* img = CachedBase(c.Kind, base, (flags & 16) != 0);
  if (!img) return false;
  c.File.assign(img->File.begin(), img->File.end());
  Reader in(data + 2, size - 2);
  // Each edit is an op byte, a 16-bit delta and, for writes, a length and that many bytes.
  while (!in.Done()) {
    const std::uint8_t op = in.Byte();
    const std::uint32_t anchor = img->Anchors[(op & 0x7F) % img->Anchors.size()];
    const std::int64_t at = static_cast<std::int64_t>(anchor) + in.Delta();
    // With the high bit set, the edit cuts the file at that position; a position outside the file
    // is ignored.
    if (op & 0x80) {
      if (at >= 0 && static_cast<std::uint64_t>(at) < c.File.size()) c.File.resize(static_cast<std::size_t>(at));
      continue;
    }
    const std::uint8_t* bytes = nullptr;
    const std::size_t n = in.Take(in.Byte(), &bytes);
    // Bytes falling outside the file are skipped, so edits never grow it. Example: op 0x03, delta
    // 16, length 2 writes two bytes at anchor 3 plus 16 and plus 17.
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t pos = at + static_cast<std::int64_t>(i);
      if (pos >= 0 && static_cast<std::uint64_t>(pos) < c.File.size()) c.File[static_cast<std::size_t>(pos)] = bytes[i];
    }
  }
  return true;
}

const std::filesystem::path& ScratchFolder() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::filesystem::path* folder = [] {
    std::error_code ec;
    // /dev/shm keeps the scratch files in memory where it exists; the process id in the name keeps
    // parallel processes apart.
    std::filesystem::path root = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    auto* f = new std::filesystem::path(root / ("vespera-fuzz-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*f, ec);
    if (ec) {
      std::fprintf(stderr, "cannot make the scratch folder %s\n", f->string().c_str());
      std::abort();
    }
    // Removed when the process ends normally; a crash leaves it for the finding.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return f;
  }();
  return *folder;
}

void WriteScratchFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Written over the old file in place: the pages of the last image are reused.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  // pwrite may write less than asked, so the loop continues from where it stopped. A zero return
  // counts as failure, which ends the loop.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Without O_TRUNC, an older and longer file keeps its tail until this cuts it to the new size.
  ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::abort();
  }
}

void ReadScratchFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // The file's size at open time decides how many bytes are read; an empty file reads as an empty
  // vector.
  bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size >= 0;
  if (ok) bytes.resize(static_cast<std::size_t>(st.st_size));
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    // A zero return means the file ended early and counts as a failure.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  if (!ok) {
    std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
    std::abort();
  }
}

}  // namespace vespera::fuzzing
