#include "firmware/tools/DumpTree.h"

#include <filesystem>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/text/HexText.h"
#include "firmware/crc/Crc32.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

namespace {

void DumpBelow(const TTreeNode* node, const std::string& prefix, std::ostream& out) {
  for (const TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
    const std::string path = prefix.empty() ? c->Text() : prefix + "/" + c->Text();
    const TNodeData* d = c->Data();
    if (c->IsDirectory()) {
      out << "D " << path << '\n';
      DumpBelow(c, path, out);
    } else {
      const std::uint32_t size = d->Size > 0 ? static_cast<std::uint32_t>(d->Size) : 0;
      out << "F " << path << ' ' << size << ' ' << UpperHexText(Crc32(size, d->data()), 8) << '\n';
    }
  }
}

// The node at "a/b/c": a child of the image's root, or a further root
// ("HDL") and what lies below it.
TTreeNode* FindPath(const TTreeModel& tree, const std::string& path) {
  if (tree.RootCount() == 0 || path.empty()) return nullptr;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t cut; (cut = path.find('/', start)) != std::string::npos; start = cut + 1)
    parts.push_back(path.substr(start, cut - start));
  parts.push_back(path.substr(start));
  auto child = [](const TTreeNode* parent, const std::string& name) -> TTreeNode* {
    for (TTreeNode* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
      if (c->Text() == name) return c;
    return nullptr;
  };
  TTreeNode* node = child(tree.Root(0), parts[0]);
  for (int r = 1; !node && r < tree.RootCount(); ++r)
    if (tree.Root(r)->Text() == parts[0]) node = tree.Root(r);
  for (std::size_t i = 1; node && i < parts.size(); ++i) node = child(node, parts[i]);
  return node;
}

std::string DeleteAtPath(TTreeModel& tree, const std::string& path) {
  TTreeNode* node = FindPath(tree, path);
  if (!node || node == tree.Root(0)) return "fwdump: no file or folder " + path;
  DeleteNode(node);
  return {};
}

// The name shaped and checked by the window's insert rule (InsertedFileName:
// 8.3, in a volume image the extension of the image's convention, the name
// the tree will hold). A section of a patch image takes a file only as the
// section rules allow, asked with the typed name as the window asks with the
// file's (the refusal goes through the prompter, as the window shows it); ""
// then.
std::string InsertAtPath(const TFirmware& fw, TTreeModel& tree, const std::string& path, const std::string& localFile) {
  const std::size_t cut = path.rfind('/');
  const std::string typed = cut == std::string::npos ? std::string() : path.substr(cut + 1);
  TTreeNode* module = cut == std::string::npos ? nullptr : FindPath(tree, path.substr(0, cut));
  if (!module || !module->IsDirectory()) return "fwdump: no module for " + path;
  if (typed.empty()) return "fwdump: no file name in " + path;
  const std::optional<InsertedName> name = InsertedFileName(typed, false, fw.IsPatch ? nullptr : tree.Root(0));
  if (!name) return "fwdump: not a plain file name: " + typed;
  if (fw.IsPatch && module->Parent() == tree.Root(0)) {
    if (const int refusal = SectionRefusal(module, typed, false)) {
      ShowSectionRefusal(refusal, module, typed);
      return "";
    }
  }
  std::string bytes, error;
  if (!ReadWholeFile(localFile, bytes, &error)) return "fwdump: cannot read " + localFile + ": " + error;
  if (bytes.size() > 0x7FFFFFF) return "fwdump: " + localFile + " is too large";
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto size = static_cast<std::int32_t>(bytes.size());
  // The file it replaces is found as the window's Insert finds it: by the
  // name the tree will hold, whatever its case and the last letter of an
  // object's extension; it then takes the inserted file's name and place.
  TTreeNode* clash = FindSiblingNamed(module->GetFirstChild(), name->text);
  if (clash && clash->IsDirectory()) return "fwdump: a folder is named " + clash->Text() + " in " + module->Text();
  AddFileNodeOfFile(data, size, name->added, clash ? clash : module, tree);
  if (clash) DeleteNode(clash);
  return {};
}

std::string ExtractAtPath(const TTreeModel& tree, const std::string& path, const std::string& localFile) {
  const TTreeNode* node = FindPath(tree, path);
  const TNodeData* d = node ? node->Data() : nullptr;
  if (!d || node->IsDirectory() || d->Size < 0 || static_cast<std::size_t>(d->Size) > d->Buffer.size())
    return "fwdump: no file " + path;
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(d->data()), static_cast<std::size_t>(d->Size));
  if (!WriteFileReplacing(localFile, bytes, &error)) return "fwdump: cannot write " + localFile + ": " + error;
  return {};
}

}  // namespace

