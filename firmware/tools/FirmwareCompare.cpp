/*
 * Loads two firmware files into trees of their own and walks them in two passes: the first goes
 * over the modules and files of tree 1, looks each one up by name in tree 2, counts what is
 * missing there and compares every matched pair; the second goes over tree 2 and only counts what
 * tree 1 lacks. The progress share covers the files of both trees, so each file of either pass
 * steps it once, and a skipped module advances it by its whole count. Run clears the trees, loads
 * both files, runs the walk and logs the totals.
 */
#include "firmware/tools/FirmwareCompare.h"
#include "base/messages/MessageIds.h"

#include <algorithm>
#include <vector>

#include "base/messages/LangMessages.h"
#include "base/text/AsciiCase.h"
#include "base/text/TextCodec.h"
#include "firmware/image/TFirmware.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera {

namespace {

// True when the name's file type falls in the range kTypeClass through kTypeIconLibrary; for such
// names CompareName ignores the last letter.
bool IsObjectName(std::string_view lowerName) {
  const std::uint8_t t = FileTypeOfName(lowerName, false);
  return t >= kTypeClass && t <= kTypeIconLibrary;
}

// Node texts are 8-bit names shown through Latin-1; the log is UTF-8 like the messages.
std::string LogName(const TTreeNode* node) { return Latin1ToUtf8(node->Text()); }

// A view into a node's buffer that owns nothing; it is valid only while the node and its data
// live.
struct Bytes {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
};

// Empty for a node with no data, a directory or a size of zero or less; otherwise the size is
// clamped to the buffer, so Size 100 over an 80-byte buffer gives 80 bytes.
Bytes StoredBytes(const TTreeNode& node) {
  const TNodeData* d = node.Data();
  if (!d || node.IsDirectory() || d->Size <= 0) return {};
  const std::int32_t size = std::min<std::int64_t>(d->Size, static_cast<std::int64_t>(d->Buffer.size()));
  return {d->data(), size};
}

}  // namespace

TTreeNode* CompareName(const TTreeNode* parent, std::string_view wanted) {
  if (!parent) return nullptr;
  std::string key(wanted);
  const bool object = IsObjectName(key);
  // The object test looks only at the wanted name, so each child's text also loses its last
  // letter, whatever its own type.
  if (object && !key.empty()) key.pop_back();
  for (TTreeNode* c = parent->GetFirstChild(); c; c = c->GetNextSibling()) {
    std::string text = AsciiLower(c->Text());
    if (object && !text.empty()) text.pop_back();
    if (text == key) return c;
  }
  return nullptr;
}

bool FilesCompareEqual(const TTreeNode& file1, const TTreeNode& file2, const ScriptSourceFn& scriptSource) {
  const Bytes a = StoredBytes(file1);
  const Bytes b = StoredBytes(file2);
  // With equal stored sizes only the raw bytes decide, and nothing is unpacked; unpacking happens
  // only when the sizes differ.
  if (a.size == b.size) return a.size == 0 || std::equal(a.data, a.data + a.size, b.data);
  const std::vector<std::uint8_t> ua = UnpackBytes(a.data, static_cast<std::size_t>(a.size));
  const std::vector<std::uint8_t> ub = UnpackBytes(b.data, static_cast<std::size_t>(b.size));
  if (ua == ub) return true;
  const std::string& name = file1.Text();
  // Only the first file's name is tested, and with exact case.
  const bool script = name.ends_with(".cpi") || name.ends_with(".cpz");
  if (!script || !scriptSource) return false;
  const std::vector<std::string> sa = scriptSource(file1);
  if (sa.empty()) return false;
  return sa == scriptSource(file2);
}

namespace {
// Sums Count() over the root's modules; the same Count() is added to `done` when a module is
// skipped, so the share can still reach 100.
int FilesBelow(const TTreeNode& root) {
  int n = 0;
  for (const TTreeNode* d = root.GetFirstChild(); d; d = d->GetNextSibling()) n += d->Count();
  return n;
}
}  // namespace

