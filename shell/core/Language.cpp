/*
 * Loads a language's .ini file into the global message table, the program's own messages and a map
 * of main-window texts keyed by component and property. Texts read directly come from
 * MainWindowKeys, with English defaults. kDerived then builds further texts, in table order, from
 * texts already set or from messages. MainWindowTextTargets lists every key the loader can set.
 * QtLanguageCode maps a few language names to two-letter codes.
 */
#include "shell/core/Language.h"

#include <algorithm>

#include "base/files/IniFile.h"
#include "base/text/AsciiCase.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "shell/core/LanguageKeys.h"
#include "base/text/PlainName.h"

namespace vespera::shell {

namespace {

// A main-window text set from texts of the same run: a property already
// set (`from`) or a message (`message` >= 0), then `cutLast` characters
// removed from its end and `suffix` appended.
struct DerivedText {
  const char* target;
  const char* from;
  // Used only when `from` is null; rows that copy another text carry -1.
  int message;
  // Counted in characters, not bytes (see CutLast).
  int cutLast;
  const char* suffix;
};

// Order matters: texts.at throws std::out_of_range for a `from` not yet set, so a row may copy
// only a read key or an earlier row. For example, "Informacin1.hint" comes after
// "Informacin1.caption", which must itself come before "ToolButton22.hint" reads the hint.
constexpr DerivedText kDerived[] = {
    {"OrdinaprocHDLperIndirizzo1.caption", "OrdinaprocHDLperIndirizzo1.hint", -1, 0, ""},
    {"OrdinaprocHDLpernome1.caption", "OrdinaprocHDLpernome1.hint", -1, 0, ""},
    {"OrdinaifileperTipo1.caption", "OrdinaifileperTipo1.hint", -1, 0, ""},
    {"Informacin1.caption", nullptr, kMsgInformation, 0, "..."},
    {"Informacin1.hint", "Informacin1.caption", -1, 0, ""},
    {"Buscar1.hint", "Buscar1.caption", -1, 0, ""},
    {"ToolButton1.hint", "FileOpenItem.hint", -1, 0, ""},
    {"ToolButton2.hint", "Salva1.hint", -1, 0, ""},
    {"ToolButton8.hint", "Borrarnodo1.hint", -1, 0, ""},
    {"ToolButton7.hint", "Nuevodirectorio1.hint", -1, 0, ""},
    {"ToolButton11.hint", "Insertarconcompresin1.hint", -1, 0, ""},
    {"ToolButton12.hint", "Extraercondescompresion1.hint", -1, 0, ""},
    {"ToolButton4.hint", "Insertarsincompresin1.hint", -1, 0, ""},
    {"ToolButton5.hint", "Extraersindescompresion1.hint", -1, 0, ""},
    {"ToolButton10.hint", "Editordetiposdeletra1.hint", -1, 0, ""},
    {"ToolButton16.hint", "EditorHexadecimaltrasdescompresin1.hint", -1, 0, ""},
    {"ToolButton17.hint", "EditorHexadecimalsindescompresion1.hint", -1, 0, ""},
    {"ToolButton19.hint", "Importarordendearchivos1.hint", -1, 0, ""},
    {"ToolButton20.hint", "Exportarordendearchivos1.hint", -1, 0, ""},
    {"ToolButton22.hint", "Informacin1.hint", -1, 0, ""},
    {"ToolButton24.hint", "Buscar1.hint", -1, 0, ""},
    {"ToolButton31.hint", "NuovaprocHDL1.hint", -1, 0, ""},
    {"NuovaApp1.hint", "ToolButton33.hint", -1, 0, ""},
    {"NuovaCla1.hint", "ToolButton34.hint", -1, 0, ""},
    {"NuovoCpi1.hint", "ToolButton35.hint", -1, 0, ""},
    {"NuovaIco1.hint", "ToolButton36.hint", -1, 0, ""},
    {"NuovaIma1.hint", "ToolButton37.hint", -1, 0, ""},
    {"NuovoLut1.hint", "ToolButton38.hint", -1, 0, ""},
    {"NuovoPan1.hint", "ToolButton39.hint", -1, 0, ""},
    {"NuovoMpg1.hint", "ToolButton40.hint", -1, 0, ""},
    {"NuovaApp1.caption", "ToolButton33.hint", -1, 0, "..."},
    {"NuovaCla1.caption", "ToolButton34.hint", -1, 0, "..."},
    {"NuovoCpi1.caption", "ToolButton35.hint", -1, 0, "..."},
    {"NuovaIco1.caption", "ToolButton36.hint", -1, 0, "..."},
    {"NuovaIma1.caption", "ToolButton37.hint", -1, 0, "..."},
    {"NuovoLut1.caption", "ToolButton38.hint", -1, 0, "..."},
    {"NuovoPan1.caption", "ToolButton39.hint", -1, 0, "..."},
    {"NuovoMpg1.caption", "ToolButton40.hint", -1, 0, "..."},
    {"Espandituttiimoduli1.caption", "Espandituttiimoduli1.hint", -1, 0, ""},
    {"Compattatuttiimoduli1.caption", "Compattatuttiimoduli1.hint", -1, 0, ""},
    {"Ordinaimodulipernome1.caption", "Ordinaimodulipernome1.hint", -1, 0, ""},
    {"Ordinaifilepernome1.caption", "Ordinaifilepernome1.hint", -1, 0, ""},
    {"Extraertodoelcdigo1.caption", "ToolButton26.hint", -1, 0, ""},
    {"Compararfirmwares1.caption", "ToolButton28.hint", -1, 0, ""},
    {"ToolButton42.hint", "DecompilatuttigliscripteclassiconZetra1.caption", -1, 0, ""},
    {"ToolButton41.hint", "AggiornatuttigliscriptallenuoveclassiconZetra1.caption", -1, 0, ""},
    {"CercaSostituiscinelfirmwarecompletoconZetra1.caption", "ToolButton44.hint", -1, 0, ""},
    {"Compilatuttoilfirmwaremodificato1.caption", "ToolButton45.hint", -1, 0, ""},
    {"Coloresfondo1.caption", nullptr, 538, 0, "..."},
    {"Apri1.caption", "FileOpenItem.caption", -1, 0, ""},
    {"Copia1.caption", nullptr, 90, 0, ""},
    {"Taglia1.caption", nullptr, 91, 0, ""},
    {"Incolla1.caption", nullptr, 92, 0, ""},
    {"Cancella1.caption", nullptr, 93, 0, ""},
    {"Rinomina1.caption", nullptr, 525, 0, ""},
    {"Font1.caption", "iposdeletra1.caption", -1, 0, "..."},
    {"ToolButton47.hint", "Ricompilatutto1.caption", -1, 0, ""},
    {"ToolButton48.hint", "Ricompilaedeliminacommenti1.caption", -1, 0, ""},
    {"ToolButton49.hint", "RicompilaedeliminaWriteTraces1.caption", -1, 0, ""},
    {"Importa1.caption", nullptr, 73, 3, ""},
    {"Esporta1.caption", nullptr, 74, 3, ""},
    {"Font2.caption", "iposdeletra1.caption", -1, 0, ""},
    {"Compilatore1.caption", "Compilatorecpi1.caption", -1, 0, ""},
    {"Inseriscilistadeifont1.caption", "ToolButton29.hint", -1, 0, ""},
    {"Estrailistadeifont1.caption", "ToolButton30.hint", -1, 0, ""},
};

// `s` without its last `n` characters (UTF-8 aware).
std::string CutLast(const std::string& s, int n) {
  // Each step backs over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For "A\xC3\xB1o", n
  // = 2 ends at 1, giving "A"; an n larger than the character count gives "".
  std::size_t end = s.size();
  for (int k = 0; k < n && end > 0; ++k) {
    --end;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  }
  return s.substr(0, end);
}

}  // namespace

MainWindowTexts LoadLanguageFile(const std::filesystem::path& inisDir, const std::string& name) {
  // An unusable name opens no file: every text takes its default.
  const TIniFile ini = IsPlainFileName(name) ? TIniFile(inisDir / (name + ".ini")) : TIniFile::FromText("");
  // The section is named after the language, so Spanish.ini keeps its texts under [Spanish].
  const std::string& section = name;

  // Fills every message slot; a key missing from the file takes DefaultMessage(n).
  for (int n = 0; n < kMessageCount; ++n)
    LangMessages[static_cast<std::size_t>(n)] = ini.ReadString(section, LanguageKeyName(MessageKey(n)), DefaultMessage(n));
  // The program's own messages use the same key scheme but are stored through SetOwnMessage.
  for (int n : OwnMessageNumbers())
    SetOwnMessage(n, ini.ReadString(section, LanguageKeyName(MessageKey(n)), DefaultMessage(n)));

  MainWindowTexts texts;
  for (int i = 0; i < kMainWindowKeyCount; ++i) {
    const MainWindowKey& k = MainWindowKeys()[i];
    std::string text = ini.ReadString(section, LanguageKeyName(k.key), k.english);
    // The dots are added to the file's text as well, so a translated value gets them appended
    // after reading.
    if (k.appendDots) text += "...";
    texts[k.target] = std::move(text);
  }
  for (const DerivedText& d : kDerived) {
    std::string text = d.from ? texts.at(d.from) : Msg(d.message);
    // Assignment with [] lets a derived row replace a text of the same target read from the file;
    // the cut is applied before the suffix.
    texts[d.target] = CutLast(text, d.cutLast) + d.suffix;
  }
  return texts;
}

MainWindowTexts LoadLanguage(int slot, const TConfiguration& config, const AppFolders& folders) {
  return LoadLanguageFile(folders.INIsDir, config.LanguageNameOfSlot(slot));
}

std::string QtLanguageCode(const std::string& languageName) {
  static constexpr struct {
    const char* name;
    const char* code;
  } kCodes[] = {{"Spanish", "es"}, {"Italian", "it"}, {"Catalan", "ca"}, {"French", "fr"}, {"Russian", "ru"},
                {"Polish", "pl"},  {"Dutch", "nl"},   {"Gallego", "gl"}, {"German", "de"}};
  // The comparison ignores ASCII case, so "spanish" matches; a language not listed, English
  // included, gives "".
  for (const auto& c : kCodes)
    if (AsciiEqualNoCase(languageName, c.name)) return c.code;
  return {};
}

std::vector<std::string> MainWindowTextTargets() {
  std::vector<std::string> targets;
  for (int i = 0; i < kMainWindowKeyCount; ++i) targets.emplace_back(MainWindowKeys()[i].target);
  for (const DerivedText& d : kDerived) targets.emplace_back(d.target);
  // Sorting and unique leave one entry for a target that is both read and derived.
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  return targets;
}

}  // namespace vespera::shell
