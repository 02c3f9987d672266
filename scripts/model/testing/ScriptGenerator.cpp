/*
 * Builds random script listings and script sources from a caller's mt19937, together with the
 * class tree both are written against. BuildGeneratedTree packs the classes "Basic" and "Gen", and
 * Gen's variable names come from the same kGenVariables table that Variable draws from, so every
 * generated name resolves. GenerateListing sorts the loaded instruction table's entries by operand
 * shape and writes labelled assembly lines. GenerateSource writes nested statements through
 * Statements, Expr, Condition and Operand. The text depends only on the sequence of draws, so each
 * helper takes its draws in a fixed order and a seed always reproduces the same text.
 */
#include "scripts/model/testing/ScriptGenerator.h"

#include <initializer_list>
#include <string_view>

#include "base/tables/InstructionTable.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera::script_testing {

namespace {

// Concatenation by appending (GCC 12 warns wrongly about chains of "+" on
// temporaries in optimised builds).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

// The names of Gen's variables, in the order BuildGeneratedTree adjusts them by index: NAME (1),
// TABLE (2, ten elements), GRID (3, 4 by 4) and MEM (4) get other types or shapes, so reordering
// this table changes the class.
const char* const kGenVariables[] = {"COUNT", "NAME", "TABLE", "GRID", "MEM", "FLAG", "TOTAL", "TEXT"};

std::string Variable(std::mt19937& rng) {
  // One draw in four gives Basic's only variable; otherwise a name of Gen is drawn and a third
  // draw decides whether it is qualified or left bare.
  if (rng() % 4 == 0) return "Basic.SHARED";
  const std::string name = kGenVariables[rng() % 8];
  return rng() % 2 ? "Gen." + name : name;  // Gen is the default class
}

std::string Text(std::mt19937& rng) {
  static const std::string kChars = "abcdefghijklmnopqrstuvwxyz ABCDEFXYZ0123456789.,;:!?-+*/=()[]{}<>'\"#$%&_|";
  std::string text;
  // The length counts draws, not characters: 0 to 23 draws, and each escape adds two characters,
  // so a text can reach 46 characters.
  const std::size_t length = rng() % 24;
  for (std::size_t i = 0; i < length; ++i) {
    // One draw in twenty writes the two-character escape backslash-n; kChars holds no backslash,
    // so no other escape can appear.
    if (rng() % 20 == 0) text += "\\n";
    else text += kChars[rng() % kChars.size()];
  }
  return text;
}

std::string Hex(std::uint32_t v) {
  char text[16];
  // Upper-case hex without leading zeros, e.g. 0xFFFF for 65535; the longest, 0xFFFFFFFF, takes
  // ten characters plus the terminator, within the 16-byte buffer.
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

}  // namespace

void BuildGeneratedTree(GeneratedTree& g) {
  g.root = Dir(g.tree, nullptr, "image");
  TTreeNode* basic = Dir(g.tree, g.root, "basic");
  g.module = Dir(g.tree, g.root, "gen");
  PackedFile(g.tree, basic, "basic.cla", ClassBytes("Basic", {script_testing::Variable("SHARED")}));
  std::vector<TVariables> vars;
  for (const char* name : kGenVariables) vars.push_back(script_testing::Variable(name));
  // Variable() derived ArrayKind from dimensions of 1, so each array below sets its dimensions and
  // ArrayKind together; the indices follow kGenVariables.
  vars[1].VarType = 0;
  vars[2].Dim1 = 10;
  vars[2].ArrayKind = 1;
  vars[3].Dim1 = 4;
  vars[3].Dim2 = 4;
  vars[3].ArrayKind = 2;
  vars[4].VarType = 9;
  PackedFile(g.tree, g.module, "gen.cla", ClassBytes("Gen", vars));
}

std::vector<std::string> GenerateListing(std::mt19937& rng, const std::string& scriptName, int instructions) {
  // Instruction numbers by operand shape, taken from the table.
  std::vector<int> plain, ints, vars, strings, jumps, loops, functionsWithInt, calls;
  // Entry 0 and undefined entries are skipped; every other entry goes into at most one list,
  // chosen by its type and operand kind, and entries of any other type are dropped.
  for (int i = 0; i < kInstructionCount; ++i) {
    const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(i)];
    if (e.Undefined || i == 0) continue;
    if (e.type == "primary") {
      if (e.par == "int" && e.parlen == 8) continue;  // reals print with six decimals
      if (e.par == "int") ints.push_back(i);
      else if (e.par == "var") vars.push_back(i);
      else if (e.par == "char") strings.push_back(i);
      else plain.push_back(i);
    } else if (e.type == "secondary") {
      plain.push_back(i);
    } else if (e.type == "jump") {
      jumps.push_back(i);
    } else if (e.type == "loop") {
      loops.push_back(i);
    } else if (e.type == "function") {
      if (e.par == "int") functionsWithInt.push_back(i);
      else calls.push_back(i);
    }
  }
  struct Line {
    std::string text;
    int target = 0;  // branch target (1-based instruction), 0 for none
  };
  std::vector<Line> code;
  const int count = std::max(instructions, 2);
  for (int n = 1; n < count; ++n) {
    const auto name = [](int i) { return InstructionTable[static_cast<std::size_t>(i)].name; };
    // One draw picks the line kind: 20% int operands, 25% variables, 10% texts, 15% plain, 12%
    // calls, 4% calls with an int, 10% jumps and 4% loops.
    const unsigned pick = rng() % 100;
    Line line;
    if (pick < 20) {
      const int i = ints[rng() % ints.size()];
      const int parlen = InstructionTable[static_cast<std::size_t>(i)].parlen;
      // Two-byte operands stay below 0x10000; wider ones take a full 32-bit draw. The value is
      // drawn even when the next draw picks -1, so each such line always takes the same number of
      // draws.
      const std::uint32_t v = parlen == 2 ? rng() % 0x10000 : static_cast<std::uint32_t>(rng());
      const std::string operand = rng() % 10 == 0 ? std::string("-1") : Hex(v);
      line.text = Cat({"\t", name(i), "\t", operand});
    } else if (pick < 45) {
      const std::string variable = Variable(rng);
      line.text = Cat({"\t", name(vars[rng() % vars.size()]), "\t", variable});
    } else if (pick < 55) {
      const std::string text = Text(rng);
      line.text = Cat({"\t", name(strings[rng() % strings.size()]), "\t", text});
    } else if (pick < 70) {
      line.text = Cat({"\t", name(plain[rng() % plain.size()])});
    } else if (pick < 82) {
      line.text = Cat({"\t", name(calls[rng() % calls.size()])});
    } else if (pick < 86) {
      const std::string operand = Hex(rng() % 0x10000);
      line.text = Cat({"\t", name(functionsWithInt[rng() % functionsWithInt.size()]), "\t", operand});
    } else {
      const bool loop = pick >= 96;
      const int i = loop ? loops[rng() % loops.size()] : jumps[rng() % jumps.size()];
      line.text = Cat({"\t", name(i), "\t"});
      // Targets run from 1 to count, the 1-based number of any line including ENDS, so jumps can
      // go forwards or backwards; the text ends in a tab so the label name can be appended when
      // writing.
      line.target = 1 + static_cast<int>(rng() % static_cast<unsigned>(count));
    }
    code.push_back(line);
  }
  code.push_back({"\tENDS\t0", 0});
  // Indexed by 1-based target, so the index count must exist; the two spare slots cover it.
  std::vector<bool> labelled(code.size() + 2, false);
  for (const Line& l : code)
    if (l.target) labelled[static_cast<std::size_t>(l.target)] = true;
  std::vector<std::string> out = {"#Script " + scriptName + "()", "{", "#Default Class Gen", "#Private Class Gen",
                                  "#Public Class Basic", ""};
  for (std::size_t n = 0; n < code.size(); ++n) {
    // A label goes right before the line it numbers: a target of 3 prints lbl_3: above the third
    // line.
    if (labelled[n + 1]) out.push_back("lbl_" + std::to_string(n + 1) + ":");
    out.push_back(code[n].target ? code[n].text + "lbl_" + std::to_string(code[n].target) : code[n].text);
  }
  out.push_back("}");
  return out;
}

