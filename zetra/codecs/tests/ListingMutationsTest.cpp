// The listing readers under structural edits: over a volume of every family, each listing is
// listed by Zetra, mutated once from a seed (a line deleted, duplicated, swapped or moved; an
// operand added, dropped or retyped; a label renamed or given twice; a name line added; a block
// given twice; a byte-order mark, CR line ends, a 0 byte, a text left open; in the data listing a
// string table's INDEX moved, swapped with a string, deleted or given twice; in the script
// listings an operator doubled or parted, a value alone as a statement, a byte put in a text or
// comment, a nested switch, a comment under a label, an operator's name shortened to a part of it,
// a real written with its point first) and compiled in place as the IDE does.
// An edit whose text says what a right reader does with it must have that outcome: taken as
// written, or refused by an error naming its line with the volume unchanged. Then a block an
// error names is refused and its object keeps its bytes (an error
// of no line refuses the whole listing), and every other block the edit changed lists again, from
// the volume, as the edited block says (by meaning: blanks, comments, keyword case, the order of
// keys a family takes in any order, numbers by value, texts by their bytes), while every object
// the edit did not touch keeps its bytes.
//
// ZETRA_MUTATIONS sets the number of mutated listings of each family (kMutationsInCi by default),
// ZETRA_JUDGED_EDITS the number of each edit of a statement or a text (kJudgedEditsInCi; a run of
// that many or more fails when a kind never came out with an outcome it must have), and
// ZETRA_MUTATION_SEED the first seed (1); a failure names the family, the seed and the edit, so
// `ZETRA_MUTATION_SEED=<seed> ZETRA_MUTATIONS=1` runs it again alone (ZETRA_MUTATION_SHOWN=N shows
// the first N failures in full).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zetra/codecs/tests/EveryFamily.h"
#include "zetra/core/testing/ListingMutator.h"

