// Routines that create, find, measure, delete and extract workspace tree
// nodes, and the module-level state they keep.
#pragma once

#include <cstdint>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera {

// Image index of a node by kind: 0 directory, 1..10 the object type below,
// 11 an HDL proc.
enum FileType : std::uint8_t {
  kTypeDirectory = 0,
  kTypeClass = 1,         // ".cl?"
  kTypeApplication = 2,   // ".ap?"
  kTypePalette = 3,       // ".lu?"
  kTypeScript = 4,        // ".cp?"
  kTypePanel = 5,         // ".pa?"
  kTypeTextStrings = 6,   // ".mp?"
  kTypeImage = 7,         // ".im?"
  kTypeIconLibrary = 8,   // ".ic?"
  kTypeData = 9,          // ".da?"
  kTypeOther = 10,
  kTypeHdlProc = 11,
};

// Names ("module:file", lower case) of every MPEG-2 still file (".fnu") of
// the open image; kept by AddFileNode and DeleteNode.
extern std::vector<std::string> StillFileList;
// Files done and to do of the whole-image job that runs; WriteFileToDisk
// counts every file it writes.
extern int ProgressCount;
extern int ProgressTotal;

// Drops the "~" in front of a reserved device name (see DiskName). A "~"
// alone is a name of its own: without it nothing would be left.
inline void DropTilde(std::string_view& name) {
  if (name.size() > 1 && name.front() == '~') name.remove_prefix(1);
}

// The text the node AddFileNode makes of `name` holds: the name without a
// leading "~" ("~." is "."). A name that comes from outside (a files-order
// list) is checked as this text, the name the tree will hold.
inline std::string NodeTextOf(std::string_view name) {
  DropTilde(name);
  return std::string(name);
}

namespace detail {

// The last four characters of a name of four or more as a number, the
// first of them in the lowest byte.
inline std::uint32_t LastFour(std::string_view Name) {
  const char* p = Name.data() + Name.size() - 4;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  } else {
    auto at = [p](int i) { return std::uint32_t{static_cast<unsigned char>(p[i])}; };
    return at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24;
  }
}

// The object types by ".ab" (a dot and two small letters, as LastFour reads
// them without the last character), in 32 places found by multiplying: no
// two types share a place (checked below), and an empty place holds 0,
// which no ".ab" equals.
struct TypePlace {
  std::uint32_t key = 0;
  std::uint8_t type = kTypeOther;
};
constexpr std::uint32_t TypeKey(char a, char b) {
  return std::uint32_t{'.'} | std::uint32_t(static_cast<unsigned char>(a)) << 8 |
         std::uint32_t(static_cast<unsigned char>(b)) << 16;
}
constexpr std::size_t TypePlaceOf(std::uint32_t key) { return (key * 0xAF31u) >> 27; }
struct TypePlaces {
  std::array<TypePlace, 32> places{};
  bool distinct = true;
};
constexpr TypePlaces MakeTypePlaces() {
  constexpr TypePlace kTypes[] = {
      {TypeKey('c', 'l'), kTypeClass},       {TypeKey('a', 'p'), kTypeApplication}, {TypeKey('l', 'u'), kTypePalette},
      {TypeKey('c', 'p'), kTypeScript},      {TypeKey('p', 'a'), kTypePanel},       {TypeKey('m', 'p'), kTypeTextStrings},
      {TypeKey('i', 'm'), kTypeImage},       {TypeKey('i', 'c'), kTypeIconLibrary}, {TypeKey('d', 'a'), kTypeData}};
  TypePlaces t;
  for (const TypePlace& k : kTypes) {
    TypePlace& place = t.places[TypePlaceOf(k.key)];
    if (place.key != 0) t.distinct = false;
    place = k;
  }
  return t;
}
inline constexpr TypePlaces kTypePlaces = MakeTypePlaces();
static_assert(kTypePlaces.distinct);

}  // namespace detail

