// The main-window commands that only change a setting: panel background
// colour ("Colore sfondo..."), grid colour ("Colore griglia..."), grid size
// ("Dimensioni griglia...") and the script editor's font ("Font...").
// They ask through the installed Prompter; the open editors are not told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/Configuration.h"

namespace vespera::shell {

// A colour setting (six hexadecimal digits: blue, green, red) as 0x00BBGGRR;
// nullopt when the text is not upper-case hexadecimal.
std::optional<std::uint32_t> ColourOfSetting(std::string_view text);
// 0x00BBGGRR as the setting's six upper-case hexadecimal digits.
std::string SettingOfColour(std::uint32_t colour);

void ChoosePanelBackgroundColour(TConfiguration& config);
void ChooseGridColour(TConfiguration& config);
// `menuCaption` is the grid-size item's caption as shown ("&Grid size...").
// The answer is cut to 8 bits and kept in 1..10; a text that is no number
// shows "'<text>' is not a valid integer value" and keeps the old value.
void ChooseGridSize(TConfiguration& config, const std::string& menuCaption);
void ChooseEditorFont(TConfiguration& config);

}  // namespace vespera::shell
