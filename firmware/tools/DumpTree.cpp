#include "firmware/tools/DumpTree.h"

#include <cstdio>
#include <filesystem>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/crc/Crc32.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

namespace {

std::string Hex8(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

void DumpBelow(const TTreeNode* node, const std::string& prefix, std::ostream& out) {
  for (const TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
    const std::string path = prefix.empty() ? c->Text() : prefix + "/" + c->Text();
    const TNodeData* d = c->Data();
    if (c->IsDirectory()) {
      out << "D " << path << '\n';
      DumpBelow(c, path, out);
    } else {
      const std::uint32_t size = d->Size > 0 ? static_cast<std::uint32_t>(d->Size) : 0;
      out << "F " << path << ' ' << size << ' ' << Hex8(Crc32(size, d->data())) << '\n';
    }
  }
}

}  // namespace

void DumpTree(const TFirmware& fw, const TTreeModel& tree, std::ostream& out) {
  out << "kind " << static_cast<int>(fw.FwType) << " base 0x" << Hex8(fw.BaseAddr) << '\n';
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
  if (!FindFirmwareKind(kind)) {
    err << "kind must be 1..47\n";
    return 2;
  }
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TFirmware fw(path, kind, tree, kind == 5);
  if (!fw.Loaded) {
    for (const auto& a : prompter.asked)
      if (a.kind == BoxKind::Error) err << a.text << '\n';
    if (prompter.asked.empty()) err << "The file could not be loaded.\n";
    return 1;
  }
  DumpTree(fw, tree, out);
  if (fonts) {
    TMHWFont table;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    LoadFontTable(table, fw, false, folder.empty() ? std::string() : folder.string() + "/", false);
    for (int i = 0; i < table.LoadedFonts(); ++i) out << FontDumpLine(table, i) << '\n';
  }
  return 0;
}

}  // namespace vespera
