#include "scripts/model/ScriptRetarget.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/TextCodec.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptEditing.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStore.h"

namespace vespera {

namespace {

// "module\file" (the folder between when there is one).
std::string PlaceOf(const TTreeNode* node) {
  // The walk stops at the node whose parent is null, so the root's text never appears: root >
  // "mod" > "dir" > "a.cpi" gives "mod\dir\a.cpi".
  std::string place = node->Text();
  for (const TTreeNode* p = node->Parent(); p && p->Parent(); p = p->Parent()) place = p->Text() + "\\" + place;
  return place;
}

bool IsScriptName(const std::string& text) {
  // Four characters are needed for the extension alone; the tail is lower-cased, so "X.CPZ"
  // matches as well as "x.cpz".
  if (text.size() < 4) return false;
  const std::string tail = AsciiLower(std::string_view(text).substr(text.size() - 4));
  return tail == ".cpi" || tail == ".cpz";
}

// Every entry of every module, one folder level deep.
template <typename Visit>
void ForEachImageFile(TTreeModel& tree, const Visit& visit) {
  // An empty tree visits nothing. A child with children is taken as a folder and only its direct
  // children are visited, folders among them, so callers must filter directories themselves.
  TTreeNode* root = tree.GetFirstNode();
  for (TTreeNode* m = root ? root->GetFirstChild() : nullptr; m; m = m->GetNextSibling())
    for (TTreeNode* c = m->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (c->HasChildren())
        for (TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling()) visit(f);
      else
        visit(c);
    }
}

// Bytes put into nodes for the life of the object: what the nodes held
// comes back when it ends, unless it was kept. The classes written keep
// their written size, and get their old one back with the bytes.
class NodeBytesInPlace {
 public:
  NodeBytesInPlace() = default;
  // Copying is forbidden so that only one destructor restores the held bytes.
  NodeBytesInPlace(const NodeBytesInPlace&) = delete;
  NodeBytesInPlace& operator=(const NodeBytesInPlace&) = delete;
  // Snapshots are put back newest first, so when a node was held twice its earliest snapshot, the
  // bytes it had before this object touched it, is written last and wins.
  ~NodeBytesInPlace() {
    // Keep turns every write into a lasting one: neither bytes nor sizes are put back.
    if (kept_) return;
    for (auto it = held_.rbegin(); it != held_.rend(); ++it)
      it->data->Assign(it->bytes.data(), static_cast<std::int32_t>(it->bytes.size()));
    for (auto& [cls, size] : sizes_) cls->DataSize = size;
  }
  // `cls` written into its node (its model's Save).
  bool SaveClass(TMHWClass& cls, std::string* error) {
    // The snapshot is taken before the write, so a Save that fails part-way is still undone by the
    // destructor.
    if (!Hold(cls.Node, error)) return false;
    // The size is recorded before Save changes it; the destructor sets it back after the bytes.
    sizes_.emplace_back(&cls, cls.DataSize);
    // Save has already put its reason in `error`; Named only prefixes the node's place.
    if (!cls.Save(error)) return Named(cls.Node, error);
    return true;
  }
  // The class written without its model: for a while, to compile against.
  bool PutClass(const TMHWClass& cls, std::string* error) {
    if (!Hold(cls.Node, error)) return false;
    // The class is const here and its DataSize is not touched, so no size is recorded. A Serialize
    // failure leaves its own reason in `error`; only a packing failure gets the message below.
    const auto bytes = cls.Serialize(error);
    if (!bytes || !AssignPacked(*cls.Node->Data(), *bytes)) {
      if (bytes && error) *error = "The class could not be packed.";
      return Named(cls.Node, error);
    }
    return true;
  }
  bool PutScript(TTreeNode* node, const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (!Hold(node, error)) return false;
    // WriteScriptBytes sets the reason; the place is prefixed to it.
    if (!WriteScriptBytes(*node, bytes, error)) return Named(node, error);
    return true;
  }
  void Keep() { kept_ = true; }

 private:
  struct Held {
    TNodeData* data;
    std::vector<std::uint8_t> bytes;
  };
  bool Hold(TTreeNode* node, std::string* error) {
    TNodeData* data = node ? node->Data() : nullptr;
    if (!data) {
      // Without a node there is no place to name, so the message has no prefix.
      if (error) *error = (node ? PlaceOf(node) + ": " : std::string()) + "it has no file to be stored in.";
      return false;
    }
    // A full copy of the node's current Size bytes, taken before anything is written into it.
    held_.push_back({data, std::vector<std::uint8_t>(data->data(), data->data() + data->Size)});
    return true;
  }
  static bool Named(const TTreeNode* node, std::string* error) {
    // Assumes the caller left a reason in `*error`; with no error string nothing is written.
    if (error) *error = PlaceOf(node) + ": " + *error;
    return false;
  }
  std::vector<Held> held_;
  std::vector<std::pair<TMHWClass*, std::int32_t>> sizes_;
  bool kept_ = false;
};

std::string Listed(const std::vector<std::string>& lines) {
  std::string text;
  // Each line is preceded by a line break, so the result can follow a message directly: {"a","b"}
  // gives "\r\na\r\nb".
  for (const std::string& line : lines) text += "\r\n" + Latin1ToUtf8(line);
  return text;
}

std::vector<std::string> Places(const std::vector<TTreeNode*>& nodes) {
  std::vector<std::string> out;
  for (const TTreeNode* n : nodes) out.push_back(PlaceOf(n));
  return out;
}

}  // namespace

// Names are compared case-insensitively. A name missing from `after` is skipped, and so is one
// that still sits at its index. For example, before [a,b,c] and after [a,c]: b is gone and
// skipped; c at index 2 is beyond `after`, yet found in it, so the result is true. Before [a,b]
// and after [x,b,c] gives false.
bool VariablesMoved(const std::vector<TVariables>& before, const std::vector<TVariables>& after) {
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::string& name = before[i].Name;
    if (i < after.size() && AsciiEqualNoCase(after[i].Name, name)) continue;
    if (std::any_of(after.begin(), after.end(), [&](const TVariables& v) { return AsciiEqualNoCase(v.Name, name); }))
      return true;
  }
  return false;
}

