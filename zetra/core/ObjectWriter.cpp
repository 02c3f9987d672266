#include "zetra/core/ObjectWriter.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "zetra/core/Crc32.h"
#include "zetra/core/ListingFile.h"
#include "zetra/core/ListingReader.h"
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

std::string FirstWord(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_first_of(" \t\r\n", begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

bool TakeBlockHeader(const std::string& keyword, const std::string& restOfLine, RebuiltBlock& block) {
  if (keyword == "#Volume") {
    block.Volume = HeaderValue(keyword + restOfLine, keyword);
  } else if (keyword == "#Module") {
    block.Module = FirstWord(restOfLine);
  } else if (keyword == "#File" || keyword == "#Script") {
    block.File = FirstWord(restOfLine);
  } else if (keyword == "#CRC32") {
    // Hex digits that fill 32 bits and nothing else; any other word counts as no CRC (0).
    const std::string digits = FirstWord(restOfLine);
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
    block.ListedCrc = error == std::errc() && stop == end ? value : 0;
  } else {
    return false;
  }
  return true;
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

// A name as a message shows it: control characters as "\xHH", every other byte as it stands.
std::string Shown(const std::string& name) {
  std::string text;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? Format("\\x%02X", byte) : std::string(1, c);
  }
  return text;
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

WriteOutcome WriteRebuiltObject(RunContext& run, const RebuiltBlock& block, const std::vector<std::uint8_t>& bytes,
                                bool writeAll, std::string* targetSoFar) {
  const std::uint32_t crc = Crc32(bytes.data(), bytes.size());
  if (crc == block.ListedCrc && !writeAll) return WriteOutcome::Unchanged;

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
    run.Print(Format("%13s modificado Crc_leido %08X nuevo %08X\n", block.File.c_str(), block.ListedCrc, crc));
  else
    run.Print(Format("%13s Creado\n", block.File.c_str()));

  if (!MakeFolder(run, target)) return WriteOutcome::Failed;
  const std::string path = target + block.File;
  bool written;
  if (run.Opt.Has('u')) {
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
