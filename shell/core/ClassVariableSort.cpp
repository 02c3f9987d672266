/*
 * Sorts class variables across the whole tree and reports the outcome. SortAllClassVariables walks
 * modules and their children, and SortOne reads each class file into the class model, sorts it and
 * keeps only the classes that changed and serialized. The kept classes are then stored together in
 * one call. Failures of any step are collected as "place: reason" lines and shown in one error box
 * at the end, and progress runs through the shared ProgressCount and ProgressTotal counters.
 */
#include "shell/core/ClassVariableSort.h"

#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/TextCodec.h"
#include "firmware/tree/TreeHelpers.h"
#include "scripts/model/ClassFile.h"
#include "shell/core/FileCommands.h"

namespace vespera::shell {

bool IsClassFileName(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string tail = AsciiLower(std::string_view(name).substr(name.size() - 4));
  return tail == ".cla" || tail == ".clz";
}

namespace {

// The node's path below the image, as a message shows it (names are 8-bit text).
std::string PlaceOf(const TTreeNode* node) {
  std::string place = node->Text();
  // Stops below the top node, so the image root's name is left out: file A in module M under the
  // root gives M\A.
  for (const TTreeNode* p = node->Parent(); p && p->Parent(); p = p->Parent()) place = p->Text() + "\\" + place;
  return NameForMessage(place);
}

void SortOne(TTreeNode* node, ClassSortReport& report, const NodeInUseFn& inUse,
             std::vector<std::unique_ptr<TMHWClass>>& sorted) {
  if (node->IsDirectory() || !IsClassFileName(node->Text())) return;
  ++report.classes;
  if (inUse && inUse(node)) {
    report.failed.push_back(PlaceOf(node) + ": an editor window is open on it");
    return;
  }
  std::string error;
  std::unique_ptr<TMHWClass> cls = TMHWClass::Create(node, &error);
  if (!cls) {
    report.failed.push_back(PlaceOf(node) + ": " + error);
    return;
  }
  // The copy taken before sorting lets an unchanged class skip serializing and storing.
  const std::vector<TVariables> before = cls->Variables;
  SortClassVariablesByName(*cls);
  if (cls->Variables == before) return;
  if (!cls->Serialize(&error)) {
    report.failed.push_back(PlaceOf(node) + ": " + error);
    return;
  }
  // The owning pointers live in `sorted` until the store call, which gets raw pointers to them.
  sorted.push_back(std::move(cls));
}

}  // namespace

ClassSortReport SortAllClassVariables(TTreeModel& tree, const ProgressFn& progress, const NodeInUseFn& inUse) {
  ClassSortReport report;
  TTreeNode* root = tree.GetFirstNode();
  if (!root) return report;
  std::vector<std::unique_ptr<TMHWClass>> sorted;
  // The shared counters are reset before the walk, as ProgressPercent reads them.
  ProgressCount = 0;
  ProgressTotal = CountFilesForProgress(root->GetFirstChild(), 0);
  auto tell = [&] {
    // The walk also counts the directories it passes, so the count can run
    // past the files' total: the status never shows more than 100%.
    if (progress) progress(std::min(ProgressPercent(), 100));
  };
  tell();
  for (TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling()) {
    for (TTreeNode* c = m->GetFirstChild(); c; c = c->GetNextSibling()) {
      // Only one level below a module's child is visited; deeper nodes are not sorted.
      if (c->HasChildren()) {
        for (TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling()) {
          SortOne(f, report, inUse, sorted);
          ++ProgressCount;
        }
      } else {
        SortOne(c, report, inUse, sorted);
      }
      ++ProgressCount;
      tell();
    }
    tell();
  }
  std::vector<TMHWClass*> classes;
  for (const auto& cls : sorted) classes.push_back(cls.get());
  std::string error;
  report.outcome = StoreClassesKeepingScripts(tree, classes, inUse, &error);
  const bool stored = report.outcome == ClassStoreOutcome::Stored ||
                      report.outcome == ClassStoreOutcome::StoredWithScripts ||
                      report.outcome == ClassStoreOutcome::StoredAlone;
  // Only a stored outcome counts the classes as changed; with an empty list it stays 0.
  if (stored) report.changed = static_cast<int>(classes.size());
  // Each class was written once above; one refused all the same left every
  // class as it was, and is named.
  if (report.outcome == ClassStoreOutcome::NotWritten) report.failed.push_back(error);
  if (!report.failed.empty()) {
    std::string text = Msg(kMsgClassesNotSorted);
    for (const std::string& line : report.failed) text += "\r\n" + line;
    ShowError(kMsgClassesNotSorted, text);
  }
  return report;
}

}  // namespace vespera::shell
