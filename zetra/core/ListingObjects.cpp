#include "zetra/core/ListingObjects.h"

#include "zetra/core/PassTables.h"
#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// What a file name of each family is, for the message.
const char* FamilyWhat(char family) {
  switch (family) {
    case 'v': return "a class (.cl?)";
    case 'a': return "an application (.ap?)";
    case 'p': return "a panel (.pa?)";
    case 'c': return "a script (.cp?)";
    default: return "a data object (no .cl?, .ap?, .pa? or .cp?)";
  }
}

}  // namespace

ListingObjects::ListingObjects(RunContext& run, std::string listingName, char family)
    : run_(run), listingName_(std::move(listingName)), family_(family) {}

ListingObjects::Named* ListingObjects::Find(const RebuiltBlock& block) {
  for (Named& named : named_)
    if (named.Module == block.Module && named.File == block.File) return &named;
  return nullptr;
}

bool ListingObjects::Name(const RebuiltBlock& block, int line) {
  if (block.File.empty()) return true;
  const char family = FamilyOfName(block.File);
  if (family != family_) {
    run_.Diag.ReportAlways(listingName_, line, static_cast<int>(MessageKind::Error), 19,
                           Format("<%s> is %s: a block of %s names %s", Shown(block.File).c_str(), FamilyWhat(family),
                                  Shown(listingName_).c_str(), FamilyWhat(family_))
                               .c_str());
    return false;
  }
  Named* earlier = Find(block);
  if (!earlier) {
    named_.push_back({block.Module, block.File, line, 1});
    return true;
  }
  ++earlier->Blocks;
  const std::string object = block.Module.empty() ? block.File : block.Module + "/" + block.File;
  run_.Diag.ReportAlways(listingName_, line, static_cast<int>(MessageKind::Error), 27,
                         Format("<%s> is named by the blocks at lines %d and %d: neither is written",
                                Shown(object).c_str(), earlier->Line, line)
                             .c_str());
  return false;
}

void ListingObjects::Hold(RebuiltBlock block, std::vector<std::uint8_t> bytes, int line, bool always) {
  held_.push_back({std::move(block), std::move(bytes), line, always});
}

std::vector<HeldObject> ListingObjects::Release() {
  std::vector<HeldObject> released;
  for (HeldObject& object : held_) {
    const Named* named = Find(object.Block);
    if (!named || named->Blocks == 1) released.push_back(std::move(object));
  }
  held_.clear();
  return released;
}

}  // namespace zetra
