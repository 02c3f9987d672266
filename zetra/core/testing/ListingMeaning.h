#pragma once
// What a listing of Zetra says, as the checks of edited listings see it: the words and texts of
// its lines, its blocks named by their module and file, and the meaning of a block (what a reader
// of the family must take from it), in which blanks, comments, keyword case, the order of lines a
// family takes in any order and the form of numbers and byte runs do not count.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zetra_test {

// The families of listings: ".dat", ".var", ".pas", ".aps", the source ".ccc" and the assembly
// ".cod".
enum class ListingFamily { Data, Class, Panel, App, Source, Assembly };

// The listing's extension (".pas").
const char* ExtensionOf(ListingFamily family);

bool IsScriptFamily(ListingFamily family);

// One word or text of a line: [Begin, End) of its bytes.
struct Token {
  std::size_t Begin = 0;
  std::size_t End = 0;
  bool Text = false;  // "<...>" or "\"...\"", closed or not
};

// The words and texts of a line up to its comment: ";" in the assembly listing, "//" in every
// listing. A "<" opens a text but in the source listing, where only quotes do.
std::vector<Token> TokensOf(ListingFamily family, const std::string& line);
// The first word of a line, "" for none.
std::string FirstWord(ListingFamily family, const std::string& line);

bool IsHexWord(const std::string& word);
// "L0009" or "L0009:", a label of the assembly listing.
bool IsLabelWord(const std::string& word);
// A number as one form: "0x0030", and with `bareHex` "30" and "030", give "30" (hexadecimal,
// capitals, no leading zeros); any other word as it stands.
std::string NumberForm(const std::string& word, bool bareHex);
// "#File" or "#Script".
bool IsNameLine(const std::string& word);
// The name a name line gives: quotes and a source block's "()" taken off.
std::string NameOf(const std::string& line);

// One block of a listing: its lines (0-based, `Last` included) and the object it names,
// "module/file" ("" when it names none, or more than one: a name line given twice, or a block left
// open into the next).
struct ListingBlockSpan {
  std::size_t First = 0;
  std::size_t Last = 0;
  std::string Object;
  bool Closed = false;
};

// The listing's lines: split at LF, CR LF or a bare CR, a UTF-8 byte-order mark dropped.
std::vector<std::string> SplitListingLines(const std::string& text);

// The blocks of a listing of `family`, in order.
std::vector<ListingBlockSpan> BlocksOf(ListingFamily family, const std::vector<std::string>& lines);

// What a block says, line by line, as its family's reader must take it: comments, blanks, braces
// and the lines that place the object ("#CRC32", "#Volume", "#Module") dropped, keywords in
// capitals, numbers by value, texts by their bytes; the lines a family may give in any order
// (name lines, an application's lines but its classes, a panel's keys within its header or an
// element, its fonts) sorted; labels the reader passes over (an object block's name on its opening
// line, a panel element's number, a string's offset) left out; a data block's bytes as one line
// but in an image or icon library, whose lines are rows; a source block as its statements; in the
// assembly listing, labels by the instruction they stand on.
std::vector<std::string> BlockMeaning(ListingFamily family, const std::vector<std::string>& lines,
                                      const ListingBlockSpan& block);

// Whether the blocks of the listing `listed` (as a store or a run lists its objects after an edit
// was taken) say what the blocks of `edited` naming the same objects say: "" when each does, else
// the first object whose block differs, with the first statement that differs. A block `edited`
// names that `listed` does not hold is a difference; `listed` may hold more.
std::string ListedAsEdited(ListingFamily family, const std::string& edited, const std::string& listed);

// What a statement of the source that is a value alone (`0x7;`, `Basic.x == 0x5;`) leaves on the
// expression stack, summed from the instruction tables, apart from the compiler: a number, a
// variable or a string pushes one value as its push instruction's row says, and an operator takes
// its operands and leaves its value as its row of the operator table says (found by its C
// template: "(%s == %s)", "!%s", "max(%s, %s)", "gtrigo();"). nullopt when a word is none of these (a call of
// the system, an element).
std::optional<int> ExpressionStackEffect(const std::string& statement);

// A for header as C reads it ("for(V = a; V < b; V += -2) {", "for (...)" too): the relation of
// its condition and the value its step adds, a 32-bit int (`-= 0x2`, `+= -2`, `+= (-0x2)`,
// `+= 0xFFFFFFFE` and `--` twice over all add -2); no value for a step that is no number (a
// variable). nullopt: the line is no for header.
struct ForHeader {
  std::string Relation;
  std::optional<std::int32_t> Step;
  std::optional<std::int64_t> StepAsRead;  // the step's number as its digits read, before 32 bits wrap it
  std::optional<double> RealStep;          // a step written as a real ("-= 2.25"), as it adds
  // Whether the step is a number that counts down (an int below zero as 32 bits hold it, or a
  // real below zero).
  bool CountsDown() const { return (Step && *Step < 0) || (RealStep && *RealStep < 0); }
};
std::optional<ForHeader> ForHeaderOf(const std::string& line);

// The loop test (33 TLEQ to 38 TLLE) that repeats a counted loop while `relation` holds, as the
// instruction tables describe the tests ("Loop if (%1>=%PLoop)") and the decompile of a loop reads
// them, with the direction the step counts in; 0 for no relation.
int LoopTestOf(const std::string& relation, bool countingDown);

// The words of the source that name operators written as calls, from the operator table apart
// from the compiler: the word each C template begins with before its "(" ("max", "chr$",
// "Event_Set") or a cast's type ("float" of "(float)%s"), then, for the operators the built-in compiler calls by name, their instruction's
// name in lower case where no template begins with it ("chr", "poke", "tan").
std::vector<std::string> OperatorWords();
// Whether `word` is a word of OperatorWords().
bool NamesAnOperator(const std::string& word);

}  // namespace zetra_test
