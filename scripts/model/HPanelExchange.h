// The script exchange with the outside HPanel tool, for scripts that the
// Glimmet compiler (compiler kind 3) works on. The tool and the editor meet
// in the tool's work folder (the HPanelWork setting):
//   - export: the script's exchange text (B_4.isc, B the script's base
//     name) is rebuilt from the fields the editor shows and written into
//     the script's work folder with LF line ends; it and the class exchange
//     files of the work folder ("*_.cla", their marker lines completed) are
//     copied into the tool's folder;
//   - import: the tool's result B_4.isu is copied into the work folder and
//     compiled; the compiled script replaces the work folder's script file
//     (B and the script's own extension) and the exchange text is read again.
// The exchange text is a sequence of fields: a field starts on a line whose
// first character is the separator 0x03; the 4th field holds the default
// class, the 5th the script name, the 6th the code, which runs on to the
// first later line that ends with the separator.
//
// Safe forms: nothing runs with an empty HPanelWork or ProgHPanel setting;
// the import removes from the tool's folder only the exchange files the
// export puts there (never the folder or anything else in it); the script
// file is replaced only when the compiler produced a new one; files that
// could not be sent are named instead of "Done!".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scripts/model/ScriptObject.h"

namespace vespera {

constexpr char kExchangeSeparator = '\x03';

// The fields of an exchange text the editor shows and edits.
struct ExchangeFields {
  std::string DefaultClass;        // EditDefClass
  std::string ScriptName;          // EditScrNam
  std::vector<std::string> Code;   // the editor's lines
  bool operator==(const ExchangeFields&) const = default;
};
ExchangeFields ReadExchangeFields(const std::vector<std::string>& lines);

// Where the tool works: its folder and the tool's own form of that
// folder's name (made by the settings window).
struct HPanelPlace {
  std::filesystem::path HPanelWork;
  std::string ProgHPanel;
};

// What the import needs of the compiler. Compile: the work folder's B_4.isu
// into B_4.cpu; Reload: the work folder's script file into B_4.isc. Each
// leaves its messages in the script's Messages and is false when it could
// not run at all (it then says why there).
class ExchangeCompiler {
 public:
  virtual ~ExchangeCompiler() = default;
  virtual bool Compile(TMHWScript& script, const std::filesystem::path& workDir) = 0;
  virtual bool Reload(TMHWScript& script, const std::filesystem::path& workDir) = 0;
};

struct ExchangeOutcome {
  bool Done = false;       // ends with "Done!"
  int MessageId = -1;      // the message-table entry the text starts with, -1 for none
  std::string Text;        // what to tell the user when not Done
  std::vector<std::string> NotSent;
};

class HPanelExchange {
 public:
  explicit HPanelExchange(std::filesystem::path workDir) : workDir_(std::move(workDir)) {}

  // Rewrites `script`'s exchange text (Source: the first line gets the
  // tool's folder and the file name, the marker lines their attributes),
  // writes B_4.isc from it and `edited`, and sends the exchange files.
  ExchangeOutcome Export(TMHWScript& script, const ExchangeFields& edited, const HPanelPlace& place) const;

  // Takes the tool's B_4.isu, compiles it, replaces the script file and
  // reads the exchange text into `script`'s Source again.
  ExchangeOutcome Import(TMHWScript& script, ExchangeCompiler& compiler, const HPanelPlace& place) const;

  // The names of the work folder's files the export sends (B_4.isc and the
  // class exchange files), sorted.
  std::vector<std::string> ExchangeFileNames() const;

 private:
  std::filesystem::path workDir_;
};

}  // namespace vespera
