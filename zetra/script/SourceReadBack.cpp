#include "zetra/script/SourceReadBack.h"

#include <algorithm>
#include <cstdlib>

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

using Kind = SourceStatement::Kind;

// The body that compiles `statement` alone, as its kind needs: an opener with its "}", an else
// after an if, a do's end after its do, a case in a switch, a break in a loop.
std::string AloneBody(const SourceStatement& statement) {
  switch (statement.Form) {
    case Kind::Opener: return statement.Word == "do" ? statement.Text + "\n} while(0);" : statement.Text + "\n}";
    case Kind::Else: return "if(0) {\n}\n" + statement.Text + "\n}";
    case Kind::DoEnd: return "do {\n} " + statement.Text;
    case Kind::Case: return "switch(0) {\n" + statement.Text + "\n}";
    case Kind::Simple:
      if (statement.Word == "break" || statement.Word == "continue") return "while(0) {\n" + statement.Text + "\n}";
      return statement.Text;
    default: return {};
  }
}

// The "#Script" line with the script named "t.cpi": the name the mini block compiles under.
std::string ScriptLineOf(const std::string& header) {
  std::size_t at = header.find(' ');
  if (at == std::string::npos) return "#Script t.cpi()";
  ++at;
  std::size_t end = at;
  if (end < header.size() && header[end] == '"') {
    end = header.find('"', end + 1);
    end = end == std::string::npos ? header.size() : end + 1;
  } else {
    end = std::min(header.find('(', at), header.size());
  }
  return "#Script t.cpi" + header.substr(end);
}

bool SameMeaning(const SourceStatement& mine, const SourceStatement& back, const SourceBlockReading& block,
                 const BodyCode& code) {
  if (mine.Form != back.Form) return false;
  // A text is the same by its bytes, however its escapes write them, and never by the code alone.
  if (mine.Texts != back.Texts) return false;
  if (mine.Form == Kind::Comment || mine.Text == back.Text || mine.Shape == back.Shape) return true;
  std::vector<std::uint8_t> a, b;
  if (mine.Form == Kind::Header) {
    a = code(ScriptLineOf(mine.Text), "", block);
    b = code(ScriptLineOf(back.Text), "", block);
  } else {
    a = code("#Script t.cpi()", AloneBody(mine), block);
    b = code("#Script t.cpi()", AloneBody(back), block);
  }
  return !a.empty() && a == b;
}

// Where the texts of `mine` first differ from those of `back` by their bytes ("" where they do
// not), for the message: an escape that stands for another byte than meant shows there.
std::string TextDifference(const SourceStatement& mine, const SourceStatement& back) {
  if (mine.Form != back.Form || mine.Texts.size() != back.Texts.size()) return {};
  for (std::size_t k = 0; k < mine.Texts.size(); ++k) {
    const std::string& a = mine.Texts[k];
    const std::string& b = back.Texts[k];
    if (a == b) continue;
    const std::size_t at =
        static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    const std::string which = mine.Texts.size() > 1 ? Format("text %zu", k + 1) : std::string("text");
    if (at < a.size() && at < b.size())
      return Format(" (byte %zu of its %s is 0x%02X, the code's 0x%02X)", at + 1, which.c_str(),
                    static_cast<unsigned char>(a[at]), static_cast<unsigned char>(b[at]));
    return Format(" (its %s has %zu bytes, the code's %zu)", which.c_str(), a.size(), b.size());
  }
  return {};
}

std::string PlaceOf(const SourceBlockReading& block, int parent) {
  if (parent < 0 || static_cast<std::size_t>(parent) >= block.Statements.size()) return "the script's body";
  const SourceStatement& opener = block.Statements[static_cast<std::size_t>(parent)];
  return Format("the %s of line %d", opener.Word.empty() ? "{" : opener.Word.c_str(), opener.Line);
}

std::string Quoted(const SourceStatement& statement) {
  return statement.Form == Kind::Comment ? "`//" + statement.Text + "`" : "`" + statement.Text + "`";
}

std::string ClassList(const std::vector<std::string>& classes) {
  std::string list;
  for (const std::string& line : classes) list += (list.empty() ? "" : ", ") + line;
  return list.empty() ? "none" : list;
}

}  // namespace

std::optional<SourceDifference> CompareSourceBlocks(const SourceBlockReading& user, const SourceBlockReading& back,
                                                    const BodyCode& code) {
  const int headLine = user.Statements.empty() ? 0 : user.Statements.front().Line;
  if (user.Classes != back.Classes)
    return SourceDifference{headLine, Format("its classes (%s) come back from the script's code as %s",
                                             ClassList(user.Classes).c_str(), ClassList(back.Classes).c_str())};
  if (std::strtol(user.Ends.c_str(), nullptr, 10) != std::strtol(back.Ends.c_str(), nullptr, 10))
    return SourceDifference{headLine, Format("its #ENDS %s comes back from the script's code as #ENDS %s",
                                             user.Ends.c_str(), back.Ends.c_str())};
  const std::size_t count = std::max(user.Statements.size(), back.Statements.size());
  for (std::size_t k = 0; k < count; ++k) {
    if (k >= back.Statements.size()) {
      const SourceStatement& mine = user.Statements[k];
      return SourceDifference{mine.Line, Quoted(mine) + " is not in the script's code: the code ends before it"};
    }
    const SourceStatement& theirs = back.Statements[k];
    if (k >= user.Statements.size()) {
      const int last = user.Statements.empty() ? 0 : user.Statements.back().Line;
      return SourceDifference{last, "the script's code goes on after it with " + Quoted(theirs) +
                                        ", which the block does not hold"};
    }
    const SourceStatement& mine = user.Statements[k];
    if (mine.Parent != theirs.Parent)
      return SourceDifference{mine.Line, Quoted(mine) + " stands in " + PlaceOf(user, mine.Parent) +
                                             ", but the script's code holds it in " + PlaceOf(user, theirs.Parent)};
    if (!SameMeaning(mine, theirs, user, code))
      return SourceDifference{mine.Line, Quoted(mine) + " comes back from the script's code as " + Quoted(theirs) +
                                             TextDifference(mine, theirs)};
  }
  return std::nullopt;
}

}  // namespace zetra
