#include "zetra/codecs/AppCodec.h"

#include <algorithm>
#include <array>
#include <span>

#include "zetra/codecs/ListingText.h"
#include "zetra/codecs/ReadBack.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/Letters.h"
#include "zetra/core/ObjectCursor.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// Comment lists are numbered 00 to 18 in hex, 0 to 24.
constexpr std::size_t kCommentLists = 25;
// The most bytes an application object may take; larger ones are reported by both directions.
constexpr std::size_t kLargestApplication = 40958;

// Mirrors the binary layout; BytesRead is where reading stopped, so callers can see trailing
// bytes.
struct AppFile {
  std::string PanInit, CpiInit, CpiEnd, LutFile;
  std::vector<std::string> Classes;
  std::array<std::vector<std::string>, kCommentLists> Comments;
  std::size_t BytesRead = 0;
};

// Reads in the layout's order and returns false at the first short read; names and lists are
// appended, so `app` should start empty.
bool ReadAppFile(std::span<const std::uint8_t> bytes, AppFile& app) {
  ObjectCursor cursor(bytes.data(), bytes.size());
  std::string_view text;
  for (std::string* field : {&app.PanInit, &app.CpiInit, &app.CpiEnd, &app.LutFile}) {
    if (!cursor.ReadStr16(text)) return false;
    field->assign(text);
  }
  std::uint16_t count = 0;
  if (!cursor.ReadU16(count)) return false;
  for (unsigned k = 0; k < count; ++k) {
    if (!cursor.ReadStr16(text)) return false;
    app.Classes.emplace_back(text);
  }
  for (auto& list : app.Comments) {
    if (!cursor.ReadU16(count)) return false;
    for (unsigned k = 0; k < count; ++k) {
      if (!cursor.ReadStr16(text)) return false;
      list.emplace_back(text);
    }
  }
  app.BytesRead = cursor.Position();
  return true;
}

// The lines of an application's block after its header lines, up to its closing "}".
std::string AppBody(const AppFile& app) {
  std::string text;
  const std::pair<const char*, const std::string*> fields[] = {{"PanInit  %s\n", &app.PanInit},
                                                               {"CpiInit  %s\n", &app.CpiInit},
                                                               {"CpiEnd   %s\n", &app.CpiEnd},
                                                               {"LutFile  %s\n", &app.LutFile}};
  for (const auto& [format, value] : fields)
    if (!value->empty()) text += Format(format, ListWord(*value).c_str());
  for (const std::string& name : app.Classes) text += Format("Class    %s\n", ListWord(name).c_str());
  for (std::size_t list = 0; list < kCommentLists; ++list)
    for (const std::string& comment : app.Comments[list])
      text += Format("Coment   %02X  %s\n", static_cast<unsigned>(list), AngleText(comment).c_str());
  return text;
}

// The fields of an application block as its read-back compares them: names by their bytes (an
// empty one is not listed), a comment's list by number. The four names stand first, in the
// listing's order; the classes in theirs; comments by list, in their order within a list.
std::vector<BlockField> AppFields(const std::vector<ListingLineText>& lines) {
  static const char* const kOrder[] = {"PanInit", "CpiInit", "CpiEnd", "LutFile", "Class", "Coment"};
  std::vector<std::pair<std::pair<int, std::int64_t>, BlockField>> ranked;
  for (const ListingLineText& line : lines) {
    BlockField f = FieldOfLine(line);
    if (f.Key.empty()) continue;
    // Keys not in kOrder rank 6 and sort after all known ones.
    int rank = 6;
    for (int k = 0; k < 6; ++k)
      if (f.Key == kOrder[k]) rank = k;
    std::int64_t list = 0;
    if (f.Key == "Coment") {
      AsNumbers(f, 0);
      // The list number is read as hex; a missing or unreadable one sorts as list 0.
      if (!f.Values.empty()) list = ReadNumber(f.Values[0], kHexWord).value_or(0);
    } else {
      AsNames(f);
      // A listed name that is empty is dropped, matching AppBody, which lists no empty name.
      if (rank < 4 && f.Values == std::vector<std::string>{""}) continue;
    }
    ranked.push_back({{rank, list}, std::move(f)});
  }
  // Sorting by (rank, list) while stable keeps the lines' own order within a key, so two Class
  // lines stay in order and Coment 03 comes before Coment 0A.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<BlockField> fields;
  for (auto& [rank, f] : ranked) fields.push_back(std::move(f));
  return fields;
}

