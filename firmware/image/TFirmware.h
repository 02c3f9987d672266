// The opened receiver firmware image: the whole file in memory, the kind the
// user picked, the receiver address of the image, the bounds of the areas
// that hold the MHW files, the directory position and the CRC settings.
//
// Constructing a TFirmware runs the loader of the kind's family, which fills
// the workspace tree with the modules and files of the image. `Loaded` holds
// the result. Fields are public: the main window, the font table, the HDL
// table and the editors read and change them directly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/image/ImageBuffer.h"

namespace vespera {

class TMHWFont;
class TTreeModel;
class TTreeNode;

class TFirmware {
 public:
  // An empty instance (FwType 0): nothing loaded, no tree.
  TFirmware() = default;
  // Loads `FileName` as kind `FwType` (1..47) into `Tree`, which the caller
  // has emptied. `ParseHdl` adds the "HDL" branch after a Nokia load.
  // `DeleteOldData` is the main window's option "Delete old data when
  // saving" as it stands at the load: the load changes no byte of Data
  // either way (the option clears old data when the image is saved), but
  // the text "/TS6/" that tells the kinds of the LE32 family apart does not
  // count inside the old-data ranges when it is set.
  TFirmware(const std::string& FileName, int FwType, TTreeModel& Tree, bool ParseHdl,
            bool DeleteOldData = false);
  TFirmware(const TFirmware&) = delete;
  TFirmware& operator=(const TFirmware&) = delete;
  // Keeps the image's buffer for the next load (see
  // image_detail::ReadImageFile).
  ~TFirmware();

  std::int32_t CrcTablePos = 0;     // image offset of the checksum bytes; 0 = none
  std::uint8_t CrcBlockCount = 0;   // CRC entries written there
  // The flat image, FileSize (plain images) or ImageSize (chunked dumps)
  // bytes followed by one zero byte. After a Strong patch load the sections
  // live in the nodes only: Data then holds just that zero byte. Its first
  // byte lies on a 64-byte boundary (ImageBuffer).
  ImageBuffer Data;
  // The file as read, for container kinds whose file is not the flat image;
  // empty otherwise.
  ImageBuffer Raw;
  bool Loaded = false;
  std::uint8_t FwType = 0;
  std::uint8_t MainBlocks = 0;      // 64 KB blocks of the main flash (chunked dumps)
  std::uint8_t SecondBlocks = 0;    // 64 KB blocks of the second flash (chunked dumps)
  std::uint32_t BaseAddr = 0;       // receiver address of image byte 0
  std::uint32_t BaseAddr2 = 0;      // second flash of a chunked dump / second table base
  std::uint32_t FileSize = 0;       // length of the file as read
  std::uint32_t ImageSize = 0;      // flat image built from a chunked dump or Strong patch
  std::uint32_t MhwStart = 0;       // first MHW file area
  std::uint32_t Mhw2Start = 0;      // second file area; 0 = none
  std::uint32_t DirEntryCount = 0;  // module entries counted in the directory
  std::uint32_t ModuleCount = 0;    // the directory's module-count word
  std::uint32_t HdlCount = 0;       // HDL procedure entries
  std::uint32_t FileTablePos = 0;   // first file table
  std::uint32_t ModuleEntryBytes = 0;  // block of 16-byte module entries
  std::uint32_t FileTableListPos = 0;  // list of file-table addresses
  std::uint32_t DirPos = 0;            // the directory's module-count word
  std::uint32_t HdlTablePos = 0;       // HDL procedure table
  std::uint32_t Mhw2End = 0;
  std::uint32_t MhwEnd = 0;
  std::uint32_t FileTableEnd = 0;
  std::string FileName;             // file name without folder: the root node's text
  std::string FilePath;             // the full path given to the constructor
  TTreeModel* Tree = nullptr;
  std::uint8_t DirHeaderSize = 4;   // 8 when "NqNq" precedes the directory
  bool HasFonts = true;
  bool IsPatch = false;
  std::string SaveFilter;           // the save dialog's filter for this kind
  // The option "Delete old data when saving" as it stands when the image is
  // saved (the caller sets it before Save): the save fills OldDataRanges
  // with 0xFF, and the savers that clear areas of their own do so.
  bool DeleteOldData = false;
  // The old-data ranges of the image as the load found them, flat-image
  // offsets [Start, End): the areas the savers rebuild from the tree (data
  // areas, file tables, free runs), less the directory's words. Data keeps
  // the file's bytes there; only a save with DeleteOldData clears them, and
  // only the bytes that still read as in the image as opened
  // (ImageAsOpened): a change made to the whole image since (the hex
  // window, the proc_ tool) is not old data.
  struct ByteRange {
    std::uint32_t Start = 0;
    std::uint32_t End = 0;
  };
  std::vector<ByteRange> OldDataRanges;
  // A Strong 8000 dump lacks some of its second-flash blocks: its fonts must
  // come from the external font files (the main window checks that option
  // and disables the font editor).
  bool ForceExternalFonts = false;
  // The main window's "use external files" option as it stands when the
  // image is saved: the savers then leave the image's fonts as they were.
  bool UseExternalFonts = false;
  // The glyph area as the image held it before the font reader cleared it
  // (kinds whose fonts are re-laid on saving): what a save that does not
  // write the fonts puts back. Empty when nothing was cleared.
  std::uint32_t GlyphAreaPos = 0;
  std::vector<std::uint8_t> GlyphAreaAsRead;
  // File entries the loader could not read (bytes outside the image, or a
  // module's file table outside it): how many, and the first of them as
  // "module/name" ("module/#k" for the k-th entry of an unreadable table).
  // The load tells them once; the tree and a save leave them out.
  struct UnreadEntries {
    std::uint64_t count = 0;
    std::vector<std::string> first;
  };
  UnreadEntries Unread;
  // Counts the changes of the whole image: a successful save, a run of the
  // proc_ tool and a store of the whole-image hex window each add one. A
  // window that holds a copy of the image stores it back only while the
  // count is the one it opened with.
  std::uint64_t Generation = 0;

