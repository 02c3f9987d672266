/*
 * The window-free parts of the Settings and Maximum-dimensions dialogs. The path helpers accept
 * both "\" and "/". Panel sizes are parsed from the leading digits and kept only inside their
 * limits. FieldsOf and StoreFields copy the Settings fields both ways, and StoreFields also
 * derives ProgHPanel from the work folder.
 */
#include "shell/core/SettingsDialogs.h"

#include <cctype>
#include <limits>

namespace vespera::shell {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

// "C:\a\b.exe" gives "C:\a", and "C:\a\" gives "C:\a".
std::string PathWithoutLastPart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return std::string(path.substr(0, i - 1));
  return {};
}

std::string ProgHPanelOf(std::string_view workFolder) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = workFolder.size(); i > 0; --i)
    if (IsSeparator(workFolder[i - 1])) {
      last = i - 1;
      break;
    }
  // A folder with no separator has no drive part: "proj" gives "::proj:".
  if (last == std::string_view::npos) return "::" + std::string(workFolder) + ":";
  const std::string_view name = workFolder.substr(last + 1);
  const std::string_view before = workFolder.substr(0, last);
  std::size_t start = 0;
  // Takes the part between the last two separators: "C:\work\proj1" has "C:\work" before the last
  // separator, so the drive part is "work" and the result is "WORK::proj1:".
  for (std::size_t i = before.size(); i > 0; --i)
    if (IsSeparator(before[i - 1])) {
      start = i;
      break;
    }
  std::string drive(before.substr(start));
  for (char& c : drive) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return drive + "::" + std::string(name) + ":";
}

std::int64_t LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops before value * 10 plus a digit could overflow and returns the int64 maximum instead,
    // which fails any range check.
    if (value > std::numeric_limits<std::int64_t>::max() / 10 - 10) return std::numeric_limits<std::int64_t>::max();
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

void ApplyPanelDimensions(TConfiguration& config, std::string_view heightText, std::string_view widthText) {
  const std::int64_t height = LeadingNumber(heightText);
  const std::int64_t width = LeadingNumber(widthText);
  // Each field is judged on its own: "500 px" gives 500 and is stored; "" gives 0 and keeps the
  // old height.
  if (height >= kPanelHeightMin && height <= kPanelHeightMax) config.PanelAlt = static_cast<std::int32_t>(height);
  if (width >= kPanelWidthMin && width <= kPanelWidthMax) config.PanelLarg = static_cast<std::int32_t>(width);
}

ToolSettingsFields FieldsOf(const TConfiguration& c) {
  return ToolSettingsFields{c.Zetra,       c.HPanel,        c.HPanelWork, c.ZetraDecompile, c.ZetraCompile,
                            c.ZetraNoComm, c.ZetraNoTraces, c.ZetraMem,   c.DefaultDir,     c.IsDefaultDir};
}

void StoreFields(TConfiguration& c, const ToolSettingsFields& f) {
  c.Zetra = f.zetra;
  c.HPanel = f.hpanel;
  c.HPanelWork = f.hpanelWork;
  c.ZetraDecompile = f.decompile;
  c.ZetraCompile = f.compile;
  c.ZetraNoComm = f.noComm;
  c.ZetraNoTraces = f.noTraces;
  c.ZetraMem = f.mem;
  // ProgHPanel is not a field of the dialog; it is always recomputed from the work folder.
  c.ProgHPanel = ProgHPanelOf(f.hpanelWork);
  c.IsDefaultDir = f.isDefaultDir;
  c.DefaultDir = f.defaultDir;
}

}  // namespace vespera::shell