// The object type of a file name from the three characters before its last
// one (".cpi" and ".cpz" are both scripts); IsHdl gives kTypeHdlProc.
inline std::uint8_t FileTypeOfName(std::string_view Name, bool IsHdl) {
  if (IsHdl) return kTypeHdlProc;
  if (Name.size() < 4) return kTypeOther;
  // The dot four characters from the end and the two characters behind it,
  // without regard to the case of A-Z: every type is named by two small
  // letters, and a byte with bit 5 set equals one only when it is that
  // letter or its capital (this runs for every file of an image).
  const std::uint32_t key = (detail::LastFour(Name) | 0x00202000u) & 0x00FFFFFFu;
  const detail::TypePlace& known = detail::kTypePlaces.places[detail::TypePlaceOf(key)];
  return known.key == key ? known.type : std::uint8_t{kTypeOther};
}

// True for the name of an MPEG-2 still: it ends exactly in ".fnu".
inline bool IsStillName(std::string_view Name) {
  return Name.size() >= 4 && Name.substr(Name.size() - 4) == ".fnu";
}

// True for the files stored unpacked in every image: names ending exactly
// ".fnu", and "CANAL_P.RCU", "TCS", "TPT", "PATCH", "EMM_MAIL" in any case.
bool IsNeverPackedName(std::string_view Name);

// Adds a node named Name (a leading "~" dropped). Parent nil or a directory:
// appended as Parent's last child (nil: as the last root); Parent a file:
// inserted in front of it. Size <= 0 makes a directory node, otherwise a file
// node holding a copy of the Size bytes at Data.
TTreeNode* AddFileNode(const std::uint8_t* Data, std::int32_t Size, std::string Name, TTreeNode* Parent,
                       TTreeModel& Tree);
// AddFileNode for a file that is known to be one (an entry of an image's
// file table, a file read from disk, a pasted file record): it stays a file
// node also when it holds 0 bytes.
TTreeNode* AddFileNodeOfFile(const std::uint8_t* Data, std::int32_t Size, std::string Name, TTreeNode* Parent,
                             TTreeModel& Tree);
// AddFileNodeOfFile for the files an image load puts into the tree: the
// bytes are held in the tree's arena (no allocation of their own) and go
// with the tree when it is emptied. Replacing them later (TNodeData::Assign)
// gives the node a buffer of its own as usual.
TTreeNode* AddFileNodeOfImage(const std::uint8_t* Data, std::int32_t Size, std::string_view Name, TTreeNode* Parent,
                              TTreeModel& Tree);
// AddFileNodeOfImage without a copy: the record views the Size bytes at
// Data (TNodeData::AssignViewed), which lie in an image the tree keeps
// alive (TTreeModel::KeepAlive) with one more byte behind them. Writing the
// record gives it bytes of its own; the image never changes through it.
TTreeNode* AddFileNodeViewingImage(const std::uint8_t* Data, std::int32_t Size, std::string_view Name,
                                   TTreeNode* Parent, TTreeModel& Tree);

// The files of one directory of an image load: what AddFileNodeViewingImage
// does for each, in the same order, handed to the tree a few hundred at a
// time (TTreeModel::FileRun): Flush before the tree is used otherwise.
// Each Name lies at the start of a 12-byte name field (a file entry's), all
// of which is read.
class ViewedFileAdder {
 public:
  ViewedFileAdder(TTreeNode* Parent, TTreeModel& Tree);
  ViewedFileAdder(const ViewedFileAdder&) = delete;
  ViewedFileAdder& operator=(const ViewedFileAdder&) = delete;
  void Add(const std::uint8_t* Data, std::int32_t Size, std::string_view Name) {
    std::string_view text = Name;
    DropTilde(text);
    // A still goes into the still list, and a file in front of its parent:
    // those, and a record without bytes to view, take the one-by-one way.
    if (belowFile_ || !Data || Size < 0 || IsStillName(text)) [[unlikely]] {
      AddOneByOne(Data, Size, Name);
      return;
    }
    ViewedFile f;
    f.field = Name.data();
    f.start = static_cast<std::uint8_t>(text.data() - Name.data());
    f.length = static_cast<std::uint8_t>(text.size());
    f.imageIndex = FileTypeOfName(text, false);
    f.bytes = Data;
    f.size = Size;
    run_.Make(f);
  }
  // Adds the files held back.
  void Flush() { run_.Append(); }

 private:
  void AddOneByOne(const std::uint8_t* Data, std::int32_t Size, std::string_view Name);
  TTreeNode* parent_;
  TTreeModel& tree_;
  bool belowFile_;  // the parent is a file: the files go in front of it
  TTreeModel::FileRun run_;
};

