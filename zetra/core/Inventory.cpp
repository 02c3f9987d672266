/*
 * Writes the volume's two inventories. Both walk every module with "*.*", write a SECTION line per
 * module and a FILE line per object file, and end with the trailer and a commit of the listing.
 * The ".crc" one adds each file's CRC-32 and also prints those lines.
 */
#include "zetra/core/Inventory.h"

#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "zetra/core/Banner.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ListingFile.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/VolumeWalk.h"

namespace zetra {
namespace {

// CRC-32 of a file's bytes as stored (for an object that cannot be read as one).
std::uint32_t StoredCrc(const std::string& path) {
  // A file that cannot be opened yields no bytes, so its CRC-32 is 0.
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Crc32(bytes.data(), bytes.size());
}

void MakeInventory(RunContext& run, const char* extension, const char* title, bool withCrc) {
  ListingFile file;
  const std::string name = run.ListingName(extension);
  if (!file.Create(name)) {
    run.Diag.Fault(Format("cannot create <%s>", name.c_str()));
    return;
  }
  run.Print(BannerLine(run.Date));
  run.Print(title);
  run.Print(Format("Volume %s\n", run.Volume.c_str()));
  for (const ModuleFiles& module : WalkVolume(run.Volume, "*.*")) {
    run.Print(Format("\tModule %s\n", Shown(module.Name).c_str()));
    file.Write(Format("SECTION\t%s\n", module.Name.c_str()));
    for (const std::string& fileName : module.Files) {
      const std::string path = ObjectPath(run.Volume, module.Name, fileName);
      // A file that is no readable object has had its message and keeps its line; its CRC-32 is
      // that of its bytes as stored.
      std::span<const std::uint8_t> bytes;
      // ReadObject reports its own problems against the inventory's name, and an unreadable file
      // is still listed.
      const bool readable = ReadObject(run, path, name, bytes);
      if (withCrc) {
        // A readable object is checked over the bytes ReadObject returns, anything else over its
        // raw file bytes.
        const std::uint32_t crc = readable ? Crc32(bytes.data(), bytes.size()) : StoredCrc(path);
        // The file name is right-aligned in 13 columns, the path left-aligned in 30, and the CRC
        // printed as eight uppercase hex digits, such as 0000ABCD.
        const std::string line = Format("FILE\t%13s\t%-30s  %08X\n", fileName.c_str(), path.c_str(), crc);
        file.Write(line);
        run.Print(line);
      } else {
        file.Write(Format("FILE\t%13s\t%s\n", fileName.c_str(), path.c_str()));
      }
    }
    run.Print(Format("\tEndMod %s\n", Shown(module.Name).c_str()));
  }
  run.Print(Format("EndVol %s\n", run.Volume.c_str()));
  file.Write(TrailerLine(run.Date));
  if (!file.Commit()) run.Diag.Fault(Format("cannot write <%s>", name.c_str()));
}

}  // namespace

void MakeCfgInventory(RunContext& run) { MakeInventory(run, ".cfg", "Cfg Maker\n", false); }

void MakeCrcInventory(RunContext& run) { MakeInventory(run, ".crc", "Crc Maker\n", true); }

}  // namespace zetra
