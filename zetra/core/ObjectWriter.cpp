#include "zetra/core/ObjectWriter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "zetra/core/Crc32.h"
#include "zetra/core/ListingFile.h"
#include "zetra/core/ListingNumber.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/Packer.h"
#include "zetra/core/TextFormat.h"

namespace fs = std::filesystem;

namespace zetra {

bool IsPlainComponent(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    return false;
  // Control characters would reach the terminal and the file system as they stand.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

namespace {

// The name of a "#Module", "#File" or "#Script" line; false when the line holds no name, a quote
// left open or more than the one name.
bool HeaderName(const std::string& restOfLine, std::string& name) {
  std::size_t at = restOfLine.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return false;
  if (restOfLine[at] == '"') {
    if (!ReadQuoted(restOfLine, at, name)) return false;
  } else {
    const std::size_t end = std::min(restOfLine.find_first_of(" \t\r\n", at), restOfLine.size());
    name = restOfLine.substr(at, end - at);
    at = end;
  }
  return OnlyCommentLeft(std::string_view(restOfLine).substr(at));
}

}  // namespace

HeaderLine TakeBlockHeader(const std::string& keyword, const std::string& restOfLine, RebuiltBlock& block,
                           std::string* problem) {
  auto bad = [&](const std::string& why) {
    if (problem) *problem = keyword + " " + Shown(HeaderValue(keyword + restOfLine, keyword)) + ": " + why;
    return HeaderLine::Bad;
  };
  if (keyword == "#Volume") {
    block.Volume = HeaderValue(keyword + restOfLine, keyword);
  } else if (keyword == "#Module" || keyword == "#File" || keyword == "#Script") {
    std::string name;
    if (!HeaderName(restOfLine, name)) return bad("not one name (a name with a blank stands in double quotes)");
    (keyword == "#Module" ? block.Module : block.File) = name;
  } else if (keyword == "#CRC32") {
    const std::size_t start = std::min(restOfLine.find_first_not_of(" \t\r\n"), restOfLine.size());
    const std::size_t end = std::min(restOfLine.find_first_of(" \t\r\n", start), restOfLine.size());
    const std::string digits = restOfLine.substr(start, end - start);
    const std::optional<std::int64_t> value = ReadNumber(digits, kHexLong);
    if (!value) return bad(NumberProblem(digits, kHexLong));
    // A sound number with more after it: the message names what is left, not the number.
    if (!OnlyCommentLeft(std::string_view(restOfLine).substr(end)))
      return bad(InAngles(FirstListWord(std::string_view(restOfLine).substr(end))) + " after the number");
    block.ListedCrc = static_cast<std::uint32_t>(*value);
  } else {
    return HeaderLine::NotHeader;
  }
  return HeaderLine::Taken;
}

namespace {

std::string SlashSeparated(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The form two spellings of one folder share: "/" separators, no trailing separator, "." and
// ".." steps folded where the text allows ("vol/./x/.." is "vol"; a "../" lead stays).
std::string FolderKey(const std::string& path) {
  std::string key = fs::path(VolumePath(SlashSeparated(path))).lexically_normal().generic_string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// The folder a volume argument names, with every link followed; empty when it does not exist.
fs::path RealFolder(const std::string& volume) {
  std::error_code error;
  fs::path real = fs::canonical(VolumePath(SlashSeparated(volume)), error);
  if (error || !fs::is_directory(real, error)) return {};
  return real;
}

bool IsLink(const std::string& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error));
}

bool MakeFolder(RunContext& run, const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (fs::is_directory(folder, error)) return true;
  run.Diag.Fault(Format("cannot create folder <%s>", folder.c_str()));
  return false;
}

}  // namespace

bool VolumeHolds(const RunContext& run, const RebuiltBlock& block) {
  std::string path = VolumePath(SlashSeparated(run.Volume)) + "/";
  if (!block.Module.empty()) path += block.Module + "/";
  std::error_code error;
  return !block.File.empty() && fs::is_regular_file(path + block.File, error);
}

WriteOutcome WriteRebuiltObject(RunContext& run, const RebuiltBlock& block, const std::vector<std::uint8_t>& bytes,
                                bool writeAll, std::string* targetSoFar) {
  const std::uint32_t crc = Crc32(bytes.data(), bytes.size());
  // A block whose CRC-32 is its object's, of an object the volume does not hold (a block copied
  // under a new name with its "#CRC32" line): the object is created, never passed over.
  if (crc == block.ListedCrc && !writeAll && VolumeHolds(run, block)) return WriteOutcome::Unchanged;

  std::string target = "Nuevo";
  if (run.Opt.Has('x')) {
    // Listings written elsewhere may carry "\" separators.
    target = VolumePath(SlashSeparated(block.Volume));
  }
  target += '/';
  if (!block.Module.empty()) target += block.Module + "/";
  if (targetSoFar) *targetSoFar = target;
  if (block.File.empty()) return WriteOutcome::NoFileName;
  if (run.Opt.Has('x') && block.Volume.empty()) {
    run.Diag.Fault(Format("no #Volume for <%s>", Shown(block.File).c_str()));
    return WriteOutcome::BadName;
  }
  // Written into the volume folder, an object may only go into the volume of this run: a listing
  // edited or written elsewhere never points the output at another folder.
  // The text and the folder it names both: a link inside the volume ("vol/link/..") names
  // another folder under the volume's own text.
  if (run.Opt.Has('x') && (FolderKey(block.Volume) != FolderKey(run.Volume) ||
                           RealFolder(block.Volume).empty() || RealFolder(block.Volume) != RealFolder(run.Volume))) {
    run.Diag.Fault(Format("volume <%s> is not the volume of the run <%s>", Shown(block.Volume).c_str(),
                          Shown(run.Volume).c_str()));
    return WriteOutcome::BadName;
  }
  if ((!block.Module.empty() && !IsPlainComponent(block.Module)) || !IsPlainComponent(block.File)) {
    run.Diag.Fault(Format("name is not a plain file name <%s> <%s>", Shown(block.Module).c_str(),
                          Shown(block.File).c_str()));
    return WriteOutcome::BadName;
  }
  // An object goes only into folders of Zetra's own or of the volume: a link planted at "Nuevo",
  // at the module's folder or at the object's name would send it elsewhere.
  std::vector<std::string> destinations;
  if (!run.Opt.Has('x')) destinations.push_back("Nuevo");
  if (!block.Module.empty()) destinations.push_back(target.substr(0, target.size() - 1));
  destinations.push_back(target + block.File);
  for (const std::string& path : destinations)
    if (IsLink(path)) {
      run.Diag.Fault(Format("a link stands where an object is written <%s>", path.c_str()));
      return WriteOutcome::BadName;
    }

  if (crc != block.ListedCrc)
    run.Print(Format("%13s modificado Crc_leido %08X nuevo %08X\n", Shown(block.File).c_str(), block.ListedCrc, crc));
  else
    run.Print(Format("%13s Creado\n", Shown(block.File).c_str()));

  if (!MakeFolder(run, target)) return WriteOutcome::Failed;
  const std::string path = target + block.File;
  bool written;
  if (run.Opt.Has('u') || IsStoredUnpacked(block.File)) {
    written = WriteFileReplacing(path, bytes.data(), bytes.size());
  } else {
    std::vector<std::uint8_t> packed(PackCapacity(bytes.size()));
    const std::size_t size = PackStream(bytes.data(), packed.data(), bytes.size(), PackAll);
    written = WriteFileReplacing(path, packed.data(), size);
  }
  if (!written) {
    run.Diag.Fault(Format("cannot write <%s>", path.c_str()));
    return WriteOutcome::Failed;
  }
  return WriteOutcome::Written;
}

}  // namespace zetra
