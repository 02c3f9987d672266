// What the Settings and Maximum-dimensions dialogs decide without a
// window: the HPanel work path in the tool's own "DRIVE::name:" form, the
// folders taken from chosen files, and the panel-size fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core/Configuration.h"

namespace vespera::shell {

// The text before the path's last "\" or "/" (empty when it has none).
std::string PathWithoutLastPart(std::string_view path);
// ProgHPanel of a work folder: the part before the last upper-cased, "::",
// the last part, ":" (work\proj1 gives "WORK::proj1:").
std::string ProgHPanelOf(std::string_view workFolder);

// The number at the start of a field: leading blanks skipped, then digits up
// to the first other character; 0 without digits.
std::int64_t LeadingNumber(std::string_view text);
// Panel-size limits the dialog accepts; a value outside is ignored.
constexpr std::int32_t kPanelHeightMin = 486, kPanelHeightMax = 576;
constexpr std::int32_t kPanelWidthMin = 576, kPanelWidthMax = 720;
// OK of the dialog: takes each field that reads as a number in its range.
void ApplyPanelDimensions(TConfiguration& config, std::string_view heightText, std::string_view widthText);

// The fields of the Settings dialog, in the configuration's terms.
struct ToolSettingsFields {
  std::string zetra, hpanel, hpanelWork, decompile, compile, noComm, noTraces, mem, defaultDir;
  bool isDefaultDir = false;
};
ToolSettingsFields FieldsOf(const TConfiguration& config);
// OK of the dialog: stores every field and derives ProgHPanel.
void StoreFields(TConfiguration& config, const ToolSettingsFields& fields);

}  // namespace vespera::shell
