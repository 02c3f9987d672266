// The user settings of Vespera.ini.
//
// Every key has a field of the same name. The settings that the main window
// keeps in menu items (check items and radio groups) are fields here too; the
// window copies them into its items after loading and back before saving.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/core/AppFolders.h"
#include "base/messages/EditorFont.h"

namespace vespera::shell {

constexpr int kLanguageSlots = 10;

// One item of the language menu.
struct TLanguageSlot {
  std::string Caption;   // "&1 - Spanish" when its file exists, else the design caption ("1 -", "2 - " ..)
  bool Enabled = false;  // its language file exists

  bool operator==(const TLanguageSlot&) const = default;
};

// The checked item of the compiler radio group (the `Compilator` key).
enum class CompilerChoice { None = 0, Internal = 1, Glimmet = 3, Zetra = 4 };

struct TConfiguration {
  // Language menu (Language1 .. Language10 and LanguageUsed).
  std::array<std::string, kLanguageSlots> LanguageNames{"Spanish", "English", "Italian", "Catalan", "French",
                                                        "Russian", "Polish",  "Dutch",   "Gallego", "German"};
  std::array<TLanguageSlot, kLanguageSlots> LanguageMenu = DesignLanguageMenu();
  int LanguageUsed = 2;  // checked slot 1..10; 0 when none is checked
  // LanguageUsed as read, cut to 8 bits: the slot start-up loads the language
  // of, even when it is outside 1..10 (which gives the built-in texts).
  int LanguageUsedRead = 2;

  CompilerChoice Compilator = CompilerChoice::Internal;
  int ImportAndCompileType = 1;  // checked item 1..3; 0 when none is checked

  std::uint8_t LastFirmwareTypeOpened = 1;
  std::string LastOpenedDirectory;
  std::string LastSavedDirectory;
  std::string LastInsertDirectory;
  std::string LastExportDirectory;
  std::string PanelRGB = "000000";  // blue, green, red
  // Section "Tools".
  std::string HPanelWork;
  std::string ProgHPanel;
  std::string Zetra;
  std::string HPanel;
  std::string ZetraDecompile = "sqOW0012Q";
  std::string ZetraCompile = "BOq";
  std::string ZetraMem = "bavcdpqx";
  std::string ZetraNoComm = "BOqW";
  std::string ZetraNoTraces = "BOqw";
  // Section "Vespera" again.
  std::string DefaultDir;
  bool IsDefaultDir = false;
  std::uint8_t BytesPerLine = 16;
  std::uint8_t ColumnWidth = 2;
  std::int32_t HexEditorWidth = 600;
  std::int32_t PanelAlt = 486;
  std::int32_t PanelLarg = 576;
  std::uint8_t GridDimension = 1;
  std::string GridRGB = "FFFFFF";
  bool LimitPanelsWith183Widgets = false;
  bool LowercaseFiles = false;
  bool OpenSearchResults = false;
  bool CompressWhenInsert = false;
  bool ElementRel = true;
  bool GutterHidden = false;
  bool ViewScriptMaxim = false;
  bool GridActivated = false;
  bool MnemActivated = true;
  bool DeleteOldData = true;
  TEditorFont EditorFont;  // EdFontName, EdFontHeight, EdFontCharset, EdFontColor, EdFontSize

  static std::array<TLanguageSlot, kLanguageSlots> DesignLanguageMenu();
  // The language name of a slot (1..10): its caption without the "&k - "
  // prefix; "" for any other slot or a slot with its design caption.
  std::string LanguageNameOfSlot(int slot) const;

  bool operator==(const TConfiguration&) const = default;
};

// The settings of this run.
TConfiguration& Configuration();

// Reads the settings from Vespera.ini (folders.ConfigFileToRead()); a missing
// file or key leaves the default. Remembered folders default to ExeDir. The
// language menu is built from the language files found in folders.INIsDir.
// Reads no other file (see StartupLoad for the whole start-up read).
void ReadSettings(const AppFolders& folders, TConfiguration& config);

// Writes every setting back (all keys but Language1..10) into
// folders.ConfigFile, keeping the keys it does not own. On failure shows
// "Unable to write to <file>" and returns false; the old file stays.
bool SaveConfiguration(const AppFolders& folders, const TConfiguration& config);

// The 8-bit and clamped settings as the load stores them.
std::uint8_t LoadedBytesPerLine(std::int32_t value);
std::uint8_t LoadedColumnWidth(std::int32_t value);
std::int32_t LoadedPanelAlt(std::int32_t value);
std::int32_t LoadedPanelLarg(std::int32_t value);

}  // namespace vespera::shell
