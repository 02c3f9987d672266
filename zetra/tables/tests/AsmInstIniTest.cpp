// data/INIs/asm_inst.ini against the bytecode tables: the same numbers, names,
// operand layouts and stack effects, in the syntax the instruction-table
// reader expects (six-character headers, prefix-matched keys).
#include "zetra/tables/BytecodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zetra {
namespace {

struct Entry {
  std::map<std::string, std::string> keys;  // key -> value, last one wins
  int line = 0;
};

// Key words in the order the reader tries them; the first prefix wins.
const char* const KeyWords[] = {"name", "comment", "type", "par=", "mnem", "parlen", "pop",
                                "peek", "push", "modpop", "modpush", "shift", "oplen", "declaration"};

std::string KeyOfLine(const std::string& line) {
  std::string lower;
  for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* key : KeyWords) {
    if (lower.compare(0, std::strlen(key), key) == 0) {
      std::string k = key;
      if (k.back() == '=') k.pop_back();
      return k;
    }
  }
  return "";
}

bool IsUpperHex(const std::string& text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
  return !text.empty();
}

class AsmInstIni : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string(VESPERA_TEST_SOURCE_DIR) + "/data/INIs/asm_inst.ini";
    std::ifstream in(path_, std::ios::binary);
    ASSERT_TRUE(in) << path_;
    std::string line;
    int number = 0, current = -1;
    while (std::getline(in, line)) {
      ++number;
      lines_.push_back(line);
      if (line.empty() || line[0] == ';') continue;
      if (line.size() == 6 && line.front() == '[' && line.back() == ']') {
        const std::string digits = line.substr(1, 4);
        ASSERT_TRUE(IsUpperHex(digits)) << "line " << number << ": " << line;
        current = std::stoi(digits, nullptr, 16);
        ASSERT_LE(current, 0x340) << "line " << number;
        ASSERT_EQ(entries_.count(current), 0u) << "section repeated at line " << number;
        ASSERT_TRUE(order_.empty() || order_.back() < current) << "sections out of order at line " << number;
        order_.push_back(current);
        entries_[current].line = number;
        continue;
      }
      ASSERT_GE(current, 0) << "key line before the first section, line " << number;
      const std::string key = KeyOfLine(line);
      ASSERT_FALSE(key.empty()) << "line " << number << " matches no key: " << line;
      const std::size_t eq = line.find('=');
      ASSERT_NE(eq, std::string::npos) << "line " << number;
      // Each line must be read as the key it is written with.
      ASSERT_EQ(line.substr(0, eq), key) << "line " << number;
      entries_[current].keys[key] = line.substr(eq + 1);
    }
  }

  std::string Get(int number, const char* key) const {
    const auto e = entries_.find(number);
    if (e == entries_.end()) return "<no section>";
    const auto k = e->second.keys.find(key);
    return k == e->second.keys.end() ? "<absent>" : k->second;
  }

  int GetInt(int number, const char* key) const {
    const std::string text = Get(number, key);
    std::size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(text, &used, 10);
    } catch (...) {
      ADD_FAILURE() << number << " " << key << " is not a number: " << text;
      return -9999;
    }
    EXPECT_EQ(used, text.size()) << number << " " << key << ": " << text;
    return value;
  }

  std::string path_;
  std::vector<std::string> lines_;
  std::map<int, Entry> entries_;
  std::vector<int> order_;
};

TEST_F(AsmInstIni, LinesAreCleanAndSectionsCoverEveryInstruction) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    EXPECT_TRUE(lines_[i].empty() || lines_[i].back() != '\r') << "line " << i + 1 << " ends in CR";
    EXPECT_TRUE(lines_[i].empty() || lines_[i].back() != ' ') << "line " << i + 1 << " ends in a blank";
  }
  std::vector<int> expected;
  for (int n = 0; n <= kLastSysCallNumber; ++n)
    if (FamilyOfNumber(n) != InstructionFamily::None) expected.push_back(n);
  EXPECT_EQ(expected.size(), static_cast<std::size_t>(kOpcodeCount + kOperatorCount + kSysCallRowCount - 1));
  EXPECT_EQ(order_, expected);
}