std::vector<TTreeNode*> ScriptsUsingClasses(TTreeModel& tree, const std::vector<const TTreeNode*>& classNodes) {
  std::vector<std::string> names;  // the stored class names, lower-cased
  // Lower-cased once, so each header name can be filtered cheaply before the node lookup.
  for (const TTreeNode* node : classNodes) names.push_back(AsciiLower(ClassNameOfNode(*node)));
  std::vector<TTreeNode*> users;
  ForEachImageFile(tree, [&](TTreeNode* node) {
    if (node->IsDirectory() || !IsScriptName(node->Text())) return;
    // A node whose bytes cannot be unpacked, or whose header cannot be read, is passed over
    // without a message.
    const auto bytes = UnpackedNodeBytes(node);
    const auto header = bytes ? ReadCompiledScriptHeader(*bytes, nullptr) : std::nullopt;
    if (!header) return;
    // The default class is checked first, then each header entry.
    std::vector<std::string> refs{header->DefaultClass};
    for (const TNomClas& e : header->Entries) refs.push_back(e.Name);
    for (const std::string& ref : refs) {
      // Only a name one of the classes holds can lead to it; the lookup
      // then tells which of the classes of that name the script finds.
      if (ref.empty() || std::find(names.begin(), names.end(), AsciiLower(ref)) == names.end()) continue;
      // FindClassNode can reach another class of the same name, for example one elsewhere in the
      // image; the script counts only when the node found is one of the given classes.
      const TTreeNode* found = FindClassNode(*node, ref);
      if (std::find(classNodes.begin(), classNodes.end(), found) != classNodes.end()) {
        users.push_back(node);
        // Returning after the first match lists each script once, however many of its names lead
        // to the classes.
        return;
      }
    }
  });
  return users;
}

std::optional<RetargetPlan> PlanScriptRetarget(TTreeModel& tree, const std::vector<const TMHWClass*>& classes,
                                               const NodeInUseFn& inUse, std::string* error) {
  RetargetPlan plan;
  std::vector<const TTreeNode*> classNodes;
  for (const TMHWClass* cls : classes) classNodes.push_back(cls->Node);
  const std::vector<TTreeNode*> users = ScriptsUsingClasses(tree, classNodes);
  // With no users the plan is empty, and the nodes are never swapped.
  if (users.empty()) return plan;

  // Read against the classes as they are stored: this text names the
  // variables each script uses now, and must compile back to the script.
  // Plain numbers, not constant names: nothing but the variables is to be
  // read differently.
  DecompileOptions options;
  options.NameConstants = false;
  std::vector<std::unique_ptr<TMHWScript>> read;
  std::vector<OpenedScript> opened;
  for (TTreeNode* node : users) {
    auto script = TMHWScript::Create(node, false, nullptr);
    if (script) {
      script->Decompiled = Decompile(*script, options);
      opened.push_back(OpenScript(*script));
      // These names are captured now, before the swap; PrepareSource later uses them for the
      // stored side instead of reading the node, which by then holds the new class.
      opened.back().Variables = ClassVariableNames(*node, opened.back().Header);
    } else {
      // A placeholder keeps `opened` and `read` aligned with `users`, so index k names the same
      // script in all three.
      opened.push_back(NoScript());
    }
    read.push_back(std::move(script));
  }

  // Its destructor puts back every class node when the function returns, including the early
  // nullopt return below.
  NodeBytesInPlace swap;
  for (const TMHWClass* cls : classes)
    if (!swap.PutClass(*cls, error)) return std::nullopt;
  for (std::size_t k = 0; k < users.size(); ++k) {
    TTreeNode* node = users[k];
    TMHWScript* script = read[k].get();
    const bool readable = script && script->Decompiled && !script->SourceRefused;
    if (readable && DecompileToSource(*node, false) == script->Source) continue;  // reaches the same variables
    plan.Affected.push_back(node);
    auto fail = [&](const std::string& why) { plan.Failures.push_back(PlaceOf(node) + ": " + why); };
    if (!script || !script->Decompiled) {
      fail(script && !script->Messages.empty() ? script->Messages.front() : "it cannot be decompiled");
      continue;
    }
    if (!opened[k].Faithful()) {
      fail("it cannot be carried: " + opened[k].Fidelity.Reason);
      continue;
    }
    if (inUse && inUse(node)) {
      fail("an editor window is open on it");
      continue;
    }
    ScriptEdit edit;
    edit.Text = script->Source;
    // Tells the edit check that the classes' variables moved, so variables are matched by name
    // rather than by position.
    edit.ClassesMoved = true;
    // Compiles against the swapped-in classes; nothing is written, the bytes are only kept in the
    // plan.
    const ScriptStoreResult out = PrepareScriptStore(node, opened[k], edit);
    if (!out.Ok()) {
      // A compile failure is reported by its first error; other refusals give the store's reason.
      fail(out.Result == ScriptStoreResult::Status::NotCompiled ? FirstError(out.Messages) : out.Reason);
      continue;
    }
    plan.Rewritten.push_back({node, out.Bytes});
  }
  return plan;
}

