/*
 * Turns the selected tree node and a few image facts into lists of command changes and status
 * texts. Describe condenses the selection into a Selection once, and UpdateActionsChanges applies
 * one rule per group of command names through ChangeList. The caller applies the returned list in
 * order, so a later entry for the same name and property overrides an earlier one, as ChangeOf
 * reads it. The compiler functions build visibility and enabled changes for the compiler commands,
 * and the HPanel functions turn a configured folder into a program launch or an error box.
 */
#include "shell/core/CommandRules.h"

#include <algorithm>
#include <cctype>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::shell {

namespace {

using Property = CommandChange::Property;

// Collects changes in call order; Take moves the list out, so it is called once, at the end.
class ChangeList {
 public:
  void Enable(std::initializer_list<const char*> names, bool value) {
    for (const char* n : names) list_.push_back({n, Property::Enabled, value});
  }
  void Show(std::initializer_list<const char*> names, bool value) {
    for (const char* n : names) list_.push_back({n, Property::Visible, value});
  }
  CommandChanges Take() { return std::move(list_); }

 private:
  CommandChanges list_;
};

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

bool StartsWith(const std::string& s, const std::string& head) {
  // An empty head never matches, so an empty section word blocks no deletion below.
  return !head.empty() && s.compare(0, head.size(), head) == 0;
}

bool IsFile(const TTreeNode* n) { return !n->IsDirectory(); }
bool IsUnderHdl(const TTreeNode* n) { return n->Parent() && n->Parent()->Text() == "HDL"; }
std::int64_t SizeOf(const TTreeNode* n) { return n->Data() ? n->Data()->Size : 0; }

// The node below the first root that holds `node` (the first root itself
// for the first root, and for nodes of other roots the top-level node that
// holds them).
const TTreeNode* SectionOf(const TTreeNode* node) {
  const TTreeNode* n = node;
  while (n->Parent() && n->Parent()->Parent()) n = n->Parent();
  return n;
}

// Flags of the selected node: file and dir are opposites, topSection is a directory directly under
// the first root of a sectioned image, and rcuSection is a top section whose name holds the
// section word followed by "-0" and whose allowance is not zero.
struct Selection {
  const TTreeNode* s;
  const TTreeNode* root;
  const TTreeNode* second;
  bool file, dir, underHdl, isHdl, sectioned, topSection, rcuSection;
};

// Needs a non-null selected node; UpdateActionsChanges checks it before calling.
Selection Describe(const ActionContext& ctx) {
  Selection d{};
  d.s = ctx.selected;
  d.root = ctx.tree ? ctx.tree->GetFirstNode() : nullptr;
  d.second = d.root ? d.root->GetNextSibling() : nullptr;
  d.file = IsFile(d.s);
  d.dir = !d.file;
  d.underHdl = IsUnderHdl(d.s);
  d.isHdl = d.s->Text() == "HDL";
  d.sectioned = ctx.image.isPatch;
  d.topSection = d.sectioned && d.dir && d.root && d.s->Parent() == d.root;
  d.rcuSection = d.topSection && d.s->Text().find(ctx.sectionWord + "-0") != std::string::npos &&
                 SectionAllowance(d.s) != 0;
  return d;
}

std::string Number(std::int64_t v) { return std::to_string(v); }

// Code length of an HDL proc node; a record too short for its trailer
// counts as no code rather than as a negative size.
std::int64_t ProcCodeLength(const TNodeData* data) {
  return data ? std::max<std::int64_t>(0, HdlCodeLength(*data)) : 0;
}

}  // namespace

std::optional<ImageFacts> ImageFactsOf(const TFirmware* firmware) {
  if (!firmware) return std::nullopt;
  ImageFacts f;
  f.fileName = firmware->FileName;
  f.isPatch = firmware->IsPatch;
  f.hasFonts = firmware->HasFonts;
  // Counts above the int range are clamped to its maximum rather than wrapping negative.
  f.dirEntryCount = static_cast<int>(std::min<std::uint32_t>(firmware->DirEntryCount, 0x7FFFFFFF));
  f.fwType = firmware->FwType;
  return f;
}

