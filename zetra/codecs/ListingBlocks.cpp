#include "zetra/codecs/ListingBlocks.h"

#include "zetra/codecs/ListingText.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/ListingReader.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/Packer.h"
#include "zetra/core/TextFormat.h"

namespace zetra {

std::vector<ListingLineText> SplitListingLines(const std::string& text) {
  std::vector<ListingLineText> lines;
  std::size_t start = 0;
  int number = 1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.push_back({number++, text.substr(start, stop - start)});
    start = last ? text.size() : end + 1;
  }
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
  for (const ListingLineText& line : lines) {
    const std::string first = FirstWordOf(line.Text);
    if (!first.empty() && opens(first)) {
      blocks.push_back({});
      blocks.back().Start = line;
      inside = true;
      continue;
    }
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
      if (keyword == "#Canon") {
        std::string value;
        scanner.Word(value);
        if (const std::optional<std::int64_t> crc = ReadNumber(value, kHexLong))
          block.Canonical = static_cast<std::uint32_t>(*crc);
        else
          block.Problems.push_back({line.Number, kBadNumberError, "#Canon " + NumberProblem(value, kHexLong)});
        continue;
      }
      std::string problem;
      const HeaderLine header = TakeBlockHeader(keyword, std::string(scanner.Rest()), block.Header, &problem);
      if (header == HeaderLine::Bad)
        block.Problems.push_back({line.Number, keyword == "#CRC32" ? kBadNumberError : 19, problem});
      if (header != HeaderLine::NotHeader) continue;
    }
    block.Lines.push_back(line);
  }
  return blocks;
}

void BuildReporter::RefuseLine(int line, const std::string& text, const std::string& why) const {
  std::string detail = "<" + Shown(text) + ">";
  if (!why.empty()) detail += " " + why;
  Refuse(line, 19, detail);
}

std::optional<std::int64_t> CheckedNumber(const BuildReporter& reporter, int line, const std::string& key,
                                          std::string_view word, const NumberField& field) {
  const std::optional<std::int64_t> value = ReadNumber(word, field);
  if (!value) reporter.RefuseNumber(line, key, word, field);
  return value;
}

void CompileObjectListing(RunContext& run, std::FILE* listing, const std::string& listingName,
                          const std::function<bool(const std::string&)>& opens, const BlockBuilder& build,
                          bool writeAll, const std::function<std::string(const ListingBlock&)>& missingFileDetail,
                          std::vector<ListingLineText>* outside) {
  std::string text;
  if (!ReadWholeFile(listing, text)) {
    run.Diag.Fault(Format("cannot read <%s>", listingName.c_str()));
    return;
  }
  run.ListingLine = 1;
  run.Print(Format("%13s Analysis\n", listingName.c_str()));
  const std::vector<ListingLineText> lines = SplitListingLines(text);
  if (!lines.empty()) run.ListingLine = lines.back().Number;
  for (const ListingBlock& block : SplitBlocks(lines, opens, outside)) {
    const BuildReporter reporter{run, listingName, false};
    if (!block.Closed) {
      reporter.Report(block.Start.Number, 1, 19, "block without its closing } <" + Shown(block.Start.Text) + ">");
      continue;
    }
    for (const HeaderProblem& problem : block.Problems) reporter.Refuse(problem.Line, problem.Code, problem.Detail);
    if (reporter.Refused) continue;
    const std::optional<std::vector<std::uint8_t>> bytes = build(block, reporter);
    if (!bytes || reporter.Refused) continue;
    if (bytes->size() > kObjectBufferSize) {
      reporter.Report(block.EndLine, 1, 18, block.Header.File);
      continue;
    }
    if (block.Canonical && *block.Canonical == Crc32(bytes->data(), bytes->size())) {
      // An untouched block that does not hold all of its object's bytes: rebuilding it would
      // lose them, so even a forced rebuild leaves the object as it is, and says so.
      if (writeAll) reporter.Report(block.EndLine, 0, 40, block.Header.File);
      continue;
    }
    std::string target;
    if (WriteRebuiltObject(run, block.Header, *bytes, writeAll, &target) == WriteOutcome::NoFileName)
      reporter.Report(block.EndLine, 1, 23, missingFileDetail ? missingFileDetail(block) : target);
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
