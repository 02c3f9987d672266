/*
 * Adds files from disk and new empty directories to the workspace tree, and holds the section room
 * test and the delete rule. Each insert runs one loop over the chosen paths. For each path it
 * derives the tree name, looks for a clash at the selected level and reads the bytes, packed or as
 * they are. A new name is added directly; a clashing one is put to a ClashQuestion whose
 * yes-to-all answer lasts for the whole run. A replacement first closes the node's editors through
 * the InsertHost, so a refusal leaves the tree unchanged. The sectioned variant also applies the
 * section refusal and the room test before each addition.
 */
#include "shell/core/TreeEdits.h"
#include "base/messages/MessageIds.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/PlainName.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::shell {

namespace {

// Names the insert commands of a sectioned image always store as they are.
bool StoredAsIs(std::string_view name) {
  // The comparison ignores case; these names stay unpacked even when packing is asked for.
  const std::string up = AsciiUpper(name);
  return up == "CANAL_P.RCU" || up == "TCS" || up == "TPT" || up == "PATCH" || up == "EMM_MAIL";
}

// The bytes to store for a chosen file; false (message 3 shown) when it
// cannot be read.
bool ReadPayload(const std::string& path, bool pack, std::vector<std::uint8_t>& out) {
  std::string bytes, error;
  // The reader's error text is passed on into message 3.
  if (!ReadWholeFile(path, bytes, &error)) {
    ShowFileError(kMsgCannotOpenFile, path, error);
    return false;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // An empty file is stored as an empty payload without calling PackBytes.
  if (pack && !bytes.empty())
    out = PackBytes(p, bytes.size());
  else
    out.assign(p, p + bytes.size());
  return true;
}

// Unlike a bare Size read, this returns 0 for a null node as well as for a node without data.
std::int32_t SizeOf(const TTreeNode* n) { return n && n->Data() ? n->Data()->Size : 0; }

// The first child of the selected directory, or of the selected file's parent.
TTreeNode* ClashStart(TTreeNode* selected) {
  // A selected directory is searched among its children. A selected file is searched among its
  // siblings, and has no start when it has no parent.
  if (selected->IsDirectory()) return selected->GetFirstChild();
  return selected->Parent() ? selected->Parent()->GetFirstChild() : nullptr;
}

// Adds the new file in front of `existing`, removes `existing`; false when
// its editor refused to close.
bool ReplaceNode(TTreeModel& tree, TTreeNode* existing, const std::vector<std::uint8_t>& payload,
                 const std::string& name, InsertHost& host) {
  // The editors are closed before anything changes, so a refusal keeps `existing` untouched. The
  // new node is added through `existing` before `existing` is deleted.
  if (!CloseEditorsOf(host, existing)) return false;
  AddFileNodeOfFile(payload.data(), static_cast<std::int32_t>(payload.size()), name, existing, tree);
  DeleteNode(existing);
  return true;
}

// The clash question and the yes-to-all / no-to-all state of one run.
class ClashQuestion {
 public:
  enum class Choice { Replace, Skip, Stop };
  Choice Ask(const std::string& name) {
    // After one "yes to all" no further question is asked in this run.
    if (yesToAll_) return Choice::Replace;
    switch (Confirm(kMsgAlreadyThere, Msg(kMsgAlreadyThere) + " " + name + "\r\n" + Msg(kMsgReplaceIt),
                    Buttons::YesNoAll)) {
      case Answer::YesToAll: yesToAll_ = true; return Choice::Replace;
      case Answer::Yes: return Choice::Replace;
      // "No to all" ends the run; a plain "no" or any other answer skips only this file.
      case Answer::NoToAll: return Choice::Stop;
      default: return Choice::Skip;
    }
  }

 private:
  bool yesToAll_ = false;
};

// The name a chosen file gets in the tree, by the one rule of inserted
// names (InsertedFileName; `volumeRoot` nullptr in a sectioned image). One
// whose tree text is no plain name gives nullopt, after message 231 with the
// file's name.
std::optional<InsertedName> TreeNameOf(const std::string& path, bool lowercase, const TTreeNode* volumeRoot) {
  // Only the file-name part of the path is used for the tree name and in the message.
  const std::string diskName = std::filesystem::path(path).filename().string();
  std::optional<InsertedName> name = InsertedFileName(diskName, lowercase, volumeRoot);
  if (!name) ShowError(kMsgIncorrectName, Msg(kMsgIncorrectName) + " " + diskName);
  return name;
}

std::optional<std::string> AskDirectoryName() {
  // The input box's answer; when it comes back empty-handed, the callers add nothing.
  return CurrentPrompter().InputText(Msg(kMsgNewCaption), Msg(kMsgTypeName) + " ", Msg(kMsgNewDefault));
}

}  // namespace

bool CloseEditorsOf(InsertHost& host, TTreeNode* node) {
  if (host.CloseNodeEditor(node)) return true;
  ShowError(kMsgNodeInUse);
  return false;
}

TTreeNode* FindClash(TTreeNode* first, std::string_view name) { return FindSiblingNamed(first, name); }

// Strict test: 0xFFF0 + 0x10 reaches 0x10000 and is refused, so a section holds at most 0xFFFF
// bytes.
bool FitsSection(std::uint64_t newSize) { return newSize < kSectionLimit; }

int InsertFilesSectioned(const InsertRequest& request, InsertHost& host) {
  TTreeNode* s = request.selected;
  if (!s || !request.tree) return 0;
  TTreeModel& tree = *request.tree;
  const TTreeNode* root = tree.GetFirstNode();
  // The image root or a node whose name begins with the section word counts as section level. Only
  // a name holding the section word followed by "-" counts as a selected section that may take a
  // file.
  const bool atSectionLevel = s == root || s->Text().rfind(request.sectionWord, 0) == 0;
  const bool sectionSelected = s->Text().find(request.sectionWord + "-") != std::string::npos;
  ClashQuestion question;
  int done = 0;
  for (const std::string& path : request.paths) {
    const std::string diskName = std::filesystem::path(path).filename().string();
    if (atSectionLevel) {
      // The image root takes no file; a section only its remote-control
      // table, while it holds no modules (the section rules, refused as the
      // save would refuse them).
      if (!sectionSelected) continue;
      if (const int refusal = SectionRefusal(s, diskName, false)) {
        ShowSectionRefusal(refusal, s, diskName);
        continue;
      }
    }
    const std::optional<InsertedName> name = TreeNameOf(path, request.lowercase, nullptr);
    if (!name) continue;
    TTreeNode* clash = FindClash(ClashStart(s), name->text);
    std::vector<std::uint8_t> payload;
    // The payload is packed on request, except for the names stored as they are.
    if (!ReadPayload(path, request.pack && !StoredAsIs(name->text), payload)) continue;
    // The section size is read again for each file, so files added earlier in this run count.
    const std::uint64_t sectionSize = SectionSize(s);
    bool stop = false;
    if (!clash) {
      // A new file needs its bytes plus a 20-byte entry.
      if (FitsSection(sectionSize + payload.size() + 20)) {
        AddFileNodeOfFile(payload.data(), static_cast<std::int32_t>(payload.size()), name->added, s, tree);
        ++done;
      } else {
        ShowError(kMsgNoRoomInSection);
      }
    } else {
      const ClashQuestion::Choice choice = question.Ask(name->text);
      if (choice == ClashQuestion::Choice::Replace) {
        // A directory, or the selected node itself, is never replaced. Otherwise the room test
        // swaps the old size for the new one without a new entry. Example: 0xF000 - 0x800 + 0x1000
        // = 0xF800 fits.
        if (clash->IsDirectory() || clash == s)
          ShowError(kMsgIncorrectName);  // a directory is never replaced by a file
        else if (!FitsSection(sectionSize - static_cast<std::uint64_t>(SizeOf(clash)) + payload.size()))
          ShowError(kMsgNoRoomInSection);
        else if (ReplaceNode(tree, clash, payload, name->added, host))
          ++done;
      }
      stop = choice == ClashQuestion::Choice::Stop;
    }
    // The image is marked modified for every file that reached the clash step, whether or not it
    // was added.
    host.SetModified(true);
    if (stop) break;
  }
  // Status panel 0 is refreshed once, after the whole run.
  host.RefreshNodeStatus();
  return done;
}

int InsertFiles(const InsertRequest& request, InsertHost& host) {
  TTreeNode* s = request.selected;
  if (!s || !request.tree) return 0;
  TTreeModel& tree = *request.tree;
  const TTreeNode* root = tree.GetFirstNode();
  // The image root takes no file in a volume image.
  if (s == root) return 0;
  ClashQuestion question;
  int done = 0;
  for (const std::string& path : request.paths) {
    const std::optional<InsertedName> name = TreeNameOf(path, request.lowercase, root);
    if (!name) continue;
    TTreeNode* clash = FindClash(ClashStart(s), name->text);
    std::vector<std::uint8_t> payload;
    // In a volume image every payload is packed when asked, with no name exempt and no room test.
    if (!ReadPayload(path, request.pack, payload)) continue;
    bool stop = false;
    if (!clash) {
      AddFileNodeOfFile(payload.data(), static_cast<std::int32_t>(payload.size()), name->added, s, tree);
      ++done;
    } else {
      const ClashQuestion::Choice choice = question.Ask(name->text);
      if (choice == ClashQuestion::Choice::Replace) {
        if (clash->IsDirectory() || clash == s)
          ShowError(kMsgIncorrectName);
        else if (ReplaceNode(tree, clash, payload, name->added, host))
          ++done;
      }
      stop = choice == ClashQuestion::Choice::Stop;
    }
    host.SetModified(true);
    if (stop) break;
  }
  return done;
}

TTreeNode* AddDirectoryNode(TTreeModel& tree, TTreeNode* parent, const std::string& name, TTreeNode* before) {
  // A node with no data and size 0 is the directory record. It is appended first and then moved to
  // the index `before` holds, which places it in front of `before`.
  TTreeNode* node = AddFileNode(nullptr, 0, name, parent, tree);
  if (before && node) tree.Move(node, before->Parent(), before->Index());
  return node;
}

bool NewSectionDirectory(TTreeModel& tree, TTreeNode* selected, InsertHost& host) {
  if (!selected) return false;
  bool added = false;
  // Only a section (a child of the image root) is asked for a section refusal.
  if (const auto name = AskDirectoryName()) {
    const bool section = selected->Parent() && selected->Parent() == tree.GetFirstNode();
    const int refusal = section ? SectionRefusal(selected, *name, true) : 0;
    // The name must have 1 to 10 characters, be a plain name, and be new among the selected node's
    // children.
    if (name->empty() || name->size() > kSectionDirNameMax || !IsPlainFileName(*name) ||
        FindClash(selected->GetFirstChild(), *name)) {
      ShowError(kMsgIncorrectName);
    } else if (refusal != 0) {
      ShowSectionRefusal(refusal, selected, *name);
    } else {
      AddDirectoryNode(tree, selected, *name);
      host.SetModified(true);
      added = true;
    }
  }
  // The status panel is refreshed even when nothing was added.
  host.RefreshNodeStatus();
  return added;
}

bool NewDirectory(TTreeModel& tree, TTreeNode* selected, InsertHost& host) {
  // Besides the image root, only nodes with a parent qualify, so other roots such as "HDL" take no
  // new directory.
  if (!selected || (selected != tree.GetFirstNode() && !selected->Parent())) return false;
  const auto name = AskDirectoryName();
  if (!name) return false;
  TTreeNode* root = tree.GetFirstNode();
  TTreeNode* start = selected == root ? (root->HasChildren() ? root->GetFirstChild() : root)
                                      : (selected->Parent() ? selected->Parent()->GetFirstChild() : selected);
  // A name of 1 to 12 characters that is plain and new at that level is required.
  if (name->empty() || name->size() > kVolumeDirNameMax || !IsPlainFileName(*name) || FindClash(start, *name)) {
    ShowError(kMsgIncorrectName);
    return false;
  }
  if (selected == root) {
    // Behind the first module: the image's directory is found by its first
    // module's name, which a module in front of it would hide.
    const TTreeNode* first = root->GetFirstChild();
    AddDirectoryNode(tree, root, *name, first ? first->GetNextSibling() : nullptr);
  } else {
    TTreeNode* next = selected->GetNextSibling();
    // The new directory goes right behind the selected node; with no next sibling it is appended.
    AddDirectoryNode(tree, selected->Parent(), *name, next);
  }
  host.SetModified(true);
  return true;
}

bool MayDelete(const TTreeNode* node, const std::string& imageName, const std::string& sectionWord) {
  if (!node) return false;
  const std::string& text = node->Text();
  // The image root and "HDL" are compared by exact text.
  if (text == imageName || text == "HDL") return false;
  if (!sectionWord.empty() && text.rfind(sectionWord, 0) == 0) return false;
  const bool underHdl = node->Parent() && node->Parent()->Text() == "HDL";
  // Directories under "HDL" may be deleted; files under it may not.
  return node->IsDirectory() || !underHdl;
}

}  // namespace vespera::shell