// The HDL proc trailer behind the code of a file under the "HDL" root:
// number digits (3), address digits (6), mode, n type bytes, n.
struct HdlProcTrailer {
  std::int32_t CodeLength = 0;   // Size - n - 11
  std::string NumberDigits;      // proc number + 300, three hex digits
  std::string AddressDigits;     // code address, six hex digits
  std::uint8_t Mode = 0;         // 0 ARM, 1 THUMB
  std::vector<std::uint8_t> ParamTypes;
};
constexpr std::int32_t kHdlTrailerFixed = 11;
constexpr std::size_t kHdlEntryFixed = 11;  // entry record: digits, mode, n, then the n types
// The trailer of a proc node's bytes; nullopt when Size cannot hold it.
std::optional<HdlProcTrailer> ReadHdlTrailer(const TNodeData& Data);
// The code length of a proc node (Size - n - 11), -1 when Size cannot hold the trailer.
std::int32_t HdlCodeLength(const TNodeData& Data);

// Adds an HDL proc node of Size bytes: Size - n - 11 code bytes from Code,
// then the trailer from Entry (n = Entry[10]). Size <= 0 makes a directory
// node. Returns nullptr and adds nothing when Entry is shorter than 11 + n
// bytes, Size is below n + 11 or Code holds fewer than Size - n - 11 bytes.
TTreeNode* AddFileNodeFromEntry(std::span<const std::uint8_t> Code, std::span<const std::uint8_t> Entry,
                                std::int32_t Size, std::string Name, TTreeNode* Parent, TTreeModel& Tree);

// Removes Node (and anything below it) from its tree; every file that
// leaves the tree leaves StillFileList too.
void DeleteNode(TTreeNode* Node);
// A directory: removes it with everything below. A file node: removes it
// and every following sibling.
void DeleteSubtree(TTreeNode* Node);

// Finds a node by name among Node and its following siblings, or, for a
// name of an object type (1..8) when Node itself is not one, among Node's
// children. Object names compare without their last letter (abc.cpi finds
// ABC.CPZ); case is ignored. Not Exact: the name may occur anywhere in the
// node text.
TTreeNode* FindChildByName(TTreeNode* Node, std::string_view Name, bool Exact);

// The first of First and its following siblings named Name: case is
// ignored, and for object names (types 1..8) the last letter too (x.cpi
// finds X.CPZ). Unlike FindChildByName it never looks below First.
TTreeNode* FindSiblingNamed(TTreeNode* First, std::string_view Name);

enum class WriteOutcome {
  Written,
  UnsafeName,   // the name is not one plain path component; nothing written
  CannotWrite,  // the file could not be created or written; nothing changed
};
// Writes one file Dir/Name. Names "COMn" and "LPTn..." get a leading "~".
// With Unpack the bytes are unpacked first unless the name is a
// never-packed name or the data does not unpack. The file is written beside
// its place and renamed into it. Counts ProgressCount when written.
WriteOutcome WriteFileToDisk(const std::filesystem::path& Dir, std::string_view Name, std::int32_t Size,
                             const std::uint8_t* Data, bool Unpack);

// The name a file node's text is written under on disk: "~" before the
// reserved device names "COMn" and "LPTn...", any other text as it is.
std::string DiskName(std::string_view name);

// The names the children of Node are written under on disk, one per child
// in tree order: a folder its node text, a file DiskName of it ("~" before
// "COMn" and "LPTn"). Where two of them would be one entry of the folder
// (the same name, or names that differ only in the case of ASCII letters,
// as on the file systems images are often copied to), every later one gets
// "~2", "~3" ... before its extension, a name no other child has.
std::vector<std::string> ChildDiskNames(const TTreeNode* Node);

struct ExtractReport {
  int written = 0;
  std::vector<std::string> unsafeNames;   // node texts refused as path components
  std::vector<std::string> failedPaths;   // files and folders that could not be written
  std::vector<std::string> renamedPaths;  // written under another name (ChildDiskNames): path and new name
};
// Called after every directory with the job's percentage.
using ProgressFn = std::function<void(int percent)>;
// The percentage the status bar shows: ProgressCount * 100 / ProgressTotal, rounded.
int ProgressPercent();