// Scans the whole list so the last matching change wins: Enable true then false on one name gives
// false; no match gives nullopt.
std::optional<bool> ChangeOf(const CommandChanges& changes, const std::string& name, Property property) {
  std::optional<bool> result;
  for (const auto& c : changes)
    if (c.name == name && c.property == property) result = c.value;
  return result;
}

CommandChanges UpdateActionsChanges(const ActionContext& ctx) {
  if (!ctx.selected || !ctx.tree) return {};
  const Selection d = Describe(ctx);
  const std::string& text = d.s->Text();
  const std::string& imageName = ctx.image.fileName;
  ChangeList out;

  out.Enable({"ToolButton1", "FileSaveAsItem"}, true);
  out.Enable({"ToolButton31", "NuovaprocHDL1"}, ctx.lastFirmwareTypeOpened == 5);
  out.Enable({"ToolButton5", "Extraersindescompresion1"}, true);

  // The first root, its next sibling and anything under HDL accept no inserts.
  const bool insertable = d.s != d.root && d.s != d.second && !d.underHdl;
  out.Enable({"ToolButton11", "Insertarconcompresin1", "ToolButton4", "Insertarsincompresin1"}, insertable);
  // Where insertion is allowed, extraction with decompression is offered unless the name ends in
  // .fnu; elsewhere only on the first root.
  out.Enable({"ToolButton12", "Extraercondescompresion1"}, insertable ? !EndsWith(text, ".fnu") : d.s == d.root);
  if (!d.sectioned)
    out.Enable({"ToolButton19", "Importarordendearchivos1", "ToolButton20", "Exportarordendearchivos1"}, true);

  out.Enable({"ToolButton16", "EditorHexadecimaltrasdescompresin1"},
             d.file && !d.underHdl && !IsNeverPackedName(text));
  out.Enable({"ToolButton17", "EditorHexadecimalsindescompresion1"}, d.file || text == imageName);

  const bool ordinaryDir = d.dir && !d.isHdl;
  const bool ordinaryFile = d.file && !d.underHdl;
  out.Enable({"Estraiedecompila1"},
             ordinaryDir || (ordinaryFile && (EndsWith(text, ".cpi") || EndsWith(text, ".cpz"))));
  out.Enable({"Importaecompilamoduli1"}, ordinaryDir || ordinaryFile);
  out.Enable({"Importaecompila1", "ToolButton33", "ToolButton34", "ToolButton35", "ToolButton36", "ToolButton37",
              "ToolButton38", "ToolButton39", "ToolButton40", "NuovaApp1", "NuovaCla1", "NuovoCpi1", "NuovaIco1",
              "NuovaIma1", "NuovoLut1", "NuovoMpg1", "NuovoPan1"},
             ordinaryFile || (ordinaryDir && text != imageName && !d.topSection));

  bool newDirectory = false;
  // A sectioned image allows a new directory only on a top section that is not rcuSection;
  // otherwise it is allowed while the root has fewer modules than dirEntryCount, or for image type
  // 5 regardless.
  if (ordinaryDir) {
    if (d.sectioned)
      newDirectory = d.topSection && !d.rcuSection;
    else
      newDirectory = (d.root && d.root->Count() < ctx.image.dirEntryCount) || ctx.image.fwType == 5;
  }
  out.Enable({"ToolButton7", "Nuevodirectorio1"}, newDirectory);

  if (ordinaryDir) {
    // A segment fits while the section has fewer than 8 children and its size plus 16 stays below
    // 65536; e.g. a size of 65520 gives exactly 65536 and refuses.
    const bool segment = d.sectioned && d.topSection && !d.rcuSection && d.s->Count() < 8 &&
                         static_cast<std::uint64_t>(SectionSize(d.s)) + 16 < 65536;
    // Directories deeper inside a section of the first root, not the section itself.
    const bool insideSection = d.sectioned && d.root && d.s != d.root && !d.topSection &&
                               SectionOf(d.s)->Parent() == d.root;
    const bool section = d.sectioned && (insideSection || d.rcuSection);
    // Offered where they apply, and usable there (a hidden command stays disabled).
    out.Show({"Importasegmento1"}, segment);
    out.Enable({"Importasegmento1"}, segment);
    out.Show({"Importasezione1"}, section);
    out.Enable({"Importasezione1"}, section);
  }

  out.Enable({"ToolButton10", "Editordetiposdeletra1", "ToolButton29", "Inseriscilistadeifont1", "ToolButton30",
              "Estrailistadeifont1"},
             !ctx.useExternalFontFiles && ctx.image.hasFonts);
  // Deletion is refused for the image node, HDL, names starting with the section word and files
  // directly under HDL; directories under HDL may go.
  out.Enable({"ToolButton8", "Borrarnodo1"},
             text != imageName && !d.isHdl && !StartsWith(text, ctx.sectionWord) && (d.dir || !d.underHdl));
  return out.Take();
}

