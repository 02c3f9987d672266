/*
 * Generates compiled test scripts from a seeded Mersenne Twister. Generator draws random
 * statements into a ScriptBuilder until the code area reaches the requested size, then closes it
 * with RET. WriteScriptVolume draws each script's size and seed from the volume seed, packs every
 * script and spreads the files over four module folders. The list of callable system calls is
 * built once and shared by every Generator.
 */
#include "zetra/script/testing/ScriptGenerator.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "zetra/core/Packer.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/testing/ScriptBuilder.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra_test {
namespace {

using namespace zetra;  // the opcodes by name

// System calls whose name leads back to their own number and that take at most six arguments.
const std::vector<int>& CallNumbers() {
  // The static lambda scans the system call table once, on the first call.
  static const std::vector<int> numbers = [] {
    std::vector<int> list;
    for (int number = zetra::kFirstSysCallNumber; number <= zetra::kLastLowSysCallNumber; ++number) {
      const zetra::SysCallRow* row = zetra::SysCallTable.RowOfNumber(number);
      // A number is kept only if its name looks up back to the same number, which leaves out
      // unnamed rows and rows that share a name.
      if (row && row->Name[0] != '\0' && row->ParamCount <= 6 && zetra::SysCallTable.NumberOfName(row->Name) == number)
        list.push_back(number);
    }
    return list;
  }();
  return numbers;
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  std::vector<std::uint8_t> Script(std::size_t codeBytes) {
    s_.Default("Basic").Class("Basic").Class("menu", true);
    while (s_.Code().Size() < codeBytes) Statement(true);
    s_.Op(kRET);
    return s_.Bytes();
  }

 private:
  // Gives 0 to count - 1; count must be above zero.
  int Pick(int count) { return static_cast<int>(random_() % static_cast<std::uint32_t>(count)); }
  std::uint16_t Variable() { return static_cast<std::uint16_t>(Pick(3)); }

  void Statement(bool blocks) {
    // Without blocks only cases 0 to 4 are drawn, so the body of an if never holds another if.
    switch (Pick(blocks ? 7 : 5)) {
      case 0:  // x = n;
        s_.Int(kPUINT, Pick(5000));
        s_.Hnd(kPOPV, 0, Variable());
        break;
      case 1: {  // x += n;
        const std::uint16_t variable = Variable();
        s_.Hnd(kPUSHV, 0, variable);
        s_.Int(kPUINT, 1 + Pick(100));
        // One of the three opcodes from kADD on.
        s_.Op(static_cast<std::uint16_t>(kADD + Pick(3)));
        s_.Hnd(kPOPV, 0, variable);
        break;
      }
      case 2:
      case 3:
        Call();
        break;
      case 4:  // a comment line, or a real value
        if (Pick(2) == 0) {
          s_.Str(kPUSTR, zetra::Format("note %d", Pick(100000)));
          s_.Op(kPOP);
        } else {
          // Values from 0 to 124.875 in steps of 0.125, each exactly representable as a double.
          s_.Dbl(kPUDBL, Pick(1000) / 8.0);
          s_.Hnd(kPOPV, 1, 0);
        }
        break;
      default: {  // if(x) { ... }
        s_.Hnd(kPUSHV, 0, Variable());
        CodeWriter& code = s_.Code();
        // The branch is written with distance 0 and patched once its body is written.
        const int branch = code.Instruction(kTBNE);
        code.Of7(0);
        for (int k = 1 + Pick(3); k > 0; --k) Statement(false);
        // The target is the instruction after the body: InstructionCount() + 1, since instructions
        // count from 1.
        code.Target(branch, code.InstructionCount() + 1);
        break;
      }
    }
  }

  void Call() {
    const std::vector<int>& numbers = CallNumbers();
    const int number = numbers[static_cast<std::size_t>(Pick(static_cast<int>(numbers.size())))];
    const zetra::SysCallRow& row = *zetra::SysCallTable.RowOfNumber(number);
    for (int k = 0; k < row.ParamCount; ++k) {
      const int constantRow = zetra::ParamConstantRowOf(row.Params[k]);
      if (constantRow == 170 || constantRow == 175) {  // attributes and options the call knows
        s_.Sht(kPASHT, 0);
        continue;
      }
      switch (Pick(3)) {
        // Values from -2 to 697.
        case 0: s_.Sht(kPASHT, static_cast<std::int16_t>(Pick(700) - 2)); break;
        case 1: s_.Int(kPAINT, static_cast<std::int32_t>(random_())); break;
        default: s_.Str(kPASTR, zetra::Format("text%d", Pick(1000))); break;
      }
    }
    // The call's opcode is its system call number, after all its arguments.
    s_.Op(static_cast<std::uint16_t>(number));
  }

  std::mt19937 random_;
  ScriptBuilder s_;
};

}  // namespace

std::vector<std::uint8_t> GenerateScript(std::uint32_t seed, std::size_t codeBytes) {
  return Generator(seed).Script(codeBytes);
}

std::size_t WriteGeneratedVolume(const std::string& volume, int count, std::uint32_t seed) {
  return WriteScriptVolume(volume, count, seed, GenerateScript);
}

std::size_t WriteScriptVolume(const std::string& volume, int count, std::uint32_t seed, const ScriptMaker& make) {
  std::mt19937 random(seed);
  std::size_t codeBytes = 0;
  for (int k = 0; k < count; ++k) {
    // random() % 6080 gives 0 to 6079, so sizes run from 2048 to 8127.
    const std::size_t size = 2048 + random() % (8192 - 2048 - 64);
    const std::vector<std::uint8_t> script = make(static_cast<std::uint32_t>(random()), size);
    // The file's first two bytes, read big-endian, are added as its code size: 0x12, 0x34 adds
    // 4660.
    codeBytes += static_cast<std::size_t>(script[0]) << 8 | script[1];
    std::vector<std::uint8_t> packed(zetra::PackCapacity(script.size()));
    packed.resize(zetra::PackStream(script.data(), packed.data(), script.size(), zetra::PackAll));
    // k % 4 picks the folder: script 5 goes to mod1/s005.cpi.
    const std::filesystem::path folder = std::filesystem::path(volume) / zetra::Format("mod%d", k % 4);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / zetra::Format("s%03d.cpi", k), std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  }
  return codeBytes;
}

}  // namespace zetra_test