TEST_F(AsmInstIni, NamesFollowTheTables) {
  for (int n = 0; n < kOpcodeCount; ++n) EXPECT_EQ(Get(n, "name"), OpcodeTable[n].Mnemonic) << n;
  for (int k = 0; k < kOperatorCount; ++k)
    EXPECT_EQ(Get(kFirstOperatorNumber + k, "name"), OperatorTable[k].Mnemonic) << kFirstOperatorNumber + k;
  // A nameless call is named func_ and its number; of two calls that share a
  // name, the later one carries its number after the name, so that the name
  // stays unique and means the first call, as in the table lookup. A name
  // is cut where the listing reader stops reading names (the dashes after
  // the calls that are not available), so that every listing that names a
  // call assembles again.
  for (int n = kFirstSysCallNumber; n <= kLastSysCallNumber; ++n) {
    std::string name = SysCallTable.RowOfNumber(n)->Name;
    char number[16];
    std::snprintf(number, sizeof number, "%03X", n);
    if (name.empty()) {
      name = std::string("func_") + number;
    } else if (SysCallTable.NumberOfName(name) != n) {
      name += std::string("_") + number;
    }
    name = name.substr(0, name.find('-'));
    EXPECT_EQ(Get(n, "name"), name) << n;
    EXPECT_EQ(Get(n, "type"), "function") << n;
    EXPECT_EQ(GetInt(n, "pop"), SysCallTable.RowOfNumber(n)->ParamCount) << n;
    EXPECT_EQ(GetInt(n, "push"), 0) << n;
    EXPECT_EQ(GetInt(n, "oplen"), 2) << n;
    // One "#" per parameter, and the declaration starts with the name.
    const std::string mnem = Get(n, "mnem");
    EXPECT_EQ(static_cast<int>(std::count(mnem.begin(), mnem.end(), '#')), SysCallTable.RowOfNumber(n)->ParamCount) << n;
    EXPECT_EQ(mnem.rfind(name + "(", 0), 0u) << n;
    EXPECT_EQ(Get(n, "declaration").rfind(name + "(", 0), 0u) << n;
  }
  EXPECT_EQ(Get(552, "name"), "Write_Trace");
  EXPECT_EQ(Get(661, "name"), "DDraw_Point");
  EXPECT_EQ(Get(662, "name"), "func_296");
  EXPECT_EQ(Get(663, "name"), "Get_Dynamic_Mem");
  EXPECT_EQ(Get(552, "declaration"), "Write_Trace(int TraceCat, string);");
  EXPECT_EQ(Get(509, "name"), "Set_Po_Bitmap");
  EXPECT_EQ(Get(657, "name"), "Set_Po_Bitmap_291");
  EXPECT_EQ(Get(612, "name"), "Copy_Var_func");
  EXPECT_EQ(Get(613, "name"), "Copy_Var_func_265");
  EXPECT_EQ(Get(698, "name"), "_ERROR_NOT_AVAIL_2BA");
  EXPECT_EQ(Get(830, "name"), "_ERROR_NOT_AVAIL_33E");
  for (const auto& [number, entry] : entries_) {
    const std::string name = Get(number, "name");
    EXPECT_TRUE(std::all_of(name.begin(), name.end(),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
        << number << " " << name;
  }
}

TEST_F(AsmInstIni, NamesAreUniqueWhateverTheirCase) {
  std::map<std::string, int> seen;
  for (const auto& [number, entry] : entries_) {
    std::string upper = Get(number, "name");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto [it, inserted] = seen.emplace(upper, number);
    EXPECT_TRUE(inserted) << upper << " names both " << it->second << " and " << number;
  }
}

TEST_F(AsmInstIni, OperandLayoutsFollowTheOperandKinds) {
  struct Layout { const char* par; int parlen; };
  for (int n = 0; n < kOpcodeCount; ++n) {
    const OpcodeRow& row = OpcodeTable[n];
    SCOPED_TRACE(row.Mnemonic);
    // PAVAL and PAREF read their SHT as part of the instruction word.
    const bool shtThenHnd = row.Operands[0] == OperandSHT && row.Operands[1] == OperandHND;
    const int kind = shtThenHnd ? row.Operands[1] : row.Operands[0];
    const std::string type = Get(n, "type");
    if (n == 16) {  // JSR: a call whose SHT word is part of the instruction
      EXPECT_EQ(type, "function");
      EXPECT_EQ(GetInt(n, "oplen"), 4);
      EXPECT_EQ(Get(n, "par"), "<absent>");
    } else if (kind == OperandOF7) {
      // PLOOP and CBLT open a loop in the decompiled source.
      EXPECT_EQ(type, n == 31 || n == 29 ? "loop" : "jump");
      EXPECT_EQ(GetInt(n, "parlen"), 2);
      EXPECT_EQ(GetInt(n, "oplen"), 2);
    } else {
      // DUP repeats the top text as an operator does.
      EXPECT_EQ(type, n == 1 || n == 3 ? "function" : n == 56 ? "secondary" : "primary");
      EXPECT_EQ(GetInt(n, "oplen"), shtThenHnd ? 4 : 2);
      Layout want{nullptr, 0};
      switch (kind) {
        case OperandSHT: want = {"int", 2}; break;
        case OperandINT: want = {"int", 4}; break;
        case OperandFLT:
        case OperandDBL: want = {"int", 8}; break;
        case OperandSTR: want = {"char", 2}; break;
        case OperandHND: want = {"var", 4}; break;
        default: break;
      }
      if (want.par) {
        EXPECT_EQ(Get(n, "par"), want.par);
        EXPECT_EQ(GetInt(n, "parlen"), want.parlen);
      } else {
        EXPECT_EQ(Get(n, "par"), "<absent>");
      }
    }
  }
  for (int k = 0; k < kOperatorCount; ++k) {
    const int n = kFirstOperatorNumber + k;
    EXPECT_EQ(Get(n, "type"), "secondary") << n;
    EXPECT_EQ(Get(n, "par"), "<absent>") << n;
    // EVSET and EVCLR carry one SHT word after the instruction word.
    EXPECT_EQ(GetInt(n, "oplen"), n == 106 || n == 107 ? 4 : 2) << n;
  }
}

// pop and push are what the decompiler takes from and leaves on its stack of
// expression texts: the machine's stack effect, except for the instructions
// below, whose values the decompiler moves elsewhere.
TEST_F(AsmInstIni, StackEffectsFollowTheTables) {
  struct Reading { int number; int pop; int push; int modpush; int shift; };
  const Reading decompilerReadings[] = {
      {1, 1, 0, 0, -1},   // HLT takes the method number it pushes itself
      {3, 1, 0, 0, 1},    // NOP likewise
      {15, 0, 0, 0, 0},   // POP ends a for loop: its values are on the loop stack
      {29, 3, 0, 2, 0},   // CBLT keeps start and bound, drops the copy of the bound
      {31, 0, 0, 0, 1},   // PLOOP: the value pushed before it is dropped by the rule of PLOOP
      {32, 2, 0, 2, 0},   // NEXT keeps step and loop variable
      {36, 0, 0, 0, 0},   // TLGE compares against the loop stack
      {54, 1, 0, 0, 0},   // MODADV: a parameter by reference takes one value
      {16, 0, 0, 0, 0},   // JSR takes the called script and its arguments itself
  };
  for (int n = 0; n < kOpcodeCount; ++n) {
    const auto* reading = std::find_if(std::begin(decompilerReadings), std::end(decompilerReadings),
                                       [n](const Reading& r) { return r.number == n; });
    if (reading != std::end(decompilerReadings)) {
      EXPECT_EQ(GetInt(n, "pop"), reading->pop) << OpcodeTable[n].Mnemonic;
      EXPECT_EQ(GetInt(n, "push"), reading->push) << OpcodeTable[n].Mnemonic;
      EXPECT_EQ(entries_.at(n).keys.count("modpush") ? GetInt(n, "modpush") : 0, reading->modpush) << n;
      EXPECT_EQ(entries_.at(n).keys.count("shift") ? GetInt(n, "shift") : 0, reading->shift) << n;
      continue;
    }
    EXPECT_EQ(GetInt(n, "push") - GetInt(n, "pop"), OpcodeTable[n].StackEffect) << OpcodeTable[n].Mnemonic;
  }
  EXPECT_EQ(GetInt(56, "peek"), 1);  // DUP
  for (int n : {33, 34}) EXPECT_EQ(GetInt(n, "modpush"), 1) << n;  // TLEQ, TLNE keep their condition
  for (int k = 0; k < kOperatorCount; ++k) {
    const int n = kFirstOperatorNumber + k;
    // EVSET also takes the script it names, which was handed over as a
    // parameter: call arguments stay on the decompiler's stack until taken.
    EXPECT_EQ(GetInt(n, "push") - GetInt(n, "pop"), OperatorTable[k].StackEffect - (n == 106 ? 1 : 0))
        << OperatorTable[k].Mnemonic;
    EXPECT_GE(GetInt(n, "pop"), 0);
    EXPECT_GE(GetInt(n, "push"), 0);
  }
  struct Case { int number; int pop; int push; };
  const Case cases[] = {{4, 0, 1}, {12, 1, 0}, {13, 2, 0}, {39, 1, 1}, {40, 2, 1}, {53, 0, 2},
                        {100, 2, 1}, {106, 3, 0}, {143, 3, 1}, {153, 0, 1}, {161, 4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetInt(c.number, "pop"), c.pop) << c.number;
    EXPECT_EQ(GetInt(c.number, "push"), c.push) << c.number;
  }
}

}  // namespace
}  // namespace zetra