CompareCounts CompareTrees(const TTreeNode& root1, const TTreeNode& root2, const CompareLogSink& log,
                           const ScriptSourceFn& scriptSource, const CompareStepFn& step) {
  CompareCounts counts;
  const std::int64_t total = std::int64_t{FilesBelow(root1)} + FilesBelow(root2);
  std::int64_t done = 0;
  // After each file: false when the walk is to stop there.
  auto next = [&] {
    ++done;
    // For example, 200 files with 50 done gives 25. The max with 1 keeps two empty roots from
    // dividing by zero.
    if (!step || step(static_cast<int>(done * 100 / std::max<std::int64_t>(total, 1)))) return true;
    counts.stopped = true;
    return false;
  };
  // A count mismatch is logged once, and the walk still runs.
  if (root1.Count() != root2.Count()) log(Msg(kMsgDirectoryCountDiffers));
  for (const TTreeNode* d1 = root1.GetFirstChild(); d1; d1 = d1->GetNextSibling()) {
    const TTreeNode* d2 = CompareName(&root2, AsciiLower(d1->Text()));
    if (!d2) {
      log(Msg(kMsgDirectoryOpen) + LogName(d1) + Msg(kMsgDirNotInFirmware2));
      done += d1->Count();
      continue;
    }
    for (const TTreeNode* f1 = d1->GetFirstChild(); f1; f1 = f1->GetNextSibling()) {
      const TTreeNode* f2 = CompareName(d2, AsciiLower(f1->Text()));
      if (!f2) {
        log(Msg(kMsgMissingFileOpen) + LogName(d1) + ":" + LogName(f1) + Msg(kMsgNotInFirmware2));
        ++counts.missingFiles;
      } else if (!FilesCompareEqual(*f1, *f2, scriptSource)) {
        log(Msg(kMsgFileQuoteOpen) + LogName(d1) + ":" + LogName(f1) + Msg(kMsgIsDifferent));
        ++counts.differentFiles;
      }
      // Steps after every file, matched or not, so a stop ends the walk right after the file just
      // handled.
      if (!next()) return counts;
    }
  }
  // Pairs found here were already compared in the first pass, so only the files missing in tree 1
  // are counted, into the same missingFiles total.
  for (const TTreeNode* d2 = root2.GetFirstChild(); d2; d2 = d2->GetNextSibling()) {
    const TTreeNode* d1 = CompareName(&root1, AsciiLower(d2->Text()));
    if (!d1) {
      log(Msg(kMsgDirectoryOpen1) + LogName(d2) + Msg(kMsgDirNotInFirmware1));
      done += d2->Count();
      continue;
    }
    for (const TTreeNode* f2 = d2->GetFirstChild(); f2; f2 = f2->GetNextSibling()) {
      if (!CompareName(d1, AsciiLower(f2->Text()))) {
        log(Msg(kMsgMissingFileOpen1) + LogName(d2) + ":" + LogName(f2) + Msg(kMsgNotInFirmware1));
        ++counts.missingFiles;
      }
      if (!next()) return counts;
    }
  }
  return counts;
}

FirmwareComparer::FirmwareComparer() {
  tree1_.KeepsStillList = false;
  tree2_.KeepsStillList = false;
}

// Deletes the first node until none is left, which empties each tree root by root.
void FirmwareComparer::Clear() {
  while (TTreeNode* n = tree1_.GetFirstNode()) DeleteNode(n);
  while (TTreeNode* n = tree2_.GetFirstNode()) DeleteNode(n);
}

CompareCounts FirmwareComparer::Run(const std::string& path1, int type1, const std::string& path2, int type2,
                                    const CompareLogSink& log, const CompareStepFn& step) {
  CompareCounts counts;
  Clear();
  {
    // The block scopes both TFirmware objects, so they are destroyed before the totals are logged,
    // while the trees they filled stay.
    TFirmware fw1(path1, type1, tree1_, false);
    if (fw1.Loaded && tree1_.GetFirstNode()) {
      log(Msg(kMsgLoading1) + LogName(tree1_.GetFirstNode()));
      TFirmware fw2(path2, type2, tree2_, false);
      // The second file is loaded only after the first one has loaded and given a root.
      if (fw2.Loaded && tree2_.GetFirstNode()) {
        log(Msg(kMsgLoading2) + LogName(tree2_.GetFirstNode()));
        log(Msg(kMsgComparing));
        counts = CompareTrees(*tree1_.GetFirstNode(), *tree2_.GetFirstNode(), log, scriptSource_, step);
      } else {
        // A failed load logs the bare loading line and leaves the counts at zero with `stopped`
        // false, so the totals that follow read as no differences and none missing.
        log(Msg(kMsgLoading2));
      }
    } else {
      log(Msg(kMsgLoading1));
    }
  }
  if (counts.stopped) {
    log(Msg(kMsgCompareStopped));
    return counts;
  }
  log(counts.differentFiles == 0 ? Msg(kMsgNoDifferences)
                                 : Msg(kMsgDifferentCount) + " " + std::to_string(counts.differentFiles));
  log(counts.missingFiles == 0 ? Msg(kMsgNoneMissing)
                               : Msg(kMsgMissingCount) + " " + std::to_string(counts.missingFiles));
  return counts;
}

}  // namespace vespera
