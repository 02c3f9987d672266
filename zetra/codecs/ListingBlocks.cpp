#include "zetra/codecs/ListingBlocks.h"

#include "zetra/codecs/ListingText.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ListingEncoding.h"
#include "zetra/core/ListingObjects.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/Packer.h"
#include "zetra/core/TextFormat.h"

namespace zetra {

std::vector<ListingLineText> SplitListingLines(const std::string& text) {
  std::vector<ListingLineText> lines;
  int number = 1;
  for (std::string& line : SplitLines(text)) lines.push_back({number++, std::move(line)});
  return lines;
}

std::string FirstWordOf(const std::string& line) {
  LineScanner scanner(line);
  std::string word;
  if (!scanner.Word(word)) return {};
  if (word.rfind(";", 0) == 0 || word == "//") return {};
  return word;
}

std::vector<ListingBlock> SplitBlocks(const std::vector<ListingLineText>& lines,
                                      const std::function<bool(const std::string&)>& opens,
                                      std::vector<ListingLineText>* outside) {
  std::vector<ListingBlock> blocks;
  bool inside = false;
  std::vector<std::string> headerLines;  // the header keywords of the open block
  // A 0 byte is never part of a listing line: it would end the line's text for a reader of C
  // strings, and no form of any listing holds one (a 0 byte of an object is written "\x00").
  auto checkZero = [](ListingBlock& block, const ListingLineText& line) {
    if (line.Text.find('\0') != std::string::npos)
      block.Problems.push_back({line.Number, error::kSyntax, InAngles(line.Text) + " holds a 0 byte"});
  };
  for (const ListingLineText& line : lines) {
    const std::string first = FirstWordOf(line.Text);
    if (!first.empty() && opens(first)) {
      blocks.push_back({});
      blocks.back().Start = line;
      checkZero(blocks.back(), line);
      headerLines.clear();
      inside = true;
      continue;
    }
    if (inside) checkZero(blocks.back(), line);
    if (first.empty()) continue;
    if (!inside) {
      if (outside) outside->push_back(line);
      continue;
    }
    ListingBlock& block = blocks.back();
    if (first == "}" || first == "DupFile") {  // data blocks may also end with "DupFile"
      block.Closed = true;
      block.EndLine = line.Number;
      inside = false;
      continue;
    }
    if (first[0] == '#') {
      LineScanner scanner(line.Text);
      std::string keyword;
      scanner.Word(keyword);
      const bool header = keyword == "#Canon" || keyword == "#Volume" || keyword == "#Module" || keyword == "#File" ||
                          keyword == "#CRC32";
      // One line of each: a second "#File" would make the block another object's.
      if (keyword == "#CRC32") block.ListsCrc = true;
      if (header) {
        bool twice = false;
        for (const std::string& earlier : headerLines) twice = twice || earlier == keyword;
        headerLines.push_back(keyword);
        if (twice) {
          block.Problems.push_back(
              {line.Number, error::kSyntax, keyword + " given twice in one block <" + Shown(line.Text) + ">"});
          continue;
        }
      }
      if (keyword == "#Script") {
        // The name line of the script listings: an object block names its object with "#File".
        block.Problems.push_back({line.Number, error::kSyntax,
                                  InAngles(line.Text) + ": a block of this listing names its object with #File"});
        continue;
      }
      if (keyword == "#Canon") {
        std::string value;
        scanner.Word(value);
        if (const std::optional<std::int64_t> crc = ReadNumber(value, kHexLong))
          block.Canonical = static_cast<std::uint32_t>(*crc);
        else
          block.Problems.push_back({line.Number, error::kBadNumber, "#Canon " + NumberProblem(value, kHexLong)});
        continue;
      }
      std::string problem;
      const HeaderLine taken = TakeBlockHeader(keyword, std::string(scanner.Rest()), block.Header, &problem);
      if (taken == HeaderLine::Bad)
        block.Problems.push_back({line.Number, keyword == "#CRC32" ? error::kBadNumber : error::kSyntax, problem});
      if (taken != HeaderLine::NotHeader) continue;
    }
    block.Lines.push_back(line);
  }
  return blocks;
}

bool OpeningLineIsWhole(const std::string& line) {
  LineScanner scanner(line);
  std::string word, name;
  scanner.Word(word);
  if (!scanner.Word(name)) return true;
  if (scanner.Unclosed()) return false;
  if (name == "{") return scanner.OnlyCommentLeft();
  const std::size_t at = scanner.Position();
  if (scanner.Word(word) && word == "{") return scanner.OnlyCommentLeft();
  return LineScanner(std::string_view(line).substr(at)).OnlyCommentLeft();
}

void BuildReporter::RefuseLine(int line, const std::string& text, const std::string& why) const {
  std::string detail = InAngles(text);
  if (!why.empty()) detail += " " + why;
  Refuse(line, error::kSyntax, detail);
}

std::optional<std::int64_t> CheckedNumber(const BuildReporter& reporter, int line, const std::string& key,
                                          std::string_view word, const NumberField& field) {
  const std::optional<std::int64_t> value = ReadNumber(word, field);
  if (!value) reporter.RefuseNumber(line, key, word, field);
  return value;
}

namespace {

// The name a block's opening line gives ("PanF menu1": "menu1"); no value when the line gives
// none (its keyword alone, or its keyword and "{").
std::optional<std::string> OpeningName(const std::string& line) {
  LineScanner scanner(line);
  std::string keyword, name;
  bool quoted = false;
  scanner.Word(keyword);
  if (!scanner.Word(name, &quoted) || (name == "{" && !quoted)) return std::nullopt;
  return name;
}

// Why a block's opening line does not name the object of its "#File" line, for the families
// whose opening line names it (an application, a panel and a data block by the file's name
// without its extension; a class block names its class); empty when it does.
std::string OpeningNameProblem(const ListingBlock& block, char family) {
  if (family == 'v' || block.Header.File.empty()) return {};
  const std::string object = block.Header.File.substr(0, block.Header.File.find('.'));
  const std::optional<std::string> name = OpeningName(block.Start.Text);
  if (name == object) return {};
  const std::string keyword = FirstWordOf(block.Start.Text);
  if (!name)
    return InAngles(block.Start.Text) + " names no object: write " + keyword + " " + ListWord(object) +
           " for the #File " + ListWord(block.Header.File);
  return InAngles(block.Start.Text) + " names " + ListWord(*name) + ", but its #File line names " +
         ListWord(block.Header.File) + ": a block copied for a new object needs its own #File line, and " + keyword +
         " " + ListWord(object) + " names the object of this one";
}

// Refuses every block a line outside every block stands beside: the line may be one of theirs
// (a "}" moved up, an element pasted below its panel), so neither block is written without it.
void RefuseBlocksBeside(const std::vector<ListingBlock>& blocks, const std::vector<ListingLineText>& outside,
                        std::vector<bool>& refused, const BuildReporter& reporter) {
  for (const ListingLineText& line : outside) {
    reporter.RefuseLine(line.Number, line.Text,
                        "stands outside every block: between blocks a line holds only blanks or a comment "
                        "(; or //)");
    std::size_t after = 0;
    while (after < blocks.size() && blocks[after].Start.Number < line.Number) ++after;
    if (after > 0 && !refused[after - 1]) {
      refused[after - 1] = true;
      const ListingBlock& before = blocks[after - 1];
      reporter.Refuse(before.Closed ? before.EndLine : before.Start.Number, error::kSyntax,
                      Format("the block of <%s> is not written: line %d below it stands outside every block",
                             Shown(before.Header.File).c_str(), line.Number));
    }
    if (after < blocks.size() && !refused[after]) {
      refused[after] = true;
      reporter.Refuse(blocks[after].Start.Number, error::kSyntax,
                      Format("the block of <%s> is not written: line %d above it stands outside every block",
                             Shown(blocks[after].Header.File).c_str(), line.Number));
    }
  }
}

// Whether a block is refused before it is built: its names, its header lines, its opening line.
bool RefusedBeforeBuilding(const ListingBlock& block, char family, ListingObjects& objects,
                           const BuildReporter& reporter) {
  if (!objects.Name(block.Header, block.Start.Number)) reporter.Refused = true;
  if (!block.Closed) {
    reporter.Refuse(block.Start.Number, error::kSyntax, "block without its closing } " + InAngles(block.Start.Text));
    return true;
  }
  for (const HeaderProblem& problem : block.Problems) reporter.Refuse(problem.Line, problem.Code, problem.Detail);
  if (!OpeningLineIsWhole(block.Start.Text))
    reporter.RefuseLine(block.Start.Number, block.Start.Text,
                        std::string(1, '(') + FirstWordOf(block.Start.Text) + " takes one name and {)");
  else if (const std::string problem = OpeningNameProblem(block, family); !problem.empty())
    reporter.Refuse(block.Start.Number, error::kSyntax, problem);
  return reporter.Refused;
}

}  // namespace

void CompileObjectListing(RunContext& run, std::FILE* listing, const std::string& listingName, char family,
                          const std::function<bool(const std::string&)>& opens, const BlockBuilder& build,
                          bool writeAll, const ObjectListingHooks& hooks) {
  std::string text, problem;
  if (!ReadWholeFile(listing, text)) {
    run.Diag.Fault(Format("cannot read <%s>", listingName.c_str()));
    return;
  }
  run.ListingLine = 1;
  run.Print(Format("%13s Analysis\n", listingName.c_str()));
  if (!DecodeListingText(text, problem)) {
    run.Diag.ReportAlways(listingName, 1, MessageKind::Error, error::kSyntax, problem.c_str());
    return;
  }
  const std::vector<ListingLineText> lines = SplitListingLines(text);
  if (!lines.empty()) run.ListingLine = lines.back().Number;
  std::vector<ListingLineText> between;
  const std::vector<ListingBlock> blocks = SplitBlocks(lines, opens, &between);
  if (blocks.empty() && !between.empty()) {
    // Text and no block: a listing of another family, or one no reader can take as written.
    run.Diag.ReportAlways(listingName, between.front().Number, MessageKind::Error, error::kSyntax,
                          ("no block can be read from the listing: <" + Shown(between.front().Text) + ">").c_str());
    return;
  }
  std::vector<bool> refused(blocks.size(), false);
  RefuseBlocksBeside(blocks, between, refused, BuildReporter{run, listingName, false});
  ListingObjects objects(run, listingName, family);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const ListingBlock& block = blocks[k];
    const BuildReporter reporter{run, listingName, false};
    reporter.Refused = refused[k];
    if (RefusedBeforeBuilding(block, family, objects, reporter)) continue;
    std::optional<std::vector<std::uint8_t>> bytes = build(block, reporter);
    if (!bytes || reporter.Refused) continue;
    if (bytes->size() > kObjectBufferSize) {
      reporter.Report(block.EndLine, MessageKind::Error, error::kSizeFile, block.Header.File);
      continue;
    }
    if (block.Canonical && *block.Canonical == Crc32(bytes->data(), bytes->size())) {
      // An untouched block that does not hold all of its object's bytes: rebuilding it would
      // lose them, so even a forced rebuild leaves the object as it is, and says so.
      if (writeAll)
        reporter.Report(block.EndLine, MessageKind::Warning, warning::kListingIncomplete, block.Header.File);
      continue;
    }
    if (block.Header.File.empty()) {
      std::string target;
      WriteRebuiltObject(run, block.Header, *bytes, writeAll, &target);
      reporter.Report(block.EndLine, MessageKind::Error, error::kFileNotFound,
                      hooks.MissingFileDetail ? hooks.MissingFileDetail(block) : target);
      continue;
    }
    // Written once the listing is read to its end: no other block may name the object.
    // A block without its "#CRC32" line has no CRC-32 to tell it untouched (0 is an empty
    // object's): its object is written as the block gives it.
    objects.Hold(block.Header, std::move(*bytes), block.EndLine, !block.ListsCrc);
  }
  std::vector<HeldObject> taken = objects.Release();
  if (hooks.BeforeWriting && !hooks.BeforeWriting(taken)) taken.clear();
  std::vector<bool> written(taken.size(), false);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const WriteOutcome outcome = WriteRebuiltObject(run, taken[k].Block, taken[k].Bytes, writeAll || taken[k].Always);
    written[k] = outcome == WriteOutcome::Written || outcome == WriteOutcome::Unchanged;
  }
  if (!hooks.Settled) return;
  // Every block in its order, with what its object now holds when the block was taken.
  for (const ListingBlock& block : blocks) {
    const std::vector<std::uint8_t>* bytes = nullptr;
    for (std::size_t k = 0; k < taken.size(); ++k)
      if (written[k] && taken[k].Line == block.EndLine && block.Closed) bytes = &taken[k].Bytes;
    hooks.Settled(block, bytes);
  }
}

std::string CanonicalLine(RunContext& run, const std::string& blockText,
                          const std::function<bool(const std::string&)>& opens, const BlockBuilder& build,
                          const std::vector<std::uint8_t>& original) {
  const std::vector<ListingBlock> blocks = SplitBlocks(SplitListingLines(blockText), opens);
  if (blocks.size() != 1 || !blocks.front().Closed) return {};
  const BuildReporter silent{run, {}, true};
  std::optional<std::vector<std::uint8_t>> bytes = build(blocks.front(), silent);
  if (silent.Refused || !blocks.front().Problems.empty()) bytes.reset();
  if (bytes && *bytes == original) return {};
  const std::uint32_t crc = bytes ? Crc32(bytes->data(), bytes->size()) : 0;
  return Format("#Canon  %08X\n", crc);
}

}  // namespace zetra
