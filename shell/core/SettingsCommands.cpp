/*
 * Commands that change a TConfiguration field through the current Prompter. Colours are kept as
 * six upper-case hexadecimal digits and converted to and from numbers. A cancelled dialog leaves
 * every setting unchanged.
 */
#include "shell/core/SettingsCommands.h"

#include "base/text/HexText.h"
#include "base/files/IniFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera::shell {

namespace {

void ChooseColourSetting(std::string& setting) {
  // A setting that is not a colour starts the dialog on black.
  const std::uint32_t initial = ColourOfSetting(setting).value_or(0);
  if (const auto chosen = CurrentPrompter().ChooseColor(initial)) setting = SettingOfColour(*chosen);
}

}  // namespace

std::optional<std::uint32_t> ColourOfSetting(std::string_view text) {
  const auto value = UpperHexValue(text);
  if (!value) return std::nullopt;
  // Only the low 24 bits are kept.
  return *value & 0xFFFFFFu;
}

std::string SettingOfColour(std::uint32_t colour) {
  return UpperHexText(colour, 6);
}

void ChoosePanelBackgroundColour(TConfiguration& config) { ChooseColourSetting(config.PanelRGB); }

void ChooseGridColour(TConfiguration& config) { ChooseColourSetting(config.GridRGB); }

void ChooseGridSize(TConfiguration& config, const std::string& menuCaption) {
  // Drops the last three characters and the first "&": "&Grid size..." gives the title "Grid
  // size". A caption shorter than three characters gives an empty title.
  std::string title = menuCaption.size() >= 3 ? menuCaption.substr(0, menuCaption.size() - 3) : std::string();
  if (const std::size_t amp = title.find('&'); amp != std::string::npos) title.erase(amp, 1);
  const std::string start = std::to_string(config.GridDimension);
  const auto answer = CurrentPrompter().InputText(title, title + ":", start);
  if (!answer) return;  // cancelled: the value stays
  const auto value = TIniFile::ParseInteger(*answer);
  if (!value) {
    ShowError(kMsgNotAnInteger, FormatMsg(kMsgNotAnInteger, {*answer}));
    return;
  }
  // Cut to 8 bits, then clamped: 300 becomes 44 and then 10; 256 becomes 0 and then 1; 7 stays 7.
  std::uint8_t size = static_cast<std::uint8_t>(*value & 0xFF);
  if (size > 10) size = 10;
  if (size == 0) size = 1;
  config.GridDimension = size;
}

void ChooseEditorFont(TConfiguration& config) {
  if (const auto chosen = CurrentPrompter().ChooseFont(config.EditorFont)) config.EditorFont = *chosen;
}

}  // namespace vespera::shell
