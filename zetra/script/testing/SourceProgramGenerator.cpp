#include "zetra/script/testing/SourceProgramGenerator.h"

#include <random>
#include <vector>

#include "zetra/core/TextFormat.h"
#include "zetra/tables/BytecodeTables.h"

namespace zetra_test {
namespace {

// The integer variables an expression reads and a statement writes; the loop counters i, j and k
// are only written by their loops.
const char* const kInts[] = {"x", "y", "z", "total"};
const char* const kCounters[] = {"i", "j", "k"};

// System functions whose name leads back to their number, by their number of parameters, taking
// only parameters without a constant vocabulary (so that a number stays a number).
const std::vector<std::vector<std::string>>& Functions() {
  static const std::vector<std::vector<std::string>> byCount = [] {
    std::vector<std::vector<std::string>> lists(5);
    for (int number = zetra::kFirstSysCallNumber; number <= zetra::kLastLowSysCallNumber; ++number) {
      const zetra::SysCallRow* row = zetra::SysCallTable.RowOfNumber(number);
      if (!row || row->Name[0] == '\0' || row->ParamCount > 4 ||
          zetra::SysCallTable.NumberOfName(row->Name) != number)
        continue;
      const auto rowOfName = zetra::SysCallTable.RowOfName(row->Name);
      if (!rowOfName || *rowOfName > zetra::kLastCompiledSysCallRow)
        continue;  // the compiler knows the names of the first rows
      bool plain = true;
      for (int k = 0; k < row->ParamCount; ++k) plain = plain && zetra::ParamConstantRowOf(row->Params[k]) == 0;
      if (plain) lists[static_cast<std::size_t>(row->ParamCount)].push_back(row->Name);
    }
    return lists;
  }();
  return byCount;
}

// A seed gives the same program with every compiler: no two draws stand in the operands of one
// call (or string "+"), whose order C++ leaves to the compiler. Where a line joins several draws
// they are made first, one by one, from the right, the order the programs were first generated in.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  std::string Program(const std::string& name, const std::string& volume, const std::string& module,
                      int statements) {
    out_ = "\n\n#Script " + name + "()\n{\n#Volume " + volume + "\n#Module " + module +
           "\n#CRC32  00000000\n#ENDS   0\n\nDefault Basic\nPublic  Basic\n";
    for (int k = 0; k < statements; ++k) Statement(1);
    if (Pick(3) == 0) Line(1, "return;");
    out_ += "}\n";
    return out_;
  }

 private:
  int Pick(int count) { return static_cast<int>(random_() % static_cast<std::uint32_t>(count)); }
  template <std::size_t N>
  const char* OneOf(const char* const (&names)[N]) {
    return names[static_cast<std::size_t>(Pick(static_cast<int>(N)))];
  }
  void Line(int depth, const std::string& text) {
    out_.append(static_cast<std::size_t>(depth), '\t');
    out_ += text + "\n";
  }