namespace zetra_test {
namespace {

namespace fs = std::filesystem;

struct FamilyRun {
  ListingFamily Family;
  const char* Listing;
  const char* Runs;  // the option words that compile it in place, one run after the other
};

// The mutations of each family a run of the tests makes (ZETRA_MUTATIONS sets another count).
constexpr unsigned kMutationsInCi = 100;
// The edits of each kind a family must take or refuse that a run of the tests makes
// (ZETRA_JUDGED_EDITS sets another count).
constexpr unsigned kJudgedEditsInCi = 6;

// Seeds that found faults of the script readers, kept as rows: each with the number of kinds the
// mutator drew from when it found the fault, so that the seed makes the same edit again.
struct FoundSeed {
  ListingFamily Family;
  std::uint32_t Seed;
  int Kinds;
};
const FoundSeed kFoundSeeds[] = {
    // A value dropped from a statement ("Basic.x = 0x126A;" as "Basic.x ="): joined to the next line.
    {ListingFamily::Source, 5012, 15},
    {ListingFamily::Source, 5085, 15},
    {ListingFamily::Source, 5132, 15},
    {ListingFamily::Source, 5140, 15},
    {ListingFamily::Source, 5171, 15},
    {ListingFamily::Source, 5198, 15},
    {ListingFamily::Source, 5220, 15},
    {ListingFamily::Source, 5223, 15},
    {ListingFamily::Source, 5256, 15},
    {ListingFamily::Source, 5281, 15},
    {ListingFamily::Source, 5288, 15},
    {ListingFamily::Source, 5363, 15},
    {ListingFamily::Source, 5376, 15},
    // A block's "#Module" line moved above its "#Script" line: the block took the module above it.
    {ListingFamily::Source, 5098, 15},
    // Header lines swapped ("Private menu" with an empty line) and the listing's last line moved.
    {ListingFamily::Source, 5095, 15},
    {ListingFamily::Source, 5228, 15},
    // A "#Script" line added above a block's "#Module": both blocks are refused at the next "#Script".
    {ListingFamily::Assembly, 30299, 21},
    // A block's "Default" line given twice: the assembler took the last one without a word.
    {ListingFamily::Assembly, 30453, 21},
    // "Public  Basic" swapped with "#CRC32", above "Default": the default class was read as an entry
    // of the block's classes, whose order counts.
    {ListingFamily::Assembly, 991, 22},
};

// Seeds of edits inside a statement or a text that found faults, kept as rows by the edit each
// makes: in kFoundSourceSeeds drawn from the source listing's 26 kinds, as SourceListing draws
// them; in kFoundJudgedSeeds made of their kind, as StatementAndTextEditsHaveTheirOutcome makes them.
struct FoundEdits {
  Mutation Kind;
  std::vector<std::uint32_t> Seeds;
};
constexpr int kSourceKindsOfFoundEdits = 26;
const FoundEdits kFoundSourceSeeds[] = {
    // "+=" parted as "+ =" read as "+=", "=" doubled as "= =" written with no error.
    {Mutation::OperatorSplit, {44,  52,  61,  97,  134, 160, 165, 183, 209, 223, 284, 293, 310,
                               316, 411, 424, 428, 444, 463, 504, 516, 530, 556, 560, 590, 614,
                               632, 645, 672, 743, 746, 794, 815, 833, 941, 946, 950, 960, 970}},
    // "0x3D;" or "!Basic.x;" alone, or an assignment made a comparison: written, its value left
    // on the stack.
    {Mutation::StrayValue, {8,   15,  25,  29,  32,  53,  113, 119, 128, 149, 203, 352, 407, 426, 460,
                            482, 485, 505, 569, 693, 710, 739, 755, 774, 888, 913, 931, 933, 944}},
    // A quote, ">", tab or control byte in a comment refused as a change of its escaped spelling.
    {Mutation::TextByte, {77, 167, 195, 245, 321, 410, 432, 453, 497, 724, 732, 773, 778}},
    // A comment first under a case or default label listed back above the label.
    {Mutation::CommentUnderLabel, {4,   45,  56,  194, 237, 276, 319, 323, 441, 489, 527, 543, 646, 676,
                                   679, 713, 756, 782, 799, 813, 826, 831, 849, 850, 862, 921, 972, 990}},
};
const FoundEdits kFoundJudgedSeeds[] = {
    // A byte in a comment or a text of the source listing, as above.
    {Mutation::TextByte, {3,  5,  7,  9,  10, 12, 13, 14, 16, 17, 18, 19, 20, 22,
                          23, 26, 30, 31, 33, 34, 36, 39, 43, 46, 47, 48, 51, 55}},
};

unsigned FromEnvironment(const char* name, unsigned fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return static_cast<unsigned>(std::strtoul(value, nullptr, 10));
}

// Control bytes of an edit's words as "\\xHH", so that a failure message shows them.
std::string Shown(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\n') {
      shown += c;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
    shown += hex;
  }
  return shown;
}

// A block's object as a path in the volume: "main/pal.lut", or "pal.lut" for a block without its
// "#Module", whose object goes to the volume's root.
std::string FileOf(const std::string& object) { return object.front() == '/' ? object.substr(1) : object; }

using Meanings = std::map<std::string, std::vector<std::string>>;

// The error lines of a run's output.
std::string ErrorLines(const std::string& output) {
  std::istringstream in(output);
  std::string errors;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Error", 0) == 0 || line.rfind("ERROR", 0) == 0 || line.rfind("Warning", 0) == 0)
      errors += "    " + line + "\n";
  return errors;
}

// The first line where two meanings differ.
std::string FirstDifference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  const std::size_t size = std::min(want.size(), got.size());
  std::size_t at = 0;
  while (at < size && want[at] == got[at]) ++at;
  const auto line = [at](const std::vector<std::string>& lines) {
    return at < lines.size() ? "`" + lines[at] + "`" : std::string("(no line)");
  };
  return "the edited block says " + line(want) + ", its object lists " + line(got);
}

