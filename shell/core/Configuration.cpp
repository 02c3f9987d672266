/*
 * Reads and writes the program settings of TConfiguration in an INI file and fixes out-of-range
 * values on load. Table rows pair a section and key with a member pointer and a default, so
 * reading and writing walk the same lists in the same order. The language menu captions are built
 * from numbered slots whose names must match a language file. SaveConfiguration starts from the
 * file being read so keys it does not write survive, and Configuration returns the one shared
 * instance.
 */
#include "shell/core/Configuration.h"

#include <algorithm>
#include <system_error>

#include "base/files/IniFile.h"
#include "base/text/PlainName.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera::shell {

namespace {

constexpr const char* kMain = "Vespera";
constexpr const char* kTools = "Tools";

bool LanguageFileExists(const AppFolders& folders, const std::string& name) {
  // Names that IsPlainFileName rejects are treated as missing without touching the disk.
  if (!IsPlainFileName(name)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(folders.INIsDir / (name + ".ini"), ec);
}

// Slot 3 gives "&3 - " (five characters) and slot 10 gives "&10 - " (six), the lengths
// LanguageNameOfSlot skips.
std::string SlotPrefix(int slot) {
  std::string prefix = "&";
  prefix += std::to_string(slot);
  prefix += " - ";
  return prefix;
}

// Keeps the low byte: 300 gives 44, -1 gives 255.
std::uint8_t Low8(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Text settings read and written as they stand, in file order; a null
// default stands for the program's folder.
struct TextSetting {
  const char* section;
  const char* key;
  std::string TConfiguration::*field;
  const char* fallback;
};
// Each row names a section, key, member pointer and default; both reading and saving walk this
// list.
constexpr TextSetting kTextSettings[] = {
    {kMain, "LastOpenedDirectory", &TConfiguration::LastOpenedDirectory, nullptr},
    {kMain, "LastSavedDirectory", &TConfiguration::LastSavedDirectory, nullptr},
    {kMain, "LastInsertDirectory", &TConfiguration::LastInsertDirectory, nullptr},
    {kMain, "LastExportDirectory", &TConfiguration::LastExportDirectory, nullptr},
    {kMain, "PanelRGB", &TConfiguration::PanelRGB, "000000"},
    {kTools, "HPanelWork", &TConfiguration::HPanelWork, ""},
    {kTools, "ProgHPanel", &TConfiguration::ProgHPanel, ""},
    {kTools, "Zetra", &TConfiguration::Zetra, ""},
    {kTools, "HPanel", &TConfiguration::HPanel, ""},
    {kTools, "ZetraDecompile", &TConfiguration::ZetraDecompile, "sqOW0012Q"},
    {kTools, "ZetraCompile", &TConfiguration::ZetraCompile, "BOq"},
    {kTools, "ZetraMem", &TConfiguration::ZetraMem, "bavcdpqx"},
    {kTools, "ZetraNoComm", &TConfiguration::ZetraNoComm, "BOqW"},
    {kTools, "ZetraNoTraces", &TConfiguration::ZetraNoTraces, "BOqw"},
    {kMain, "DefaultDir", &TConfiguration::DefaultDir, ""},
};

// The settings held by check items of the main menu, in file order.
struct CheckSetting {
  const char* key;
  bool TConfiguration::*field;
  bool fallback;
};
// Keys in the main section, read with ReadBool and the listed defaults and written back with
// WriteBool in the same order.
constexpr CheckSetting kCheckSettings[] = {
    {"LimitPanelsWith183Widgets", &TConfiguration::LimitPanelsWith183Widgets, false},
    {"LowercaseFiles", &TConfiguration::LowercaseFiles, false},
    {"OpenSearchResults", &TConfiguration::OpenSearchResults, false},
    {"CompressWhenInsert", &TConfiguration::CompressWhenInsert, false},
    {"ElementRel", &TConfiguration::ElementRel, true},
    {"GutterHidden", &TConfiguration::GutterHidden, false},
    {"ViewScriptMaxim", &TConfiguration::ViewScriptMaxim, false},
    {"GridActivated", &TConfiguration::GridActivated, false},
    {"MnemActivated", &TConfiguration::MnemActivated, true},
    {"DeleteOldData", &TConfiguration::DeleteOldData, true},
};

}  // namespace

// Design captions are only the number and dash, e.g. "2 - ", with slots 1 and 10 lacking the
// trailing blank.
std::array<TLanguageSlot, kLanguageSlots> TConfiguration::DesignLanguageMenu() {
  std::array<TLanguageSlot, kLanguageSlots> menu;
  for (int k = 1; k <= kLanguageSlots; ++k)
    menu[static_cast<std::size_t>(k - 1)].Caption = std::to_string(k) + ((k == 1 || k == 10) ? " -" : " - ");
  return menu;
}

std::string TConfiguration::LanguageNameOfSlot(int slot) const {
  if (slot < 1 || slot > kLanguageSlots) return {};
  const std::string& caption = LanguageMenu[static_cast<std::size_t>(slot - 1)].Caption;
  // Skips the "&k - " prefix; a caption no longer than it, as the design captions are, gives an
  // empty name.
  const std::size_t skip = slot < 10 ? 5 : 6;
  return caption.size() > skip ? caption.substr(skip) : std::string();
}

std::uint8_t LoadedBytesPerLine(std::int32_t value) {
  const std::uint8_t b = Low8(value);
  // 300 keeps 44, outside 12..32, so 16 is used; 20 stays 20.
  return (b < 12 || b > 32) ? 16 : b;
}

std::uint8_t LoadedColumnWidth(std::int32_t value) {
  const std::uint8_t b = Low8(value);
  // A width of 0 or above 4 falls back to 2.
  return (b == 0 || b > 4) ? 2 : b;
}

std::int32_t LoadedPanelAlt(std::int32_t value) { return std::clamp(value, 486, 576); }
std::int32_t LoadedPanelLarg(std::int32_t value) { return std::clamp(value, 576, 720); }

void ReadSettings(const AppFolders& folders, TConfiguration& c) {
  const TIniFile ini(folders.ConfigFileToRead());
  const std::string exeDir = folders.ExeDirText();

  for (int k = 1; k <= kLanguageSlots; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    // The current name is the default, so a missing key keeps it.
    c.LanguageNames[i] = ini.ReadString(kMain, "Language" + std::to_string(k), c.LanguageNames[i]);
    // Slots whose language file is absent keep their design caption and enabled state.
    if (LanguageFileExists(folders, c.LanguageNames[i])) {
      c.LanguageMenu[i].Caption = SlotPrefix(k) + c.LanguageNames[i];
      c.LanguageMenu[i].Enabled = true;
    }
  }
  const std::int32_t used = ini.ReadInteger(kMain, "LanguageUsed", 2);
  // An out-of-range value leaves LanguageUsed as it was, but LanguageUsedRead still records its
  // low byte.
  if (used >= 1 && used <= kLanguageSlots) c.LanguageUsed = used;
  c.LanguageUsedRead = static_cast<int>(Low8(used));

  // Values other than 3 and 4, including 1, select the internal compiler.
  switch (ini.ReadInteger(kMain, "Compilator", 1)) {
    case 3: c.Compilator = CompilerChoice::Glimmet; break;
    case 4: c.Compilator = CompilerChoice::Zetra; break;
    default: c.Compilator = CompilerChoice::Internal; break;
  }
  // Only the low byte of the stored value is kept.
  c.LastFirmwareTypeOpened = Low8(ini.ReadInteger(kMain, "LastFirmwareTypeOpened", 1));
  for (const TextSetting& t : kTextSettings)
    c.*t.field = ini.ReadString(t.section, t.key, t.fallback ? std::string_view(t.fallback) : exeDir);
  c.IsDefaultDir = ini.ReadBool(kMain, "IsDefaultDir", false);
  c.BytesPerLine = LoadedBytesPerLine(ini.ReadInteger(kMain, "BytesPerLine", 16));
  c.ColumnWidth = LoadedColumnWidth(ini.ReadInteger(kMain, "ColumnWidth", 2));
  c.HexEditorWidth = ini.ReadInteger(kMain, "HexEditorWidth", 600);
  c.PanelAlt = LoadedPanelAlt(ini.ReadInteger(kMain, "PanelAlt", 486));
  c.PanelLarg = LoadedPanelLarg(ini.ReadInteger(kMain, "PanelLarg", 576));
  // GridDimension likewise keeps only the low byte.
  c.GridDimension = Low8(ini.ReadInteger(kMain, "GridDimension", 1));
  c.GridRGB = ini.ReadString(kMain, "GridRGB", "FFFFFF");
  for (const CheckSetting& b : kCheckSettings) c.*b.field = ini.ReadBool(kMain, b.key, b.fallback);

  // The size is applied last, so it decides the height.
  TEditorFont& f = c.EditorFont;
  f.Name = ini.ReadString(kMain, "EdFontName", "Courier");
  f.SetHeight(ini.ReadInteger(kMain, "EdFontHeight", -12));
  f.Charset = Low8(ini.ReadInteger(kMain, "EdFontCharset", 0));
  f.Color = ini.ReadInteger(kMain, "EdFontColor", -16777208);
  f.SetSize(ini.ReadInteger(kMain, "EdFontSize", 9));

  const std::int32_t importType = ini.ReadInteger(kMain, "ImportAndCompileType", 1);
  // Values outside 1..3 keep the current type.
  if (importType >= 1 && importType <= 3) c.ImportAndCompileType = importType;
}

bool SaveConfiguration(const AppFolders& folders, const TConfiguration& c) {
  TIniFile ini(folders.ConfigFileToRead());  // keys we do not own are kept
  // The INI is loaded from the file read at start but written to ConfigFile, which may differ.
  ini.SetFileName(folders.ConfigFile);
  const bool anyLanguage = c.LanguageUsed >= 1 && c.LanguageUsed <= kLanguageSlots;
  // An out-of-range slot is written as 3.
  ini.WriteInteger(kMain, "LanguageUsed", anyLanguage ? c.LanguageUsed : 3);
  ini.WriteInteger(kMain, "Compilator",
                   c.Compilator == CompilerChoice::None ? 1 : static_cast<std::int32_t>(c.Compilator));
  ini.WriteInteger(kMain, "LastFirmwareTypeOpened", c.LastFirmwareTypeOpened);
  for (const TextSetting& t : kTextSettings) ini.WriteString(t.section, t.key, c.*t.field);
  ini.WriteBool(kMain, "IsDefaultDir", c.IsDefaultDir);
  ini.WriteInteger(kMain, "BytesPerLine", c.BytesPerLine);
  ini.WriteInteger(kMain, "ColumnWidth", c.ColumnWidth);
  ini.WriteInteger(kMain, "HexEditorWidth", c.HexEditorWidth);
  ini.WriteInteger(kMain, "PanelAlt", c.PanelAlt);
  ini.WriteInteger(kMain, "PanelLarg", c.PanelLarg);
  ini.WriteInteger(kMain, "GridDimension", c.GridDimension);
  ini.WriteString(kMain, "GridRGB", c.GridRGB);
  for (const CheckSetting& b : kCheckSettings) ini.WriteBool(kMain, b.key, c.*b.field);
  ini.WriteString(kMain, "EdFontName", c.EditorFont.Name);
  ini.WriteInteger(kMain, "EdFontHeight", c.EditorFont.Height);
  ini.WriteInteger(kMain, "EdFontCharset", c.EditorFont.Charset);
  ini.WriteInteger(kMain, "EdFontColor", c.EditorFont.Color);
  ini.WriteInteger(kMain, "EdFontSize", c.EditorFont.Size());
  const bool anyImport = c.ImportAndCompileType >= 1 && c.ImportAndCompileType <= 3;
  ini.WriteInteger(kMain, "ImportAndCompileType", anyImport ? c.ImportAndCompileType : 1);

  std::error_code ec;
  // Folders are made only for a config file other than the shipped one; a failure there is not
  // reported by itself, only through UpdateFile failing.
  if (folders.ConfigFile != folders.ShippedConfigFile)
    std::filesystem::create_directories(folders.ConfigFile.parent_path(), ec);
  if (!ini.UpdateFile()) {
    ShowError(kMsgUnableToWrite, FormatMsg(kMsgUnableToWrite, {folders.ConfigFile.string()}));
    return false;
  }
  return true;
}

TConfiguration& Configuration() {
  // A function-local static: one instance, built on first call, shared by every caller.
  static TConfiguration config;
  return config;
}

}  // namespace vespera::shell
