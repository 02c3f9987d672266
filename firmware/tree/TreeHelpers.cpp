/*
 * Keeps a firmware image's tree and the disk in step. Nodes are added as files, directories,
 * loaded image files (held in the tree's arena or viewed in place) and HDL entries, while a
 * process-wide list of "still" files is kept in step with adds and deletes. Nodes are extracted to
 * a folder under collision-free disk names and the problems are reported through the prompter.
 * Children are found by name, and directory, section and file-table sizes are computed. Extraction
 * feeds the shared ProgressCount, which ProgressPercent divides by ProgressTotal; neither counter
 * is reset in this file.
 */
#include "firmware/tree/TreeHelpers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/AsciiCase.h"
#include "base/text/PlainName.h"
#include "base/text/TextCodec.h"
#include "base/messages/Prompter.h"
#include "base/files/SafeFile.h"
#include "firmware/pack/Pack.h"

namespace vespera {

// Lowercased "parent:name" entries made by StillEntry; AddNode appends one only when the tree's
// KeepsStillList is set and the entry is not already listed, and DeleteNode erases it again
// through ForgetStill.
std::vector<std::string> StillFileList;
// Raised by WriteFileAs once for each file written; a failed or refused write leaves it unchanged.
int ProgressCount = 0;
int ProgressTotal = 0;

namespace {

// A node at the top level has no parent and gives ":name"; e.g. node "A.FNU" under "Main" gives
// "main:a.fnu".
std::string StillEntry(const TTreeNode* node) {
  const TTreeNode* parent = node->Parent();
  return AsciiLower((parent ? parent->Text() : std::string()) + ":" + node->Text());
}

// Every entry ends in ".fnu": a file whose name does not (in any case)
// has none, and an empty list has nothing to forget (the whole image goes
// without a text built for each of its files).
void ForgetStill(const TTreeNode* node) {
  if (StillFileList.empty()) return;
  const std::string& text = node->Text();
  // A match is erased in every place it occurs in the list, not only the first.
  if (!node->IsDirectory() && text.size() >= 4 && AsciiEqualNoCase(std::string_view(text).substr(text.size() - 4), ".fnu"))
    std::erase(StillFileList, StillEntry(node));
  // Recursing into the children means that deleting a directory also forgets every still file
  // below it.
  for (const TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) ForgetStill(c);
}

// A file as parent means the new node goes in front of that file (Insert); otherwise it becomes a
// child of parent.
TTreeNode* PlaceNode(std::string_view name, TTreeNode* parent, TTreeModel& tree) {
  if (parent && !parent->IsDirectory()) return tree.Insert(parent, name);
  return tree.AddChild(parent, name);
}

// The object types are the inclusive range of type codes from kTypeClass to kTypeIconLibrary.
bool IsObjectType(std::uint8_t t) { return t >= kTypeClass && t <= kTypeIconLibrary; }

}  // namespace

// Reserved device names get a "~" so that the folder can be copied to and
// read on any system; AddFileNode drops it again on import.
std::string DiskName(std::string_view name) {
  // Only the fourth character is tested, so "COM1", "lpt9.txt" and "COM12x" get a leading "~",
  // while "COMX" and names shorter than four characters stay as they are.
  if (name.size() >= 4) {
    const std::string head = AsciiUpper(name.substr(0, 3));
    if ((head == "COM" || head == "LPT") && name[3] >= '0' && name[3] <= '9') {
      std::string marked = "~";
      marked += name;
      return marked;
    }
  }
  return std::string(name);
}

namespace {

// Replaces the whole target with the buffer, without syncing it to disk; the result is whether the
// write succeeded.
bool WriteWhole(const std::filesystem::path& target, const std::uint8_t* data, std::size_t size) {
  return WriteFileReplacing(target, std::string_view(reinterpret_cast<const char*>(data), size), nullptr,
                            Durability::NoSync);
}

// `name` with "~" and `number` before its extension (the last dot that is
// not the first character): start.paz, 2 -> start~2.paz.
std::string NumberedName(const std::string& name, int number) {
  // A leading dot is not taken as an extension: ".cfg", 2 -> ".cfg~2"; "a.b.c", 3 -> "a.b~3.c";
  // "noext", 2 -> "noext~2".
  const std::size_t dot = name.rfind('.');
  const std::size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, at) + "~" + std::to_string(number) + name.substr(at);
}

WriteOutcome WriteFileAs(const std::filesystem::path& dir, std::string_view name, const std::string& diskName,
                         std::int32_t size, const std::uint8_t* data, bool unpack) {
  // The tree name and the disk name are both checked before anything is written, so a refused name
  // creates no file.
  if (!IsDiskFileName(name) || !IsDiskFileName(diskName)) return WriteOutcome::UnsafeName;
  if (size < 0) size = 0;
  if (size > 0 && !data) return WriteOutcome::CannotWrite;
  const std::filesystem::path target = dir / diskName;
  bool ok;
  if (unpack && size > 0 && !IsNeverPackedName(name)) {
    // If unpacking yields 0 bytes, the packed bytes are written exactly as stored instead of
    // failing.
    std::vector<std::uint8_t> block(UnpackCapacity(size), 0);
    const std::uint32_t got = UnpackBuffer(data, block.data(), size, block.size());
    ok = got > 0 ? WriteWhole(target, block.data(), got) : WriteWhole(target, data, static_cast<std::size_t>(size));
  } else {
    ok = WriteWhole(target, data, static_cast<std::size_t>(size));
  }
  if (!ok) return WriteOutcome::CannotWrite;
  ++ProgressCount;
  return WriteOutcome::Written;
}

void Extract(TTreeNode* node, const std::string& diskName, const std::filesystem::path& dir, bool unpack,
             std::string_view rootName, const ProgressFn& progress, ExtractReport& report) {
  // The disk name chosen by ChildDiskNames is compared with the node's natural one, and any
  // difference is reported as "natural path: chosen name".
  if (diskName != (node->IsDirectory() ? node->Text() : DiskName(node->Text())))
    report.renamedPaths.push_back((dir / DiskName(node->Text())).string() + ": " + diskName);
  if (node->IsDirectory()) {
    std::string name = diskName;
    // A folder named like the firmware file gets a leading "~" so that it does not clash with it;
    // this is not listed among the renamed paths.
    if (name == rootName) name.insert(0, 1, '~');
    // The node's own name is checked, not the numbered one; when it is refused, no folder is made
    // and none of its children are extracted.
    if (!IsDiskFileName(node->Text())) {
      report.unsafeNames.push_back(node->Text());
      return;
    }
    const std::filesystem::path folder = dir / name;
    std::error_code ec;
    // A link found in the folder's place could lead outside the chosen folder.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, ec))) {
      report.failedPaths.push_back(folder.string());
      return;
    }
    std::filesystem::create_directories(folder, ec);
    // create_directories raises no error when the folder already exists, so is_directory confirms
    // that a real folder is there.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      report.failedPaths.push_back(folder.string());
      return;
    }
    // The names are parallel to the children, so i keeps each child paired with its disk name.
    const std::vector<std::string> names = ChildDiskNames(node);
    std::size_t i = 0;
    for (TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling(), ++i)
      Extract(child, names[i], folder, unpack, rootName, progress, report);
    if (progress) progress(ProgressPercent());
    return;
  }
  const TNodeData* data = node->Data();
  std::int32_t length = data->Size;
  // Files under a parent named "HDL" are written without their trailer; a malformed record gives
  // -1 and is reported as failed.
  if (node->Parent() && node->Parent()->Text() == "HDL") length = HdlCodeLength(*data);
  WriteOutcome outcome = WriteOutcome::CannotWrite;
  if (length >= 0) outcome = WriteFileAs(dir, node->Text(), diskName, length, data->data(), unpack);
  switch (outcome) {
    case WriteOutcome::Written:
      ++report.written;
      break;
    case WriteOutcome::UnsafeName:
      report.unsafeNames.push_back(node->Text());
      break;
    case WriteOutcome::CannotWrite:
      report.failedPaths.push_back((dir / diskName).string());
      break;
  }
}