bool OpensAppBlock(const std::string& word) { return word == "App"; }

std::string AppNameOfBlock(const ListingBlock& block) {
  // "App name {" opens a block: the second word is the name, empty if absent.
  LineScanner scanner(block.Start.Text);
  std::string word, name;
  scanner.Word(word);
  scanner.Word(name);
  return name;
}

// True when a name begins or ends with a blank.
bool HasOuterBlank(const std::string& text) { return !text.empty() && (text.front() == ' ' || text.back() == ' '); }

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildAppBlock(const ListingBlock& block, const BuildReporter& reporter) {
  AppFile app;
  std::vector<std::pair<std::string, int>> met;  // PanInit, CpiInit, CpiEnd and LutFile met, with their lines
  for (const ListingLineText& line : block.Lines) {
    LineScanner scanner(line.Text);
    std::string word, value;
    // Blank lines and lines whose first word starts with ';' or is "//" are skipped.
    if (!scanner.Word(word) || word.rfind(";", 0) == 0 || word == "//") continue;
    // Every line is one of the block's forms, whole: a typing mistake in a key or a value is
    // refused, never left out of the application.
    auto name = [&](std::string& into) {
      // A name line is accepted only with exactly one word, closed quoting and nothing after it
      // but a comment.
      if (scanner.Word(value) && !scanner.Unclosed() && scanner.OnlyCommentLeft()) {
        into = value;
        return true;
      }
      reporter.RefuseLine(line.Number, line.Text,
                          scanner.Unclosed() ? scanner.TextProblem() : "(" + word + " takes one name)");
      return false;
    };
    if (word == "Class") {
      if (name(value)) app.Classes.push_back(value);
    } else if (word == "Coment") {
      // The list number is hex and within 0 to 24, so it can index Comments directly.
      constexpr NumberField kList{NumberForm::Hex, 0, kCommentLists - 1};
      scanner.Word(value);
      const std::optional<std::int64_t> list = CheckedNumber(reporter, line.Number, word, value, kList);
      if (!list) continue;
      // After the number comes one text and then only a comment.
      if (!scanner.Text(value) || !scanner.OnlyCommentLeft()) {
        reporter.RefuseLine(line.Number, line.Text, scanner.TextProblem());
        continue;
      }
      app.Comments[static_cast<std::size_t>(*list)].push_back(value);
    } else if (word == "PanInit" || word == "LutFile" || word == "CpiEnd" || word == "CpiInit") {
      // Each names one object of the application: given twice, the block says two things.
      bool twice = false;
      for (const auto& [key, at] : met)
        if (key == word) {
          reporter.RefuseLine(line.Number, line.Text, Format("(%s is given twice: at line %d too)", word.c_str(), at));
          twice = true;
        }
      if (twice) continue;
      // The key is recorded before its value is checked, so a second line with that key is refused
      // even if the first line's value was refused.
      met.emplace_back(word, line.Number);
      name(word == "PanInit"   ? app.PanInit
           : word == "LutFile" ? app.LutFile
           : word == "CpiEnd"  ? app.CpiEnd
                               : app.CpiInit);
    } else {
      reporter.RefuseLine(line.Number, line.Text, "(no key of an application)");
    }
  }
  ObjectBuilder out;
  // Counts and lengths are cast to 16 bits when written, so `fits` records any that would be cut;
  // the bytes are then discarded with a size error.
  bool fits = app.Classes.size() <= 0xFFFF;
  auto put = [&out, &fits](const std::string& text) {
    if (text.size() > 0xFFFF) fits = false;
    out.WriteStr16(text);
  };
  // Same order as ReadAppFile reads.
  for (const std::string* field : {&app.PanInit, &app.CpiInit, &app.CpiEnd, &app.LutFile}) put(*field);
  out.WriteU16(static_cast<std::uint16_t>(app.Classes.size()));
  for (const std::string& name : app.Classes) put(name);
  for (const auto& list : app.Comments) {
    if (list.size() > 0xFFFF) fits = false;
    out.WriteU16(static_cast<std::uint16_t>(list.size()));
    for (const std::string& text : list) put(text);
  }
  if (!fits) {
    reporter.Report(block.EndLine, MessageKind::Error, error::kSize, AppNameOfBlock(block));
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes = out.Bytes();
  if (reporter.Refused) return bytes;  // refused already: not written, nothing to read back
  // What its listing would report of it is an error here too.
  if (bytes.size() > kLargestApplication) {
    reporter.Refuse(block.EndLine, error::kSizeFile,
                    Format("%s: the application takes %zu bytes, more than %zu", Shown(AppNameOfBlock(block)).c_str(),
                           bytes.size(), kLargestApplication));
    return std::nullopt;
  }
  // Read back: the application listed again is the block, or the block is refused.
  AppFile built;
  // Reading must succeed and consume every byte, or the encoding is refused.
  if (!ReadAppFile(bytes, built) || built.BytesRead != bytes.size()) {
    reporter.Refuse(block.EndLine, error::kNotReadBack, "its application does not read back");
    return std::nullopt;
  }
  // Both sides go through AppFields, so lines in any order in the block, such as Class before
  // PanInit, still compare equal to the relisted object.
  if (!SameFields(reporter, block, AppFields(block.Lines), AppFields(BodyLines(AppBody(built))))) return std::nullopt;
  return bytes;
}

void AppCodec::DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) {
  const std::string listingName = listing.Name();
  std::span<const std::uint8_t> bytes;
  if (!ReadObject(run, object.Path, listingName, bytes)) return;
  const char* path = object.Path.c_str();
  // An oversized object is reported but still decoded and listed.
  if (bytes.size() > kLargestApplication)
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSizeFile, path);
  AppFile app;
  if (!ReadAppFile(bytes, app)) {
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSize, path);
    return;
  }
  // A name with an outer blank gets a warning, though it is still listed.
  if (HasOuterBlank(app.PanInit) || HasOuterBlank(app.CpiInit) || HasOuterBlank(app.CpiEnd) ||
      HasOuterBlank(app.LutFile))
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Warning, warning::kSize, path);
  // Trailing bytes after the last comment list are an error, yet the block is still written.
  if (app.BytesRead != bytes.size())
    run.Diag.Report(listingName, run.ListingLine, MessageKind::Error, error::kSize, path);
  // A copy of the object's bytes, used for the CRC and for the build-back comparison.
  const std::vector<std::uint8_t> original(bytes.begin(), bytes.end());
  // The block's name is the file name up to its first '.', so "demo.ap" gives "demo".
  const std::string baseName = object.FileName.substr(0, object.FileName.find('.'));
  std::string text = Format("App     %s {\n#Volume %s\n#Module %s\n#File   %s\n#CRC32  %08X\n\n",
                            ListWord(baseName).c_str(), run.Volume.c_str(), ListWord(object.Module).c_str(),
                            ListWord(object.FileName).c_str(), Crc32(original.data(), original.size()));
  text += AppBody(app) + "}\n\n";
  // A non-empty result means the block does not build the object back.
  const std::string canon = CanonicalLine(run, text, OpensAppBlock, BuildAppBlock, original);
  if (!canon.empty()) {
    std::string line(1, '\n');
    // The canonical line goes in after the #CRC32 line, before the first blank line; its last
    // character is dropped and a newline put in front to fit there.
    line.append(canon, 0, canon.size() - 1);
    text.insert(text.find("\n\n"), line);
  }
  listing.Write(text);
  // ListingLine advances by the newlines written, keeping later reports on the right lines.
  for (char c : text) run.ListingLine += c == '\n';
  // A block that does not build back its object says so, at its closing line.
  if (!canon.empty())
    run.Diag.Report(listingName, run.ListingLine - 2, MessageKind::Warning, warning::kListingIncomplete,
                    object.Path.c_str());
  run.Progress(
      Format("\t\tApp %-20s 0x%X Class\n", Shown(object.FileName).c_str(), static_cast<unsigned>(app.Classes.size())));
  // The application and each object it names are recorded; names are tracked with their file
  // extensions .pa, .cp, .lu and .cl.
  run.Applications.Enter(run, app.PanInit, app.CpiInit, app.CpiEnd, object.Module);
  ReferenceCount& references = run.References;
  references.Track(run, app.PanInit, ".pa", ReferenceCount::kApplication);
  references.Track(run, app.CpiInit, ".cp", ReferenceCount::kApplication);
  references.Track(run, app.CpiEnd, ".cp", ReferenceCount::kApplication);
  references.Track(run, app.LutFile, ".lu", ReferenceCount::kApplication);
  for (const std::string& name : app.Classes) references.Track(run, name, ".cl", ReferenceCount::kApplication);
}

