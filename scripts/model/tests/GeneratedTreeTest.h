// The fixture of the script model tests that work on the generated tree:
// the instruction and variable-type tables of the data folder loaded, and
// the modules "gen" and "basic" with their class files built (`g`).
#pragma once

#include <gtest/gtest.h>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "scripts/model/testing/ScriptGenerator.h"

namespace vespera::script_testing {

class GeneratedTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    BuildGeneratedTree(g);
  }

  GeneratedTree g;
};

}  // namespace vespera::script_testing
