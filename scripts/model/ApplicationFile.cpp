/*
 * Reads and writes an application file that is kept packed in a tree node. The file holds four
 * names, each a big-endian 16-bit length followed by its bytes, then the class list, then the
 * comment lists; each list is a 16-bit count followed by that many names. Create unpacks the node
 * and calls Parse, which reads into a scratch object and moves the fields over only once every
 * byte has been read. Serialize writes the same layout, and Save packs it back into the node.
 * AppendReport turns the fields into report lines, and ApplicationSiblingChoices sorts the names
 * of a node's siblings into scripts, palettes and classes by their extension.
 */
#include "scripts/model/ApplicationFile.h"

#include "base/messages/LangMessages.h"
#include "base/text/AsciiCase.h"
#include "base/messages/MessageIds.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/PackedNode.h"

namespace vespera {

namespace {

// Forward-only cursor over the unpacked bytes. Each read checks its bounds before it touches the
// data and returns false instead of reading past the end; after a false the caller must stop using
// it.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool AtEnd() const { return p_ == data_.size(); }
  bool Word(std::size_t& value) {
    if (p_ + 2 > data_.size()) return false;
    // High byte first, so the bytes 0x01 0x02 give 258.
    value = static_cast<std::size_t>(data_[p_] << 8 | data_[p_ + 1]);
    p_ += 2;
    return true;
  }
  bool String(std::string& text) {
    std::size_t length = 0;
    // The length is at most 65535, so adding it to p_ cannot overflow. A string that would run
    // past the end fails after its length word has already been consumed.
    if (!Word(length) || p_ + length > data_.size()) return false;
    text.assign(reinterpret_cast<const char*>(data_.data() + p_), length);
    p_ += length;
    return true;
  }
  bool List(std::vector<std::string>& list) {
    std::size_t count = 0;
    if (!Word(count)) return false;
    // The list holds count empty strings before any of them is read, so a failure leaves it partly
    // filled. Parse throws the scratch object away in that case.
    list.assign(count, std::string());
    for (std::string& s : list)
      if (!String(s)) return false;
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t p_ = 0;
};

// Writes only the low 16 bits, high byte first, so 258 becomes 0x01 0x02. Larger values wrap,
// which is why Serialize checks sizes on its own.
void PutWord(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

// Returns null, with a message in error when one is given, if the node does not unpack or its
// bytes do not parse. Node is set before Parse runs.
std::unique_ptr<TMHWApplication> TMHWApplication::Create(TTreeNode* node, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> unpacked = UnpackedNodeBytes(node);
  if (!unpacked) {
    if (error) *error = "The application file is empty or does not unpack.";
    return nullptr;
  }
  auto app = std::make_unique<TMHWApplication>();
  app->Node = node;
  if (!app->Parse(*unpacked, error)) return nullptr;
  return app;
}

bool TMHWApplication::Parse(std::span<const std::uint8_t> data, std::string* error) {
  Reader r(data);
  // Parsing into a scratch object means a damaged file leaves this object's fields as they were.
  TMHWApplication read;
  const char* damaged = "The application file is damaged: a name or a list runs past its end.";
  if (!r.String(read.PanInit) || !r.String(read.CpiInit) || !r.String(read.CpiEnd) || !r.String(read.LutFile) ||
      !r.List(read.Classes)) {
    if (error) *error = damaged;
    return false;
  }
  // Trailing comment lists may be missing: reading stops cleanly at the end of the data, and the
  // lists not read stay empty.
  for (auto& list : read.CommentLists) {
    if (r.AtEnd()) break;
    if (!r.List(list)) {
      if (error) *error = damaged;
      return false;
    }
  }
  // Bytes left after the last comment list make the whole file invalid, even when every field
  // before them read correctly.
  if (!r.AtEnd()) {
    if (error) *error = "The application file is damaged: it holds bytes after its last comment list.";
    return false;
  }
  PanInit = std::move(read.PanInit);
  CpiInit = std::move(read.CpiInit);
  CpiEnd = std::move(read.CpiEnd);
  LutFile = std::move(read.LutFile);
  Classes = std::move(read.Classes);
  CommentLists = std::move(read.CommentLists);
  // Keeps the raw unpacked bytes and their count next to the parsed fields.
  Data.assign(data.begin(), data.end());
  DataSize = static_cast<std::int32_t>(data.size());
  return true;
}

// The whole output is built first and only then rejected if any name or count passed 65535, so an
// oversized field gives nullopt rather than a wrapped length word.
std::optional<std::vector<std::uint8_t>> TMHWApplication::Serialize(std::string* error) const {
  std::vector<std::uint8_t> out;
  bool fits = true;
  auto putString = [&](const std::string& s) {
    if (s.size() > 0xFFFF) fits = false;
    PutWord(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
  };
  auto putList = [&](const std::vector<std::string>& list) {
    if (list.size() > 0xFFFF) fits = false;
    PutWord(out, list.size());
    for (const std::string& s : list) putString(s);
  };
  putString(PanInit);
  putString(CpiInit);
  putString(CpiEnd);
  putString(LutFile);
  putList(Classes);
  for (const auto& list : CommentLists) putList(list);
  if (!fits) {
    if (error) *error = "The application cannot be written: a name is longer than 65535 bytes or a list has more than 65535 entries.";
    return std::nullopt;
  }
  return out;
}

// Needs a node that carries data. An error from Serialize is passed on unchanged, and the node is
// written only when both serializing and packing succeed.
bool TMHWApplication::Save(std::string* error) {
  TNodeData* data = Node ? Node->Data() : nullptr;
  if (!data) {
    if (error) *error = "The application has no file to be stored in.";
    return false;
  }
  const std::optional<std::vector<std::uint8_t>> bytes = Serialize(error);
  if (!bytes) return false;
  if (!AssignPacked(*data, *bytes)) {
    if (error) *error = "The application could not be packed.";
    return false;
  }
  return true;
}

void TMHWApplication::AppendReport(std::vector<std::string>& list) const {
  // A line of 41 dashes separates this application from other entries in the same report.
  list.push_back(std::string(41, '-'));
  const TTreeNode* parent = Node ? Node->Parent() : nullptr;
  list.push_back(Msg(kMsgReportDirectory) + " " + (parent ? parent->Text() : std::string()));
  list.push_back(Msg(kMsgReportApplication) + " " + (Node ? Node->Text() : std::string()));
  list.push_back(Msg(kMsgInitialScript) + " " + CpiInit);
  list.push_back(Msg(kMsgFinalScript) + " " + CpiEnd);
  list.push_back(Msg(kMsgDefaultPalette) + " " + LutFile);
  for (const std::string& c : Classes) list.push_back(Msg(kMsgClassEntry) + " : " + c);
  for (const std::string& line : Comments()) list.push_back(Msg(kMsgComments) + line);
}

// Looks at every child of the node's parent, the node itself included. A node without a parent
// gives empty choices.
ApplicationChoices ApplicationSiblingChoices(const TTreeNode& node) {
  ApplicationChoices choices;
  const TTreeNode* parent = node.Parent();
  if (!parent) return choices;
  for (const TTreeNode* n = parent->GetFirstChild(); n; n = n->GetNextSibling()) {
    const std::string& name = n->Text();
    if (name.size() < 4) continue;
    // Takes the dot and the two letters before the last character, compared in lower case:
    // "Start.CPI" has size 9, substr(5, 3) gives ".CP" and so ".cp". The last character itself is
    // never checked.
    const std::string tail = AsciiLower(std::string_view(name).substr(name.size() - 4, 3));
    // The base name ends at the first dot, so "a.b.lut" yields "a".
    const std::string base = name.substr(0, name.find('.'));
    if (tail == ".cp")
      choices.Scripts.push_back(base);
    else if (tail == ".lu")
      choices.Palettes.push_back(base);
    else if (tail == ".cl")
      choices.Classes.push_back(base);
  }
  return choices;
}

}  // namespace vespera