std::string NodeStatusText(const ActionContext& ctx, const StatusWords& words) {
  const TTreeNode* s = ctx.selected;
  if (!s || !ctx.tree) return {};
  const TTreeNode* root = ctx.tree->GetFirstNode();
  const std::string head = words.nodeSize + " ";
  // Directories show their summed size followed by their direct child count.
  auto withChildren = [&](std::int64_t size) {
    return head + Number(size) + " -- " + words.directDescendants + " " + Number(s->Count());
  };
  if (s->IsDirectory()) {
    std::int64_t sum = 0;
    if (s->Text() == "HDL") {
      for (const TTreeNode* c = s->GetFirstChild(); c; c = c->GetNextSibling()) sum += ProcCodeLength(c->Data());
    } else if (s == root) {
      // The first root sums the children of its modules, one level down, rather than its modules'
      // own sizes.
      for (const TTreeNode* m = s->GetFirstChild(); m; m = m->GetNextSibling())
        for (const TTreeNode* c = m->GetFirstChild(); c; c = c->GetNextSibling()) sum += SizeOf(c);
    } else {
      for (const TTreeNode* c = s->GetFirstChild(); c; c = c->GetNextSibling()) sum += SizeOf(c);
    }
    return withChildren(sum);
  }
  // A proc under HDL shows its code length, not its record size.
  if (IsUnderHdl(s)) return head + Number(ProcCodeLength(s->Data()));
  return head + Number(SizeOf(s));
}

std::string NodeStatusTextSectioned(const ActionContext& ctx, const StatusWords& words) {
  const TTreeNode* s = ctx.selected;
  // The first root shows nothing in a sectioned image.
  if (!s || !ctx.tree || s == ctx.tree->GetFirstNode()) return {};
  const TTreeNode* root = ctx.tree->GetFirstNode();
  std::int64_t size = 0;
  std::int64_t allowance = 0;
  if (IsFile(s)) {
    size = SizeOf(s);
    if (IsRemoteControlName(s->Text())) allowance = kRemoteControlAllowance;
  } else if (s->Parent() == root) {
    allowance = SectionAllowance(s);
    // A top section's size leaves out its allowance, which the free space below also subtracts.
    size = static_cast<std::int64_t>(SectionSize(s)) - allowance;
  } else {
    size = DirectorySize(s);
  }
  // Free space is what remains of 65535 after the section size less allowance; e.g. size 40000
  // with allowance 0 leaves 25535.
  const std::int64_t free = 65535 - (static_cast<std::int64_t>(SectionSize(s)) - allowance);
  return words.nodeSize + " " + Number(size) + words.freeSpace + " " + Number(free);
}

std::string StatusTextFor(const ActionContext& ctx, const StatusWords& words) {
  return ctx.image.isPatch ? NodeStatusTextSectioned(ctx, words) : NodeStatusText(ctx, words);
}