class ListingMutations : public ListedVolumeTest {
 protected:
  // The lines of the listing the run's errors name; -1 for an error that names no line of it: one
  // of no listing, or of the assembly listing a source listing is built into. Errors of other
  // listings (a script's source no longer faithful to a class the edit changed) refuse nothing of
  // it.
  static std::vector<int> RefusedLines(const FamilyRun& run, const std::string& output) {
    std::vector<int> refused;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("ERROR", 0) == 0) refused.push_back(-1);
      if (line.rfind("Error    E", 0) != 0) continue;
      std::istringstream words(line.substr(15));
      std::string listing;
      int number = -1;
      words >> listing >> number;
      if (listing == run.Listing)
        refused.push_back(number);
      else if (run.Family == ListingFamily::Source && listing == "vol.cod")
        refused.push_back(SourceLineOfAssembly(number));
      else if (listing.rfind("vol.", 0) != 0)
        refused.push_back(-1);
    }
    return refused;
  }

  // The first line of the source block whose script the assembly listing's line `number` stands
  // in (the assembly listing the run built from the source listing); -1 when none.
  static int SourceLineOfAssembly(int number) {
    const std::vector<std::string> assembly = SplitListingLines(ReadText("vol.cod"));
    const std::vector<std::string> source = SplitListingLines(ReadText("vol.ccc"));
    for (const ListingBlockSpan& block : BlocksOf(ListingFamily::Assembly, assembly)) {
      if (block.Object.empty() || number < static_cast<int>(block.First) + 1 ||
          number > static_cast<int>(block.Last) + 1)
        continue;
      for (const ListingBlockSpan& built : BlocksOf(ListingFamily::Source, source))
        if (built.Object == block.Object) return static_cast<int>(built.First) + 1;
    }
    return -1;
  }

  static Meanings MeaningsOf(ListingFamily family, const std::string& text) {
    const std::vector<std::string> lines = SplitListingLines(text);
    Meanings meanings;
    for (const ListingBlockSpan& block : BlocksOf(family, lines))
      if (!block.Object.empty()) meanings[FileOf(block.Object)] = BlockMeaning(family, lines, block);
    return meanings;
  }

  // An object listing's line outside every block that says something (not blank, not a
  // comment) when no error names a line of its run of such lines, or the line before the run (an
  // opening line no block could be read from); "" when there is none.
  static std::string LinePassedOver(const FamilyRun& run, const std::vector<std::string>& lines,
                                    const std::vector<ListingBlockSpan>& blocks, const std::vector<int>& refused) {
    if (IsScriptFamily(run.Family)) return "";
    std::vector<bool> inside(lines.size(), false);
    for (const ListingBlockSpan& block : blocks)
      for (std::size_t k = block.First; k <= block.Last && k < lines.size(); ++k) inside[k] = true;
    const auto says = [&](std::size_t k) {
      const std::string first = FirstWord(run.Family, lines[k]);
      return !inside[k] && !first.empty() && first[0] != ';';
    };
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (!says(k)) continue;
      std::size_t end = k;
      while (end + 1 < lines.size() && !inside[end + 1]) ++end;
      bool named = false;
      for (int line : refused) named = named || (line >= static_cast<int>(k) && line <= static_cast<int>(end) + 1);
      if (!named) return "passed over line " + std::to_string(k + 1) + " `" + lines[k] + "`, outside every block";
      k = end;
    }
    return "";
  }

  // An error the listing of the volume reports against an object the run wrote: the compile took
  // what its listing calls an error. "" when there is none.
  static std::string ErrorOfWritten(const FamilyRun& run, const std::string& relisted,
                                    const std::set<std::string>& written) {
    if (IsScriptFamily(run.Family)) return "";
    const std::vector<std::string> lines = SplitListingLines(ReadText(run.Listing));
    const std::vector<ListingBlockSpan> blocks = BlocksOf(run.Family, lines);
    std::istringstream in(relisted);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Error    E", 0) != 0) continue;
      std::istringstream words(line.substr(15));
      std::string listing;
      int number = -1;
      words >> listing >> number;
      if (listing != run.Listing) continue;
      for (const ListingBlockSpan& block : blocks)
        if (number >= static_cast<int>(block.First) + 1 && number <= static_cast<int>(block.Last) + 1 &&
            written.count(FileOf(block.Object)))
          return "wrote " + FileOf(block.Object) + ", whose listing reports: " + line;
    }
    return "";
  }

  // The line of `block`'s "#Script": the assembly listing's "#Volume" and "#Module" lines stand
  // above it inside the block.
  static std::size_t OpeningLine(const std::vector<std::string>& lines, const ListingBlockSpan& block) {
    std::size_t k = block.First;
    while (k < block.Last && (lines[k].rfind("#Volume", 0) == 0 || lines[k].rfind("#Module", 0) == 0)) ++k;
    return k;
  }

  // What is wrong with the run over `mutated`, or "". A refused block writes nothing; every other
  // block that the edit changed lists again as edited, and no other object changes. In an object
  // listing, a line outside every block is an error, and no object is written whose listing
  // reports an error.
  std::string Judge(const FamilyRun& run, const std::string& mutated, const std::string& output) {
    const std::vector<std::string> changed = ChangedObjects();
    if (Exists("Nuevo")) return "wrote into Nuevo with x";
    const std::vector<int> refusedLines = RefusedLines(run, output);
    if (std::count(refusedLines.begin(), refusedLines.end(), -1) > 0)
      return changed.empty() ? "" : "refused whole, yet wrote " + changed.front();
    const std::vector<std::string> lines = SplitListingLines(mutated);
    const std::vector<ListingBlockSpan> blocks = BlocksOf(run.Family, lines);
    if (const std::string over = LinePassedOver(run, lines, blocks, refusedLines); !over.empty()) return over;
    std::set<std::string> refused;  // objects of refused blocks
    std::vector<bool> blockRefused(blocks.size(), false);
    std::map<std::string, int> named;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      // A script's block left without its end is refused at the line that begins the next one,
      // and one a statement follows after its end at that statement's line (the last block's
      // reach to the listing's end).
      const bool script = run.Family == ListingFamily::Source || run.Family == ListingFamily::Assembly;
      const std::size_t last =
          !script ? blocks[b].Last : b + 1 < blocks.size() ? OpeningLine(lines, blocks[b + 1]) : lines.size();
      for (int line : refusedLines)
        if (line >= static_cast<int>(blocks[b].First) + 1 && line <= static_cast<int>(last) + 1) blockRefused[b] = true;
      if (!blocks[b].Object.empty()) ++named[FileOf(blocks[b].Object)];
      if (blockRefused[b] && !blocks[b].Object.empty()) refused.insert(FileOf(blocks[b].Object));
    }
    const Meanings before = MeaningsOf(run.Family, listings_.at(run.Listing));
    Meanings edited;
    std::set<std::string> touched;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const ListingBlockSpan& block = blocks[b];
      const std::string where = "lines " + std::to_string(block.First + 1) + " to " + std::to_string(block.Last + 1);
      if (blockRefused[b]) continue;
      if (block.Object.empty())
        return "read without an error the block of " + where + ", left open or naming no single object";
      const std::string file = FileOf(block.Object);
      if (refused.count(file)) continue;  // named twice: the later block is refused, neither written
      if (named[file] > 1) return "read without an error a second block of " + file + " (" + where + ")";
      edited[file] = BlockMeaning(run.Family, lines, block);
      const auto known = before.find(file);
      if (known == before.end() || known->second != edited[file]) touched.insert(file);
    }
    for (const std::string& file : changed) {
      if (refused.count(file)) return "refused the block of " + file + ", yet wrote it";
      if (!touched.count(file)) return "rewrote " + file + ", which the edit did not touch";
    }
    if (touched.empty()) return "";
    const std::string relisted = Ide("-sqOTW0012Q");
    if (const std::string error = ErrorOfWritten(run, relisted, {changed.begin(), changed.end()}); !error.empty())
      return error;
    const Meanings again = MeaningsOf(run.Family, ReadText(run.Listing));
    for (const std::string& file : touched) {
      // An object at the volume's root is no module's: no listing shows it again.
      if (file.find('/') == std::string::npos) continue;
      const auto listed = again.find(file);
      if (listed == again.end()) return "the edited block of " + file + " lists no object again";
      if (listed->second != edited.at(file)) return file + ": " + FirstDifference(edited.at(file), listed->second);
    }
    return "";
  }

  // What is wrong with the run against the outcome the edit must have, or "": an edit a right
  // reader takes gives no error; one it refuses gives an error naming the edit's line (an INDEX
  // moved: a line of its block) and changes nothing.
  std::string AgainstExpected(const FamilyRun& run, const MutatedListing& mutated, const std::string& output) {
    if (mutated.Expected == Outcome::Either) return "";
    if (mutated.Expected == Outcome::Taken)
      return ReportsAnError(output) ? "refused an edit it must take as written" : "";
    if (const std::vector<std::string> changed = ChangedObjects(); !changed.empty())
      return "wrote " + changed.front() + " from an edit it must refuse";
    const std::vector<std::string> lines = SplitListingLines(mutated.Text);
    std::size_t first = mutated.Line, last = mutated.Line;
    if (mutated.Kind == Mutation::IndexMoved)
      for (const ListingBlockSpan& block : BlocksOf(run.Family, lines))
        if (mutated.Line >= block.First && mutated.Line <= block.Last) first = block.First, last = block.Last;
    for (int line : RefusedLines(run, output))
      if (line >= static_cast<int>(first) + 1 && line <= static_cast<int>(last) + 1) return "";
    return "must refuse the edit by its line " + std::to_string(mutated.Line + 1) + ", but no error names it";
  }

  // `mutated` written as the listing of `run` and compiled: what is wrong, or "".
  std::string Compiled(const FamilyRun& run, const MutatedListing& mutated, std::string& output) {
    WriteText(run.Listing, mutated.Text);
    std::istringstream words(run.Runs);
    for (std::string word; words >> word;) output += Ide(word);
    std::string failure = AgainstExpected(run, mutated, output);
    if (failure.empty()) failure = Judge(run, mutated.Text, output);
    Restore();
    return failure;
  }

  // The listing of `run` mutated by `mutator` and compiled: what is wrong, or "".
  std::string Mutated(const FamilyRun& run, ListingMutator& mutator, MutatedListing& mutated, std::string& output) {
    mutated = mutator.Mutate(listings_.at(run.Listing));
    return Compiled(run, mutated, output);
  }

  void RunFamily(const FamilyRun& run) {
    const unsigned count = FromEnvironment("ZETRA_MUTATIONS", kMutationsInCi);
    const unsigned first = FromEnvironment("ZETRA_MUTATION_SEED", 1);
    std::map<std::string, int> failedKinds;
    int shown = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
      ListingMutator mutator(run.Family, seed);
      MutatedListing mutated;
      std::string output;
      const std::string failure = Mutated(run, mutator, mutated, output);
      if (failure.empty()) continue;
      const std::string kind = MutationName(mutated.Kind);
      ++failedKinds[kind];
      // The first few in full (ZETRA_MUTATION_SHOWN sets how many); the rest counted by kind below.
      if (++shown <= static_cast<int>(FromEnvironment("ZETRA_MUTATION_SHOWN", 8)))
        ADD_FAILURE() << run.Listing << ", seed " << seed << ", " << kind << " (must be " << OutcomeName(mutated.Expected)
                      << "): " << Shown(mutated.What) << "\n  " << failure
                      << "\n  run " << run.Runs << ":\n"
                      << ErrorLines(output);
    }
    for (const auto& [kind, failures] : failedKinds)
      ADD_FAILURE() << run.Listing << ": " << failures << " of " << count << " mutations failed: " << kind;
  }

  // Each edit of a statement or a text the family draws, `count` times from seeds on: each has
  // the outcome the text says it must have.
  // A run of at least the count CI makes must meet each kind with an outcome a right reader must
  // give (taken, or refused by its line) at least once: a kind whose edits all fell back to
  // another, or all came out either way, tests nothing.
  void RunJudgedKinds(const FamilyRun& run, unsigned count) {
    const unsigned first = FromEnvironment("ZETRA_MUTATION_SEED", 1);
    int shown = 0;
    std::map<std::string, int> failedKinds;
    std::ostringstream tally;
    for (const Mutation kind : JudgedKindsOf(run.Family)) {
      std::map<Outcome, unsigned> met;  // edits of the kind made, by the outcome they must have
      for (unsigned seed = first; seed < first + count; ++seed) {
        ListingMutator mutator(run.Family, seed);
        const MutatedListing mutated = mutator.Mutate(listings_.at(run.Listing), kind);
        if (mutated.Kind == kind) ++met[mutated.Expected];
        std::string output;
        const std::string failure = Compiled(run, mutated, output);
        if (failure.empty()) continue;
        ++failedKinds[MutationName(kind)];
        if (++shown <= static_cast<int>(FromEnvironment("ZETRA_MUTATION_SHOWN", 40)))
          ADD_FAILURE() << run.Listing << ", seed " << seed << ", " << MutationName(mutated.Kind) << " (must be "
                        << OutcomeName(mutated.Expected) << "): " << Shown(mutated.What) << "\n  " << failure
                        << "\n  run " << run.Runs << ":\n" << ErrorLines(output);
      }
      tally << "  " << MutationName(kind) << ": " << met[Outcome::Taken] << " taken, " << met[Outcome::Refused]
            << " refused, " << met[Outcome::Either] << " either way, "
            << count - met[Outcome::Taken] - met[Outcome::Refused] - met[Outcome::Either] << " fell back\n";
      if (count >= kJudgedEditsInCi && met[Outcome::Taken] + met[Outcome::Refused] == 0)
        ADD_FAILURE() << run.Listing << ": no edit of " << count << " made `" << MutationName(kind)
                      << "` with an outcome it must have";
    }
    std::cout << run.Listing << ", " << count << " edits of each kind from seed " << first << ":\n" << tally.str();
    for (const auto& [kind, failures] : failedKinds)
      ADD_FAILURE() << run.Listing << ": " << failures << " of " << count << " edits failed: " << kind;
  }

};

