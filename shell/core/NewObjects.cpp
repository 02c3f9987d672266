/*
 * Builds the Insert menu's new objects. A command or tool-button name selects a kind.
 * NewObjectCommand then asks for a name through the current Prompter and rejects a bad or
 * duplicate name. It builds the unpacked template for the kind's extension, packs it into fresh
 * node data and places the node relative to the selection. The tree is changed only after packing
 * succeeds, and the node gets the kind's image before the tree is notified.
 */
#include "shell/core/NewObjects.h"

#include <algorithm>
#include <memory>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/ObjectTemplates.h"
#include "objects/model/PackedNode.h"

namespace vespera::shell {

namespace {

// Applies to the typed name without its extension: "ABCDEFGH" passes, "ABCDEFGHI" fails.
constexpr std::size_t kMaxNewName = 8;

// clang-format off
constexpr std::array<NewObjectKind, 8> kKinds = {{
    {"NuovaApp1", "ToolButton33", ".app", 2, ".ap"},
    {"NuovaCla1", "ToolButton34", ".cla", 1, ".cl"},
    {"NuovoCpi1", "ToolButton35", ".cpi", 4, ".cp"},
    {"NuovaIco1", "ToolButton36", ".lut", 3, ".lu"},
    {"NuovoLut1", "ToolButton38", ".ico", 8, ".ic"},
    {"NuovaIma1", "ToolButton37", ".ima", 7, ".im"},
    {"NuovoPan1", "ToolButton39", ".pan", 5, ".pa"},
    {"NuovoMpg1", "ToolButton40", ".mpg", 6, ".mp"},
}};
// clang-format on

constexpr std::size_t kApplicationBytes = 60;
constexpr std::size_t kScriptBytes = 19;

// Writes big-endian and keeps only the low 16 bits: 300 gives 0x01 0x2C.
void PutU16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// One variable "NUOVA VAR" of type 2 and length 10, the class named `name`.
std::vector<std::uint8_t> ClassTemplate(std::string_view name) {
  // Every string is written followed by a NUL, and its size counts that NUL. For the name "AB" the
  // class-name size is 3, and the names size is 10 for the nine characters of "NUOVA VAR".
  const std::string variable = "NUOVA VAR";
  std::vector<std::uint8_t> out;
  PutU16(out, 1);                   // one variable
  out.insert(out.end(), {1, 1, 0, 0});
  PutU16(out, 8);                   // data size
  PutU16(out, 2);                   // descriptor bytes
  PutU16(out, name.size() + 1);     // class-name size
  PutU16(out, variable.size() + 1); // names size
  out.insert(out.end(), {2, 10});   // the descriptor: type 2, length 10
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  out.insert(out.end(), variable.begin(), variable.end());
  out.push_back(0);
  PutU16(out, 0);
  return out;
}

// Only ASCII letters, digits, "+" and "_" are accepted, with no dot; the command appends the
// extension itself.
bool IsNameChar(char c) {
  return c == '+' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The node in place: first child of a directory with children, only child
// of an empty one, right after a selected file.
TTreeNode* PlaceNode(TTreeModel& tree, TTreeNode* selected, const std::string& name) {
  if (selected->IsDirectory()) {
    if (TTreeNode* first = selected->GetFirstChild()) return tree.Insert(first, name);
    return tree.AddChild(selected, name);
  }
  // A file that is last among its siblings gets the node through AddChild on its parent.
  if (TTreeNode* next = selected->GetNextSibling()) return tree.Insert(next, name);
  return tree.AddChild(selected->Parent(), name);
}

}  // namespace

const std::array<NewObjectKind, 8>& NewObjectKinds() { return kKinds; }

// Searches the eight kinds linearly and matches either the menu item or the tool button, so
// "ToolButton35" and "NuovoCpi1" give the same kind.
const NewObjectKind* NewObjectKindOfCommand(std::string_view name) {
  for (const NewObjectKind& k : kKinds)
    if (name == k.command || name == k.tool) return &k;
  return nullptr;
}

bool IsNewObjectName(std::string_view typed) {
  // The empty check is needed because all_of accepts an empty range.
  return !typed.empty() && typed.size() <= kMaxNewName && std::all_of(typed.begin(), typed.end(), IsNameChar);
}

std::vector<std::uint8_t> NewObjectTemplate(const NewObjectKind& kind, std::string_view typedName,
                                            bool shortStrings) {
  const std::string_view ext = kind.extension;
  // Application and script objects are zero-filled blocks of fixed size. The other kinds come from
  // their template builders, and any extension not matched above falls through to the text-strings
  // template.
  if (ext == ".app") return std::vector<std::uint8_t>(kApplicationBytes, 0);
  if (ext == ".cla") return ClassTemplate(typedName);
  if (ext == ".cpi") return std::vector<std::uint8_t>(kScriptBytes, 0);
  if (ext == ".lut") return PaletteTemplate();
  if (ext == ".ico") return IconLibraryTemplate();
  if (ext == ".ima") return ImageTemplate();
  if (ext == ".pan") return PanelTemplate(std::string(typedName) + ".pan");
  return StringsTemplate(shortStrings);
}

TTreeNode* NewObjectCommand(TTreeModel& tree, TTreeNode* selected, const NewObjectKind& kind) {
  // With nothing selected, or a selected file without a parent, nothing is asked and nothing is
  // made.
  if (!selected) return nullptr;
  TTreeNode* directory = selected->IsDirectory() ? selected : selected->Parent();
  if (!directory) return nullptr;
  const std::optional<std::string> typed =
      CurrentPrompter().InputText(Msg(kMsgNewCaption), Msg(kMsgTypeName) + " ", Msg(kMsgNewDefault));
  // No value means the dialog was cancelled; no error is shown.
  if (!typed) return nullptr;
  // The full name is used both for the duplicate search and as the node's label: typing "ABC" for
  // a class gives "ABC.cla".
  const std::string name = *typed + kind.extension;
  // Every file of the target directory is searched, whatever its first child is.
  if (!IsNewObjectName(*typed) || FindSiblingNamed(directory->GetFirstChild(), name)) {
    ShowError(kMsgIncorrectName);
    return nullptr;
  }
  bool shortStrings = false;
  // Only text strings ask for the form; Yes gives the short form, and any other answer gives the
  // long one.
  if (std::string_view(kind.extension) == ".mpg")
    shortStrings = Confirm(kMsgShortStrings, Buttons::YesNo) == Answer::Yes;
  const std::vector<std::uint8_t> plain = NewObjectTemplate(kind, *typed, shortStrings);
  auto data = std::make_unique<TNodeData>();
  // A packing failure returns before PlaceNode, so the tree is left unchanged.
  if (!AssignPacked(*data, plain)) return nullptr;
  TTreeNode* node = PlaceNode(tree, selected, name);
  node->SetData(std::move(data));
  node->ImageIndex = kind.imageIndex;
  // Both image indexes are set, so the icon is the same whether the node is selected or not.
  node->SelectedIndex = kind.imageIndex;
  // Notifies only after the data and images are in place, so listeners see the finished node.
  tree.NotifyChanged(node);
  return node;
}

}  // namespace vespera::shell
