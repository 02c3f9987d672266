// Compiled scripts generated from the file layout (seeded, not by either of
// our compilers) through every way back to bytes: the built-in decompiler's
// source compiled again, its code listing assembled as shown, and Zetra's
// source round trip (decompile, compile, assemble). Each script comes back as
// the same bytes or an equivalent form, or is refused with a message that
// names where (a line or a code offset); a script that comes back changed
// is the fault looked for.
//
// The scripts mix the statements both compilers write with raw instructions
// of every entry of the instruction table (each operand form of the layout),
// reals that print badly (1/3, 1e-7, -0.0, denormals, large ones), strings
// that hold every byte, words before operands and end words other than the
// usual ones. The ctest runs a small seeded set; HELDOUT_SCRIPTS=N runs N
// and prints the figures; HELDOUT_CONSOLE=FILE keeps Zetra's messages there
// with its listings and rebuilt scripts beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/testing/TestDir.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/tests/GeneratedTreeTest.h"
#include "firmware/pack/Pack.h"
#include "zetra/core/ZetraRun.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/ClassPassStub.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace fs = std::filesystem;

namespace vespera {
namespace {

using namespace script_testing;
using zetra_test::ScriptBuilder;

// clang-format off
enum : std::uint16_t {
  ENDS = 0, HLT = 1, NOP = 3, PUSHT = 4, PUINT = 5, PUFLT = 6, PUDBL = 7, PUSTR = 8, PUADR = 9, PUSHV = 11,
  POPV = 12, POPADR = 13, POP = 15, JSR = 16, RET = 17, BRA = 18, TBEQ = 19, TBGE = 22, CBLT = 29, PLOOP = 31,
  NEXT = 32, TLEQ = 33, TLNE = 34, TLGE = 36, IN1 = 39, TOVAL = 57, PAMOV = 43, PAINT = 46, PADBL = 48,
  PASTR = 49, PAVAL = 50, PUADV = 53, DUP = 56, ADD = 100, EVSET = 106, EVCLR = 107, NEG = 108, LOGNO = 134,
  WRITE_TRACE = 552,
};
// clang-format on

// The classes of the generated tree: gen (private, the default class) and
// basic (public); the variables of gen by index.
constexpr std::uint16_t kGen = 0, kBasic = 1;
enum : std::uint16_t { COUNT = 0, NAME = 1, TABLE = 2, GRID = 3, MEM = 4, FLAG = 5, TOTAL = 6, TEXT = 7 };
constexpr std::uint16_t kNumbers[] = {COUNT, FLAG, TOTAL};

using Rng = std::mt19937;

int Pick(Rng& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

std::int16_t ShortValue(Rng& rng) {
  static const std::int16_t kValues[] = {0, 1, -1, 2, 255, -2, 32767, -32768, 0x1234};
  return Pick(rng, 3) == 0 ? static_cast<std::int16_t>(rng()) : kValues[Pick(rng, std::size(kValues))];
}

std::int32_t IntValue(Rng& rng) {
  static const std::int32_t kValues[] = {0,     -1,     7,     65535, 70000, -70000, std::numeric_limits<std::int32_t>::min(),
                                         32768, -32769, 0x0BA, std::numeric_limits<std::int32_t>::max()};
  return Pick(rng, 3) == 0 ? static_cast<std::int32_t>(rng()) : kValues[Pick(rng, std::size(kValues))];
}

double RealValue(Rng& rng) {
  static const double kValues[] = {0.5,
                                   2.25,
                                   123.456789,
                                   -12.000001,
                                   1.0 / 3,
                                   1e-7,
                                   -0.0,
                                   0.0,
                                   0.1,
                                   5e-324,
                                   2.2250738585072009e-308,
                                   1e300,
                                   -1.7976931348623157e308,
                                   3.0e15,
                                   123456789.125,
                                   -2.5e-10};
  return kValues[Pick(rng, std::size(kValues))];
}

// Bytes that escapes trip over come more often than others.
std::string StringValue(Rng& rng) {
  static const char kSpecial[] = {'\\', 'n', '0', 'x', '"', '\n', '\r', '\t', '\0', '/', '*', '#', ';', '\xFF'};
  std::string text;
  const int length = Pick(rng, 11);
  for (int k = 0; k < length; ++k)
    text += Pick(rng, 2) == 0 ? kSpecial[Pick(rng, std::size(kSpecial))] : static_cast<char>(rng() & 0xFF);
  return text;
}

void Push(ScriptBuilder& s, std::uint16_t v) { s.Hnd(PUSHV, kGen, v); }
void Store(ScriptBuilder& s, std::uint16_t v) { s.Hnd(POPV, kGen, v); }
std::uint16_t Number(Rng& rng) { return kNumbers[Pick(rng, 3)]; }

// An instruction of entry `number` with operands of the forms its entry
// gives, whatever it means.
void Raw(ScriptBuilder& s, Rng& rng, int number) {
  const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(number)];
  zetra_test::CodeWriter& code = s.Code();
  const int k = code.Instruction(static_cast<std::uint16_t>(number));
  if (e.oplen > 2) code.Sht(Pick(rng, 2) ? 0 : ShortValue(rng));
  if (e.type == "jump" || e.type == "loop") {
    code.Of7(static_cast<std::int16_t>(Pick(rng, 2)));
    (void)k;
  } else if (e.par == "int" && (e.type == "primary" || e.type == "function")) {
    if (e.parlen == 8) code.Double(RealValue(rng));
    else if (e.parlen == 4) code.Int(IntValue(rng));
    else code.Sht(ShortValue(rng));
  } else if (e.type == "primary" && e.par == "char") {
    code.Str(StringValue(rng));
  } else if (e.type == "primary" && e.par == "var") {
    code.Hnd(kGen, static_cast<std::uint16_t>(Pick(rng, 8)));
  }
}

// The defined entries of the table: opcodes, operators, system calls.
std::vector<int> DefinedEntries() {
  std::vector<int> out;
  for (int i = 1; i < kInstructionCount; ++i)
    if (!InstructionTable[static_cast<std::size_t>(i)].Undefined) out.push_back(i);
  return out;
}

using Piece = std::function<void(ScriptBuilder&, Rng&)>;

// Statements as the compilers lay them out, with random values.
std::vector<Piece> StatementPieces() {
  std::vector<Piece> p;
  p.push_back([](ScriptBuilder& s, Rng& r) {
    s.Sht(PUSHT, ShortValue(r));
    Store(s, Number(r));
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {
    s.Int(PUINT, IntValue(r));
    Store(s, Number(r));
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {
    s.Dbl(Pick(r, 4) ? PUDBL : PUFLT, RealValue(r));
    Store(s, TOTAL);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {
    s.Str(PUSTR, StringValue(r));
    Store(s, NAME);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {
    s.Str(PASTR, StringValue(r));
    s.Op(WRITE_TRACE);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {
    s.Dbl(PADBL, RealValue(r));
    s.Int(PAINT, IntValue(r));
    s.Op(WRITE_TRACE);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // an operator between variables
    int op;
    do op = 100 + Pick(r, 67);
    while (op == EVSET || op == EVCLR || op == NEG || op == LOGNO || op == 154 || op == 157 || op == 163);
    const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(op)];
    for (int k = 0; k < e.pop; ++k) Push(s, static_cast<std::uint16_t>(k % 2 ? TOTAL : FLAG));
    s.Op(static_cast<std::uint16_t>(op));
    if (e.push > 0) Store(s, COUNT);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {
    Push(s, Number(r));
    s.Op(Pick(r, 2) ? NEG : LOGNO);
    Store(s, COUNT);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // compound assignment
    Push(s, COUNT);
    s.Int(PUINT, IntValue(r));
    s.Op(static_cast<std::uint16_t>(ADD + Pick(r, 4)));
    Store(s, COUNT);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // a system call with arguments
    static const std::vector<int> calls = [] {
      std::vector<int> out;
      for (int i = 300; i < kInstructionCount; ++i)
        if (!InstructionTable[static_cast<std::size_t>(i)].Undefined) out.push_back(i);
      return out;
    }();
    const int call = calls[static_cast<std::size_t>(Pick(r, static_cast<int>(calls.size())))];
    // As many arguments as the call declares, mostly; sometimes any number.
    const std::string& declared = InstructionTable[static_cast<std::size_t>(call)].declaration;
    const std::size_t open = declared.find('('), close = declared.find(')');
    int arguments = 0;
    if (open != std::string::npos && close != std::string::npos && close > open + 1)
      arguments = 1 + static_cast<int>(std::count(declared.begin() + static_cast<std::ptrdiff_t>(open),
                                                  declared.begin() + static_cast<std::ptrdiff_t>(close), ','));
    if (Pick(r, 4) == 0) arguments = Pick(r, 4);
    for (int k = 0; k < arguments; ++k) {
      switch (Pick(r, 3)) {
        case 0: s.Int(PAINT, IntValue(r)); break;
        case 1: s.Str(PASTR, StringValue(r)); break;
        default: s.ShtHnd(PAVAL, 0, kGen, Number(r)); break;
      }
    }
    s.Op(static_cast<std::uint16_t>(call));
    if (InstructionTable[static_cast<std::size_t>(call)].push > 0) Store(s, COUNT);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // a subroutine
    for (int k = Pick(r, 3); k > 0; --k) Push(s, Number(r));
    s.Str(PUSTR, "sub");
    s.Sht(JSR, Pick(r, 4) ? 0 : ShortValue(r));
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // events
    const bool set = Pick(r, 2);
    if (set) s.Str(PASTR, "main");
    s.Int(PUINT, IntValue(r));
    s.Int(PUINT, IntValue(r));
    s.Sht(set ? EVSET : EVCLR, Pick(r, 4) ? 186 : ShortValue(r));
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // if
    Push(s, FLAG);
    s.Branch(TBEQ, s.Next() + 3);
    s.Int(PUINT, IntValue(r));
    Store(s, COUNT);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // if else
    const int start = s.Next();
    Push(s, FLAG);
    s.Branch(TBEQ, start + 5);
    s.Int(PUINT, IntValue(r));
    Store(s, COUNT);
    s.Branch(BRA, start + 6);
    s.Branch(BRA, start + 7);
    s.Branch(BRA, start + 9);
    s.Int(PUINT, IntValue(r));
    Store(s, COUNT);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // while
    const int start = s.Next();
    s.Sht(PUSHT, 0);
    s.Branch(PLOOP, start + 3);
    s.Branch(BRA, start + 5);
    s.Int(PUINT, IntValue(r));
    Store(s, COUNT);
    Push(s, FLAG);
    s.Op(TLNE);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // do
    const int start = s.Next();
    s.Sht(PUSHT, 0);
    s.Branch(PLOOP, start + 2);
    s.Int(PUINT, IntValue(r));
    Store(s, COUNT);
    Push(s, FLAG);
    s.Op(TLEQ);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // for
    const int start = s.Next();
    s.Int(PUINT, IntValue(r));
    s.Op(DUP);
    s.Int(PUINT, IntValue(r));
    s.Op(DUP);
    Store(s, COUNT);
    s.Branch(CBLT, start + 14);
    s.Branch(PLOOP, start + 7);
    s.Int(PUINT, 1);
    Store(s, TOTAL);
    s.Hnd(PUADR, kGen, COUNT);
    s.Sht(PUSHT, Pick(r, 2) ? 1 : 3);
    s.Op(NEXT);
    s.Op(TLGE);
    s.Branch(BRA, start + 15);
    s.Op(POP);
  });
  p.push_back([](ScriptBuilder& s, Rng&) {  // abs
    Push(s, FLAG);
    s.Op(DUP);
    s.Branch(TBGE, s.Next() + 2);
    s.Op(NEG);
    Store(s, COUNT);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // a comment
    s.Branch(BRA, s.Next() + 4);
    s.Sht(NOP, 1);
    std::string text = StringValue(r);
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == '#') c = '-';
    s.Str(PUSTR, " " + text);
    s.Op(POP);
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // an element
    Push(s, FLAG);
    s.Hnd(IN1, kGen, TABLE);
    s.Op(TOVAL);
    Store(s, Number(r));
  });
  p.push_back([](ScriptBuilder& s, Rng& r) {  // an element store
    s.Int(PUINT, IntValue(r));
    Push(s, FLAG);
    s.Hnd(IN1, kGen, TABLE);
    s.Op(POPADR);
  });
  p.push_back([](ScriptBuilder& s, Rng&) {  // another class
    s.Hnd(PUSHV, kBasic, 0);
    s.Hnd(POPV, kBasic, 0);
  });
  p.push_back([](ScriptBuilder& s, Rng&) { s.Op(RET); });
  return p;
}

struct HeldOutScript {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
};

// Script `index` of the seeded set: statements, one string of sixteen
// consecutive bytes (so that every 16 scripts hold all 256), and in a third
// of them raw instructions of the table; a method around it sometimes, an
// end word other than 0 sometimes.
HeldOutScript MakeScript(std::uint32_t seed, int index) {
  static const std::vector<Piece> pieces = StatementPieces();
  static const std::vector<int> entries = DefinedEntries();
  Rng rng(seed * 7919u + static_cast<std::uint32_t>(index));
  ScriptBuilder s;
  s.Default("gen").Class("gen", true).Class("basic");
  const bool method = Pick(rng, 4) == 0;
  const std::int16_t methodNumber = static_cast<std::int16_t>(1 + Pick(rng, 40));
  if (method) s.Sht(NOP, methodNumber);
  std::string run;
  for (int k = 0; k < 16; ++k) run += static_cast<char>((index * 16 + k) & 0xFF);
  s.Str(PUSTR, run);
  Store(s, NAME);
  for (int n = 1 + Pick(rng, 6); n > 0; --n) pieces[static_cast<std::size_t>(Pick(rng, static_cast<int>(pieces.size())))](s, rng);
  if (index % 3 == 2)
    for (int n = 1 + Pick(rng, 2); n > 0; --n)
      Raw(s, rng, entries[static_cast<std::size_t>((index / 3 * 2 + n) % static_cast<int>(entries.size()))]);
  if (method) s.Sht(HLT, methodNumber);
  s.Sht(ENDS, Pick(rng, 8) == 0 ? ShortValue(rng) : 0);
  char name[16];
  std::snprintf(name, sizeof name, "s%04d", index);
  return {name, s.Bytes()};
}

struct Figures {
  int Tried = 0, Identical = 0, Equivalent = 0, RefusedByName = 0, RefusedUnnamed = 0, Changed = 0;
  std::vector<std::string> Faults;  // what changed or was refused without a place
  void Add(ScriptMatch match) {
    if (match == ScriptMatch::Same) ++Identical;
    else if (match == ScriptMatch::Equivalent) ++Equivalent;
    else ++Changed;
  }
  std::string Text(const char* path) const {
    std::ostringstream out;
    out << path << ": " << Tried << " tried, " << Identical << " identical, " << Equivalent << " equivalent, "
        << RefusedByName << " refused by name, " << RefusedUnnamed << " refused without a place, " << Changed
        << " changed";
    return out.str();
  }
};

bool NamesAPlace(const std::string& text) {
  return text.find("code offset 0x") != std::string::npos || text.find("Line ") != std::string::npos;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string Where(const ScriptComparison& c) {
  return c.InHeader ? "header: " + c.Old + " / " + c.New
                    : "instruction " + std::to_string(c.Instruction) + ": " + c.Old + " / " + c.New;
}

// Zetra's classes: the same names and variables as the generated tree.
class HeldOutClasses : public zetra_test::ClassPassStub {
 public:
  void Decompile(zetra::RunContext& run) override { Enter(run); }
  void CompileListing(zetra::RunContext& run, std::FILE*) override { Enter(run); }

 private:
  static void Enter(zetra::RunContext& run) {
    run.Classes.Enter(run, zetra::ClassEntry{"gen", "gen.cla", "gen", 1, {}, {}},
                      {{"COUNT", 0x0200},
                       {"NAME", 0x0100},
                       {"TABLE", 0x0200},
                       {"GRID", 0x0200},
                       {"MEM", 0x0900},
                       {"FLAG", 0x0200},
                       {"TOTAL", 0x0200},
                       {"TEXT", 0x0200}});
    run.Classes.Enter(run, zetra::ClassEntry{"basic", "basic.cla", "basic", 2, {}, {}}, {{"SHARED", 0x0200}});
  }
};

std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& bytes) { return PackBytes(bytes.data(), bytes.size()); }

class HeldOutRoundTrip : public GeneratedTreeTest {
 protected:
  static int Count() {
    const char* n = std::getenv("HELDOUT_SCRIPTS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 64;
  }
  static constexpr std::uint32_t kSeed = 41;

  // The built-in decompiler's source compiled again, and its listing.
  void BuiltIn(const HeldOutScript& h, bool names, Figures& source, Figures& listing) {
    TTreeNode* node = PackedFile(g.tree, g.module, h.Name + ".cpi", h.Bytes);
    auto script = TMHWScript::Create(node, false, nullptr);
    ASSERT_TRUE(script) << h.Name;
    DecompileOptions options;
    options.NameConstants = names;
    ++source.Tried;
    ++listing.Tried;
    if (!Decompile(*script, options)) {
      const std::string messages = Joined(script->Messages);
      ++(NamesAPlace(messages) ? source.RefusedByName : source.RefusedUnnamed);
      ++(NamesAPlace(messages) ? listing.RefusedByName : listing.RefusedUnnamed);
      if (!NamesAPlace(messages)) source.Faults.push_back(h.Name + " does not decompile: " + messages);
      return;
    }
    std::vector<std::string> assembleMessages;
    const AssembleOutcome assembled = AssembleScript(node, h.Name, script->PCode, nullptr, assembleMessages);
    if (assembled.Bytes.empty()) {
      ++listing.RefusedUnnamed;
      listing.Faults.push_back(h.Name + ": its listing does not assemble\n" + Joined(assembleMessages) +
                               Joined(script->PCode));
    } else {
      const ScriptComparison c = CompareCompiledScripts(h.Bytes, assembled.Bytes);
      listing.Add(c.Match);
      if (c.Match == ScriptMatch::Different) listing.Faults.push_back(h.Name + " listing, " + Where(c) + "\n" + Joined(script->PCode));
    }
    if (script->SourceRefused) {
      const std::string text = Joined(script->Source);
      const bool named = text.find("#Refused: ") != std::string::npos && NamesAPlace(text);
      ++(named ? source.RefusedByName : source.RefusedUnnamed);
      if (!named) source.Faults.push_back(h.Name + " refused without a place:\n" + text);
      return;
    }
    const CompileOutcome again = CompileScript(node, h.Name, script->Source);
    if (again.Assembled.Bytes.empty()) {
      const std::string messages = Joined(again.Messages);
      ++(NamesAPlace(messages) ? source.RefusedByName : source.RefusedUnnamed);
      if (!NamesAPlace(messages)) source.Faults.push_back(h.Name + " not compiled, no place named:\n" + messages);
      return;
    }
    const ScriptComparison c = CompareCompiledScripts(h.Bytes, again.Assembled.Bytes);
    source.Add(c.Match);
    if (c.Match == ScriptMatch::Different)
      source.Faults.push_back(h.Name + (names ? " (names)" : "") + " source, " + Where(c) + "\n" +
                              Joined(script->Source));
  }

  // Zetra's source round trip of the scripts in one volume (its run has
  // limits of its own, so the caller hands at most 200). A script whose
  // source Zetra refuses (its messages name a line of the volume's source
  // listing, which the script's block holds, or a code offset) is taken out
  // and the rest go round again, so that every script rebuilt comes from
  // its source.
  void ZetraBatch(const std::vector<HeldOutScript>& given, Figures& figures) {
    TestDir dir("heldout");
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    std::vector<HeldOutScript> scripts = given;
    std::string out, all;
    for (std::size_t round = 0; round <= given.size() && !scripts.empty(); ++round) {
      fs::remove_all("vol");
      fs::remove_all("Nuevo");
      fs::create_directories("vol/gen");
      for (const HeldOutScript& h : scripts) {
        const std::vector<std::uint8_t> packed = Packed(h.Bytes);
        std::ofstream(fs::path("vol/gen") / (h.Name + ".cpi"), std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
      }
      zetra::CodecSet codecs;
      codecs.Install(std::make_unique<HeldOutClasses>());
      codecs.Install(std::make_unique<zetra::ScriptFamily>());
      std::ostringstream console;
      zetra::RunZetra({"Zetra", "vol", "vqc"}, console, codecs);
      std::ofstream("vol.var") << "";
      zetra::RunZetra({"Zetra", "vol", "qB"}, console, codecs);
      out = console.str();
      all += out;
      // The scripts of the source and the assembly listing by their first line.
      std::map<std::string, std::vector<std::pair<int, std::string>>> starts;
      for (const char* listing : {"vol.ccc", "vol.cod"}) {
        std::ifstream in(listing);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
          ++number;
          if (line.rfind("#Script ", 0) == 0) starts[listing].emplace_back(number, line.substr(8, line.find('.') - 8));
        }
      }
      auto scriptOfLine = [&](const std::string& listing, int line) {
        std::string name;
        for (const auto& [first, script] : starts[listing])
          if (first <= line) name = script;
        return name;
      };
      std::vector<std::string> refused;
      std::istringstream lines(out);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Error ", 0) != 0) continue;
        std::string name;
        for (const char* listing : {"vol.ccc", "vol.cod"})
          if (const std::size_t at = line.find(listing); at != std::string::npos)
            name = scriptOfLine(listing, std::atoi(line.c_str() + at + 7));
        for (const HeldOutScript& h : scripts)
          if (line.find(h.Name) != std::string::npos) name = h.Name;
        // Only the first script named goes out: an error can carry on into
        // the scripts after it.
        if (!name.empty() && refused.empty()) refused.push_back(name);
        if (name.empty()) figures.Faults.push_back("Zetra error without a script's place: " + line);
      }
      if (!refused.empty()) {
        figures.RefusedByName += static_cast<int>(refused.size());
        figures.Tried += static_cast<int>(refused.size());
        std::erase_if(scripts, [&](const HeldOutScript& h) {
          return std::find(refused.begin(), refused.end(), h.Name) != refused.end();
        });
        continue;
      }
      std::ostringstream assemble;
      zetra::RunZetra({"Zetra", "vol", "qCsu"}, assemble, codecs);
      out += assemble.str();
      for (const HeldOutScript& h : scripts) {
        ++figures.Tried;
        const fs::path rebuilt = fs::path("Nuevo/gen") / (h.Name + ".cpi");
        if (!fs::exists(rebuilt)) {
          ++figures.RefusedUnnamed;
          figures.Faults.push_back(h.Name + " not rebuilt by Zetra, no place named");
          continue;
        }
        std::ifstream in(rebuilt, std::ios::binary);
        const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Zetra writes the rebuilt script unpacked.
        const ScriptComparison c = CompareCompiledScripts(h.Bytes, std::vector<std::uint8_t>(stored.begin(), stored.end()));
        figures.Add(c.Match);
        if (c.Match == ScriptMatch::Different) figures.Faults.push_back(h.Name + " Zetra, " + Where(c));
      }
      break;
    }
    if (const char* dump = std::getenv("HELDOUT_CONSOLE")) {
      std::ofstream(dump, std::ios::app) << all;
      std::error_code ec;
      for (const char* listing : {"vol.ccc", "vol.cod"})
        fs::copy_file(listing, fs::path(dump).parent_path() / (listing + ("." + given.front().Name)),
                      fs::copy_options::overwrite_existing, ec);
      fs::copy("Nuevo", fs::path(dump).parent_path() / "Nuevo",
               fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    }
    fs::current_path(previous);
  }
};

TEST_F(HeldOutRoundTrip, NoScriptComesBackChanged) {
  const int count = Count();
  std::vector<HeldOutScript> scripts;
  for (int i = 0; i < count; ++i) scripts.push_back(MakeScript(kSeed, i));
  Figures source, named, listing, listingNamed, zetra;
  for (const HeldOutScript& h : scripts) {
    BuiltIn(h, false, source, listing);
    BuiltIn(h, true, named, listingNamed);
  }
  for (std::size_t from = 0; from < scripts.size(); from += 200)
    ZetraBatch({scripts.begin() + static_cast<std::ptrdiff_t>(from),
                scripts.begin() + static_cast<std::ptrdiff_t>(std::min(scripts.size(), from + 200))},
               zetra);
  std::cout << source.Text("built-in source") << "\n"
            << named.Text("built-in source, constants named") << "\n"
            << listing.Text("built-in code listing") << "\n"
            << zetra.Text("Zetra source") << "\n";
  for (const Figures* f : {&source, &named, &listing, &zetra}) {
    EXPECT_EQ(f->Changed, 0);
    EXPECT_EQ(f->RefusedUnnamed, 0);
    for (std::size_t k = 0; k < f->Faults.size() && k < 60; ++k) ADD_FAILURE() << f->Faults[k];
  }
  // The code listing shows every operand: it never refuses.
  EXPECT_EQ(listing.Identical, count);
}

}  // namespace
}  // namespace vespera
