#include "firmware/image/ImageWalk.h"
#include "firmware/image/FirmwareKinds.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/CountedWords.h"
#include "base/text/TextCodec.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::image_detail {

namespace {
constexpr std::uint32_t kFileEntrySize = 20;

std::string LastPathComponent(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

std::uint32_t ImageView::Word(std::uint64_t pos) const {
  if (!Holds(pos, 4)) throw BadImage{};
  const std::uint8_t* q = p_ + pos;
  const std::uint32_t le = std::uint32_t{q[0]} | std::uint32_t{q[1]} << 8 | std::uint32_t{q[2]} << 16 | std::uint32_t{q[3]} << 24;
  return be_ ? __builtin_bswap32(le) : le;
}

std::string ImageView::Name(std::uint64_t pos, std::uint32_t n) const { return std::string(NameView(pos, n)); }

std::string_view ImageView::NameView(std::uint64_t pos, std::uint32_t n) const {
  if (!Holds(pos, n)) throw BadImage{};
  return BytesToView(p_ + pos, static_cast<std::uint8_t>(n));
}

std::uint32_t ImageLen(const TFirmware& fw) {
  return std::min<std::uint32_t>(fw.ImageSize ? fw.ImageSize : fw.FileSize, fw.ImageLength());
}

ImageView ViewOf(const TFirmware& fw, bool bigEndian) {
  return ImageView(fw.Data.data(), ImageLen(fw), bigEndian);
}

namespace {

// The file descriptor of an open file, closed when it goes.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads `len` bytes from `fd` into `to`; false on a read error or a file that ends early.
bool ReadExactly(int fd, std::uint8_t* to, std::size_t len) {
  while (len > 0) {
    const ssize_t got = ::read(fd, to, len);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    len -= static_cast<std::size_t>(got);
  }
  return true;
}

// The buffer of the last image freed or saved in this process. It is never
// destroyed, so that an image freed while the program ends can still hand
// its buffer over; the lock keeps loads on other threads apart.
struct KeptBuffer {
  std::mutex lock;
  ImageBuffer bytes;
};

KeptBuffer& Kept() {
  static KeptBuffer* kept = new KeptBuffer;
  return *kept;
}

}  // namespace

void KeepImageBuffer(ImageBuffer&& buffer) {
  KeptBuffer& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  if (buffer.capacity() > kept.bytes.capacity()) std::swap(kept.bytes, buffer);
}

ImageBuffer TakeImageBuffer() {
  KeptBuffer& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  return std::exchange(kept.bytes, {});
}

bool ReadImageFile(TFirmware& fw, ImageBuffer& into, int cannotOpenMessage) {
  auto cannotOpen = [&](const std::string& reason) {
    ShowFileError(cannotOpenMessage, fw.FilePath, reason);
    return false;
  };
  // The file is read with one read into its buffer: no stream buffer of
  // our own between them. Opened without blocking, so that a pipe named
  // as the image is refused instead of waiting for a writer.
  const OpenFile file{::open(fw.FilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return cannotOpen(std::strerror(errno));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return cannotOpen(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return cannotOpen(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return cannotOpen("not a regular file");
  // No firmware kind comes near this; anything longer is not an image.
  constexpr off_t kLongest = 0x10000000;
  if (st.st_size > kLongest) {
    ShowFileError(kMsgBadLength, fw.FilePath, Counted(st.st_size, "byte", "bytes"));
    return false;
  }
  const auto len = static_cast<std::size_t>(st.st_size);
  // The kept buffer's old bytes are read over; only bytes beyond its length
  // are zero-filled by the resize.
  ImageBuffer bytes = TakeImageBuffer();
  bytes.resize(len + 1);
  errno = 0;
  if (!ReadExactly(file.fd, bytes.data(), len)) return cannotOpen(std::strerror(errno != 0 ? errno : EIO));
  bytes[len] = 0;
  into = std::move(bytes);
  fw.FileSize = static_cast<std::uint32_t>(len);
  fw.FileName = LastPathComponent(fw.FilePath);
  return true;
}

bool RefuseLength(const TFirmware& fw) {
  ShowFileError(kMsgBadLength, fw.FilePath, Counted(fw.FileSize, "byte", "bytes"));
  return false;
}

bool ReadImageOfSize(TFirmware& fw, std::uint32_t size) {
  if (!ReadImageFile(fw, fw.Data)) return false;
  return fw.FileSize == size || RefuseLength(fw);
}

std::int64_t FindInImage(const TFirmware& fw, std::string_view text, std::uint64_t from, bool needNul) {
  std::uint32_t len = ImageLen(fw);
  if (from >= len) return -1;
  std::int64_t hit = FindBytes(text, fw.Data.data() + from, static_cast<std::uint32_t>(len - from), needNul);
  return hit < 0 ? -1 : hit + static_cast<std::int64_t>(from);
}

std::int64_t FindDirectory(const TFirmware& fw, std::uint32_t S, std::uint32_t headerSize) {
  return FindDirectoryAndText(fw, S, headerSize, {}).dirPos;
}

DirectoryAndText FindDirectoryAndText(const TFirmware& fw, std::uint32_t S, std::uint32_t headerSize,
                                      std::string_view text) {
  const std::uint32_t len = ImageLen(fw);
  ByteSearch anchor, other;
  // The image's own first name: its zero-terminated text at offset 0, at most 12 characters.
  const std::string first =
      S == 0 ? BytesToStr(fw.Data.data(), static_cast<std::uint8_t>(std::min<std::uint32_t>(len, 12))) : "";
  anchor.pattern = S == 0 ? std::string_view(first) : std::string_view("boot");
  anchor.needNul = true;
  anchor.from = S == 0 ? static_cast<std::uint32_t>(first.size()) : S;
  other.pattern = text;
  FindBytesBoth(anchor, other, fw.Data.data(), len);
  DirectoryAndText found;
  found.textPos = other.hit;
  if (S == 0 && first.empty()) return found;
  if (anchor.hit >= static_cast<std::int64_t>(headerSize)) found.dirPos = anchor.hit - headerSize;
  return found;
}

bool FoundDirectory(TFirmware& fw, std::int64_t dirPos) {
  if (dirPos < 0) {
    ShowError(kMsgNoDirectory);
    return false;
  }
  fw.DirPos = static_cast<std::uint32_t>(dirPos);
  return true;
}

namespace {

// Little-endian directories: the file-count word of module 0 behind the
// last entry reads as a one-character name when the count is the code of a
// name character. An entry beyond the used ones is taken for that word when
// its first word is such a small number and its 12 bytes are no zero-padded
// name (a byte other than zero behind a zero, as the next count words give)
// or its address word does not point into the image (measured from module
// 0's address). The first such entry ends the entries.
std::uint32_t EntriesBeforeCountWords(const TFirmware& fw, const ImageView& img, std::uint64_t entries,
                                      std::uint32_t entrySize, std::uint32_t counted) {
  const std::uint8_t* p = fw.Data.data();
  const std::uint32_t len = img.Length();
  if (!img.Holds(entries + 12, 4)) return counted;
  const std::uint32_t address0 = img.Word(entries + 12);
  for (std::uint64_t k = fw.ModuleCount; k < counted; ++k) {
    const std::uint64_t e = entries + k * entrySize;
    if (!img.Holds(e, 16)) break;
    if (p[e] == 0 || p[e + 2] != 0 || p[e + 3] != 0) continue;
    bool padded = true, zeroSeen = false;
    for (int i = 0; i < 12; ++i) {
      if (p[e + i] == 0) zeroSeen = true;
      else if (zeroSeen) padded = false;
    }
    const std::uint32_t distance = img.Word(e + 12) - address0;
    const bool intoImage = distance < len || static_cast<std::uint32_t>(0u - distance) < len;
    if (!padded || !intoImage) return static_cast<std::uint32_t>(k);
  }
  return counted;
}

}  // namespace

Directory ReadDirectory(TFirmware& fw, const ImageView& img, std::uint32_t headerSize, std::uint32_t entrySize) {
  const std::uint32_t len = img.Length();
  fw.ModuleCount = img.Word(fw.DirPos);
  const std::uint64_t entries = static_cast<std::uint64_t>(fw.DirPos) + headerSize;
  if (entries > len) throw BadImage{};
  fw.DirEntryCount = TFirmware::CountDirEntries(fw.Data.data() + entries, static_cast<std::uint32_t>(len - entries),
                                                entrySize);
  if (!img.BigEndian()) fw.DirEntryCount = EntriesBeforeCountWords(fw, img, entries, entrySize, fw.DirEntryCount);
  Directory d;
  d.entries = entries;
  d.counts = entries + static_cast<std::uint64_t>(entrySize) * fw.DirEntryCount;
  d.countsEnd = d.counts + 4ull * fw.DirEntryCount;
  if (d.countsEnd > len) throw BadImage{};
  return d;
}

namespace {

// A 20-byte file entry at `pos` that the run's measure does not take (its
// name does not begin with four name characters): a name of printable
// characters padded with zeros, offset and size inside the image.
bool ReadsAsFileEntry(const TFirmware& fw, std::uint64_t pos, bool bigEndian) {
  const ImageView img = ViewOf(fw, bigEndian);
  if (!img.Holds(pos, kFileEntrySize)) return false;
  const std::uint8_t* name = fw.Data.data() + pos;
  if (std::all_of(name, name + 4, [](std::uint8_t c) { return TFirmware::IsNameChar(c) || c == 0xFF; })) return false;
  std::size_t n = 0;
  while (n < 12 && name[n] >= 0x20 && name[n] < 0x7F) ++n;
  if (n == 0 || std::any_of(name + n, name + 12, [](std::uint8_t c) { return c != 0; })) return false;
  return img.Word(pos + 12) < img.Length() && img.Word(pos + 16) < img.Length();
}

}  // namespace

std::uint32_t ListBehindRun(const TFirmware& fw, std::uint64_t f, bool withMarkers, bool bigEndian) {
  const std::uint32_t len = ImageLen(fw);
  auto measure = [&](std::uint64_t from) -> std::uint64_t {
    if (from >= len) return 0;
    const std::uint8_t* p = fw.Data.data() + from;
    const std::uint32_t rest = static_cast<std::uint32_t>(len - from);
    return withMarkers ? TFirmware::MeasureFileEntryRunEx(p, rest) : TFirmware::MeasureFileEntryRun(p, rest);
  };
  std::uint64_t pos = f + measure(f);
  while (ReadsAsFileEntry(fw, pos, bigEndian)) pos += kFileEntrySize + measure(pos + kFileEntrySize);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(pos, len));
}

std::int64_t FindFlashRecord(const TFirmware& fw, std::uint64_t records, std::uint32_t address) {
  const std::uint64_t len = std::min<std::uint64_t>(fw.FileSize, fw.Raw.size());
  for (std::uint64_t j = 0; j < records; ++j) {
    const std::uint64_t rec = static_cast<std::uint64_t>(kFlashRecord) * j;
    if (rec + 8 > len) break;
    if (BytesToIntBE(fw.Raw.data() + rec + 4, 4) == address) return static_cast<std::int64_t>(rec);
  }
  return -1;
}

namespace {

void NoteUnread(TFirmware& fw, std::string entry, std::uint64_t count = 1) {
  constexpr std::size_t kNamed = 12;
  fw.Unread.count += count;
  if (fw.Unread.first.size() < kNamed) fw.Unread.first.push_back(std::move(entry));
}

void TellUnread(const TFirmware& fw) {
  if (fw.Unread.count == 0) return;
  std::string text = Msg(kMsgUnreadEntries) + "\r\n" + std::to_string(fw.Unread.count) + ":";
  for (const std::string& e : fw.Unread.first) {
    text += ' ';
    text += NameForMessage(e);
  }
  if (fw.Unread.count > fw.Unread.first.size()) text += " ...";
  CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok, kMsgUnreadEntries, text);
}

}  // namespace

bool BuildTree(TFirmware& fw, const std::function<void(TTreeNode* root)>& body) {
  TTreeModel& tree = *fw.Tree;
  tree.Selected = nullptr;
  fw.Unread = {};
  TTreeNode* root = AddFileNode(nullptr, 0, fw.FileName, nullptr, tree);
  try {
    body(root);
  } catch (const BadImage& bad) {
    // Remove this image's root and an "HDL" root behind it.
    for (int i = tree.RootCount() - 1; i >= 0; --i) {
      TTreeNode* r = tree.Root(i);
      if (r == root || r->Text() == "HDL") DeleteSubtree(r);
    }
    ShowError(bad.message);
    return false;
  }
  root->Expanded = true;
  TellUnread(fw);
  return true;
}

std::uint64_t WalkResult::FilesFrom(std::size_t i) const {
  std::uint64_t sum = 0;
  for (std::size_t j = i; j < modules.size(); ++j) sum += modules[j].fileCount;
  return sum;
}

namespace {

// A 32-bit word of a file entry whose bytes are known to lie inside the image.
inline std::uint32_t EntryWord(const std::uint8_t* q, bool bigEndian) {
  const std::uint32_t le = std::uint32_t{q[0]} | std::uint32_t{q[1]} << 8 | std::uint32_t{q[2]} << 16 | std::uint32_t{q[3]} << 24;
  return bigEndian ? __builtin_bswap32(le) : le;
}

// The name of the file entry at `p`: its 12-byte name field up to its first
// zero byte (read for every file of an image; the first 16 of the entry's
// 20 bytes are read at once).
inline std::string_view EntryName(const std::uint8_t* p) {
  static_assert(kFileEntrySize >= 16);
  std::size_t n = 0;
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Bit 12 stands for the end of the field.
  const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) | 0x1000u;
  n = static_cast<std::size_t>(std::countr_zero(zeros));
#else
  while (n < 12 && p[n] != 0) ++n;
#endif
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

}  // namespace

// One module's file table as WalkModules reads it.
struct TableWalk {
  TFirmware& fw;
  const WalkedModule& mod;
  const std::string& moduleName;
  std::int64_t imageSize;
  std::uint64_t byteBudget;
  const FileHook& onFile;
};

// Adds the files of the `mod.fileCount` entries at `table`, all of which lie
// inside the image, to `files` in order (this runs for every file of an
// image); returns `bytesCopied` with their sizes added.
template <bool BigEndian>
std::uint64_t AddTableFiles(const TableWalk& w, const std::uint8_t* table, std::uint64_t bytesCopied,
                            ViewedFileAdder& files) {
  const std::uint8_t* const data = w.fw.Data.data();
  const bool hooked = static_cast<bool>(w.onFile);
  const std::uint8_t* const end = table + std::uint64_t{w.mod.fileCount} * kFileEntrySize;
  for (const std::uint8_t* fe = table; fe != end; fe += kFileEntrySize) {
    const std::int64_t start = w.mod.dataOffset + EntryWord(fe + 12, BigEndian);
    const std::int64_t len = EntryWord(fe + 16, BigEndian);
    const std::string_view fileName = EntryName(fe);
    // A file whose bytes end exactly at the end of the image is kept.
    if (start < 0 || start + len > w.imageSize) [[unlikely]] {
      NoteUnread(w.fw, w.moduleName + "/" + std::string(fileName));
      continue;
    }
    bytesCopied += static_cast<std::uint64_t>(len);
    if (bytesCopied > w.byteBudget) [[unlikely]]
      throw BadImage{};
    files.Add(data + start, static_cast<std::int32_t>(len), fileName);
    if (hooked) [[unlikely]] {
      // The hook may look at the file's node.
      files.Flush();
      w.onFile(w.mod, static_cast<std::uint64_t>(start + len));
    }
  }
  files.Flush();
  return bytesCopied;
}

WalkResult WalkModules(TFirmware& fw, TTreeNode* root, const DirLayout& d, const FileHook& onFile,
                       const ModuleHook& onModuleDone) {
  ImageView img = ViewOf(fw, d.bigEndian);
  const std::int64_t size = img.Length();
  // A module count of 0 never ends inside the image.
  if (fw.ModuleCount == 0) throw BadImage{};
  // Sound images hold every file entry and every file's bytes once; a
  // directory that walks far more than the image holds is not one.
  const std::uint64_t entryBudget = size / kFileEntrySize + 16;
  const std::uint64_t byteBudget = 4ull * static_cast<std::uint64_t>(size) + 0x100000;
  std::uint64_t entriesWalked = 0, bytesCopied = 0;

  // The walk would leave the image at its last module at the latest: refuse
  // such a directory before any node is added.
  const std::uint64_t mc = fw.ModuleCount;
  if (!img.Holds(d.entries, mc * d.entrySize) || !img.Holds(d.countWords, 4 * mc) || !img.Holds(d.list, 4 * mc))
    throw BadImage{};

  // The files view their bytes in Data (its byte behind the image's end
  // included): the tree keeps them once Data changes.
  fw.LendImageToTree();
  WalkResult w;
  for (std::uint64_t m = 0; m < mc; ++m) {
    std::uint64_t entry = d.entries + m * d.entrySize;
    WalkedModule mod;
    std::string name = img.Name(entry, d.nameLen);
    const std::uint32_t address = img.Word(entry + d.addrOffset);
    mod.fileCount = img.Word(d.countWords + 4 * m);
    const std::uint32_t table = img.Word(d.list + 4 * m);
    mod.dataOffset = d.mapAddress ? d.mapAddress(address) : static_cast<std::int64_t>(address) - d.addrBias;
    mod.tableOffset = d.mapAddress ? d.mapAddress(table) : static_cast<std::int64_t>(table) - d.tableBias;
    mod.node = AddFileNode(nullptr, 0, name, root, *fw.Tree);
    const bool tableInside = mod.tableOffset >= 0 && mod.tableOffset < size;
    if (!tableInside && mod.fileCount != 0) {
      // The module's entries can not be read at all.
      NoteUnread(fw, name + "/#0", mod.fileCount);
      for (std::uint32_t k = 1; k < mod.fileCount && fw.Unread.first.size() < 12; ++k)
        fw.Unread.first.push_back(name + "/#" + std::to_string(k));
    }
    if (tableInside && mod.fileCount != 0) {
      ++w.modulesWithFiles;
      entriesWalked += mod.fileCount;
      if (entriesWalked > entryBudget) throw BadImage{};
      if (!img.Holds(static_cast<std::uint64_t>(mod.tableOffset), kFileEntrySize * std::uint64_t{mod.fileCount}))
        throw BadImage{};
      fw.Tree->ReserveChildren(mod.node, mod.fileCount);
      // The whole table lies inside the image (checked above): its entries
      // are read without a check of their own.
      const std::uint8_t* table = fw.Data.data() + mod.tableOffset;
      ViewedFileAdder files(mod.node, *fw.Tree);
      const TableWalk walk{fw, mod, name, size, byteBudget, onFile};
      bytesCopied = d.bigEndian ? AddTableFiles<true>(walk, table, bytesCopied, files)
                                : AddTableFiles<false>(walk, table, bytesCopied, files);
    }
    w.modules.push_back(mod);
    if (onModuleDone) onModuleDone(mod);
  }
  return w;
}

int FirstModuleAboveDir(const TFirmware& fw, const WalkResult& w) {
  for (std::size_t i = 0; i < w.modules.size(); ++i)
    if (w.modules[i].dataOffset > static_cast<std::int64_t>(fw.DirPos)) return static_cast<int>(i);
  return -1;
}

void SecondAreaAbove(TFirmware& fw, const WalkResult& w, int above, std::int64_t tableLimit) {
  const std::size_t first = static_cast<std::size_t>(above);
  fw.Mhw2Start = static_cast<std::uint32_t>(w.modules[first].dataOffset);
  for (std::size_t j = first; j < w.modules.size(); ++j) {
    const std::int64_t t = w.modules[j].tableOffset;
    if (t > static_cast<std::int64_t>(fw.Mhw2Start) && t < tableLimit) {
      fw.Mhw2End = SkipFill(fw, static_cast<std::uint64_t>(t) + 20 * w.FilesFrom(j));
      return;
    }
  }
}

std::uint32_t SkipFill(const TFirmware& fw, std::uint64_t pos) {
  std::uint32_t len = ImageLen(fw);
  if (pos > len) return ClampToImage(fw, pos);
  return TFirmware::SkipFillWords(fw.Data.data(), static_cast<std::uint32_t>(pos), len);
}

void SecondAreaFromFreeRun(TFirmware& fw, std::uint32_t n) {
  std::uint32_t len = ImageLen(fw);
  if (fw.DirPos >= len) return;
  std::uint32_t run = TFirmware::FindFreeRun(fw.Data.data() + fw.DirPos, len - fw.DirPos, n);
  if (run == 0) return;
  fw.Mhw2Start = fw.DirPos + run;
  fw.Mhw2End = SkipFill(fw, fw.Mhw2Start);
}

std::uint32_t ClampToImage(const TFirmware& fw, std::uint64_t v) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, ImageLen(fw)));
}

namespace {

// The bytes of one module entry in the kind's directory.
std::uint64_t ModuleEntrySize(const TFirmware& fw) {
  const FirmwareKind* kind = FindFirmwareKind(fw.FwType);
  if (!kind) return 32;
  switch (kind->Loader) {
    case LoaderFamily::LE16:
    case LoaderFamily::PhilipsNds: return 16;
    case LoaderFamily::Philips30:
    case LoaderFamily::Thomson:
    case LoaderFamily::SonyTs: return 30;
    default: return 32;
  }
}

void NoteOldPart(TFirmware& fw, std::uint64_t start, std::uint64_t end) {
  end = std::min<std::uint64_t>(end, ImageLen(fw));
  if (end <= start) return;
  fw.OldDataRanges.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
}

}  // namespace

void NoteOldData(TFirmware& fw, std::uint64_t start, std::uint64_t end) {
  const std::uint64_t q = fw.DirEntryCount;
  const std::uint64_t dirStart = fw.DirPos;
  const std::uint64_t dirEnd = dirStart + fw.DirHeaderSize + (ModuleEntrySize(fw) + 4) * q;
  const std::uint64_t listStart = fw.FileTableListPos, listEnd = listStart + 4 * q;
  // The range in pieces around the directory and the list.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> kept{{dirStart, dirEnd}, {listStart, listEnd}};
  std::sort(kept.begin(), kept.end());
  std::uint64_t from = start;
  for (const auto& [keptStart, keptEnd] : kept) {
    if (keptEnd <= from || keptStart >= end) continue;
    NoteOldPart(fw, from, std::min(keptStart, end));
    from = std::max(from, keptEnd);
  }
  if (from < end) NoteOldPart(fw, from, end);
}

std::int64_t FindOutsideOldData(const TFirmware& fw, std::string_view text) {
  auto touched = [&](std::uint64_t at) {
    return std::any_of(fw.OldDataRanges.begin(), fw.OldDataRanges.end(),
                       [&](const TFirmware::ByteRange& r) { return at < r.End && r.Start < at + text.size(); });
  };
  std::int64_t hit = FindInImage(fw, text, 0, false);
  while (hit >= 0 && touched(static_cast<std::uint64_t>(hit)))
    hit = FindInImage(fw, text, static_cast<std::uint64_t>(hit) + 1, false);
  return hit > 0 ? hit : -1;
}

}  // namespace vespera::image_detail
