// The panel model: one screen page of the receiver's user interface read
// from a panel file node (".pan", ".paa", ".paz"), its header fields, its
// elements in drawing order (element 0 is the Panbox, the panel's own
// rectangle) and its font names; writing it back into the node; and the
// element and style operations of the panel editor.
//
// The file layout itself is in PanelFile.h; the preview is PanelRender.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/raster/Raster24.h"
#include "objects/model/PanelElement.h"

namespace vespera {

class TTreeNode;

// What a panel takes from the settings when it is opened.
struct PanelSettings {
  bool RelativePositions = true;   // ElementRel: element corners are offsets from element 0's corner
  std::int32_t PanelWidth = 576;   // PanelLarg
  std::int32_t PanelHeight = 486;  // PanelAlt
  Rgb Background{};                // PanelRGB
};

// The PanelRGB setting: six hexadecimal digits, blue, green, red. A pair
// that is not two hexadecimal digits gives 0.
Rgb PanelBackgroundFromSetting(std::string_view panelRgb);

class TMHWPanel {
 public:
  TMHWPanel() = default;
  explicit TMHWPanel(const PanelSettings& settings);

  // Unpacks and reads the panel file of `node`. A node without content (an
  // empty or broken stream, PackedNode.h) or a damaged file gives nullptr
  // and the reason in `error`; the node is not touched either way.
  static std::unique_ptr<TMHWPanel> Create(TTreeNode* node, const PanelSettings& settings, std::string* error);

  // Fills the model from unpacked panel-file bytes. `fileName` is the
  // file's name with its extension (the name-table size counts it). A file
  // whose lengths or counts run past its bytes is refused: false, the
  // reason in `error`, the model unchanged. What reading changes for the
  // editor (clamped corners, cut target names, the screen masks) is kept
  // beside it, so that Serialize of a panel nobody changed gives back
  // exactly the bytes that were read.
  bool Parse(std::span<const std::uint8_t> data, std::string_view fileName, std::string* error);

  // The unpacked panel file as Save writes it. Only what was changed since
  // reading is written anew: the name-table size and each text size are
  // written as read while their computed value is the one computed when
  // reading; the font names read stay (used or not), and a name added since
  // that no element uses is left out. A string, count or size that does not
  // fit its field gives nullopt and the reason in `error`.
  std::optional<std::vector<std::uint8_t>> Serialize(std::string* error) const;

  // Writes the panel file, packed, into the node and drops from the model
  // the font names Serialize left out. A panel that cannot be written (see Serialize),
  // or a panel without a node, changes nothing and gives false. The caller
  // marks the image modified.
  [[nodiscard]] bool Save(std::string* error);

  // Element and style operations. Indexes are positions in Elements; an
  // index outside the list makes the operation do nothing and return false.
  static void InitElement(TElemento& element, int screen, std::uint8_t widgetType);
  bool InsertNewElement(int index, int screen, std::uint8_t widgetType);     // at index + 1
  bool InsertElementCopy(int index, int screen, const TElemento& source);    // at index + 1, screens := bit screen
  bool CloneElement(int index);                                              // copy at index + 1, corners + 10
  bool DeleteElement(int index);
  bool MoveElement(int from, int to);
  bool CopyElementNormalized(int index, TElemento& target) const;            // X1 = Y1 = 0, X2/Y2 the extents
  bool AddStyle(int index);                                                  // six zeros
  bool DeleteStyle(int index, int styleIndex);
  void AddFontName(std::string name) { FontNames.push_back(std::move(name)); }
  // Drops the font names added since reading that no element uses and
  // renumbers the elements' font indexes so that they name the same strings.
  void RemoveUnusedFonts();

  // What the panel was read with, beside the model (see Parse).
  struct PanelReadForm {
    bool Read = false;                      // false for a panel made in memory
    std::array<std::uint16_t, 6> StoredSizes{};   // name-table size, text sizes 0..4 as stored
    std::array<std::uint32_t, 6> ComputedSizes{}; // the same as computed from what was read
    std::size_t FontNamesRead = 0;          // the first names of FontNames came from the file
    std::vector<std::uint8_t> Trailer;      // bytes after the font names, written back after them
  };

  TTreeNode* Node = nullptr;          // the panel file's node (not owned)
  std::string FileName;               // the file's name as read; the name-table size counts the node's
                                      // current text (this name for a panel without a node)
  std::int32_t ElementCount = 0;      // element count as read from the file
  std::int32_t InitializationMethod = kNoMethod;
  std::int32_t RefreshMethod = kNoMethod;
  std::int32_t FinalizationMethod = kNoMethod;
  std::int32_t LanguageMask = 1;              // languages 0..4 present (bits 0-4)
  std::uint16_t LanguageMaskHighBits = 0;     // bits 5-15 of the stored mask, kept as read
  std::int32_t DefaultLanguage = 0;
  TVectorElementos Elements;
  std::vector<std::string> FontNames;
  std::string PanelClassName;
  std::string IconLibrary;  // library name, or module ":" library name
  bool RelativePositions = true;
  std::int32_t BackgroundRed = 0;
  std::int32_t BackgroundGreen = 0;
  std::int32_t BackgroundBlue = 0;
  std::int32_t PanelWidth = 576;   // the settings' size, enlarged by element 0
  std::int32_t PanelHeight = 486;
  PanelReadForm ReadForm;

 private:
  bool validIndex(int index) const { return index >= 0 && static_cast<std::size_t>(index) < Elements.size(); }
  PanelSettings settings_;
};

}  // namespace vespera