// Every line is preceded by CRLF, so the result can be appended directly after a message heading.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "\r\n" + l;
  return s;
}

}  // namespace

bool IsNeverPackedName(std::string_view Name) {
  if (IsStillName(Name)) return true;
  // The name is uppercased before the comparisons, so the test ignores case.
  const std::string up = AsciiUpper(Name);
  return IsRemoteControlName(up) || up == "TCS" || up == "TPT" || up == "PATCH" || up == "EMM_MAIL";
}

namespace {
// How AddNode stores a node's record.
enum class Stored {
  // Only this mode turns Size <= 0 into a directory; File keeps an empty file node.
  DirWhenEmpty,  // Size <= 0 makes a directory
  File,          // a file node also when it holds 0 bytes
  FileOfImage,   // File, its bytes held in the tree's arena
};

TTreeNode* AddNode(const std::uint8_t* Data, std::int32_t Size, std::string_view Name, TTreeNode* Parent,
                   TTreeModel& Tree, Stored how) {
  // DropTilde removes the "~" marker that DiskName adds, so "~COM1" comes back into the tree as
  // "COM1".
  DropTilde(Name);
  const bool still = IsStillName(Name);
  // E.g. Size 0 under Stored::File gives a file of 0 bytes, and Size -1 under DirWhenEmpty gives a
  // directory.
  const bool directory = Size <= 0 && how == Stored::DirWhenEmpty;
  const int image = directory ? static_cast<int>(kTypeDirectory) : FileTypeOfName(Name, false);
  TTreeNode* node = PlaceNode(Name, Parent, Tree);
  // The entry names the node's real parent (Parent may be the file it was
  // inserted in front of), as DeleteNode does when it takes the entry out.
  if (still && Tree.KeepsStillList) {
    const std::string entry = StillEntry(node);
    if (std::find(StillFileList.begin(), StillFileList.end(), entry) == StillFileList.end())
      StillFileList.push_back(entry);
  }
  node->ImageIndex = image;
  node->SelectedIndex = image;
  // The record is reset before it is filled, so nothing from an earlier record of the node
  // survives.
  TNodeData& record = node->ResetData();
  if (directory) {
    record.IsDir = 1;
  } else if (how == Stored::FileOfImage) {
    // Negative sizes are stored as 0 bytes.
    record.AssignHeld(Data, std::max(Size, 0), Tree.Arena());
  } else {
    record.Assign(Data, std::max(Size, 0));
  }
  // Notifies the tree only once the type, image index and record are all set.
  Tree.NotifyChanged(node);
  return node;
}
}  // namespace

