// Shared steps of the image savers: the tree read as modules and files, the
// plan of where each module's data and file entries go, the check that the
// plan stays inside the image's areas before anything is written, the
// directory writer, the font and checksum steps, and the safe write of the
// result. Internal to the savers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "firmware/image/TFirmware.h"

namespace vespera::image_detail {

constexpr std::uint32_t kFileEntryBytes = 20;

struct SaveFile {
  std::string name;
  const std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
};

struct SaveModule {
  std::string name;
  std::vector<SaveFile> files;
  std::uint64_t bytes = 0;  // the files' sizes added up
  std::uint64_t FileCount() const { return files.size(); }
  std::uint64_t Aligned(std::uint32_t mask) const { return (bytes + mask) & ~std::uint64_t{mask}; }
};

// The modules of the image's root, in tree order; every child of a module is
// one of its files (a child without bytes counts with size 0).
struct SaveTree {
  std::vector<SaveModule> modules;
  std::uint64_t files = 0;
  std::uint64_t Total(std::uint32_t mask, std::size_t from = 0) const;
  std::uint64_t FilesFrom(std::size_t from) const;
};
SaveTree ReadSaveTree(const TFirmware& fw);

struct Range {
  std::uint64_t start = 0, end = 0;
  bool Holds(std::uint64_t pos, std::uint64_t n) const { return pos >= start && pos + n <= end; }
};

// Where one module goes: its data, its first file entry, the two address
// words that point at them, and the areas each must stay inside.
struct ModulePlace {
  std::uint64_t data = 0;
  std::uint64_t table = 0;
  std::uint32_t dataAddress = 0;
  std::uint32_t tableAddress = 0;
  Range dataArea, tableArea;
};

// Where the directory's words lie in the image.
struct DirectoryFormat {
  bool bigEndian = false;
  std::uint64_t countWord = 0;     // the module count
  std::uint32_t headerBytes = 4;   // count word and marker in front of the entries
  std::uint64_t entries = 0;       // module entry 0
  std::uint32_t entrySize = 32;
  std::uint32_t nameField = 12;
  std::uint32_t addressOffset = 12;
  std::uint64_t counts = 0;        // file-count word 0
  std::uint64_t list = 0;          // table-address word 0
};

// The directory of the loaded image: entries from DirPos + header, the
// file-count words behind DirEntryCount entries, the list at FileTableListPos.
DirectoryFormat LoadedDirectory(const TFirmware& fw, bool bigEndian, std::uint32_t entrySize);

// True when every module's data and file entries lie inside their areas and
// the image, the directory words inside the image, no two of these overlap,
// and none touches the checksum bytes of the kind.
bool PlanFits(const TFirmware& fw, const SaveTree& tree, const std::vector<ModulePlace>& places,
              const DirectoryFormat& dir, std::uint64_t imageLen);

// True (kMsgOverHeldArea shown, naming the part and where) when the plan
// would write the directory, a module's data or its file entries over a
// part of the image that no saver writes: the HDL procedure table and the
// procedures' code as the HDL branch measures it, the font table's headers,
// width tables, glyph slots and glyphs. Nothing may
// be written then.
bool RefuseOverHeldAreas(const TFirmware& fw, const SaveTree& tree, const std::vector<ModulePlace>& places,
                         const DirectoryFormat& dir);

// Writes the count word, then for each module its entry, count word,
// table-address word, file bytes and file entries. The plan must fit.
void WriteDirectoryAndFiles(std::span<std::uint8_t> image, const SaveTree& tree,
                            const std::vector<ModulePlace>& places, const DirectoryFormat& dir);

// With DeleteOldData, fills the image's old-data ranges (OldDataRanges)
// with 0xFF in the saver's working copy (`image`, a copy of Data), all but
// the parts of the image that no saver rebuilds (the HDL procedure table
// and code, the fonts) and the bytes changed since the load (those that
// read otherwise than in TFirmware::ImageAsOpened). Every saver
// starts from the image so cleared.
void ClearOldData(const TFirmware& fw, std::span<std::uint8_t> image);

void PutWord(std::span<std::uint8_t> image, std::uint64_t pos, std::uint32_t value, bool bigEndian);
// Fills [start, end) with `byte`, clamped to the image; nothing when end <= start.
void FillRange(std::span<std::uint8_t> image, std::uint64_t start, std::uint64_t end, std::uint8_t byte);

// The check that decides whether the fonts are written back.
enum class FontCheck {
  EachFontLE,        // "fudemi" must end at its header
  ContiguousLE,      // all fonts from font 0's first glyph below the glyph area end
  EachFontBE,        // "fudemi" and "eurost" must end at their headers
  ContiguousBE,      // as ContiguousLE, 32 characters fewer for "fudemi" and "eurost"
};
struct FontStep {
  FontCheck check;
  bool bigEndian;
  bool shortMessage;  // "The font characters are too big!" instead of naming the font
};

// The font step: skipped (the glyph area the image had is put back where
// the reader cleared it) when the external font files are in use or no
// fonts were read from the image; otherwise the check, and when it passes
// the font writer. False (message shown) when the fonts do not fit.
bool RunFontStep(TFirmware& fw, std::span<std::uint8_t> image, const FontStep& step);
// Puts the glyph area the font reader cleared back into `image`.
void RestoreGlyphArea(const TFirmware& fw, std::span<std::uint8_t> image);

// The block CRC table or the NDS header checksum, when the kind has one.
// Each entry (the NDS header's six bytes as one) keeps the bytes the file
// held only while neither those bytes nor the bytes it covers read
// otherwise than in the image as opened (TFirmware::ChecksumsAsOpened);
// otherwise the computed value is written.
void WriteChecksums(const TFirmware& fw, std::span<std::uint8_t> image);
// The first checksum of `again` (the written image, loaded) that is wrong
// but was right in the image loaded, as "checksum at 0xOFFSET: ..."; ""
// when there is none.
std::string ChecksumDifference(const TFirmware& fw, const TFirmware& again);

// What every saver checks of the tree first: each name fits its field in
// the image (module names 10 bytes in the 30-byte directory entries and the
// patch modules, else 12; file names 12), else kMsgNameTooLong naming it;
// and in the kinds whose loader finds the directory by its first module
// "boot", the first module is "boot", else kMsgBootFirst. False when the
// message was shown.
bool TreeFitsTheImage(const TFirmware& fw);

// Writes the first `length` bytes of `bytes` to SavePath through a temporary
// file and a rename; a failure is shown and gives false. A link at SavePath
// is followed (the file it leads to is written, the link stays). Before the
// temporary file replaces the target it is loaded again as the same kind
// and must give the tree being saved (names, sizes and bytes of every node
// under the root): otherwise kMsgSavedImageDiffers names the first
// difference, the target stays as it was and the result is false.
bool WriteSavedImage(const TFirmware& fw, std::span<const std::uint8_t> bytes, std::uint64_t length);

// The first difference between the tree of `fw` and the image at `written`
// loaded as the same kind ("" when they agree): a node's path and what
// differs, or the message that refused the load. `fonts` is the font table
// the image was saved with (nullptr: none was written).
std::string DifferenceOnReadBack(const TFirmware& fw, const std::filesystem::path& written, const TMHWFont* fonts);

// The refusals the families share. The Pioneer saver names the end of its
// second area (`secondAreaEnd`) on a last line of its own.
bool RefuseTooManyFiles();
bool RefuseNoFreeSpace(const std::string& secondAreaEnd = {});

}  // namespace vespera::image_detail
