/*
 * Moves a script's exchange file from its work folder (workDir_) to the HPanel tool's work folder
 * and takes the tool's result back. Export rewrites script.Source in place, replacing the header
 * fields and the code field with the edited ones. It writes the result as <name>_4.isc and then
 * copies every exchange file in workDir_ to the tool's folder. Import expects <name>_4.isu in the
 * tool's folder and copies it back, then removes the sent files from that folder. It then
 * compiles, puts the compiled file in place of the script file, reloads, and reads the exchange
 * file back into Source. Fields are the lines that start with kExchangeSeparator, counted from 1.
 */
#include "scripts/model/HPanelExchange.h"

#include <algorithm>
#include <system_error>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/TextLines.h"

namespace vespera {

namespace {

bool StartsWithSeparator(const std::string& line) { return !line.empty() && line.front() == kExchangeSeparator; }
bool EndsWithSeparator(const std::string& line) { return !line.empty() && line.back() == kExchangeSeparator; }

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The text between a field line's leading separator and its last character.
std::string FieldValue(const std::string& line) { return line.size() >= 2 ? line.substr(1, line.size() - 2) : ""; }

std::string JoinLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

ExchangeOutcome Refused(std::string text) {
  ExchangeOutcome o;
  o.Text = std::move(text);
  return o;
}

// The result is empty when the place can be used. Only the first problem found is reported, and a
// folder whose status cannot be read counts as missing.
std::string PlaceProblem(const HPanelPlace& place) {
  if (place.HPanelWork.empty())
    return "The HPanel work folder is not set (Settings): the script cannot be exchanged with the HPanel tool.";
  if (place.ProgHPanel.empty())
    return "The HPanel tool's name of its work folder is not set (Settings): the script cannot be exchanged with "
           "the HPanel tool.";
  std::error_code ec;
  if (!std::filesystem::is_directory(place.HPanelWork, ec))
    return "The HPanel work folder \"" + place.HPanelWork.string() + "\" does not exist.";
  return {};
}

// Completes the marker lines of a class exchange file: the first line
// "CLAATT SCRIPT 1" and the line after it. False when it cannot be rewritten.
bool CompleteClassFile(const std::filesystem::path& file) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return false;
  std::vector<std::string> lines = SplitLines(bytes);
  // Only the first line exactly equal to the marker is completed, and a file without it counts as
  // done. Once completed the line no longer matches, so a second call changes nothing.
  const auto at = std::find(lines.begin(), lines.end(), "CLAATT SCRIPT 1");
  if (at == lines.end()) return true;
  *at += " 1 BBCBbCCb";
  if (at + 1 != lines.end()) *(at + 1) += " 1 BBBCCCCCCCCC";
  return WriteFileReplacing(file, JoinLf(lines), nullptr, Durability::NoSync);
}

}  // namespace

ExchangeFields ReadExchangeFields(const std::vector<std::string>& lines) {
  ExchangeFields fields;
  // Fields are the lines starting with the separator, counted from 1. Lines inside field 6 are not
  // counted, and fields the lines lack stay empty.
  int field = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!StartsWithSeparator(lines[i])) continue;
    ++field;
    if (field == 4) fields.DefaultClass = FieldValue(lines[i]);
    if (field == 5) fields.ScriptName = FieldValue(lines[i]);
    if (field == 6) {
      // The code is field 6's first line without its separator, then each following line up to the
      // first that ends in a separator, that one without its last character.
      fields.Code.push_back(lines[i].substr(1));
      for (std::size_t j = i + 1; j < lines.size(); ++j) {
        if (EndsWithSeparator(lines[j])) {
          fields.Code.push_back(lines[j].substr(0, lines[j].size() - 1));
          break;
        }
        fields.Code.push_back(lines[j]);
      }
      break;
    }
  }
  return fields;
}