namespace {
// Kinds other than the two named ones hide every command of all three groups.
void CompilerVisibility(ChangeList& out, int kind) {
  const bool internal = kind == kInternalCompiler;
  const bool zetra = kind == kZetraCompiler;
  out.Show({"ToolButton42", "DecompilatuttigliscripteclassiconZetra1", "ToolButton46"}, internal || zetra);
  out.Show({"ToolButton41", "AggiornatuttigliscriptallenuoveclassiconZetra1", "ToolButton44",
            "CercaSostituiscinelfirmwarecompletoconZetra1", "ToolButton45", "Compilatuttoilfirmwaremodificato1"},
           zetra);
  out.Show({"ToolButton47", "Ricompilatutto1", "ToolButton48", "Ricompilaedeliminacommenti1", "ToolButton49",
            "RicompilaedeliminaWriteTraces1"},
           internal);
}
}  // namespace

CommandChanges CompilerCommandsAtStart(int kind) {
  ChangeList out;
  // Other kinds leave the design state: the list comes back empty.
  if (kind == kInternalCompiler || kind == kZetraCompiler) CompilerVisibility(out, kind);
  return out.Take();
}

CommandChanges CompilerSwitchChanges(int kind, bool imageExists, bool imageLoaded) {
  ChangeList out;
  const bool compilerWithJobs = kind == kInternalCompiler || kind == kZetraCompiler;
  if (imageExists && compilerWithJobs) {
    // With an image existing but not loaded, no change is made at all.
    if (!imageLoaded) return {};
    CompilerVisibility(out, kind);
    // Both kinds get the first pair enabled; the internal kind has the second group disabled while
    // the rest keep their state.
    out.Enable({"ToolButton42", "DecompilatuttigliscripteclassiconZetra1"}, true);
    if (kind == kInternalCompiler)
      out.Enable({"ToolButton41", "AggiornatuttigliscriptallenuoveclassiconZetra1", "ToolButton44",
                  "CercaSostituiscinelfirmwarecompletoconZetra1", "ToolButton45",
                  "Compilatuttoilfirmwaremodificato1"},
                 false);
    return out.Take();
  }
  // Without an image, or for a kind other than the two, every compiler command is disabled before
  // visibility is set.
  out.Enable({"ToolButton41", "ToolButton42", "ToolButton44", "ToolButton45", "ToolButton47", "ToolButton48",
              "ToolButton49", "AggiornatuttigliscriptallenuoveclassiconZetra1",
              "DecompilatuttigliscripteclassiconZetra1", "CercaSostituiscinelfirmwarecompletoconZetra1",
              "Compilatuttoilfirmwaremodificato1", "Ricompilatutto1", "Ricompilaedeliminacommenti1",
              "RicompilaedeliminaWriteTraces1"},
             false);
  CompilerVisibility(out, kind);
  return out.Take();
}

std::optional<ToolLaunch> HPanelLaunch(const std::string& hpanelFolder) {
  std::string h = hpanelFolder;
  while (h.size() > 1 && (h.back() == '/' || h.back() == '\\')) h.pop_back();
  if (h.empty()) return std::nullopt;
  ToolLaunch launch;
  launch.program = h + "/exe/run.exe";
  launch.arguments = {h + "/direct/toolkit.vol"};
  launch.workingDir = h + "/exe";
  return launch;
}

bool StartHPanelTool(const std::string& hpanelFolder, const std::string& settingsPath,
                     const std::function<bool(const ToolLaunch&)>& start) {
  // A found folder with no start callback returns false without an error box.
  if (const auto launch = HPanelLaunch(hpanelFolder)) return start && start(*launch);
  // The field as the Settings window labels it, without its colon.
  std::string field = Msg(kMsgHPanelDirectory);
  while (!field.empty() && (field.back() == ':' || field.back() == ' ')) field.pop_back();
  ShowError(kMsgHPanelNotSet, FormatMsg(kMsgHPanelNotSet, {field, settingsPath}));
  return false;
}

}  // namespace vespera::shell