TTreeNode* AddFileNode(const std::uint8_t* Data, std::int32_t Size, std::string Name, TTreeNode* Parent,
                       TTreeModel& Tree) {
  return AddNode(Data, Size, Name, Parent, Tree, Stored::DirWhenEmpty);
}

TTreeNode* AddFileNodeOfFile(const std::uint8_t* Data, std::int32_t Size, std::string Name, TTreeNode* Parent,
                             TTreeModel& Tree) {
  return AddNode(Data, Size, Name, Parent, Tree, Stored::File);
}

namespace {

// A load adds thousands of files below its modules: one step of the tree
// for each, unless it is a still (listed) or goes in front of a file.
TTreeNode* AddLoadedFile(const std::uint8_t* Data, std::int32_t Size, std::string_view Name, TTreeNode* Parent,
                         TTreeModel& Tree, bool viewed) {
  // The marker is dropped only for the still test and the fast path; AddNode gets the name
  // unchanged and drops it itself.
  std::string_view text = Name;
  DropTilde(text);
  if ((Parent && !Parent->IsDirectory()) || IsStillName(text)) {
    TTreeNode* node = AddNode(Data, Size, Name, Parent, Tree, Stored::FileOfImage);
    // The record is switched from arena-held bytes to a view of Data; a null Data keeps the held
    // form.
    if (viewed && Data) node->Data()->AssignViewed(Data, std::max(Size, 0));
    return node;
  }
  const int image = FileTypeOfName(text, false);
  // The fast path, for files added as children of a directory: the tree builds the node and its
  // record in one step.
  return Tree.AddLoadedFile(Parent, text, image, Data, std::max(Size, 0), viewed);
}

}  // namespace

TTreeNode* AddFileNodeOfImage(const std::uint8_t* Data, std::int32_t Size, std::string_view Name, TTreeNode* Parent,
                              TTreeModel& Tree) {
  return AddLoadedFile(Data, Size, Name, Parent, Tree, false);
}

TTreeNode* AddFileNodeViewingImage(const std::uint8_t* Data, std::int32_t Size, std::string_view Name,
                                   TTreeNode* Parent, TTreeModel& Tree) {
  return AddLoadedFile(Data, Size, Name, Parent, Tree, true);
}

