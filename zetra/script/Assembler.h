// The assembler: turns the assembly listing (".cod") of a volume back into compiled scripts and
// writes those whose CRC-32 differs from the one their block records (every one with option `C`)
// into "Nuevo/<module>/" (or the volume folder with option `x`), packed unless option `u`.
//
// The listing is read word by word. An instruction stands whole on its line, its operands with
// it; a text ends at its first ">", and only a comment may follow it on its line. The columns the
// decompile writes beside an instruction (option `i`'s stack counts first on the line, option
// `h`'s number and operand words right before the mnemonic) are passed over where it writes them,
// their values unread; anywhere else a word that is no instruction is refused. Each block runs
// from the first word after the previous block to the SHT operand of its "ENDS". Branch
// operands name labels; a label defined twice takes its later definition for every branch. Every
// fixed limit of a block (20 classes, 1,000 labels, 1,000 branches, 65,535 bytes of code) is
// checked: what does not fit is reported and the block is not written. A listing that ends inside
// a block (before the SHT operand of its "ENDS") has that block reported, not dropped in silence.
// A block is written only once the next block's header (or the listing's end) shows that nothing
// follows its "ENDS": code listed after it (the words of a script whose code goes on past its
// first "ENDS") is an error, and the block is not rebuilt without that code.
// Output paths are made of plain names only; with option `x` a block's "#Volume" must be the
// volume folder of the run.
//
// The listing's words are read into a list of instruction values (Instruction.h), a branch by the
// instruction its label reaches once the block's labels are known; the block's code is the list
// written by the one encoder (InstructionEncoder.h).
//
// A block whose assembly reported an error is never written: its image would replace the script
// with other bytes than the user's listing asks for. Nor is one whose bytes, decoded again, do not
// give back the instructions as read from the listing (error E0040, at the line of the first
// instruction that differs).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zetra/core/ListingObjects.h"
#include "zetra/core/ObjectWriter.h"
#include "zetra/core/RunContext.h"
#include "zetra/script/CodeReadBack.h"
#include "zetra/script/Instruction.h"
#include "zetra/script/ListingText.h"
#include "zetra/tables/BytecodeTables.h"

namespace zetra {

class ScriptAssembler {
 public:
  static constexpr std::size_t kMaxClasses = 20;
  static constexpr std::size_t kMaxLabels = 1000;
  static constexpr std::size_t kMaxBranches = 1000;
  static constexpr std::size_t kMaxCode = 0xFFFF;

  // `listingName` names the listing in the messages.
  ScriptAssembler(RunContext& run, std::string listingName);

  // Assembles every block of the listing.
  void Assemble(ListingText& listing);

  // Each finished block's image goes to `keep` instead of a file, whatever was reported on it.
  using Keeper = std::function<void(const RebuiltBlock&, std::vector<std::uint8_t>)>;
  void KeepImages(Keeper keep) { keep_ = std::move(keep); }

 private:
  struct ClassLine {
    std::string Name;
    int SymbolIndex = -1;
    bool Private = false;
  };
  struct Label {
    std::string Name;  // with its ":"
    int Counter = 0;   // the instruction it stands before, from 0
  };
  struct Branch {
    std::string Name;  // with ":" appended
    int Line = 0;
    std::size_t Listed = 0, Slot = 0;  // its operand in listed_
  };