void AppCodec::CompileListing(RunContext& run, std::FILE* listing) {
  const std::string listingName = run.ListingName(".aps");
  // Names of the blocks accepted so far in this listing, shared by every call of `build`.
  std::vector<std::string> names;
  BlockBuilder build = [&run, &names, listingName](
                           const ListingBlock& block,
                           const BuildReporter& reporter) -> std::optional<std::vector<std::uint8_t>> {
    const std::string name = AppNameOfBlock(block);
    bool duplicate = false;
    // Names are compared exactly, letter case included.
    for (const std::string& earlier : names) duplicate = duplicate || earlier == name;
    if (duplicate) {
      // An application given twice: the later block is refused, never written over the first.
      reporter.Refuse(block.Start.Number, error::kDuplicateName, name);
      return std::nullopt;
    } else if (names.size() >= ApplicationTable::kCapacity) {
      // The run keeps 200 applications: a further one is refused, never put in the last one's place.
      reporter.Refuse(
          block.Start.Number, error::kAppCount,
          Format("%s: a listing holds at most %zu applications", Shown(name).c_str(), ApplicationTable::kCapacity));
      return std::nullopt;
    } else {
      names.push_back(name);
    }
    // Only a warning: a Class that matches no known class is printed and reported, yet the block
    // is still built.
    for (const ListingLineText& line : block.Lines) {
      LineScanner scanner(line.Text);
      std::string word, value;
      if (!scanner.Word(word) || word != "Class" || !scanner.Word(value)) continue;
      // Applications name their classes by class name or, as the IDE's editor does, by file name.
      bool found = false;
      // A class matches by its name or by its file name up to the first '.', compared with
      // SameLetters.
      for (const ClassEntry& entry : run.Classes.Entries())
        found = found || SameLetters(entry.Name, value) ||
                SameLetters(entry.FileName.substr(0, entry.FileName.find('.')), value);
      if (!found) {
        run.Print(Format("<%s>\n", Shown(value).c_str()));
        reporter.Report(line.Number, MessageKind::Warning, warning::kClassFileNotFound, value);
      }
    }
    return BuildAppBlock(block, reporter);
  };
  ObjectListingHooks hooks;
  // A block whose object file is missing is described by its application's name.
  hooks.MissingFileDetail = [](const ListingBlock& block) { return AppNameOfBlock(block); };
  CompileObjectListing(run, listing, listingName, 'a', OpensAppBlock, build, run.Opt.Has('A'), hooks);
}

}  // namespace zetra