// The seeds that found faults, run as they ran then.
TEST_F(ListingMutations, SeedsThatFoundFaults) {
  for (const FoundSeed& found : kFoundSeeds) {
    const FamilyRun run = found.Family == ListingFamily::Source ? FamilyRun{found.Family, "vol.ccc", "-BOqT cbqx"}
                                                                : FamilyRun{found.Family, "vol.cod", "csqx"};
    ListingMutator mutator(found.Family, found.Seed, found.Kinds);
    MutatedListing mutated;
    std::string output;
    const std::string failure = Mutated(run, mutator, mutated, output);
    EXPECT_EQ(failure, "") << run.Listing << ", seed " << found.Seed << ", " << MutationName(mutated.Kind) << ": "
                           << mutated.What << "\n" << ErrorLines(output);
  }
}

// The seeds of edits inside a statement or a text that found faults, each still making its edit.
TEST_F(ListingMutations, StatementAndTextSeedsThatFoundFaults) {
  const FamilyRun run{ListingFamily::Source, "vol.ccc", "-BOqT cbqx"};
  const auto check = [&](const FoundEdits& found, bool drawn) {
    for (const std::uint32_t seed : found.Seeds) {
      ListingMutator mutator(run.Family, seed, kSourceKindsOfFoundEdits);
      const MutatedListing mutated =
          drawn ? mutator.Mutate(listings_.at(run.Listing)) : mutator.Mutate(listings_.at(run.Listing), found.Kind);
      std::string output;
      const std::string failure = Compiled(run, mutated, output);
      EXPECT_EQ(MutationName(mutated.Kind), std::string(MutationName(found.Kind))) << "seed " << seed;
      EXPECT_EQ(failure, "") << run.Listing << ", seed " << seed << ", " << MutationName(mutated.Kind) << " (must be "
                             << OutcomeName(mutated.Expected) << "): " << Shown(mutated.What) << "\n"
                             << ErrorLines(output);
    }
  };
  for (const FoundEdits& found : kFoundSourceSeeds) check(found, true);
  for (const FoundEdits& found : kFoundJudgedSeeds) check(found, false);
}

