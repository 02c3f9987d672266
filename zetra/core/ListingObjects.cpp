/*
 * Checks the names each block of one listing gives against the listing's family and counts how
 * many blocks name each object. Name is called for each block as it is read, and Hold keeps each
 * object a block built. Release, called once the listing has ended, hands back only the objects
 * whose name was given once, so both blocks of a repeated name stay unwritten.
 */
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

// The file names of each family, for the message.
const char* FamilyNames(char family) {
  switch (family) {
    case 'v': return "a class's name ends in .cl and one letter at most (counter.clz)";
    case 'a': return "an application's name ends in .ap and one letter at most (boot.app)";
    case 'p': return "a panel's name ends in .pa and one letter at most (menu1.paz)";
    case 'c': return "a script's name ends in .cp and one letter at most (start.cpz)";
    default: return "a data object's extension begins with none of .cl, .ap, .pa and .cp";
  }
}

}  // namespace

std::string NoModuleProblem(const std::string& file) {
  return Format("the block of <%s> has no #Module line: add one naming the module (the folder) its object is in",
                Shown(file).c_str());
}

ListingObjects::ListingObjects(RunContext& run, std::string listingName, char family)
    : run_(run), listingName_(std::move(listingName)), family_(family) {}

ListingObjects::Named* ListingObjects::Find(const RebuiltBlock& block) {
  // The module and file names must both match byte for byte.
  for (Named& named : named_)
    if (named.Module == block.Module && named.File == block.File) return &named;
  return nullptr;
}

std::string ListingObjects::PlaceProblem(const RebuiltBlock& block) const {
  // A name that is no plain file name ("..", "a/b") is the writer's to refuse, with its own message.
  if (!IsPlainComponent(block.File) || (!block.Module.empty() && !IsPlainComponent(block.Module))) return {};
  const std::string file = Shown(block.File);
  // File is not empty here, because Name returns before calling this for an empty name.
  if (block.File[0] == '.') return Format("<%s> begins with a dot: no listing shows such a file", file.c_str());
  const char family = FamilyOfName(block.File);
  // A name that another family lists is reported as that family's before the plainer "no name of"
  // message. In a panel listing, "counter.clz" is called a class.
  if (family != family_ && FamilyListsName(family, block.File))
    return Format("<%s> is %s: a block of %s names %s", file.c_str(), FamilyWhat(family), Shown(listingName_).c_str(),
                  FamilyWhat(family_));
  if (!FamilyListsName(family_, block.File))
    return Format("<%s> is no name of %s: %s, so no listing would show its object", file.c_str(), FamilyWhat(family_),
                  FamilyNames(family_));
  // An object at the volume's root, or in a module no pass walks, is listed by no pass.
  if (block.Module.empty()) return NoModuleProblem(block.File);
  if (block.Module[0] == '.')
    return Format("#Module %s: a module whose name begins with a dot is never listed", Shown(block.Module).c_str());
  if (run_.Opt.Has('x') && block.Volume.empty())
    return Format("the block of <%s> has no #Volume line: with option x its object is written into that volume",
                  file.c_str());
  return {};
}

bool ListingObjects::Name(const RebuiltBlock& block, int line) {
  if (block.File.empty()) return true;
  // A refused block is not recorded, so a later block naming the same object is not counted
  // against it.
  if (const std::string problem = PlaceProblem(block); !problem.empty()) {
    run_.Diag.ReportAlways(listingName_, line, MessageKind::Error, error::kSyntax, problem.c_str());
    return false;
  }
  Named* earlier = Find(block);
  if (!earlier) {
    named_.push_back({block.Module, block.File, line, 1});
    return true;
  }
  ++earlier->Blocks;
  const std::string object = block.Module.empty() ? block.File : block.Module + "/" + block.File;
  run_.Diag.ReportAlways(listingName_, line, MessageKind::Error, error::kDuplicateName,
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
    // An object whose block was never recorded, such as one with no file name, passes along with
    // the singly named ones.
    if (!named || named->Blocks == 1) released.push_back(std::move(object));
  }
  // The held list is emptied, so a second Release returns nothing.
  held_.clear();
  return released;
}

}  // namespace zetra