  // The files an image load adds view their bytes in Data instead of
  // copying them (NodeBytes); the tree keeps those bytes alive. Data's
  // buffer is lent to the tree until Data changes or goes: whatever writes
  // Data, replaces or resizes it calls OwnImageBytes first, which leaves the
  // lent buffer with the tree and gives Data a copy of its own. The first
  // call also keeps the bytes as opened (ImageAsOpened): the lent buffer
  // itself, or a copy of Data when the tree has let go of the files. The
  // destructor gives the buffer up without a copy.
  void OwnImageBytes();
  // Called by a load before its files view Data: the tree keeps the buffer
  // from now on when Data changes or goes.
  void LendImageToTree();

  // The image as a byte range: Data without its trailing zero byte.
  const std::uint8_t* ImageBytes() const { return Data.data(); }
  std::uint32_t ImageLength() const { return static_cast<std::uint32_t>(Data.empty() ? 0 : Data.size() - 1); }

  // The image as the load left it, without its trailing zero byte: Data
  // itself until the first change (OwnImageBytes), from then on the bytes
  // Data held before it, kept without a copy while the tree still views
  // them. What a save compares against to tell what changed.
  std::span<const std::uint8_t> ImageAsOpened() const;

  // The kind's checksums in the image as opened (both empty when the kind
  // has none or the image is too short for them): computed over it
  // (`computed`) and the bytes it held in their place (`held`). Worked out
  // at the first call, which only a save makes, so that a load does not pay
  // for them. A save keeps a checksum's bytes only while neither they nor
  // what it covers changed; the check of the written file refuses a
  // checksum that is wrong but was right here.
  struct ChecksumNote {
    std::vector<std::uint8_t> computed;
    std::vector<std::uint8_t> held;
  };
  const ChecksumNote& ChecksumsAsOpened() const;

  // The default extension of the save dialog: the last three characters of SaveFilter.
  std::string SaveExtension() const;

  // The file the savers write: the save dialog's file name, which the caller
  // prepares (the opened file for Save) and Save(true) asks for.
  std::string SavePath;
  // Writes the image to SavePath with the saver of the kind's family.
  // AskName shows the save dialog first (filter SaveFilter, default
  // extension SaveExtension()); a cancelled dialog or an empty name gives
  // false. Kinds outside 1..47 save nothing and give true; otherwise the
  // saver's result, patch kinds included.
  // `Fonts` is the image's font table as the open command made it (the font
  // editor's changes in it): the savers write its fonts back, unless
  // UseExternalFonts, and their writers update its glyph places. nullptr
  // when there is none: the image's fonts then stay as they are. The
  // savers read no other font table.
  bool Save(bool AskName, TMHWFont* Fonts);
  // The font table of the save that runs (Save's `Fonts`); nullptr outside a save.
  TMHWFont* SaveFonts() const { return saveFonts_; }

  // Reads the HDL procedure table whose signature is found at or after
  // StartPos and adds the "HDL" branch (defined with the HDL table).
  bool LoadHdlTable(std::uint32_t StartPos);

  // ---- Scanners and byte-order helpers shared by the loaders. ----
  // Each works on the Len bytes at P and never reads past them; a byte at or
  // behind Len reads as zero (every image buffer is followed by a zero byte).
  static std::uint32_t ReadLE(const std::uint8_t* P, int N);
  static void WriteBE(std::uint8_t* Buf, std::uint32_t Value, int N);
  static void WriteName(std::uint8_t* Dst, const std::string& S, std::uint32_t N);
  static bool IsNameChar(std::uint8_t c);
  static bool IsValidName12(const std::uint8_t* P, std::uint32_t Len);
  static std::uint32_t MeasureFileEntryRun(const std::uint8_t* P, std::uint32_t Len);
  static std::uint32_t MeasureEntryRun(const std::uint8_t* P, std::uint32_t Len);
  static std::uint32_t MeasureFileEntryRunEx(const std::uint8_t* P, std::uint32_t Len);
  static std::uint32_t SkipFillWords(const std::uint8_t* P, std::uint32_t Pos, std::uint32_t Len);
  static std::uint32_t FindFreeRun(const std::uint8_t* P, std::uint32_t Count, std::uint32_t N);
  static std::uint32_t CountByAddress(const std::uint8_t* P, std::uint32_t Len, std::uint32_t Bound,
                                      std::uint32_t Stride, bool Above);
  static std::uint32_t CountDirEntries(const std::uint8_t* P, std::uint32_t Len, std::uint32_t Stride);
  // Serialise a module directory node into a module block (patch sections):
  // Dst receives the whole block including its zero padding; the result is
  // the block's length.
  static std::uint32_t BuildModuleLE(const TTreeNode* Node, std::vector<std::uint8_t>& Dst);
  static std::uint32_t BuildModuleBE(const TTreeNode* Node, std::vector<std::uint8_t>& Dst);