// belowFile_ is the same test AddLoadedFile uses to fall back to AddNode: the parent is a file, so
// nodes go in front of it.
ViewedFileAdder::ViewedFileAdder(TTreeNode* Parent, TTreeModel& Tree)
    : parent_(Parent), tree_(Tree), belowFile_(Parent && !Parent->IsDirectory()), run_(Tree, Parent) {}

void ViewedFileAdder::AddOneByOne(const std::uint8_t* Data, std::int32_t Size, std::string_view Name) {
  // Flush runs first, so whatever the adder has gathered reaches the tree before this file is
  // added on its own.
  Flush();
  AddFileNodeViewingImage(Data, Size, Name, parent_, tree_);
}

std::int32_t HdlCodeLength(const TNodeData& Data) {
  // The record's last byte n counts the parameter bytes; code length = Size - n -
  // kHdlTrailerFixed. It returns -1 when Size is below the fixed trailer, when the buffer is
  // shorter than Size, or when n would leave a negative code length.
  if (Data.Size < kHdlTrailerFixed || Data.Buffer.size() < static_cast<std::size_t>(Data.Size)) return -1;
  const int n = Data.Buffer[static_cast<std::size_t>(Data.Size) - 1];
  const std::int32_t code = Data.Size - n - kHdlTrailerFixed;
  return code >= 0 ? code : -1;
}

std::optional<HdlProcTrailer> ReadHdlTrailer(const TNodeData& Data) {
  const std::int32_t code = HdlCodeLength(Data);
  if (code < 0) return std::nullopt;
  // Trailer layout after the code: 3 number digits, 6 address digits, one mode byte, n parameter
  // types, then n itself.
  const std::uint8_t* p = Data.data() + code;
  HdlProcTrailer t;
  t.CodeLength = code;
  t.NumberDigits.assign(reinterpret_cast<const char*>(p), 3);
  t.AddressDigits.assign(reinterpret_cast<const char*>(p + 3), 6);
  t.Mode = p[9];
  const int n = Data.Buffer[static_cast<std::size_t>(Data.Size) - 1];
  t.ParamTypes.assign(p + 10, p + 10 + n);
  return t;
}

TTreeNode* AddFileNodeFromEntry(std::span<const std::uint8_t> Code, std::span<const std::uint8_t> Entry,
                                std::int32_t Size, std::string Name, TTreeNode* Parent, TTreeModel& Tree) {
  std::string_view name = Name;
  DropTilde(name);
  auto record = std::make_unique<TNodeData>();
  int image = kTypeDirectory;
  if (Size <= 0) {
    record->IsDir = 1;
  } else {
    // Entry layout: 9 digit bytes, mode at [9], n at [10], parameters from kHdlEntryFixed on; any
    // inconsistent size returns null before the tree is touched.
    if (Entry.size() < kHdlEntryFixed) return nullptr;
    const int n = Entry[10];
    if (Entry.size() < kHdlEntryFixed + static_cast<std::size_t>(n) || Size < n + kHdlTrailerFixed) return nullptr;
    const std::int32_t code = Size - n - kHdlTrailerFixed;
    if (Code.size() < static_cast<std::size_t>(code)) return nullptr;
    record->IsDir = 0;
    // The Size-byte buffer is filled below in the same trailer layout that ReadHdlTrailer reads.
    record->Assign(nullptr, Size);
    std::uint8_t* b = record->data();
    if (code > 0) std::memcpy(b, Code.data(), static_cast<std::size_t>(code));
    std::memcpy(b + code, Entry.data(), 9);       // number and address digits
    b[code + 9] = Entry[9];                        // mode
    if (n) std::memcpy(b + code + 10, Entry.data() + kHdlEntryFixed, static_cast<std::size_t>(n));
    b[Size - 1] = static_cast<std::uint8_t>(n);
    image = kTypeHdlProc;
  }
  TTreeNode* node = PlaceNode(name, Parent, Tree);
  node->ImageIndex = image;
  node->SelectedIndex = image;
  node->SetData(std::move(record));
  Tree.NotifyChanged(node);
  return node;
}

void DeleteNode(TTreeNode* Node) {
  if (!Node) return;
  // ForgetStill runs before Delete because it reads the node's text, parent and children.
  if (Node->Owner()->KeepsStillList) ForgetStill(Node);
  Node->Owner()->Delete(Node);
}