void DumpTree(const TFirmware& fw, const TTreeModel& tree, std::ostream& out) {
  out << "kind " << static_cast<int>(fw.FwType) << " base 0x" << UpperHexText(fw.BaseAddr, 8) << '\n';
  for (int r = 0; r < tree.RootCount(); ++r) {
    const TTreeNode* root = tree.Root(r);
    if (r == 0) {
      DumpBelow(root, "", out);
    } else {
      out << "D " << root->Text() << '\n';
      DumpBelow(root, root->Text(), out);
    }
  }
}

int DumpFirmwareFile(int kind, const std::string& path, std::ostream& out, std::ostream& err, bool fonts) {
  return DumpEditedFirmwareFile(kind, path, {}, "", out, err, fonts);
}

int DumpEditedFirmwareFile(int kind, const std::string& path, const std::vector<TreeEdit>& edits,
                           const std::string& saveTo, std::ostream& out, std::ostream& err, bool fonts) {
  if (!FindFirmwareKind(kind)) {
    err << "kind must be 1..47\n";
    return 2;
  }
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TFirmware fw(path, kind, tree, kind == 5);
  auto messagesTo = [&](std::ostream& to) {
    for (const auto& a : prompter.asked)
      if (a.kind == BoxKind::Error) to << a.text << '\n';
  };
  if (!fw.Loaded) {
    messagesTo(err);
    if (prompter.asked.empty()) err << "The file could not be loaded.\n";
    return 1;
  }
  // What the load told (the file entries it could not read) goes to `err` too.
  for (const auto& a : prompter.asked)
    if (a.kind == BoxKind::Warning) err << a.text << '\n';
  prompter.asked.clear();
  // The font table, read as the window's open command reads it, goes into
  // the save as the window's does: both write the same bytes. A dump whose
  // flag says its fonts are external reads them from the files beside it.
  // A plain dump neither saves nor lists fonts: it reads none.
  TMHWFont table;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (fonts || !saveTo.empty())
    LoadFontTable(table, fw, fw.ForceExternalFonts, folder.empty() ? std::string() : folder.string() + "/", false);
  fw.UseExternalFonts = fw.ForceExternalFonts;
  prompter.asked.clear();
  for (const TreeEdit& e : edits) {
    const std::string problem = e.kind == TreeEdit::Kind::Delete  ? DeleteAtPath(tree, e.path)
                                : e.kind == TreeEdit::Kind::Insert ? InsertAtPath(fw, tree, e.path, e.localFile)
                                                                   : ExtractAtPath(tree, e.path, e.localFile);
    if (!problem.empty() || !prompter.asked.empty()) {
      if (!problem.empty()) err << problem << '\n';
      messagesTo(err);
      return 1;
    }
  }
  if (!saveTo.empty()) {
    fw.SavePath = saveTo;
    if (!fw.Save(false, &table)) {
      messagesTo(err);
      if (prompter.asked.empty()) err << "The image could not be saved.\n";
      return 1;
    }
  }
  DumpTree(fw, tree, out);
  if (fonts)
    for (int i = 0; i < table.LoadedFonts(); ++i) out << FontDumpLine(table, i) << '\n';
  return 0;
}

}  // namespace vespera
