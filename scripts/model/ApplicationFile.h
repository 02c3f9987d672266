// The application model: one application file node (".app", ".apz") that
// names the initial panel, the scripts run at start and at the end, the
// default palette, the classes the application uses and 25 comment lists;
// the application report; writing it back into the node.
//
// File layout (unpacked): strings are a u16 big-endian length and that many
// bytes; counts are u16 big-endian. PanInit, CpiInit, CpiEnd, LutFile, the
// class count and class names, then the comment lists 00 to 18 (hex), each
// a count and that many strings. List 05 holds the editor's comment lines.
//
// Everything is kept as read: the panel-init string, every comment list and
// whole names, so an unedited application is written back byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vespera {

class TTreeNode;

constexpr int kAppCommentListCount = 25;
constexpr int kAppEditorCommentList = 5;
// The longest base name by which an application can name a script, its
// palette or a class: the reference that the receiver resolves.
constexpr std::size_t kAppReferenceMax = 8;

class TMHWApplication {
 public:
  // Unpacks and reads the application file of `node`. A node without
  // content (an empty or broken stream, PackedNode.h) or a file whose
  // lengths or counts run past its bytes gives nullptr and the reason in
  // `error`.
  static std::unique_ptr<TMHWApplication> Create(TTreeNode* node, std::string* error);

  // Fills the model from unpacked bytes. A file that ends after a complete
  // comment list takes the missing lists as empty; a string or count cut by
  // the end of the file, or bytes after the last list, refuse it: false,
  // the reason in `error`, the model unchanged.
  bool Parse(std::span<const std::uint8_t> data, std::string* error);

  // The unpacked file. A string longer than 65535 bytes or a list of more
  // than 65535 entries gives nullopt and the reason in `error`.
  std::optional<std::vector<std::uint8_t>> Serialize(std::string* error) const;

  // Writes the file, packed, into the node. Changes nothing on failure:
  // false, the reason in `error`.
  [[nodiscard]] bool Save(std::string* error);

  void SetComments(const std::vector<std::string>& lines) { Comments() = lines; }
  std::vector<std::string>& Comments() { return CommentLists[kAppEditorCommentList]; }
  const std::vector<std::string>& Comments() const { return CommentLists[kAppEditorCommentList]; }

  void AppendReport(std::vector<std::string>& list) const;

  std::vector<std::uint8_t> Data;  // the unpacked file as read
  std::int32_t DataSize = 0;
  TTreeNode* Node = nullptr;
  std::string PanInit;
  std::string CpiInit;
  std::string CpiEnd;
  std::string LutFile;
  std::vector<std::string> Classes;
  std::array<std::vector<std::string>, kAppCommentListCount> CommentLists;
};

// What the application editor offers in its lists: the files beside the
// application (the children of its parent, in tree order) whose name's last
// four characters begin, in lower case, with ".cp" (scripts), ".lu"
// (palettes) or ".cl" (class files), each as the part of its name before
// the first ".". Names of fewer than four characters are passed over.
struct ApplicationChoices {
  std::vector<std::string> Scripts;
  std::vector<std::string> Palettes;
  std::vector<std::string> Classes;
};
ApplicationChoices ApplicationSiblingChoices(const TTreeNode& node);

}  // namespace vespera
