// Shared steps of the image loaders: reading the file, finding the
// directory, building the tree with every read bounded by the image, and
// the old-data ranges that the option "Delete old data when saving" clears
// when the image is saved. Internal to the loaders.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages/MessageIds.h"
#include "firmware/image/TFirmware.h"

namespace vespera {
class TTreeNode;
}

namespace vespera::image_detail {

// Thrown when a walk would leave the image or the image fails its kind's
// tests: the load ends with "That file is not of the type you selected!",
// or with `message` where the loader knows better what is wrong.
struct BadImage {
  int message = kMsgNotThisType;
};

// Bounded reads of 32-bit numbers and fixed name fields over the image.
class ImageView {
 public:
  ImageView(const std::uint8_t* p, std::uint32_t len, bool bigEndian) : p_(p), len_(len), be_(bigEndian) {}
  std::uint32_t Word(std::uint64_t pos) const;
  std::string Name(std::uint64_t pos, std::uint32_t n) const;
  // Name, as a view into the image.
  std::string_view NameView(std::uint64_t pos, std::uint32_t n) const;
  bool Holds(std::uint64_t pos, std::uint64_t n) const { return pos <= len_ && n <= len_ - pos; }
  std::uint32_t Length() const { return len_; }
  bool BigEndian() const { return be_; }