// Writes Node into the folder Dir, recursively for directories: a
// directory's folder is its node text, or "~" + its text for the node named
// FirmwareFileName (the image root). Children of a node named "HDL" are
// written without their trailer. Nothing is written outside Dir, and no
// file over another of the same run: children whose names would meet on
// disk are written under the names of ChildDiskNames. Unsafe node texts and
// files that could not be written are told once at the end through the
// Prompter, and the files written under other names after them; the report
// lists them too.
ExtractReport ExtractNodeToDir(TTreeNode* Node, const std::filesystem::path& Dir, bool Unpack,
                               std::string_view FirmwareFileName, const ProgressFn& Progress = {});

// Size measures of the section-capacity rules.
// Every file adds Size + 20; every directory its own size + 16, after which
// the running sum is rounded up to a multiple of 4.
std::uint32_t DirectorySize(const TTreeNode* Node);
// Sum of the children's Size, then raised until (sum & Mask) is 0.
std::uint32_t SumChildSizesAligned(const TTreeNode* Node, std::uint8_t Mask);
// Sum of the children's code lengths (HDL proc nodes: Size - n - 11).
std::uint32_t SumChildPayloadSizes(const TTreeNode* Node);
// DirectorySize of the ancestor of Node that is a child of its root (Node
// itself if it is one; the root itself for a root) plus 32.
std::uint32_t SectionSize(const TTreeNode* Node);
// Sum of SumChildSizesAligned(section, Mask) over the children of FirstRoot.
std::uint32_t TotalSectionsSize(const TTreeNode* FirstRoot, std::uint8_t Mask);
// A section's remote-control table ("CANAL_P.RCU", any case) is not charged
// these bytes of the section's room.
constexpr std::uint32_t kRemoteControlAllowance = 0x34;
bool IsRemoteControlName(std::string_view Name);
// kRemoteControlAllowance when the section's first child is the remote-control table, else 0.
std::uint32_t SectionAllowance(const TTreeNode* Section);
// Sum of SectionSize less SectionAllowance over the children of FirstRoot.
std::uint32_t TotalSectionsSizeLessAllowance(const TTreeNode* FirstRoot);
// ---- Names of inserted files ----

// The 8.3 form of a file name (MainWindow.RecortaNombre): without a dot its
// first 8 characters; else the base (cut to 8 characters) with the dot and
// at most 3 characters behind it (averylongname.panel gives averylon.pan).
std::string RecortaNombre(std::string_view Name);

// `name` with its extension adapted to the image's convention: packed
// extensions ("apz", "cpz", "clz", "paz", "icz", "luz") when the first module
// of `root` has files and its first file's extension ends in "z", unpacked
// ones otherwise; other extensions, and all when the first module is
// empty, stay.
std::string AdaptExtension(const std::string& name, const TTreeNode* root);

// The one name rule of an inserted file (the main window's insert commands
// and fwdump's --insert): `diskName`, the file's name on disk, lower-cased
// when `lowercase`, cut to 8.3 and, in a volume image (`volumeRoot`, the
// image's root; nullptr for a sectioned image), given the extension of the
// image's convention. `added` is the name AddFileNode is given, `text` the
// text the node will hold (NodeTextOf: without the "~" a reserved device
// name carries on disk). nullopt when that text is no plain file name: "~.."
// and "~." would make nodes named ".." and ".".
struct InsertedName {
  std::string added;
  std::string text;
};
std::optional<InsertedName> InsertedFileName(std::string_view diskName, bool lowercase, const TTreeNode* volumeRoot);

// ---- What a section of a patch image holds ----

// A section holds its modules (directories) or its remote-control table
// "CANAL_P.RCU", never both, and no other file: the table is stored from
// the section's first byte, over the offset table of the modules. 0 when
// `section` may take a new child named `name` (a directory when
// `directory`), else the message that refuses it: kMsgNoRoomInSection for
// a module beside the table or the table beside modules,
// kMsgLooseFileInSection for any other file.
int SectionRefusal(const TTreeNode* section, std::string_view name, bool directory);
// Shows that refusal: the message, then the section (and the file).
void ShowSectionRefusal(int message, const TTreeNode* section, std::string_view name);

// Number of files below and among Node and its following siblings; a
// directory named "HDL" ends the walk. Given the first root: the files of the
// image's modules, "HDL" left out.
std::uint32_t CountFilesInSubtree(const TTreeNode* Node);

}  // namespace vespera
