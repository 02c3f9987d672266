/*
 * Turns a compiled script node into a TMHWScript. The node's bytes are unpacked and the big-endian
 * header is parsed. The node text gives the name and extension, and the sibling panel is found.
 * Each class name in the header is matched to a class-file node, whose TMHWClass fills the
 * matching slot. The class search tries the script's own module, then "basic" and "commun", then
 * every module one folder level deep. The file also holds the "used by" text of panel methods and
 * small byte and text helpers.
 */
#include "scripts/model/ScriptObject.h"

#include <cstring>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/AsciiCase.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/PackedNode.h"

namespace vespera {

namespace {

// Only the first three of the last four characters are compared, so "Foo.cls" or "Foo.CLZ" count
// as class files.
bool IsClassFileName(const std::string& text) {
  if (text.size() < 4) return false;
  return AsciiLower(text.substr(text.size() - 4, 3)) == ".cl";
}

// With `descend`, a child that has children is searched one level down and is not itself a
// candidate. Without it, every child is tested directly. The file-name test runs first, so only
// class files are unpacked for their stored name.
TTreeNode* MatchIn(const TTreeNode* parent, const std::string& lowerName, bool descend) {
  if (!parent) return nullptr;
  for (TTreeNode* child = parent->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (descend && child->HasChildren()) {
      if (TTreeNode* found = MatchIn(child, lowerName, false)) return found;
      continue;
    }
    if (IsClassFileName(child->Text()) && AsciiLower(ClassNameOfNode(*child)) == lowerName) return child;
  }
  return nullptr;
}

// Modules are the children of the tree's first node; `lowerName` must already be lower case, since
// only the node text is lowered.
TTreeNode* ModuleNamed(const TTreeNode& anyNode, std::string_view lowerName) {
  const TTreeModel* tree = anyNode.Owner();
  const TTreeNode* root = tree ? tree->GetFirstNode() : nullptr;
  if (!root) return nullptr;
  for (TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling())
    if (AsciiLower(m->Text()) == lowerName) return m;
  return nullptr;
}

}  // namespace

std::optional<CompiledScriptHeader> ReadCompiledScriptHeader(std::span<const std::uint8_t> data, std::string* error) {
  if (data.size() < kScriptHeaderSize) {
    if (error) *error = "The script file is shorter than its header.";
    return std::nullopt;
  }
  CompiledScriptHeader h;
  // The code size is big-endian: bytes 0x01 0x2C give 300.
  h.CodeSize = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  // Bytes 2 to 17 hold the default class: cut at a zero byte, then blank padding removed.
  h.DefaultClass = TrimBlanks(FieldText(data.data() + 2, 16));
  const std::size_t n = data[18];
  // One count byte allows up to 255 entries; two entries put the code at 19 + 18 × 2 = 55.
  h.CodeStart = kScriptHeaderSize + kScriptClassEntrySize * n;
  if (h.CodeStart > data.size()) {
    if (error) *error = "The script file's class entries run past its end.";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* e = data.data() + kScriptHeaderSize + kScriptClassEntrySize * i;
    // Each entry has its name in bytes 0 to 15 and its kind at byte 17; byte 16 is skipped.
    h.Entries.push_back({FieldText(e, 16), e[17]});
  }
  return h;
}

std::unique_ptr<TMHWScript> TMHWScript::Create(TTreeNode* node, bool showDialogs, std::string* error) {
  std::optional<std::vector<std::uint8_t>> bytes = UnpackedNodeBytes(node);
  if (!bytes) {
    if (error) *error = "The script file is empty or does not unpack.";
    return nullptr;
  }
  return FromBytes(node, std::move(*bytes), showDialogs, error);
}

std::unique_ptr<TMHWScript> TMHWScript::FromBytes(TTreeNode* node, std::vector<std::uint8_t> bytes, bool showDialogs,
                                                  std::string* error) {
  if (!node || bytes.empty()) {
    if (error) *error = "The script file is empty.";
    return nullptr;
  }
  const auto header = ReadCompiledScriptHeader(bytes, error);
  if (!header) return nullptr;
  auto script = std::make_unique<TMHWScript>();
  script->Node = node;
  // DataSize is taken before the move empties `bytes`; Bytes() reads Data through it.
  script->DataSize = static_cast<std::int32_t>(bytes.size());
  script->Data = std::move(bytes);
  const std::string& text = node->Text();
  const std::size_t dot = text.find('.');
  script->Name = text.substr(0, dot);
  // "Main.cpz" gives "Main" and ".cpz". A text without a dot gives the whole text and an empty
  // Ext.
  script->Ext = dot == std::string::npos ? std::string() : text.substr(dot, 4);
  script->DefaultClass = header->DefaultClass;
  if (TTreeNode* panelNode = FindScriptPanelNode(*node))
    script->Panel = TMHWPanel::Create(panelNode, PanelSettings{}, nullptr);
  // This comes last because it reads Bytes() and searches from Node, which must both be set first.
  script->LookUpClasses(showDialogs);
  return script;
}

int TMHWScript::LookUpClasses(bool report) {
  // The slots follow the class entries of the bytes as they are now, which
  // a store may have changed since the script was read.
  const auto header = ReadCompiledScriptHeader(Bytes(), nullptr);
  // Without a readable header, the earlier slots stay. Without entries, one slot is kept so the
  // default class has slot 0.
  if (header) {
    ClassRefs = header->Entries;
    if (ClassRefs.empty()) ClassRefs.resize(1);
    Classes.clear();
    Classes.resize(ClassRefs.size());
  }
  int missing = 0;
  auto lookUp = [&](const std::string& name, std::size_t slot) {
    if (FindClass(name, slot)) return;
    ++missing;
    if (report) Messages.push_back(Msg(kMsgClassQuoteOpen) + name + Msg(kMsgCannotBeFound));
  };
  // Slot 0 takes the default class first. A header with entries then puts entry 0 into the same
  // slot, so the entry's class stays there, and a missing default class still counts as missing.
  if (!DefaultClass.empty()) {
    ClassRefs[0].Name = DefaultClass;
    lookUp(DefaultClass, 0);
  }
  if (header) {
    for (std::size_t i = 0; i < header->Entries.size(); ++i) {
      ClassRefs[i] = header->Entries[i];
      lookUp(ClassRefs[i].Name, i);
    }
  }
  MissingClasses = missing;
  return missing;
}

bool TMHWScript::FindClass(const std::string& name, std::size_t slot) {
  if (!Node || slot >= Classes.size()) return false;
  TTreeNode* found = FindClassNode(*Node, name);
  if (!found) return false;
  auto cls = TMHWClass::Create(found, nullptr);
  if (!cls) return false;
  // The slot is replaced only on success. LookUpClasses has already emptied every slot when the
  // header read.
  Classes[slot] = std::move(cls);
  return true;
}

std::string TMHWScript::UsedByText(std::int32_t method) const {
  if (!Panel) return {};
  std::string text = " - Used by : ";
  // `start` marks where users begin. If nothing was appended, the "not used" text is returned
  // instead. Element 3 named "Btn" in script "Main" adds "Main:Btn (3), ".
  const std::size_t start = text.size();
  if (Panel->RefreshMethod == method) text += Name + ".RefreshMethod, ";
  if (Panel->InitializationMethod == method) text += Name + ".InitializationMethod, ";
  if (Panel->FinalizationMethod == method) text += Name + ".FinalizationMethod, ";
  for (std::size_t i = 0; i < Panel->Elements.size(); ++i)
    if (Panel->Elements[i].Method == method)
      text += Name + ":" + Panel->Elements[i].Name + " (" + std::to_string(i) + "), ";
  if (text.size() == start) return " - Method not used by any widget !!!!";
  // This drops the separator left after the last user.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0) text.resize(text.size() - 2);
  return text;
}

TTreeNode* FindScriptPanelNode(const TTreeNode& scriptNode) {
  const TTreeNode* module = scriptNode.Parent();
  if (!module) return nullptr;
  // "Main.cpz" gives base "main". The first loop wants an exact base before the first dot, such as
  // "MAIN.PAL". The fallback then accepts any name containing "main.pa", for example "xmain.pan".
  const std::string base = AsciiLower(scriptNode.Text().substr(0, scriptNode.Text().find('.')));
  for (TTreeNode* c = module->GetFirstChild(); c; c = c->GetNextSibling()) {
    const std::string name = AsciiLower(c->Text());
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos && name.substr(0, dot) == base && name.compare(dot, 3, ".pa") == 0) return c;
  }
  const std::string wanted = base + ".pa";
  for (TTreeNode* c = module->GetFirstChild(); c; c = c->GetNextSibling())
    if (AsciiLower(c->Text()).find(wanted) != std::string::npos) return c;
  return nullptr;
}