ClassStoreOutcome StoreClassesKeepingScripts(TTreeModel& tree, const std::vector<TMHWClass*>& classes,
                                             const NodeInUseFn& inUse, std::string* error) {
  // Every class must be writable before anything is stored.
  for (const TMHWClass* cls : classes) {
    // Checked for every class before the plan is made, so a class with no node data stops
    // everything with nothing written.
    if (!cls->Node || !cls->Node->Data()) {
      if (error) *error = "The class has no file to be stored in.";
      return ClassStoreOutcome::NotWritten;
    }
    // A trial serialization: a class that cannot be serialized reports through `error` before any
    // node changes.
    if (!cls->Serialize(error)) return ClassStoreOutcome::NotWritten;
  }
  std::vector<const TMHWClass*> moved;
  for (const TMHWClass* cls : classes) {
    // Reads the class still stored in the node. One that cannot be read is not counted as moved,
    // and its scripts are not planned for.
    const auto stored = TMHWClass::Create(cls->Node, nullptr);
    if (stored && VariablesMoved(stored->Variables, cls->Variables)) moved.push_back(cls);
  }
  RetargetPlan plan;
  if (!moved.empty()) {
    // Only the classes whose variables moved are planned for; a nullopt plan means a class could
    // not be packed.
    auto planned = PlanScriptRetarget(tree, moved, inUse, error);
    if (!planned) return ClassStoreOutcome::NotWritten;
    plan = std::move(*planned);
  }
  // Every class, and with `scripts` every script re-compiled, or nothing:
  // one that cannot be written puts back what was written before it.
  auto store = [&](bool scripts) {
    // A fresh holder on each call; returning false leaves the destructor to restore every node
    // already written.
    NodeBytesInPlace stored;
    for (TMHWClass* cls : classes)
      if (!stored.SaveClass(*cls, error)) return false;
    if (scripts)
      for (const RetargetedScript& s : plan.Rewritten)
        if (!stored.PutScript(s.Node, s.Bytes, error)) return false;
    // Reached only when every write succeeded.
    stored.Keep();
    if (scripts)
      for (const RetargetedScript& s : plan.Rewritten) tree.NotifyChanged(s.Node);
    return true;
  };
  if (plan.Affected.empty()) return store(false) ? ClassStoreOutcome::Stored : ClassStoreOutcome::NotWritten;

  std::vector<TTreeNode*> movedNodes;
  for (const TMHWClass* cls : moved) movedNodes.push_back(cls->Node);
  std::string classList;
  // Places joined with ", ": two moved classes give "modA\c1, modB\c2".
  for (const std::string& place : Places(movedNodes)) classList += (classList.empty() ? "" : ", ") + place;
  const std::string question = FormatMsg(kMsgScriptsReachMovedVariables, {Latin1ToUtf8(classList)}) +
                               Listed(Places(plan.Affected)) + "\r\n\r\n" + Msg(kMsgKeepScriptsChoice);
  switch (
      CurrentPrompter().Ask(BoxKind::Confirmation, Buttons::YesNoCancel, kMsgScriptsReachMovedVariables, question)) {
    case Answer::Yes:
      // A single failed script refuses the whole store, so no script is left compiled against the
      // old layout beside ones that were rewritten.
      if (!plan.Failures.empty()) {
        ShowError(kMsgScriptsNotRecompiled, Msg(kMsgScriptsNotRecompiled) + Listed(plan.Failures));
        return ClassStoreOutcome::Refused;
      }
      return store(true) ? ClassStoreOutcome::StoredWithScripts : ClassStoreOutcome::NotWritten;
    case Answer::No:
      // The classes are stored before the warning, so the warning is shown only after a successful
      // write.
      if (!store(false)) return ClassStoreOutcome::NotWritten;
      CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok, kMsgScriptsReachOtherVariables,
                            Msg(kMsgScriptsReachOtherVariables) + Listed(Places(plan.Affected)));
      return ClassStoreOutcome::StoredAlone;
    // Cancel, or any other answer, stores nothing.
    default: return ClassStoreOutcome::Cancelled;
  }
}

}  // namespace vespera
