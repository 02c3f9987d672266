// The stable text form of a loaded firmware tree, written by the fwdump
// program and read by the tests:
//   kind N base 0xHHHHHHHH
//   D module                       (modules, directories, sections)
//   F module/file size crc         (stored byte count, CRC-32 of the stored bytes)
// Paths run from the module down; nodes under further roots ("HDL") carry
// the root's name in front.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vespera {

class TFirmware;
class TTreeModel;

void DumpTree(const TFirmware& fw, const TTreeModel& tree, std::ostream& out);

// Loads `path` as `kind` and dumps it to `out`; on a failed load writes the
// message shown to `err` and returns 1. What a load tells (file entries it
// could not read) goes to `err` as well. Returns 2 for a kind outside 1..47.
// With `fonts`, one line per font of the image's font table follows the
// tree (FontDumpLine: "font INDEX NAME HEIGHT GLYPHS CRC"); kinds whose
// fonts come from the external files look for them beside `path`.
int DumpFirmwareFile(int kind, const std::string& path, std::ostream& out, std::ostream& err,
                     bool fonts = false);

// An edit of the loaded tree, applied before the dump: Delete removes the
// file or folder at `path` ("module" or "module/file", further roots by
// their name); Insert adds the bytes of `localFile`, as stored (not packed),
// as file `path` ("module/file") of an existing module, replacing a file of
// that name, its name shaped and checked by the window's insert rule
// (InsertedFileName: 8.3, the image's extensions, the name the tree will
// hold, so "~.." is refused; a section of a patch image takes only what the
// section rules allow); Extract writes the stored bytes of the file at
// `path` to `localFile` (a path that is no file of the image is refused).
struct TreeEdit {
  enum class Kind { Delete, Insert, Extract } kind = Kind::Delete;
  std::string path;
  std::string localFile;
};

// DumpFirmwareFile with the edits applied in order and, when `saveTo` is
// not empty, the edited image saved there with the kind's saver before the
// tree is dumped. The save gets the image's font table as the window's open
// command reads it (and the window's save passes on), so both write the
// same bytes; it runs with "Delete old data when saving" off. A refused
// edit or save writes its message to `err` and returns 1.
int DumpEditedFirmwareFile(int kind, const std::string& path, const std::vector<TreeEdit>& edits,
                           const std::string& saveTo, std::ostream& out, std::ostream& err, bool fonts = false);

}  // namespace vespera
