// The source compiler's output: its messages, and each script's block gathered, judged and handed
// on at its end.
#include "zetra/script/SourceCompiler.h"

#include <optional>
#include <string_view>

#include "zetra/core/Crc32.h"
#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingObjects.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/BranchLabels.h"
#include "zetra/script/SourceReadBack.h"
#include "zetra/script/SourceStatements.h"

namespace zetra {

using namespace std::string_view_literals;

void SourceCompiler::Report(int kind, int code, const std::string& detail, bool withDetail) {
  ReportAt(in_->Line, kind, code, withDetail ? detail.c_str() : nullptr);
}

void SourceCompiler::ReportAt(int line, int kind, int code, const char* detail) {
  if (kind == kError) blockFailed_ = true;
  if (quietBlock_) return;
  run_.Diag.Report(listingName_, line, kind, code, detail);
}

void SourceCompiler::HandOn() {
  for (std::string* text : {&finished_, &block_}) {
    if (file_) file_->Write(*text);
    if (memory_) *memory_ += *text;
    text->clear();
  }
}

// What a refused block, or one whose compile reported an error, left behind (its unfinished
// code, or code its braces put after its end) is no script's: handed on, it would go into the
// script after it.
void SourceCompiler::DropFailedRest() {
  if (refused_ || (blockFailed_ && file_)) block_.clear();
}

void SourceCompiler::BeginBlock() {
  DropFailedRest();
  HandOn();  // what stands before the block goes on as it is
  inBlock_ = true;
  scriptLine_ = in_->Line;
  blockFailed_ = false;
  blockEnding_ = false;
  refused_ = false;
  quietBlock_ = false;
  headerWritten_ = false;
  headerKeys_.clear();
  markMatches_ = false;
  markReason_.clear();
  scriptName_.clear();
  blockText_ = "#Script";
  if (delimiterChar_ > 0) blockText_ += static_cast<char>(delimiterChar_);
  in_->Tap(&blockText_);
}

void SourceCompiler::EndBlock() {
  in_->Tap(nullptr);
  inBlock_ = false;
  quietBlock_ = false;
  if (strayLine_ != 0)
    ReportAt(scriptLine_, kError, error::kSyntax,
             Format("script <%s> is not built: line %d above it stands outside every script", scriptName_.c_str(),
                    strayLine_)
                 .c_str());
  strayLine_ = 0;
  if (refused_ && !markMatches_)
    Report(kError, error::kSourceNotFaithful,
           Format("%s: its source does not give its code back (%s), so it is compiled from its code listing only",
                  scriptName_.c_str(), markReason_.c_str()));
  if (!refused_ && !blockFailed_ && headerKeys_.count("#Module") == 0)
    ReportAt(scriptLine_, kError, error::kSyntax, NoModuleProblem(scriptName_).c_str());
  // Compiled into memory (the decompile's check of a block), a block goes on with what it
  // gives, so that its first instruction that differs can be named.
  DropFailedRest();
  PlaceBranchTargets(block_);
  if (readBack_.List && !refused_ && !blockFailed_) JudgeByText();
  // Handed on once the next block begins (or the listing ends): a statement after its closing
  // brace tells that the brace closed it too early.
  finished_ = std::move(block_);
  block_.clear();
  finishedName_ = scriptName_;
  blockText_.clear();
}

void SourceCompiler::JudgeByText() {
  // The block as its user wrote it against the block its code lists back as: a statement the
  // compiler placed or joined otherwise than the text says refuses the block.
  const SourceBlockReading mine = ReadSourceBlock(blockText_, scriptLine_);
  if (mine.ErrorLine != 0) {
    ReportAt(mine.ErrorLine, kError, error::kSyntax,
             Format("script <%s>: %s", scriptName_.c_str(), mine.Error.c_str()).c_str());
    block_.clear();
    return;
  }
  std::string problem;
  const std::string listed = readBack_.List(module_, scriptName_, block_, problem);
  const SourceBlockReading back = ReadSourceBlock(listed, 1);
  std::optional<SourceDifference> difference;
  const OwnListing own = readBack_.Own ? readBack_.Own(module_, scriptName_) : OwnListing{};
  if ((difference = FirstCountingDownLoop(mine, own))) {
    // Refused whatever its code lists back as: the code is the compilers' own.
  } else if (listed.empty() || back.ErrorLine != 0) {
    // A statement that leaves or takes a value throws the listing of the code after it: it is what
    // is named, on its own line.
    difference = FirstUnevenStatement(mine, readBack_.Code, own);
    if (!difference)
      difference = SourceDifference{
          scriptLine_, "its code does not list back as a source block: " + (problem.empty() ? back.Error : problem)};
  } else {
    difference = CompareSourceBlocks(mine, back, readBack_.Code, own);
  }
  if (!difference) return;
  ReportAt(
      difference->Line, kError, error::kNotReadBack,
      Format("script <%s> does not come back as written: %s", scriptName_.c_str(), difference->What.c_str()).c_str());
  block_.clear();
}

void SourceCompiler::CheckScript() {
  if (!check_ || !inBlock_ || refused_) return;
  std::string reason = check_(module_, scriptName_);
  if (reason.empty()) return;
  // Refused as a marked block is; reported at its end (unless its mark stands untouched).
  refused_ = true;
  quietBlock_ = true;
  markReason_ = std::move(reason);
}

void SourceCompiler::LeaveOpenBlock(int line, const char* where) {
  blockFailed_ = true;
  run_.Diag.Report(listingName_, line, kError, error::kSyntax,
                   Format("script <%s> ends without its closing }%s", scriptName_.c_str(), where).c_str());
  EndBlock();
}

void SourceCompiler::RefusalMark(const std::string& text) {
  // "#Refused %08X %s": the CRC-32 of the block's lines above the mark, and why.
  if (!inBlock_) return;
  refused_ = true;
  unsigned crc = 0;
  int used = 0;
  markMatches_ = false;
  if (std::sscanf(text.c_str(), "#Refused %8X %n", &crc, &used) == 1 && used > 0) {
    markReason_ = text.substr(static_cast<std::size_t>(used));
    // The mark stands alone at the start of its line; the text above it is the decompile's own.
    const std::size_t entry = markEntry_;
    const std::size_t lineStart = entry >= 2 ? blockText_.rfind('\n', entry - 1) : std::string::npos;
    if (lineStart != std::string::npos && entry == lineStart + 3)
      markMatches_ = Crc32(reinterpret_cast<const std::uint8_t*>(blockText_.data()), lineStart + 1) == crc;
  }
}

}  // namespace zetra
