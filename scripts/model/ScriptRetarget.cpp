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
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStoreCheck.h"

namespace vespera {

namespace {

// "module\file" (the folder between when there is one).
std::string PlaceOf(const TTreeNode* node) {
  std::string place = node->Text();
  for (const TTreeNode* p = node->Parent(); p && p->Parent(); p = p->Parent()) place = p->Text() + "\\" + place;
  return place;
}

bool IsScriptName(const std::string& text) {
  if (text.size() < 4) return false;
  const std::string tail = AsciiLower(std::string_view(text).substr(text.size() - 4));
  return tail == ".cpi" || tail == ".cpz";
}

// Every entry of every module, one folder level deep.
template <typename Visit>
void ForEachImageFile(TTreeModel& tree, const Visit& visit) {
  TTreeNode* root = tree.GetFirstNode();
  for (TTreeNode* m = root ? root->GetFirstChild() : nullptr; m; m = m->GetNextSibling())
    for (TTreeNode* c = m->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (c->HasChildren())
        for (TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling()) visit(f);
      else
        visit(c);
    }
}

// The new classes in their nodes for the life of the object; the bytes the
// nodes held come back when it ends.
class NewClassesInPlace {
 public:
  NewClassesInPlace() = default;
  NewClassesInPlace(const NewClassesInPlace&) = delete;
  NewClassesInPlace& operator=(const NewClassesInPlace&) = delete;
  ~NewClassesInPlace() {
    for (auto& [data, bytes] : held_) data->Assign(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  bool Put(const TMHWClass& cls, std::string* error) {
    TNodeData* data = cls.Node ? cls.Node->Data() : nullptr;
    if (!data) {
      if (error) *error = "The class has no file to be stored in.";
      return false;
    }
    const auto bytes = cls.Serialize(error);
    if (!bytes) return false;
    std::vector<std::uint8_t> old(data->data(), data->data() + data->Size);
    if (!AssignPacked(*data, *bytes)) {
      if (error) *error = "The class could not be packed.";
      return false;
    }
    held_.emplace_back(data, std::move(old));
    return true;
  }

 private:
  std::vector<std::pair<TNodeData*, std::vector<std::uint8_t>>> held_;
};

// The first error line of a compile, or its last line.
std::string FirstError(const std::vector<std::string>& messages) {
  for (const std::string& line : messages)
    if (line.find("Error") != std::string::npos) return line;
  return messages.empty() ? std::string("it does not compile") : messages.back();
}

std::string Listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\r\n" + Latin1ToUtf8(line);
  return text;
}

std::vector<std::string> Places(const std::vector<TTreeNode*>& nodes) {
  std::vector<std::string> out;
  for (const TTreeNode* n : nodes) out.push_back(PlaceOf(n));
  return out;
}

}  // namespace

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
  for (const TTreeNode* node : classNodes) names.push_back(AsciiLower(ClassNameOfNode(*node)));
  std::vector<TTreeNode*> users;
  ForEachImageFile(tree, [&](TTreeNode* node) {
    if (node->IsDirectory() || !IsScriptName(node->Text())) return;
    const auto bytes = UnpackedNodeBytes(node);
    const auto header = bytes ? ReadCompiledScriptHeader(*bytes, nullptr) : std::nullopt;
    if (!header) return;
    std::vector<std::string> refs{header->DefaultClass};
    for (const TNomClas& e : header->Entries) refs.push_back(e.Name);
    for (const std::string& ref : refs) {
      // Only a name one of the classes holds can lead to it; the lookup
      // then tells which of the classes of that name the script finds.
      if (ref.empty() || std::find(names.begin(), names.end(), AsciiLower(ref)) == names.end()) continue;
      const TTreeNode* found = FindClassNode(*node, ref);
      if (std::find(classNodes.begin(), classNodes.end(), found) != classNodes.end()) {
        users.push_back(node);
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
  if (users.empty()) return plan;

  // Read against the classes as they are stored: this text names the
  // variables each script uses now. Plain numbers, not constant names:
  // nothing but the variables is to be read differently.
  DecompileOptions options;
  options.NameConstants = false;
  std::vector<std::unique_ptr<TMHWScript>> read;
  for (TTreeNode* node : users) {
    auto script = TMHWScript::Create(node, false, nullptr);
    if (script) script->Decompiled = Decompile(*script, options);
    read.push_back(std::move(script));
  }

  NewClassesInPlace swap;
  for (const TMHWClass* cls : classes)
    if (!swap.Put(*cls, error)) return std::nullopt;
  for (std::size_t k = 0; k < users.size(); ++k) {
    TTreeNode* node = users[k];
    TMHWScript* script = read[k].get();
    const bool readable = script && script->Decompiled && !script->SourceRefused;
    if (readable && DecompileToSource(*node, false) == script->Source) continue;  // reaches the same variables
    plan.Affected.push_back(node);
    auto fail = [&](const std::string& why) { plan.Failures.push_back(PlaceOf(node) + ": " + why); };
    if (!readable) {
      fail(script && !script->Messages.empty() ? script->Messages.front() : "it cannot be decompiled");
      continue;
    }
    if (inUse && inUse(node)) {
      fail("an editor window is open on it");
      continue;
    }
    const CompileOutcome out = CompileScript(node, script->Name, script->Source);
    if (out.Assembled.Bytes.empty()) {
      fail(FirstError(out.Messages));
      continue;
    }
    const StoreCheck check = CheckScriptStore(node, script->Bytes(), out.Assembled.Bytes, &script->Source);
    if (!check.Ok) {
      fail(check.Message);
      continue;
    }
    plan.Rewritten.push_back({node, out.Assembled.Bytes});
  }
  return plan;
}

ClassStoreOutcome StoreClassesKeepingScripts(TTreeModel& tree, const std::vector<TMHWClass*>& classes,
                                             const NodeInUseFn& inUse, std::string* error) {
  // Every class must be writable before anything is stored.
  for (const TMHWClass* cls : classes) {
    if (!cls->Node || !cls->Node->Data()) {
      if (error) *error = "The class has no file to be stored in.";
      return ClassStoreOutcome::NotWritten;
    }
    if (!cls->Serialize(error)) return ClassStoreOutcome::NotWritten;
  }
  std::vector<const TMHWClass*> moved;
  for (const TMHWClass* cls : classes) {
    const auto stored = TMHWClass::Create(cls->Node, nullptr);
    if (stored && VariablesMoved(stored->Variables, cls->Variables)) moved.push_back(cls);
  }
  RetargetPlan plan;
  if (!moved.empty()) {
    auto planned = PlanScriptRetarget(tree, moved, inUse, error);
    if (!planned) return ClassStoreOutcome::NotWritten;
    plan = std::move(*planned);
  }
  // Each class was written once already, so storing them cannot fail half way.
  auto storeClasses = [&] {
    for (TMHWClass* cls : classes) cls->Save(error);
  };
  if (plan.Affected.empty()) {
    storeClasses();
    return ClassStoreOutcome::Stored;
  }

  std::vector<TTreeNode*> movedNodes;
  for (const TMHWClass* cls : moved) movedNodes.push_back(cls->Node);
  std::string classList;
  for (const std::string& place : Places(movedNodes)) classList += (classList.empty() ? "" : ", ") + place;
  const std::string question = FormatMsg(kMsgScriptsReachMovedVariables, {Latin1ToUtf8(classList)}) +
                               Listed(Places(plan.Affected)) + "\r\n\r\n" + Msg(kMsgKeepScriptsChoice);
  switch (
      CurrentPrompter().Ask(BoxKind::Confirmation, Buttons::YesNoCancel, kMsgScriptsReachMovedVariables, question)) {
    case Answer::Yes:
      if (!plan.Failures.empty()) {
        ShowError(kMsgScriptsNotRecompiled, Msg(kMsgScriptsNotRecompiled) + Listed(plan.Failures));
        return ClassStoreOutcome::Refused;
      }
      storeClasses();
      for (const RetargetedScript& s : plan.Rewritten) {
        AssignPacked(*s.Node->Data(), s.Bytes);
        tree.NotifyChanged(s.Node);
      }
      return ClassStoreOutcome::StoredWithScripts;
    case Answer::No:
      storeClasses();
      CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok, kMsgScriptsReachOtherVariables,
                            Msg(kMsgScriptsReachOtherVariables) + Listed(Places(plan.Affected)));
      return ClassStoreOutcome::StoredAlone;
    default: return ClassStoreOutcome::Cancelled;
  }
}

}  // namespace vespera
