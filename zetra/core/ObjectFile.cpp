/*
 * Loads one object file and hands back its unpacked bytes. A file counts as already unpacked when
 * option U is set or its bare name is on the stored-unpacked list. ReadObject reads into the run's
 * shared buffers, unpacks there and reports faults, so the span it returns stays valid only until
 * the next read into those buffers. ReadVolumeObject does the same work silently, in vectors of
 * its own.
 */
#include "zetra/core/ObjectFile.h"

#include <algorithm>
#include <cstdio>

#include "zetra/core/Letters.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/Packer.h"

namespace zetra {

bool IsStoredUnpacked(const std::string& fileName) {
  if (fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".fnu") == 0) return true;
  for (const char* name : {"CANAL_P.RCU", "TCS", "TPT", "PATCH", "EMM_MAIL"})
    if (SameLetters(fileName, name)) return true;
  return false;
}

bool ReadObject(RunContext& run, const std::string& path, const std::string& listingName,
                std::span<const std::uint8_t>& bytes) {
  std::FILE* file = OpenRegularFile(path);
  if (!file) throw RunStopped{path};
  // The stored buffer holds one byte more than an object may have, which tells an oversized file.
  const std::size_t size = std::fread(run.StoredBytes.data(), 1, run.StoredBytes.size(), file);
  std::fclose(file);
  if (size > kObjectBufferSize) {
    run.Diag.ReportAlways(run.ListingName(".ccc"), run.ListingLine, MessageKind::Error, error::kSizeFileName,
                          path.c_str());
    return false;
  }
  const std::size_t slash = path.find_last_of("/\\");
  // Only the part after the last slash or backslash is matched, so a folder whose name is on the
  // list does not make its files count as unpacked.
  if (run.Opt.Has('U') || IsStoredUnpacked(slash == std::string::npos ? path : path.substr(slash + 1))) {
    bytes = std::span<const std::uint8_t>(run.StoredBytes.data(), size);
    return true;
  }
  // UnpackStream's quick steps expect a cleared target, so the buffer is zeroed before each
  // unpack.
  std::fill(run.UnpackedBytes.begin(), run.UnpackedBytes.end(), std::uint8_t{0});
  const UnpackResult unpacked =
      UnpackStream(run.StoredBytes.data(), size, run.UnpackedBytes.data(), run.UnpackedBytes.size());
  if (unpacked.Fault) {
    run.Diag.ReportAlways(listingName, run.ListingLine, MessageKind::Error, error::kSize, path.c_str());
    return false;
  }
  bytes = std::span<const std::uint8_t>(run.UnpackedBytes.data(), unpacked.Size);
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadVolumeObject(const RunContext& run, const std::string& module,
                                                          const std::string& fileName) {
  std::string path = run.Volume;
  // A separator is added only when one is missing; an empty volume gives a path that starts at
  // "/".
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  if (!module.empty()) path += module + "/";
  std::FILE* file = OpenRegularFile(path + fileName);
  if (!file) return std::nullopt;
  // One byte over the limit lets a file that is too large be told apart from one of exactly
  // kObjectBufferSize bytes.
  std::vector<std::uint8_t> stored(kObjectBufferSize + 1);
  const std::size_t size = std::fread(stored.data(), 1, stored.size(), file);
  std::fclose(file);
  if (size > kObjectBufferSize) return std::nullopt;
  stored.resize(size);
  if (run.Opt.Has('U') || IsStoredUnpacked(fileName)) return stored;
  // A new vector starts zeroed, as the unpacker expects of its target.
  std::vector<std::uint8_t> bytes(kObjectBufferSize);
  const UnpackResult unpacked = UnpackStream(stored.data(), size, bytes.data(), bytes.size());
  if (unpacked.Fault) return std::nullopt;
  bytes.resize(unpacked.Size);
  return bytes;
}

}  // namespace zetra