TTreeNode* FindClassNode(const TTreeNode& scriptNode, const std::string& name) {
  const std::string wanted = AsciiLower(name);
  // Parent() is the script's own module, searched without descending.
  if (TTreeNode* found = MatchIn(scriptNode.Parent(), wanted, false)) return found;
  if (TTreeNode* found = MatchIn(ModuleNamed(scriptNode, "basic"), wanted, false)) return found;
  if (TTreeNode* found = MatchIn(ModuleNamed(scriptNode, "commun"), wanted, false)) return found;
  const TTreeModel* tree = scriptNode.Owner();
  const TTreeNode* root = tree ? tree->GetFirstNode() : nullptr;
  if (!root) return nullptr;
  // Every module is searched again, the ones above included, now one folder level deep.
  for (TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling())
    if (TTreeNode* found = MatchIn(m, wanted, true)) return found;
  return nullptr;
}

std::string ClassNameOfNode(const TTreeNode& node) {
  // A node that does not unpack is read as no bytes.
  return StoredClassName(UnpackedNodeBytes(&node).value_or(std::vector<std::uint8_t>{}));
}

void ReplaceLast(std::string_view from, std::string_view to, std::string& text) {
  if (from.empty() || from.size() > text.size()) return;
  // Backwards from the last place the text fits, only where its first
  // character stands (the texts grow to whole listings).
  std::size_t places = text.size() - from.size() + 1;
  while (places > 0) {
    const auto* hit = static_cast<const char*>(::memrchr(text.data(), from[0], places));
    if (!hit) return;
    const auto at = static_cast<std::size_t>(hit - text.data());
    if (text.compare(at, from.size(), from) == 0) {
      text.replace(at, from.size(), to);
      return;
    }
    // Only the bytes before the failed position are searched next. That guarantees progress, and
    // the loop ends once position 0 has been tried.
    places = at;
  }
}

std::string FieldText(const std::uint8_t* p, std::size_t n) {
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

std::string TrimBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace vespera
