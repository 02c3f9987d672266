// Builds compiled scripts for the decompiler tests from the file layout: a header with its class
// entries and a code area written instruction by instruction (CodeWriter.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zetra/script/CompiledScript.h"
#include "zetra/script/testing/CodeWriter.h"

namespace zetra_test {

class ScriptBuilder {
 public:
  ScriptBuilder& Default(std::string name) {
    script_.DefaultClass = std::move(name);
    return *this;
  }
  ScriptBuilder& Class(std::string name, bool isPrivate = false) {
    script_.Classes.push_back({std::move(name), isPrivate});
    return *this;
  }

  // An instruction with no operand; returns its index.
  int Op(std::uint16_t number) { return code_.Instruction(number); }
  int Sht(std::uint16_t number, std::int16_t value) {
    const int k = code_.Instruction(number);
    code_.Sht(value);
    return k;
  }
  int Int(std::uint16_t number, std::int32_t value) {
    const int k = code_.Instruction(number);
    code_.Int(value);
    return k;
  }
  int Dbl(std::uint16_t number, double value) {
    const int k = code_.Instruction(number);
    code_.Double(value);
    return k;
  }
  int Str(std::uint16_t number, const std::string& text) {
    const int k = code_.Instruction(number);
    code_.Str(text);
    return k;
  }
  int Hnd(std::uint16_t number, std::uint16_t slot, std::uint16_t index) {
    const int k = code_.Instruction(number);
    code_.Hnd(slot, index);
    return k;
  }
  // PAVAL and PAREF: an SHT, then an HND.
  int ShtHnd(std::uint16_t number, std::int16_t value, std::uint16_t slot, std::uint16_t index) {
    const int k = code_.Instruction(number);
    code_.Sht(value);
    code_.Hnd(slot, index);
    return k;
  }
  // A branch to instruction `target` (counted from 1).
  int Branch(std::uint16_t number, int target) {
    const int k = code_.Instruction(number);
    code_.Of7(BranchDistance(k, target));
    return k;
  }
  int Next() const { return code_.InstructionCount() + 1; }
  CodeWriter& Code() { return code_; }

  std::vector<std::uint8_t> Bytes() const {
    zetra::CompiledScript script = script_;
    script.Code = code_.Code();
    std::vector<std::uint8_t> file;
    script.Write(file);
    return file;
  }

 private:
  zetra::CompiledScript script_;
  CodeWriter code_;
};

}  // namespace zetra_test