  void Word(const std::string& word);
  // The instruction of number `number`, on listing line `line`, begins: its operand kinds come from
  // the instruction table.
  void BeginInstruction(int number, std::string name, int line);
  // The instruction being read lacks `what` on its line (its operand stands on a later one, or
  // none does): refused once, whatever the code would be.
  void OffItsLine(const char* what);
  // Whether `word`, at `line` (its first word when `first`), is a column the decompile writes at
  // the head of an instruction's line (noted when it is option `h`'s number column, which an
  // instruction must follow).
  bool HeadColumn(const std::string& word, int line, bool first);
  // The number column noted last is followed by no instruction on its line: refused.
  void ColumnWithoutInstruction();
  // The rest of the line after the text of a STR operand (`raw` as written) holds more than a
  // comment: refused, the rest read with it.
  void TextFollowed(const std::string& raw, int line);
  // Reports an instruction whose operands stopped short of what the table gives it.
  void CheckOperandsGiven();
  // Whether an operand of `kind` is the next one the current instruction takes (else reported).
  void TakeOperand(const std::string& kind);
  void CallName(int number);
  void Keyword(const std::string& word);
  void Operand(const std::string& kind);
  void StringOperand();
  void HandleOperand(const std::string& word);
  // Adds an operand, as read, to the instruction being read (an operand of no instruction, which
  // is reported, to the one before it).
  void ListOperand(int kind, std::uint64_t value, std::string bytes = {});
  // Whether the block's image decodes to the instructions as read (refused with E0040 when not).
  bool ReadsBack(const std::vector<std::uint8_t>& image);
  void FinishBlock();
  void ClearBlock();
  void WritePending();
  void RefuseZeroByte(int line);
  // "script <name>", or "the block of line <n>" while it names none.
  std::string BlockName() const;
  // The header line just read begins a block (between blocks, or at the listing's head).
  void BeginBlock(const std::string& word);
  // A word between blocks: reported (the first after a block), the block before is not written.
  void StrayWord(const std::string& word);
  // The header line `word` begins another block inside the open one: both are refused.
  void RunInto(const std::string& word);
  bool BodyBegun() const { return size_ > 0 || !labels_.empty(); }
  // Whether a "#Volume", "#Module", "#CRC32", "ENDV" or "ENDM" line may stand where it does
  // (reported when not).
  bool PlacingLineFits(const std::string& word, const std::string& value, int line);

  // The block's code takes `size` bytes: past the limit it is reported (once) and not written.
  void Grow(std::size_t size);
  void Report(int code, const std::string& detail);  // at the current line; the block is not written
  void ReportAt(int line, int code, const std::string& detail);
  // The line of the word just read (a line end that ended it is counted already).
  int WordLine() const { return text_->Line - (text_->WordEndedLine() ? 1 : 0); }

  RunContext& run_;
  std::string listingName_;
  ListingText* text_ = nullptr;
  std::string word_;
  std::string operandWord_;  // the word after an operand kind

  // The block's own place and CRC-32 (nothing carries over from the block before), and the
  // volume and module the progress lines showed last.
  std::string volume_, module_;
  std::uint32_t listedCrc_ = 0;
  std::string shownVolume_, shownModule_;
  bool between_ = true;                // after a block's ENDS (or at the head), before the next header
  bool strayReported_ = false;         // a word between blocks was named since the last block
  bool refusedByBlockBefore_ = false;  // the block began inside the one before: refused with it
  std::string lastScript_;             // the script of the last finished block
  std::string blockText_;              // the block's lines as they stand, from its first header line

  std::string script_;
  std::string defaultClass_;
  std::vector<ClassLine> classes_;
  std::size_t size_ = 0;             // the bytes the block's code takes so far
  std::vector<std::uint8_t> code_;   // its code, written at its end
  std::vector<Label> labels_;
  std::unordered_map<std::string, std::size_t> labelIndex_;  // position in labels_ of each name
  std::vector<Branch> branches_;
  std::vector<CodeInstruction> listed_;  // the block's instructions as read: its code
  // The instruction whose operands are being read: its name, line and the kinds it takes.
  struct Instruction {
    std::string Name;
    int Line = 0;
    std::array<OperandKind, 2> Kinds{OperandNone, OperandNone};
    std::size_t Given = 0;
    bool OffLine = false;  // reported without an operand on its line
  };
  std::optional<Instruction> instruction_;
  int lastWordLine_ = 0;  // the line of the last word read at the top (a line's first word is its head)
  // Option `h`'s number column ("OP_0005") and how many operand words followed it, before the
  // instruction of its line.
  struct NumberColumn {
    std::string Word;
    int Line = 0;
    int Words = 0;
  };
  std::optional<NumberColumn> numberColumn_;
  bool ended_ = false;
  bool broken_ = false;                                   // a limit was passed: the block is not written
  bool failed_ = false;                                   // an error was reported: the block is not written
  int startLine_ = 0;                                     // the line of the block's first word; 0 before it
  int volumeLines_ = 0, moduleLines_ = 0, crcLines_ = 0, scriptLines_ = 0;  // of the block being read
  int defaultLines_ = 0;  // a script has one default class

  // A finished block waiting for the next header or the listing's end before it is written.
  struct Pending {
    RebuiltBlock block;
    std::vector<std::uint8_t> image;
  };
  std::optional<Pending> pending_;
  Keeper keep_;
  // The scripts the blocks name (of the script family, each by one block), written at the end.
  ListingObjects objects_;
};

}  // namespace zetra