// A directory is deleted alone; a file is deleted together with every sibling that follows it.
void DeleteSubtree(TTreeNode* Node) {
  if (!Node) return;
  if (Node->IsDirectory()) {
    DeleteNode(Node);
    return;
  }
  std::vector<TTreeNode*> doomed;
  // The siblings are collected first because each delete unlinks a node from the sibling chain
  // being walked.
  for (TTreeNode* n = Node; n; n = n->GetNextSibling()) doomed.push_back(n);
  for (TTreeNode* n : doomed) DeleteNode(n);
}

TTreeNode* FindChildByName(TTreeNode* Node, std::string_view Name, bool Exact) {
  if (!Node) return nullptr;
  // For object types the last character is ignored on both sides, so names differing only there
  // match.
  const bool object = IsObjectType(FileTypeOfName(Name, false));
  std::string key = AsciiLower(Name);
  TTreeNode* start = Node;
  if (object) {
    key.pop_back();
    // A non-object search starts at Node itself and its following siblings, not at its children.
    if (!IsObjectType(FileTypeOfName(Node->Text(), false))) start = Node->GetFirstChild();
  }
  for (TTreeNode* n = start; n; n = n->GetNextSibling()) {
    std::string text = AsciiLower(n->Text());
    if (object && !text.empty()) text.pop_back();
    // Exact needs equal lowercased names; otherwise the key may occur anywhere in the name.
    if (Exact ? text == key : text.find(key) != std::string::npos) return n;
  }
  return nullptr;
}

TTreeNode* FindSiblingNamed(TTreeNode* First, std::string_view Name) {
  const bool object = IsObjectType(FileTypeOfName(Name, false));
  std::string key = AsciiLower(Name);
  if (object) key.pop_back();
  for (TTreeNode* n = First; n; n = n->GetNextSibling()) {
    std::string text = AsciiLower(n->Text());
    if (object && !text.empty()) text.pop_back();
    if (text == key) return n;
  }
  return nullptr;
}

WriteOutcome WriteFileToDisk(const std::filesystem::path& Dir, std::string_view Name, std::int32_t Size,
                             const std::uint8_t* Data, bool Unpack) {
  return WriteFileAs(Dir, Name, DiskName(Name), Size, Data, Unpack);
}

// Directories keep their text and files get DiskName; clashes that differ only in case are
// numbered.
std::vector<std::string> ChildDiskNames(const TTreeNode* Node) {
  std::vector<std::string> names;
  if (!Node) return names;
  for (const TTreeNode* c = Node->GetFirstChild(); c; c = c->GetNextSibling())
    names.push_back(c->IsDirectory() ? c->Text() : DiskName(c->Text()));
  // The natural names stay taken, so that a new name never falls on a later child's.
  std::set<std::string> natural;
  for (const std::string& n : names) natural.insert(AsciiLower(n));
  std::set<std::string> used;
  for (std::string& name : names) {
    if (used.count(AsciiLower(name)) != 0) {
      for (int number = 2;; ++number) {
        const std::string candidate = NumberedName(name, number);
        const std::string candidateKey = AsciiLower(candidate);
        if (used.count(candidateKey) == 0 && natural.count(candidateKey) == 0) {
          name = candidate;
          break;
        }
      }
    }
    used.insert(AsciiLower(name));
  }
  return names;
}

int ProgressPercent() {
  if (ProgressTotal <= 0 || ProgressCount <= 0) return 0;
  const std::int64_t c = ProgressCount, t = ProgressTotal;
  // Rounds 100*c/t half up: c=1, t=3 gives 203/6 = 33, and c=2, t=3 gives 403/6 = 67; the 64-bit
  // math keeps c*200 from overflowing.
  return static_cast<int>((c * 200 + t) / (2 * t));
}