  // Numbers as a program writes them: decimal, hexadecimal, negative, large.
  std::string Number() {
    switch (Pick(6)) {
      case 0: return std::to_string(Pick(10));
      case 1: return std::to_string(Pick(70000));
      case 2: return zetra::Format("0x%X", static_cast<unsigned>(random_()));
      case 3: return std::string("-").append(std::to_string(1 + Pick(300)));
      case 4: return "4294967295";
      default: return zetra::Format("0x%X", static_cast<unsigned>(Pick(0x10000)));
    }
  }
  std::string Real() {
    static const char* const kReals[] = {"2.5", "0.125", "1e-07", "123.456789", "3.0e15", "-12.75", "0.1"};
    return OneOf(kReals);
  }
  // A string of random bytes, each written with an escape of the listing or as itself where it
  // may stand so: a line feed, a carriage return, a 0 byte and (in a string) a double quote only
  // escaped; a backslash as itself only where it does not begin an escape with what follows.
  std::string Spelled(const std::string& bytes, bool comment) {
    std::vector<std::string> spelled;
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      const bool mustEscape = byte == '\n' || byte == '\r' || byte == 0 || (byte == '"' && !comment);
      if (byte == '\n')
        spelled.push_back("\\n");
      else if (byte == '>' && Pick(2) == 0)
        spelled.push_back("\\f");
      else if ((byte < 0x20 || byte == '"' || byte == '\\' || byte == '>') && (mustEscape || Pick(2) == 0))
        spelled.push_back(zetra::Format("\\0x%02X", byte));
      else
        spelled.push_back(std::string(1, c));
    }
    std::string text;
    for (std::size_t k = 0; k < spelled.size(); ++k) {
      const char next = k + 1 < spelled.size() ? spelled[k + 1][0] : '\0';
      if (spelled[k] == "\\" && (next == 'n' || next == 'f' || next == '0' || next == '\\')) spelled[k] = "\\0x5C";
      text += spelled[k];
    }
    return text;
  }
  std::string RandomBytes(int count) {
    std::string bytes;
    for (int k = count; k > 0; --k) {
      const int special = Pick(3) == 0;
      static const char kSpecial[] = "\">\\\t";
      bytes += static_cast<char>(special ? kSpecial[Pick(4)] : Pick(4) == 0 ? Pick(32) : Pick(256));
    }
    return bytes;
  }
  std::string Text() { return std::string("\"").append(Spelled(RandomBytes(Pick(12)), false)).append("\""); }
  // A comment of random bytes after a word of its own (a first "#" would make it a note).
  std::string Comment() {
    const std::string bytes = Spelled(RandomBytes(Pick(3) ? 0 : Pick(8)), true);
    return std::string("// note ").append(std::to_string(Pick(1000))) + bytes;
  }
  std::string Variable() { return std::string("Basic.") + OneOf(kInts); }
  std::string Element(int depth) {
    switch (Pick(3)) {
      case 0: return std::string("Basic.n[").append(Index(depth)) + "]";
      case 1: {
        const std::string column = Index(depth);
        return std::string("Basic.n[").append(Index(depth)) + "][" + column + "]";
      }
      default: return std::string("Basic.buf[").append(Index(depth)) + "]";
    }
  }
  std::string Index(int depth) {
    if (depth > 1 || Pick(2) == 0) return std::to_string(Pick(8));
    return Pick(2) ? Variable() : std::string("Basic.") + OneOf(kCounters);
  }
  // An integer expression; binary operators stand in parentheses (the language has no precedence).
  std::string Expression(int depth) {
    static const char* const kOperators[] = {"+", "-", "*", ":", "%", "&", "|", "^", "<<", ">>",
                                             "==", "!=", "<", "<=", ">", ">=", "&&", "||"};
    const int choice = depth > 2 ? Pick(3) : Pick(9);
    switch (choice) {
      case 0: return Number();
      case 1: return Variable();
      case 2: return Element(depth + 1);
      case 3:
      case 4: {
        const std::string right = Expression(depth + 1);
        const char* const op = OneOf(kOperators);
        return std::string("(").append(Expression(depth + 1)) + " " + op + " " + right + ")";
      }
      case 5: return std::string("!").append(Variable());
      case 6: return std::string("ABS(").append(Pick(2) ? std::string("4294967295") : Expression(depth + 1)) + ")";
      case 7:
        if (Pick(2)) {
          const std::string second = Expression(depth + 1);
          return std::string("max(").append(Expression(depth + 1)) + ", " + second + ")";
        }
        return std::string("ent(").append(Expression(depth + 1)) + ")";
      default: return std::string("-").append(Variable());
    }
  }
  std::string Condition() {
    static const char* const kCompare[] = {"==", "!=", "<", "<=", ">", ">="};
    switch (Pick(4)) {
      case 0: return Variable();
      case 1: return std::string("!").append(Variable());
      case 2: {
        const std::string number = Number();
        const char* const compare = OneOf(kCompare);
        return Variable() + " " + compare + " " + number;
      }
      default: {
        const std::string right = Expression(2);
        const char* const compare = OneOf(kCompare);
        return std::string("(").append(Expression(2)) + " " + compare + " " + right + ")";
      }
    }
  }
  std::string Argument(bool system) {
    switch (Pick(system ? 10 : 6)) {
      case 0: return Variable();
      case 1: return Number();
      case 2: return Text();
      case 3: return Real();
      case 4: return std::string("Basic.n[").append(Index(2)) + "]";
      case 5: return std::string("(").append(Expression(2)) + " + 1)";
      case 6: {
        const std::string column = Index(2);
        return std::string("Basic.n[").append(Index(2)) + "][" + column + "]";
      }
      case 7: return std::string("&").append(Variable());
      case 8: return std::string("&Basic.n[").append(Index(2)) + "]";
      default: {
        const std::string column = Index(2);
        return std::string("&Basic.n[").append(Index(2)) + "][" + column + "]";
      }
    }
  }
  std::string Call() {
    if (Pick(5) == 0) {
      std::string call = std::string("Call_Script(").append(Text());
      for (int k = Pick(3); k > 0; --k) call += std::string(", ").append(Argument(false));
      return call + ");";
    }
    const int count = Pick(5);
    const auto& names = Functions()[static_cast<std::size_t>(count)];
    if (names.empty()) return "Basic.x = 1;";
    std::string call = names[static_cast<std::size_t>(Pick(static_cast<int>(names.size())))] + "(";
    for (int k = 0; k < count; ++k) call += (k ? ", " : "") + Argument(true);
    return call + ");";
  }

  // Now and then a comment first under a case or default label.
  void LabelComment(int depth) {
    if (Pick(3) == 0) Line(depth + 1, std::string("// case note ").append(std::to_string(Pick(1000))));
  }

  void Block(int depth, int statements) {
    for (int k = 0; k < statements; ++k) Statement(depth + 1);
  }

  void Statement(int depth) {
    const bool nested = depth < 4;
    switch (Pick(nested ? 16 : 9)) {
      case 0:
      case 1: {
        const std::string value = Expression(0);
        Line(depth, Variable() + " = " + value + ";");
        break;
      }
      case 2: {
        static const char* const kCompound[] = {"+=", "-=", "*=", ":=", "&=", "|=", "^=", "<<=", ">>="};
        const std::string value = Pick(2) ? Number() : Variable();
        const char* const op = OneOf(kCompound);
        Line(depth, Variable() + " " + op + " " + value + ";");
        break;
      }
      case 3:
        switch (Pick(5)) {
          case 0: Line(depth, std::string("Basic.r = ").append(Real()) + ";"); break;
          case 1: Line(depth, std::string("Basic.s = ").append(Text()) + ";"); break;
          case 2: {
            const std::string text = Text();
            Line(depth, std::string("Basic.t[").append(Index(1)) + "] = " + text + ";");
            break;
          }
          case 3: {
            const std::string value = Expression(1);
            Line(depth, std::string("Basic.buf[").append(Index(1)) + "] = " + value + ";");
            break;
          }
          default: {
            const std::string value = Expression(1);
            const std::string column = Index(1);
            Line(depth, std::string("Basic.n[").append(Index(1)) + "][" + column + "] = " + value + ";");
            break;
          }
        }
        break;
      case 4:
      case 5: Line(depth, Call()); break;
      case 6: Line(depth, Comment()); break;
      case 7:
        if (loops_ > 0) {
          Line(depth, Pick(2) ? "break;" : "continue;");
          break;
        }
        [[fallthrough]];
      case 8: {
        const std::string value = Expression(1);
        Line(depth, std::string("Basic.n[").append(Index(1)) + "] = " + value + ";");
        break;
      }
      case 9:
      case 10:
        Line(depth, std::string("if(").append(Condition()) + ") {");
        Block(depth, 1 + Pick(3));
        Line(depth, "}");
        if (Pick(2)) {
          Line(depth, "else {");
          Block(depth, 1 + Pick(2));
          Line(depth, "}");
        }
        break;
      case 11:
        ++loops_;
        Line(depth, std::string("while(").append(Condition()) + ") {");
        Block(depth, 1 + Pick(3));
        Line(depth, "}");
        --loops_;
        break;
      case 12: {
        ++loops_;
        Line(depth, "do {");
        Block(depth, 1 + Pick(3));
        --loops_;
        const std::string variable = Variable();
        Line(depth, std::string("} while(").append(std::string(Pick(2) ? "!" : "")) + variable + ");");
        break;
      }
      case 13: {
        // A counted loop of any relation, stepping up by a number of a short's or an int's size, or
        // by a variable. (One counting down by a number is refused when written: its code enters
        // the loop only when its start is not above its limit. The draw of its sign stays, so that
        // a seed writes the program it wrote before.)
        static const char* const kRelations[] = {"<=", "<", ">=", ">", "!=", "=="};
        static const char* const kSteps[] = {" += ", " += ", " += "};
        const std::string counter = std::string("Basic.") + kCounters[depth % 3];
        ++loops_;
        const int size = Pick(5);
        const std::string number = size == 0 ? "0x8000" : size == 1 ? "0x12345" : std::to_string(1 + Pick(3));
        const std::string step = Pick(6) == 0 ? " += " + Variable() : kSteps[Pick(3)] + number;
        const std::string end = Pick(2) ? std::to_string(Pick(25)) : Variable();
        Line(depth, "for(" + counter + " = " + std::to_string(Pick(20)) + "; " + counter + " " + kRelations[Pick(6)] +
                        " " + end + "; " + counter + step + ") {");
        Block(depth, 1 + Pick(3));
        Line(depth, "}");
        --loops_;
        break;
      }
      default: {
        Line(depth, std::string("switch(").append(Variable()) + ") {");
        const int cases = Pick(4);  // an empty switch now and then
        for (int k = 0; k < cases; ++k) {
          Line(depth, std::string("case ").append(std::to_string(k + Pick(3) * 4)) + ":");
          LabelComment(depth);
          Block(depth, 1 + Pick(2));
        }
        if (cases > 0 && Pick(2)) {
          Line(depth, "default:");
          LabelComment(depth);
          Block(depth, 1);
        }
        Line(depth, "}");
        break;
      }
    }
  }

  std::mt19937 random_;
  std::string out_;
  int loops_ = 0;
};

}  // namespace

const std::vector<std::pair<std::string, std::uint16_t>>& ProgramClassVariables() {
  static const std::vector<std::pair<std::string, std::uint16_t>> variables = {
      {"x", 0x0200}, {"y", 0x0200},   {"z", 0x0200}, {"total", 0x0200}, {"i", 0x0200}, {"j", 0x0200},
      {"k", 0x0200}, {"r", 0x0300},   {"s", 0x0100}, {"t", 0x8800},     {"n", 0x8200}, {"buf", 0x4900}};
  return variables;
}

std::string GenerateSourceProgram(std::uint32_t seed, const std::string& name, const std::string& volume,
                                  const std::string& module, int statements) {
  return Generator(seed).Program(name, volume, module, statements);
}

}  // namespace zetra_test
