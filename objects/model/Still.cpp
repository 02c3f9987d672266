/*
 * Writes a node's bytes as a file into a folder it creates, refusing data whose size is negative
 * or larger than its buffer.
 */
#include "objects/model/Still.h"

namespace vespera {

WriteOutcome ExportNode(const TTreeNode* node, const std::filesystem::path& dir, bool unpack) {
  const TNodeData* d = node ? node->Data() : nullptr;
  if (!d || d->Size < 0 || static_cast<std::size_t>(d->Size) > d->Buffer.size()) return WriteOutcome::CannotWrite;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return WriteOutcome::CannotWrite;
  // Saved and restored around the write, so this export leaves ProgressCount as it found it.
  const int counted = ProgressCount;
  const WriteOutcome outcome = WriteFileToDisk(dir, node->Text(), d->Size, d->data(), unpack);
  ProgressCount = counted;
  return outcome;
}

}  // namespace vespera