 private:
  const std::uint8_t* p_;
  std::uint32_t len_;
  bool be_;
};

// Bytes of the flat image: ImageSize for the kinds that build one, else FileSize.
std::uint32_t ImageLen(const TFirmware& fw);
ImageView ViewOf(const TFirmware& fw, bool bigEndian);

// Reads FilePath into `into` (FileSize + 1 bytes, the last one zero), sets
// FileSize and FileName. Message `cannotOpenMessage` and false when it
// cannot be read. The bytes are read into the buffer the last image freed
// left behind (TakeImageBuffer) when there is one: an image after an image
// costs no zero-filling and no fresh pages.
bool ReadImageFile(TFirmware& fw, ImageBuffer& into, int cannotOpenMessage = kMsgCannotOpenImage);

// kMsgBadLength with the file's path and length; false.
bool RefuseLength(const TFirmware& fw);

// Keeps `buffer` (the larger of it and the one kept before) for the next
// ReadImageFile or saver's working copy.
void KeepImageBuffer(ImageBuffer&& buffer);
// The kept buffer (its old bytes still in it), or an empty one.
ImageBuffer TakeImageBuffer();

// ReadImageFile into Data, then the file must be exactly `size` bytes long
// (kMsgBadLength otherwise).
bool ReadImageOfSize(TFirmware& fw, std::uint32_t size);

// The offset of the first `text` (followed by a zero byte when `needNul`)
// at or after `from` in the image, -1 when there is none.
std::int64_t FindInImage(const TFirmware& fw, std::string_view text, std::uint64_t from, bool needNul);

// DirPos for the anchor "boot" searched from S, or (S = 0) for the image's
// own first name; -1 when not found or when DirPos would lie before the
// image. `headerSize` is the distance from DirPos to the first entry name.
std::int64_t FindDirectory(const TFirmware& fw, std::uint32_t S, std::uint32_t headerSize);
// FindDirectory, and in the same pass over the image the first `text` (no
// zero byte needed) from offset 0 on, as FindInImage finds it: -1 when
// there is none. An empty `text` is not searched.
struct DirectoryAndText {
  std::int64_t dirPos = -1;
  std::int64_t textPos = -1;
};
DirectoryAndText FindDirectoryAndText(const TFirmware& fw, std::uint32_t S, std::uint32_t headerSize,
                                      std::string_view text);

// Takes dirPos as DirPos; -1 (not found) shows kMsgNoDirectory and gives false.
bool FoundDirectory(TFirmware& fw, std::int64_t dirPos);

// The directory behind DirPos: the module-count word, `headerSize` bytes
// from DirPos the entries of `entrySize` bytes (DirEntryCount of them
// counted), then one file-count word per entry.
struct Directory {
  std::uint64_t entries;
  std::uint64_t counts;
  std::uint64_t countsEnd;
};
Directory ReadDirectory(TFirmware& fw, const ImageView& img, std::uint32_t headerSize, std::uint32_t entrySize);

// The run of file entries from f on, measured with or without the "NqNq"
// and fill-byte skips: where the file-table list starts. An entry the
// measure stops at that still reads as a file entry (a zero-padded name of
// printable characters that are not all name characters, such as "/x.paz",
// with offset and size inside the image) is taken into the run, so that
// one odd name does not move the list into the file entries.
std::uint32_t ListBehindRun(const TFirmware& fw, std::uint64_t f, bool withMarkers, bool bigEndian);

// Flash dumps and Strong patches: records of 65,544 bytes (4 bytes not read,
// a big-endian flash address, 64 KB of data). The offset in Raw of the first
// of the first `records` records whose address is `address` and whose
// address word lies inside the file; -1 when there is none.
constexpr std::uint32_t kFlashRecord = 0x10000 + 8;
std::int64_t FindFlashRecord(const TFirmware& fw, std::uint64_t records, std::uint32_t address);

// Adds the root, runs `body`, expands the root. A BadImage thrown by the
// body shows its message, removes the roots and gives false. File
// entries the body could not read (TFirmware::Unread) are told in one
// warning once the tree stands.
bool BuildTree(TFirmware& fw, const std::function<void(TTreeNode* root)>& body);

// Where the module entries, count words and file-table list lie.
struct DirLayout {
  bool bigEndian = false;
  std::uint64_t entries = 0;      // first module entry
  std::uint32_t entrySize = 32;   // E
  std::uint32_t nameLen = 12;
  std::uint32_t addrOffset = 12;  // the address word within an entry
  std::uint64_t countWords = 0;   // file-count word of module 0
  std::uint64_t list = 0;         // file-table address of module 0
  std::int64_t addrBias = 0;      // data offset = address - addrBias
  std::int64_t tableBias = 0;     // table offset = list word - tableBias
  // When set, data and table offsets are this mapping of the address words
  // (the biases are then not used).
  std::function<std::int64_t(std::uint32_t address)> mapAddress;
};

struct WalkedModule {
  std::int64_t dataOffset = 0;
  std::uint32_t fileCount = 0;
  std::int64_t tableOffset = 0;
  TTreeNode* node = nullptr;
};

struct WalkResult {
  std::vector<WalkedModule> modules;
  int modulesWithFiles = 0;   // modules whose file table was read
  // Sum of the file counts of modules i.. (i = 0 .. size), for area ends.
  std::uint64_t FilesFrom(std::size_t i) const;
};

// Called for every file node added, with the end of its bytes in the image.
using FileHook = std::function<void(const WalkedModule& m, std::uint64_t end)>;
using ModuleHook = std::function<void(const WalkedModule& m)>;

// Walks ModuleCount modules: a directory node per module, a file node per
// file entry whose bytes lie inside the image.
WalkResult WalkModules(TFirmware& fw, TTreeNode* root, const DirLayout& d, const FileHook& onFile = {},
                       const ModuleHook& onModuleDone = {});

// Index of the first module whose data lies above DirPos, -1 if none.
int FirstModuleAboveDir(const TFirmware& fw, const WalkResult& w);

// The second area of a module above the directory (`above`, from
// FirstModuleAboveDir): Mhw2Start at its data; Mhw2End behind the first
// table, from that module on, lying above Mhw2Start and below `tableLimit`:
// the table + 20 x the files of its module and all later ones, advanced
// over fill words. Mhw2End stays when there is no such table.
void SecondAreaAbove(TFirmware& fw, const WalkResult& w, int above,
                     std::int64_t tableLimit = std::numeric_limits<std::int64_t>::max());

// The free-run rule behind DirPos: Mhw2Start at the first 4-aligned offset
// from which n bytes are 0xFF, Mhw2End at the next word that is not fill.
// Nothing when no such run exists.
void SecondAreaFromFreeRun(TFirmware& fw, std::uint32_t n);

// `pos` advanced by SkipFillWords over the image.
std::uint32_t SkipFill(const TFirmware& fw, std::uint64_t pos);

// A value computed from counts, kept inside the image.
std::uint32_t ClampToImage(const TFirmware& fw, std::uint64_t v);

// Notes [start, end) as an old-data range (TFirmware::OldDataRanges) when
// end lies above start, except the directory's module entries, file-count
// words and table-address words: the savers write only the name and
// address of an entry, and its other bytes stay as the image has them.
void NoteOldData(TFirmware& fw, std::uint64_t start, std::uint64_t end);

// The first `text` at an offset above 0 that no old-data range touches
// (the load's "/TS6/" test with the option set); -1 when there is none or
// the first such text lies at offset 0.
std::int64_t FindOutsideOldData(const TFirmware& fw, std::string_view text);

}  // namespace vespera::image_detail