std::vector<std::string> HPanelExchange::ExchangeFileNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  // An iteration error ends the listing quietly, and entries whose type cannot be read are passed
  // over.
  for (std::filesystem::directory_iterator it(workDir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (EndsWith(name, "_4.isc") || EndsWith(name, "_.cla")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

ExchangeOutcome HPanelExchange::Export(TMHWScript& script, const ExchangeFields& edited,
                                       const HPanelPlace& place) const {
  if (std::string problem = PlaceProblem(place); !problem.empty()) return Refused(problem);
  const std::string sep(1, kExchangeSeparator);
  std::vector<std::string>& source = script.Source;
  // Keeps the first six characters of the first line. This and the marker suffixes below change
  // script.Source itself, and the exact comparisons keep a second export from adding a suffix
  // twice.
  if (!source.empty()) source[0] = source[0].substr(0, 6) + place.ProgHPanel + script.Name + "_4.isc" + sep;

  std::vector<std::string> text;
  int field = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    std::string& line = source[i];
    if (line == "SCRATT SCRIPT 1") line += " 1 BDBC";
    if (line == "METHODE SCRIPT 1") line += " 1 BD";
    if (!StartsWithSeparator(line)) {
      text.push_back(line);
      continue;
    }
    // Field 2 becomes the tool's name for the script, fields 4, 5 and 6 come from `edited`, and
    // all other fields are copied.
    switch (++field) {
      case 2: text.push_back(sep + place.ProgHPanel + script.Name + "_4" + sep); break;
      case 4: text.push_back(sep + edited.DefaultClass + sep); break;
      case 5: text.push_back(sep + edited.ScriptName + sep); break;
      case 6: {
        text.push_back(sep + (edited.Code.empty() ? std::string() : edited.Code.front()));
        for (std::size_t k = 1; k < edited.Code.size(); ++k) text.push_back(edited.Code[k]);
        text.push_back(sep);
        // The old code is passed over, up to its closing line.
        while (i < source.size() && !EndsWithSeparator(source[i])) ++i;
        break;
      }
      default: text.push_back(line); break;
    }
  }

  std::string error;
  const std::filesystem::path exchangeFile = workDir_ / (script.Name + "_4.isc");
  // The edited exchange file is written before anything is sent, so the copy below sends it; if
  // the write fails, nothing is sent.
  if (!WriteFileReplacing(exchangeFile, JoinLf(text), &error, Durability::NoSync))
    return Refused("Cannot write \"" + exchangeFile.string() + "\": " + error);

  ExchangeOutcome outcome;
  for (const std::string& name : ExchangeFileNames()) {
    const std::filesystem::path from = workDir_ / name;
    std::string bytes;
    // Class files are completed in workDir_ before being copied. A failed file is recorded and the
    // rest are still sent, and Done is set only when none failed.
    const bool ok = (!EndsWith(name, "_.cla") || CompleteClassFile(from)) && ReadWholeFile(from, bytes) &&
                    WriteFileReplacing(place.HPanelWork / name, bytes, nullptr, Durability::NoSync);
    if (!ok) outcome.NotSent.push_back(name);
  }
  outcome.Done = outcome.NotSent.empty();
  if (!outcome.Done) {
    outcome.Text = "These files could not be sent to the HPanel work folder:";
    for (const std::string& n : outcome.NotSent) outcome.Text += "\n" + n;
  }
  return outcome;
}

ExchangeOutcome HPanelExchange::Import(TMHWScript& script, ExchangeCompiler& compiler,
                                       const HPanelPlace& place) const {
  if (std::string problem = PlaceProblem(place); !problem.empty()) return Refused(problem);
  const std::string compiledName = script.Name + "_4.isu";
  const std::filesystem::path produced = place.HPanelWork / compiledName;
  std::error_code ec;
  // Without the tool's result, neither folder is touched.
  if (!std::filesystem::is_regular_file(produced, ec)) {
    ExchangeOutcome o;
    o.MessageId = kMsgHPanelFileMissing;
    o.Text = Msg(kMsgHPanelFileMissing);
    return o;
  }
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(produced, bytes, &error)) return Refused("Cannot read \"" + produced.string() + "\": " + error);
  // The result is copied into workDir_ before compiling; the refusal below names it as what the
  // compiler works from.
  if (!WriteFileReplacing(workDir_ / compiledName, bytes, &error, Durability::NoSync))
    return Refused("Cannot write into the script's work folder: " + error);

  // Only what the export put there leaves the tool's folder.
  for (const std::string& name : ExchangeFileNames()) {
    const std::filesystem::path sent = place.HPanelWork / name;
    // symlink_status keeps a symbolic link of that name from counting as a regular file, so the
    // link is not removed; removal errors are ignored.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(sent, ec))) std::filesystem::remove(sent, ec);
  }

  const std::filesystem::path compiled = workDir_ / (script.Name + "_4.cpu");
  std::filesystem::remove(compiled, ec);  // a result of an earlier run must not count
  if (!compiler.Compile(script, workDir_)) return Refused(script.Messages.empty() ? "" : script.Messages.back());
  if (!std::filesystem::is_regular_file(compiled, ec))
    return Refused("The compiler produced no compiled script from \"" + compiledName +
                   "\"; the script stays as it was. See the compiler's messages.");
  const std::filesystem::path scriptFile = workDir_ / (script.Name + script.Ext);
  // The rename replaces the script file. On failure the script file stays as it was and the
  // compiled file remains in workDir_.
  std::filesystem::rename(compiled, scriptFile, ec);
  if (ec) return Refused("Cannot replace \"" + scriptFile.string() + "\": " + ec.message());

  if (!compiler.Reload(script, workDir_)) return Refused(script.Messages.empty() ? "" : script.Messages.back());
  std::string exchangeText;
  const std::filesystem::path exchangeFile = workDir_ / (script.Name + "_4.isc");
  if (!ReadWholeFile(exchangeFile, exchangeText, &error))
    return Refused("Cannot read \"" + exchangeFile.string() + "\": " + error);
  // Source is reread from the exchange file only after the reload succeeds; each earlier refusal
  // leaves it as it was.
  script.Source = SplitLines(exchangeText);
  ExchangeOutcome o;
  o.Done = true;
  return o;
}

}  // namespace vespera
