#include "zetra/core/Options.h"

#include <string_view>

#include "zetra/core/TextFormat.h"

namespace zetra {

Options Options::Parse(const std::string& word) {
  Options o;
  auto has = [&word](const char* text) { return word.find(text) != std::string::npos; };
  // Each option letter in the word sets its flag; a capital family letter and "S" also set the
  // lower-case one.
  for (char c : std::string_view("nM#guUetfoOhiIpaPAvVdDcCsSbBkxjrqQwEF"))
    if (word.find(c) != std::string::npos) o.Set(c);
  for (const char* implied : {"Pp", "Aa", "Vv", "Dd", "Cc", "Ss"})
    if (o.Has(implied[0])) o.Set(implied[1]);
  o.pipeLineBreaks_ = has("TT");
  o.dropClassPrefix_ = has("s0");
  // Only codes 0 to 99 are checked, each written with four digits: "E0011" marks error 11 off,
  // while a code such as "W0150" matches nothing.
  for (int k = 0; k < 100; ++k) {
    if (has(Format("W%04d", k).c_str())) o.warningOff_[static_cast<std::size_t>(k)] = 1;
    if (has(Format("E%04d", k).c_str())) o.errorOff_[static_cast<std::size_t>(k)] = 1;
  }
  return o;
}

// A family compiles when its letter comes with 's' or 'b': for the word "ps", Compiles('p') holds.
bool Options::Compiles(char family) const { return Has(family) && (Has('s') || Has('b')); }

bool Options::Decompiles(char family) const {
  return !Compiles(family) && (Has(family) || Has('s') || Has('b'));
}

const std::string& UsageText() {
  // Built once, on the first call, and returned by reference for the rest of the run.
  static const std::string text =
      "Zetra path options\n"
      "\n"
      " Todas las opciones son acumulables\n"
      "\n"
      "-s  lee carpetas y genera file.ccc,file.aps,file.var,file.pas,file.dat\n"
      "-S  incorpora .cod en.ccc\n"
      "\n"
      "-c  lee file.cod y crea .cpi modificadas (-C todas)\n"
      "-b  lee file.ccc y crea .cod \n"
      "\n"
      "-a  lee file.aps y crea .app modificadas (-A todas)\n"
      "-v  lee file.var y crea .cla modificadas (-V todas)\n"
      "-d  lee file.dat y crea .dat modificadas (-D todas)\n"
      "-p  lee file.pas y crea .pan modificadas (-P todas)\n"
      "-s0 elimina Class. Innecesarias en Pans\n"
      "\n"
      "-u  guarda ficheros descomprimidos\n"
      "-U  lee    ficheros descomprimidos\n"
      "\n"
      "-x  reemplaza ficheros actuales (por defecto en NUEVO)\n"
      "-k  crea file.crc con listado de ficheros y crcs en carpetas\n"
      "-g  crea file.cfg con listado de ficheros en carpetas\n"
      "-h  muestra bytes al generar fuentes\n"
      "-I  sintaxis Quillet (defecto c)\n"
      "-i  muestra pilas al generar fuentes\n"
      "-o  muestra comentarios en fuentes\n"
      "-O  muestra C en code\n"
      "-n  Strong\n"
      "-f  muestra hex funciones\n"
      "-t  muestra tipos junto a nombres de variables\n"
      "-j  crea file.fun con todas las llamdas a funciones\n"
      "-r  crea referencias en log\n"
      "-F  crea fichero con llamdas a funciones\n"
      "-#  mantiene constantes numéricas\n"
      "-B  crea file.cod a partir de file.ccc y file.var\n"
      "-q  solo mensajes de aviso y error\n"
      "-Q  comenta mejoras en codigo\n"
      "-W  elimina comentarios en cpis\n"
      "-w  elimina write_traces en cpis\n"
      "-WXXXX omite mensaje warning  XXXX\n"
      "-EXXXX omite mensaje de error XXXX\n";
  return text;
}

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string VolumePath(const std::string& volumeArgument) {
  std::string path = volumeArgument;
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  return path;
}

std::string BaseName(const std::vector<std::string>& words) {
  // The fourth word names the base when there are four or more words, else the second. For
  // example, "C:\dir\base\" first loses its trailing separator, then everything up to the colon,
  // then each folder step, leaving "base".
  std::string name = words.size() >= 4 ? words[3] : (words.size() >= 2 ? words[1] : std::string());
  name = VolumePath(name);
  if (const std::size_t colon = name.find(':'); colon != std::string::npos) name = name.substr(colon + 1);
  for (std::size_t cut; (cut = name.find_first_of("\\/")) != std::string::npos;) name = name.substr(cut + 1);
  return name;
}

}  // namespace zetra