ExtractReport ExtractNodeToDir(TTreeNode* Node, const std::filesystem::path& Dir, bool Unpack,
                               std::string_view FirmwareFileName, const ProgressFn& Progress) {
  ExtractReport report;
  if (!Node) return report;
  // A directory makes its own folder below Dir; a single file needs Dir itself.
  if (!Node->IsDirectory()) {
    std::error_code ec;
    // A failure here is not reported itself; it shows up as the file's write failure.
    std::filesystem::create_directories(Dir, ec);
  }
  Extract(Node, Node->IsDirectory() ? Node->Text() : DiskName(Node->Text()), Dir, Unpack, FirmwareFileName, Progress,
          report);
  std::string text;
  int first = -1;
  // Unsafe names and failed paths share one error box whose message id is the first kind found;
  // renamed paths get a separate warning afterwards.
  if (!report.unsafeNames.empty()) {
    first = kMsgIncorrectName;
    std::vector<std::string> shown;
    for (const std::string& name : report.unsafeNames) shown.push_back(NameForMessage(name));
    text = Msg(kMsgIncorrectName) + JoinLines(shown);
  }
  if (!report.failedPaths.empty()) {
    if (first < 0) first = kMsgCannotOpenFile;
    text += (text.empty() ? "" : "\r\n") + Msg(kMsgCannotOpenFile) + JoinLines(report.failedPaths);
  }
  if (first >= 0) CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, first, text);
  if (!report.renamedPaths.empty())
    CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok, kMsgWrittenUnderOtherNames,
                          Msg(kMsgWrittenUnderOtherNames) + JoinLines(report.renamedPaths));
  return report;
}

std::uint32_t DirectorySize(const TTreeNode* Node) {
  std::uint32_t sum = 0;
  if (!Node) return sum;
  for (const TTreeNode* c = Node->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (c->IsDirectory()) {
      // Each subdirectory adds its contents plus 16, then the running total is rounded up to a
      // multiple of 4: a 5-byte file (25) followed by an empty directory gives 41, rounded to 44.
      sum += DirectorySize(c) + 16;
      sum = (sum + 3) & ~std::uint32_t{3};
    } else {
      // Each file adds its Size plus 20, with no rounding.
      sum += static_cast<std::uint32_t>(c->Data()->Size) + 20;
    }
  }
  return sum;
}

std::uint32_t SumChildSizesAligned(const TTreeNode* Node, std::uint8_t Mask) {
  std::uint32_t sum = 0;
  if (!Node) return sum;
  for (const TTreeNode* c = Node->GetFirstChild(); c; c = c->GetNextSibling())
    if (c->Data()) sum += static_cast<std::uint32_t>(c->Data()->Size);
  while ((sum & Mask) != 0) ++sum;
  return sum;
}

std::uint32_t SumChildPayloadSizes(const TTreeNode* Node) {
  std::uint32_t sum = 0;
  if (!Node) return sum;
  for (const TTreeNode* c = Node->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (c->IsDirectory()) continue;
    const std::int32_t code = HdlCodeLength(*c->Data());
    // Only HDL code lengths count, so malformed records (-1) and empty code add nothing.
    if (code > 0) sum += static_cast<std::uint32_t>(code);
  }
  return sum;
}

std::uint32_t SectionSize(const TTreeNode* Node) {
  if (!Node) return 0;
  const TTreeNode* section = Node;
  while (section->Parent() && section->Parent()->Parent()) section = section->Parent();
  return DirectorySize(section) + 32;
}

std::uint32_t TotalSectionsSize(const TTreeNode* FirstRoot, std::uint8_t Mask) {
  std::uint32_t sum = 0;
  if (!FirstRoot) return sum;
  // Only the children of FirstRoot count, each aligned separately by SumChildSizesAligned.
  for (const TTreeNode* c = FirstRoot->GetFirstChild(); c; c = c->GetNextSibling())
    sum += SumChildSizesAligned(c, Mask);
  return sum;
}

bool IsRemoteControlName(std::string_view Name) { return AsciiUpper(Name) == "CANAL_P.RCU"; }

std::string RecortaNombre(std::string_view Name) {
  const std::size_t dot = Name.find('.');
  // The name is cut at the first dot: "longfilename.text" -> "longfile.tex", and a name without a
  // dot keeps only its first 8 characters.
  if (dot == std::string_view::npos) return std::string(Name.substr(0, 8));
  return std::string(Name.substr(0, std::min<std::size_t>(dot, 8))) + "." + std::string(Name.substr(dot + 1, 3));
}