// The edits of a statement or a text each family draws, each several times: each is taken as
// written or refused by its line, as its text says (ZETRA_JUDGED_EDITS sets how many of each).
TEST_F(ListingMutations, StatementAndTextEditsHaveTheirOutcome) {
  const unsigned count = FromEnvironment("ZETRA_JUDGED_EDITS", kJudgedEditsInCi);
  RunJudgedKinds({ListingFamily::Source, "vol.ccc", "-BOqT cbqx"}, count);
  RunJudgedKinds({ListingFamily::Assembly, "vol.cod", "csqx"}, count);
  RunJudgedKinds({ListingFamily::Data, "vol.dat", "dsx"}, count);
}

// `text` with `anchor`, which stands in it once, followed by `added`.
std::string InsertedAfter(const std::string& text, const std::string& anchor, const std::string& added) {
  const std::size_t at = text.find(anchor);
  EXPECT_NE(at, std::string::npos) << "not in the listing: " << anchor;
  if (at == std::string::npos) return text;
  EXPECT_EQ(text.find(anchor, at + 1), std::string::npos) << "more than once in the listing: " << anchor;
  return std::string(text).insert(at + anchor.size(), added);
}

// A switch at `tabs` tabs, its first case holding `first` lines before its statement.
std::string SwitchAt(int tabs, const std::string& first = "", bool underDefault = false) {
  const std::string d(static_cast<std::size_t>(tabs), '\t');
  const std::string in = d + '\t';
  const std::string under = first.empty() ? "" : in + first + "\n";
  return d + "switch(Basic.x) {\n" + d + "case 0x1:\n" + (underDefault ? "" : under) + in + "Basic.total = 0x5;\n" +
         d + "default:\n" + (underDefault ? under : "") + in + "Basic.total = 0x6;\n" + d + "}\n";
}