namespace {

// Numeric variables only; draws over the first three (rng() % 3) leave out Basic.SHARED.
const char* const kNumeric[] = {"COUNT", "FLAG", "TOTAL", "Basic.SHARED"};

// A seed gives the same source with every compiler: no two draws stand in the operands of one
// string "+", whose order C++ leaves to the compiler. Where a line joins several draws they are
// made first, one by one, from the right, the order the sources were first generated in.

std::string Operand(std::mt19937& rng) {
  // Six cases with equal chances; 3 and 4 fall to default, so a bare variable comes up one time in
  // three.
  switch (rng() % 6) {
    case 0: return std::to_string(rng() % 100000);
    case 5: {
      const std::string less = std::to_string(rng() % 50);
      return "abs(" + std::string(kNumeric[rng() % 4]) + " - " + less + ")";
    }
    case 1: return "TABLE[" + std::string(kNumeric[rng() % 3]) + "]";
    case 2: return "GRID[" + std::to_string(rng() % 4) + "][COUNT]";
    default: return kNumeric[rng() % 4];
  }
}

std::string Expr(std::mt19937& rng, int depth) {
  // Binary nodes are made only up to depth 2, so an expression started at depth 0 nests at most
  // three bracket levels, and one started at depth 1 (TABLE elements, Write_Trace) at most two.
  if (depth > 2 || rng() % 3 == 0) return Operand(rng);
  static const char* const kOps[] = {"+", "-", "*", "/", "%", "&", "|", "^", "&&", "||"};
  const std::string op = kOps[rng() % 10];
  const std::string left = Expr(rng, depth + 1);
  const std::string right = Expr(rng, depth + 1);
  return Cat({"(", left, " ", op, " ", right, ")"});
}

std::string Condition(std::mt19937& rng) {
  static const char* const kRelations[] = {"==", "!=", "<", "<=", ">", ">="};
  // The right operand is drawn first, then the relation, then the left name.
  const std::string right = Operand(rng);
  const char* const relation = kRelations[rng() % 6];
  return std::string(kNumeric[rng() % 4]) + " " + relation + " " + right;
}

void Statements(std::mt19937& rng, int count, int depth, std::vector<std::string>& out) {
  // One tab per level: depth 0 statements get one tab, inside the script's braces.
  const std::string tabs(static_cast<std::size_t>(depth + 1), '\t');
  static const char* const kCompound[] = {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "&&=", "||=", "<<=", ">>="};
  for (int i = 0; i < count; ++i) {
    // 40% assignments of an expression, 15% compound assignments, 10% TABLE elements, 5% comments
    // and 4% Write_Trace calls; the rest become blocks (12% if, 6% while, 4% for, 4% do) while
    // depth is below 3.
    const unsigned pick = rng() % 100;
    if (pick < 40) {
      const std::string value = Expr(rng, 0);
      out.push_back(tabs + kNumeric[rng() % 4] + " = " + value + ";");
    } else if (pick < 55) {
      const std::string value = Operand(rng);
      const char* const op = kCompound[rng() % 12];
      out.push_back(tabs + kNumeric[rng() % 4] + " " + op + " " + value + ";");
    } else if (pick < 65) {
      const std::string value = Expr(rng, 1);
      // Operand is the only draw inside this "+" chain, and value was drawn on the line above, so
      // the draw order stays fixed.
      out.push_back(tabs + "TABLE[" + Operand(rng) + "] = " + value + ";");
    } else if (pick < 70) {
      out.push_back(tabs + "// note " + std::to_string(rng() % 1000));
    } else if (pick < 74) {
      const std::string trace = std::to_string(rng() % 100);
      out.push_back(tabs + "Write_Trace(" + Expr(rng, 1) + ", \"trace " + trace + "\");");
    } else if (pick < 86 && depth < 3) {
      out.push_back(tabs + "if (" + Condition(rng) + ") {");
      // Each block holds 1 to 4 statements but counts as one statement at its own level, so the
      // output has more lines than count.
      Statements(rng, 1 + static_cast<int>(rng() % 4), depth + 1, out);
      if (rng() % 2) {
        out.push_back(tabs + "} else {");
        Statements(rng, 1 + static_cast<int>(rng() % 4), depth + 1, out);
      }
      out.push_back(tabs + "}");
    } else if (pick < 92 && depth < 3) {
      out.push_back(tabs + "while (" + Condition(rng) + ") {");
      Statements(rng, 1 + static_cast<int>(rng() % 4), depth + 1, out);
      out.push_back(tabs + "}");
    } else if (pick < 96 && depth < 3) {
      const std::string v = kNumeric[rng() % 4];
      static const char* const kSteps[] = {"++", "--", " += 2", " -= 3", " += TOTAL", " += -1", " += 70000"};
      const bool down = rng() % 2 == 0;
      // Cat takes a braced list, whose elements are evaluated left to right, so the two Operand
      // draws and the step draw happen in the written order. Direction and step are drawn
      // separately, so a ">=" loop can step upwards.
      out.push_back(Cat({tabs, "for (", v, " = ", Operand(rng), "; ", v, down ? " >= " : " <= ", Operand(rng), "; ", v,
                         kSteps[rng() % 7], ") {"}));
      Statements(rng, 1 + static_cast<int>(rng() % 4), depth + 1, out);
      out.push_back(tabs + "}");
    } else if (depth < 3) {
      out.push_back(tabs + "do {");
      Statements(rng, 1 + static_cast<int>(rng() % 4), depth + 1, out);
      out.push_back(tabs + "} while (!(" + Condition(rng) + "));");
    } else {
      // At depth 3 every pick from 74 on lands here, so blocks stop at three levels.
      out.push_back(tabs + "COUNT++;");
    }
  }
}

}  // namespace

std::vector<std::string> GenerateSource(std::mt19937& rng, const std::string& scriptName, int statements) {
  // The same header lines as GenerateListing: Gen as default and private class, Basic as public
  // class.
  std::vector<std::string> out = {"#Script " + scriptName + "()", "{", "#Default Class Gen", "#Private Class Gen",
                                  "#Public Class Basic", ""};
  Statements(rng, statements, 0, out);
  out.push_back("}");
  return out;
}

}  // namespace vespera::script_testing