std::string AdaptExtension(const std::string& name, const TTreeNode* root) {
  const TTreeNode* first = root ? root->GetFirstChild() : nullptr;
  const TTreeNode* firstFile = first ? first->GetFirstChild() : nullptr;
  // The first file of the first section decides: a name ending in 'z' means packed extensions are
  // in use.
  if (!firstFile || name.size() < 4 || name[name.size() - 4] != '.') return name;
  const bool packedNames = !firstFile->Text().empty() && firstFile->Text().back() == 'z';
  static const std::pair<const char*, const char*> kToPacked[] = {
      {"app", "apz"}, {"cpi", "cpz"}, {"cla", "clz"}, {"pan", "paz"}, {"paa", "paz"}, {"ico", "icz"}, {"lut", "luz"}};
  static const std::pair<const char*, const char*> kToPlain[] = {{"apz", "app"}, {"cpz", "cpi"}, {"clz", "cla"},
                                                                 {"paz", "pan"}, {"icz", "ico"}, {"luz", "lut"}};
  // The comparison is case-sensitive, and both "pan" and "paa" become "paz", while "paz" maps back
  // to "pan".
  const std::string ext = name.substr(name.size() - 3);
  if (packedNames) {
    for (auto [from, to] : kToPacked)
      if (ext == from) return name.substr(0, name.size() - 4) + "." + to;
  } else {
    for (auto [from, to] : kToPlain)
      if (ext == from) return name.substr(0, name.size() - 4) + "." + to;
  }
  return name;
}

std::optional<InsertedName> InsertedFileName(std::string_view diskName, bool lowercase, const TTreeNode* volumeRoot) {
  InsertedName name;
  name.added = RecortaNombre(lowercase ? AsciiLower(diskName) : std::string(diskName));
  if (volumeRoot) name.added = AdaptExtension(name.added, volumeRoot);
  // A name whose node text is not a plain file name gives nullopt, so the caller can refuse it.
  name.text = NodeTextOf(name.added);
  if (!IsPlainFileName(name.text)) return std::nullopt;
  return name;
}

// Returns a message id, or 0 when allowed: a directory is refused where the remote-control table
// lies, any other loose file is refused, and the table is refused in a section that holds modules.
int SectionRefusal(const TTreeNode* section, std::string_view name, bool directory) {
  bool modules = false, table = false;
  for (const TTreeNode* c = section ? section->GetFirstChild() : nullptr; c; c = c->GetNextSibling()) {
    if (c->IsDirectory())
      modules = true;
    else if (IsRemoteControlName(c->Text()))
      table = true;
  }
  if (directory) return table ? kMsgNoRoomInSection : 0;
  if (!IsRemoteControlName(name)) return kMsgLooseFileInSection;
  return modules ? kMsgNoRoomInSection : 0;
}

void ShowSectionRefusal(int message, const TTreeNode* section, std::string_view name) {
  std::string where = section ? section->Text() : std::string();
  if (message == kMsgLooseFileInSection) {
    where += '/';
    where += name;
  }
  std::string text = Msg(message);
  text += "\r\n";
  text += NameForMessage(where);
  ShowError(message, text);
}

std::uint32_t SectionAllowance(const TTreeNode* Section) {
  const TTreeNode* first = Section ? Section->GetFirstChild() : nullptr;
  // The allowance applies only when the remote-control file is the section's first child.
  return first && IsRemoteControlName(first->Text()) ? kRemoteControlAllowance : 0;
}

std::uint32_t TotalSectionsSizeLessAllowance(const TTreeNode* FirstRoot) {
  std::uint32_t sum = 0;
  if (!FirstRoot) return sum;
  for (const TTreeNode* c = FirstRoot->GetFirstChild(); c; c = c->GetNextSibling())
    sum += SectionSize(c) - SectionAllowance(c);
  return sum;
}

std::uint32_t CountFilesInSubtree(const TTreeNode* Node) {
  std::uint32_t count = 0;
  for (const TTreeNode* n = Node; n; n = n->GetNextSibling()) {
    // Every file counts, also in a folder that holds directories too: the
    // count sizes the file table, so one left out would overlap the data behind it.
    if (!n->IsDirectory()) {
      ++count;
      continue;
    }
    // A directory named "HDL" ends the walk: neither it nor any sibling after it is counted.
    if (n->Text() == "HDL") break;
    if (const TTreeNode* first = n->GetFirstChild()) count += CountFilesInSubtree(first);
  }
  return count;
}

}  // namespace vespera