// Honest edits, as modders make them, that a right reader takes as written: comments and texts
// holding a quote, a ">", a backslash, a tab or a control byte as themselves, a switch nested in
// every block that holds statements, a comment first under a case or default label, a string
// added to an indexed table as the listing writes one.
TEST_F(ListingMutations, HonestEditsAreTakenAsWritten) {
  const std::string statement = "\tBasic.x = 0x1178;\n";          // a statement of s1's body
  const std::string call = "Check_Free_Display(\"text217\", ";     // its first string
  const std::string ifEnd = "\t\tBasic.name *= 0x63;\n\t}\n";     // ... and its end
  struct Row {
    const char* What;
    ListingFamily Family;
    std::string Anchor;
    std::string Added;
  };
  // clang-format off
  const Row rows[] = {
      {"a comment holding quotes", ListingFamily::Source, statement, "\t// the \"start\" step\n"},
      {"a comment holding a >", ListingFamily::Source, statement, "\t// when x > 5\n"},
      {"a comment holding a backslash", ListingFamily::Source, statement, "\t// C:\\games\\menu\n"},
      {"a comment holding a tab", ListingFamily::Source, statement, "\t// first\tsecond\n"},
      {"a comment ending in a tab", ListingFamily::Source, statement, "\t// note\t\n"},
      {"a comment holding a control byte", ListingFamily::Source, statement, "\t// bell \x07 here\n"},
      {"a comment holding quotes as escapes", ListingFamily::Source, statement, "\t// the \\0x22start\\0x22 step\n"},
      {"a string holding a >", ListingFamily::Source, call + "\"te", ">"},
      {"a string holding a backslash", ListingFamily::Source, call + "\"te", "\\"},
      {"a string holding a tab", ListingFamily::Source, call + "\"te", "\t"},
      {"a string ending in a tab", ListingFamily::Source, call + "\"text930", "\t"},
      {"a string holding a control byte", ListingFamily::Source, call + "\"te", "\x01"},
      {"a string holding a quote as an escape", ListingFamily::Source, call + "\"te", "\\0x22"},
      {"a string holding a line feed as an escape", ListingFamily::Source, call + "\"te", "\\n"},
      {"a switch nested in an if", ListingFamily::Source, "\"note 88727\";\n\tif(Basic.total== 0) { //# _BETTER_ (!a)\n",
       SwitchAt(2)},
      {"a switch nested in an else", ListingFamily::Source, ifEnd,
       "\telse {\n" + SwitchAt(2) + "\t\tBasic.x = 0x5;\n\t}\n"},
      {"a switch nested in a while", ListingFamily::Source, statement,
       "\twhile((Basic.x > 0x5)) {\n" + SwitchAt(2) + "\t\tBasic.x -= 0x1;\n\t}\n"},
      {"a switch nested in a for", ListingFamily::Source, statement,
       "\tfor(Basic.total = 0x0; Basic.total <= 0x3; Basic.total += 0x1) {\n" + SwitchAt(2) + "\t\tBasic.x += 0x1;\n\t}\n"},
      {"a switch nested in a do", ListingFamily::Source, statement,
       "\tdo {\n" + SwitchAt(2) + "\t\tBasic.x -= 0x1;\n\t} while(Basic.x);\n"},
      {"a switch nested in a case", ListingFamily::Source, statement,
       "\tswitch(Basic.name) {\n\tcase 0x1:\n" + SwitchAt(2) + "\t\tBasic.x = 0x6;\n\t}\n"},
      {"a comment first under a case label", ListingFamily::Source, statement, SwitchAt(1, "// the first case")},
      {"a comment first under default", ListingFamily::Source, statement, SwitchAt(1, "// the others", true)},
      {"a tab in a code text", ListingFamily::Assembly, "STR <text930", "\t"},
      {"a quote in a code text", ListingFamily::Assembly, "STR <text930", "\""},
      {"a control byte in a code text", ListingFamily::Assembly, "STR <text930", "\x01"},
      {"a string added to an indexed table", ListingFamily::Data, "L1_STR_000E <Exit>  \n", "L1_STR_0013 <Back>\n"},
  };
  // clang-format on
  for (const Row& row : rows) {
    const FamilyRun run = row.Family == ListingFamily::Source     ? FamilyRun{row.Family, "vol.ccc", "-BOqT cbqx"}
                          : row.Family == ListingFamily::Assembly ? FamilyRun{row.Family, "vol.cod", "csqx"}
                                                                  : FamilyRun{row.Family, "vol.dat", "dsx"};
    MutatedListing honest;
    honest.Text = InsertedAfter(listings_.at(run.Listing), row.Anchor, row.Added);
    honest.Expected = Outcome::Taken;
    honest.What = row.What;
    std::string output;
    EXPECT_EQ(Compiled(run, honest, output), "") << run.Listing << ": " << row.What << "\n" << ErrorLines(output);
  }
}

TEST_F(ListingMutations, DataListing) { RunFamily({ListingFamily::Data, "vol.dat", "dsx"}); }
TEST_F(ListingMutations, ClassListing) { RunFamily({ListingFamily::Class, "vol.var", "vsx"}); }
TEST_F(ListingMutations, PanelListing) { RunFamily({ListingFamily::Panel, "vol.pas", "psx"}); }
TEST_F(ListingMutations, ApplicationListing) { RunFamily({ListingFamily::App, "vol.aps", "asx"}); }
TEST_F(ListingMutations, AssemblyListing) { RunFamily({ListingFamily::Assembly, "vol.cod", "csqx"}); }
TEST_F(ListingMutations, SourceListing) { RunFamily({ListingFamily::Source, "vol.ccc", "-BOqT cbqx"}); }

}  // namespace
}  // namespace zetra_test