  // ---- Loaders, one per family of image layouts. ----
  bool LoadLE32(std::uint32_t S);
  bool LoadLE16(std::uint32_t Size, std::uint32_t S);
  bool LoadNokia(std::uint32_t S, bool ParseHdl);
  bool LoadPhilips30(std::uint32_t Size, std::uint32_t S);
  bool LoadThomson(std::uint32_t S);
  bool LoadAsscom();
  bool LoadPhilipsNds(std::uint32_t Size, std::uint32_t S);
  bool LoadModuleAddFlash(std::uint32_t Size, std::uint32_t S);
  bool LoadPioneer(std::uint32_t S);
  bool LoadSonyTs1a();
  bool LoadSonyTs3(std::uint32_t S);
  bool LoadSonyTs();
  // Families that come with the chunked flash dumps and the patch files.
  bool LoadStrongDump(std::uint32_t MainBlocks, std::uint32_t SecondBlocks, std::uint32_t S);
  bool LoadStrongNdsDump(std::uint32_t MainBlocks, std::uint32_t SecondBlocks, std::uint32_t S);
  bool LoadPhilipsPatch();
  bool LoadPioneerPatch();
  bool LoadSonyPatch();
  bool LoadStrongPatch();

  // ---- Savers, one per family; each writes SavePath and tells whether it did. ----
  // Every saver rebuilds the image from Data and the tree, checks that the
  // tree fits the image's areas before writing anything (a refusal shows the
  // family's message and returns false), and writes FileSize bytes through a
  // temporary file beside SavePath. Data and the tree are not changed.
  bool SaveLE32();
  bool SaveLE16();
  bool SaveNokia();
  bool SavePhilips30();
  bool SaveThomson();
  bool SaveAsscom();
  bool SavePhilipsNds();
  bool SaveModuleAddFlash();
  bool SavePioneer();
  bool SaveSonyTs1a();
  bool SaveSonyTs3();
  bool SaveSonyTs();
  bool SaveStrongDump();
  bool SaveStrongNdsDump();
  bool SavePhilipsPatch();
  bool SavePioneerPatch();
  bool SaveSonyPatch();
  bool SaveStrongPatch();

  // Files of the tree that do not fit the main file tables or the main data
  // area: the file count of the first module that overflows either and of
  // every later module; 0 when every module fits.
  std::uint32_t CountFilesBeyondCapacity() const;
  // Bytes the font writers lay out for characters FirstChar..255 of font
  // FontIndex of `Fonts` (0 without a font table or such a font).
  static std::uint32_t FontGlyphBytes(const TMHWFont* Fonts, int FontIndex, int FirstChar, bool Round4);

  // ---- Patch sections (64 KB). Each looks at the Len bytes at P; bytes at
  // or behind Len read as zero. ----
  // "ucr" occurs at one of the offsets 0..255.
  static bool IsRcuSection(const std::uint8_t* P, std::uint32_t Len);
  // Neither "ucr" nor "UCR" at the offsets 0..255, and the first 32 bytes are
  // neither sixteen little-endian words 32 nor all 0xFF.
  static bool IsModuleSection(const std::uint8_t* P, std::uint32_t Len);
  // All 65536 bytes are zero.
  static bool IsBlockEmpty(const std::uint8_t* P, std::uint32_t Len);

  // ---- Block container of the Sony TS3 kinds ("bl_magic_word" blocks). ----
  std::uint32_t NextMagicBlock(std::uint32_t From) const;
  void UnwrapMagicBlocks();
  void WrapMagicBlocks(const std::uint8_t* Src);

 private:
  bool RunLoader(bool ParseHdl);
  struct ImageLoan;
  // Leaves Data's buffer with the tree if the tree still keeps the loan;
  // `copy`: Data then gets a copy of it.
  void EndLoan(bool copy);
  std::shared_ptr<ImageLoan> lent_;  // shared with the tree while lent
  // The bytes of the image as opened, once Data changed (null before).
  std::shared_ptr<ImageLoan> asOpened_;
  mutable std::optional<ChecksumNote> checksumNote_;  // ChecksumsAsOpened, once worked out
  TMHWFont* saveFonts_ = nullptr;
};

// The opened firmware; other parts of the program read and change its fields.
extern TFirmware* CurrentFirmware;

// CountFilesBeyondCapacity of CurrentFirmware (0 when none is open); FwType
// is the kind whose table end applies.
std::uint32_t CountFilesBeyondCapacity(int FwType);

}  // namespace vespera
